// Answers of any shape to every request the program sends, from each instrument model (the input
// layout is described at AnalyseAnswerInput).
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AnalyseAnswerInput(data, size);
  return 0;
}
