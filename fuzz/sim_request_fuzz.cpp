// Any byte stream on the simulated line: the request parser must never read past what it got.
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FeedRequestInput(data, size);
  return 0;
}
