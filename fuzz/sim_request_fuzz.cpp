// Any byte stream on the simulated line: the request parser must never read past what it got.
#include "sim/sim_frame.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SimRequestParser parser;
  int requests = 0;
  parser.OnRequest = [&](const SimRequest&) { ++requests; };
  // Fed in two pieces, as a line delivers it.
  const std::size_t half = size / 2;
  parser.Feed(data, half);
  parser.Feed(data + half, size - half);
  return 0;
}
