/*
 * Gives each byte of an answer its arrival time: the delay, plus pacing, plus chunk pauses. Bytes
 * with equal times form one group, and the groups are in ascending order of time.
 */
#include "sim/sim_answer.h"

std::map<std::int64_t, SimBytes> SplitByTime(const SimAnswer& answer, bool paced) {
  std::map<std::int64_t, SimBytes> groups;
  for (std::size_t i = 0; i < answer.Bytes.size(); ++i) {
    std::int64_t at = answer.DelayMs;
    if (paced) at += PacedOffsetMs(i);
    // With ChunkSize 4 and ChunkPauseMs 50, bytes 4 to 7 get 50 ms added.
    if (answer.ChunkSize > 0) at += static_cast<std::int64_t>(i / answer.ChunkSize) * answer.ChunkPauseMs;
    groups[at].push_back(answer.Bytes[i]);
  }
  return groups;
}
