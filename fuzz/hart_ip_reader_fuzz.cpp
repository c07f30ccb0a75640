// HART-IP messages of any shape, as datagrams or as a TCP stream in chunks of any size (the input
// layout is described at ReadHartIpInput).
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadHartIpInput(data, size);
  return 0;
}
