// Any parameter list document.
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadParameterListInput(data, size);
  return 0;
}
