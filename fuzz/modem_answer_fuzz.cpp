// Modem answers of any shape to any modem command (the input layout is described at
// ReadModemAnswerInput).
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadModemAnswerInput(data, size);
  return 0;
}
