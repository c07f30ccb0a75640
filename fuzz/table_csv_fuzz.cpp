// Any CSV form of a linearisation table file.
#include "file_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TableFileAccepted(data, size, sft_CSVFile);
  return 0;
}
