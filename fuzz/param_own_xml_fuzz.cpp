// Any own XML form of a parameter file.
#include "file_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ParameterFileAccepted(data, size, sft_SysDefFile);
  return 0;
}
