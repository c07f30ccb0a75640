#pragma once
// Bytes an instrument puts on the line for one request, with their timing.
#include "sim/sim_encoding.h"

#include <cstdint>
#include <map>

struct SimAnswer {
  SimBytes Bytes;
  int DelayMs = 0;       // from the end of the request to the first byte
  int ChunkSize = 0;     // > 0: sent in pieces of this many bytes ...
  int ChunkPauseMs = 0;  // ... with this pause between them
};

// Time on a 1200 bit/s line (11 bits per byte) of byte `index`, counted from the first byte.
inline std::int64_t PacedOffsetMs(std::size_t index) { return static_cast<std::int64_t>(index) * 11000 / 1200; }

// The answer's bytes grouped by the time (ms after the end of the request) they arrive:
// all at once after the turnaround, or paced byte by byte; chunk pauses come on top.
std::map<std::int64_t, SimBytes> SplitByTime(const SimAnswer& answer, bool paced);
