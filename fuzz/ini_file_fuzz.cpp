// Any settings file text, and the network settings read from it.
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadSettingsInput(data, size);
  return 0;
}
