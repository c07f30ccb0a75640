/*
 * Builds the polling panel texts from a state number and the times left, through Format with its
 * values given in order.
 */
#include "shell/polling_progress_text.h"

#include "core/format.h"
#include "network/hart_network.h"

std::string PollingWaitTimeText(std::int64_t ms) {
  if (ms < 0) ms = 0;
  // Whole tenths of a second, with hours not wrapped. For example, 3723456 ms is 37234 tenths,
  // which gives 1 hour, 62%60 = 2 minutes, 3723%60 = 3 seconds and 4 tenths: "1:02.03,4".
  const std::int64_t tenths = ms / 100;
  return Format("%d:%0.2d.%0.2d,%d", {tenths / 36000, tenths / 600 % 60, tenths / 10 % 60, tenths % 10});
}

std::string PollingProgressText(const std::string& tag, int state, std::int64_t remainingMs) {
  if (state >= 0 && state <= 2) return Format("Polling progress...  %s, %d", {tag, state});
  const char* pattern = nullptr;
  switch (state) {
    case kPollStateWaitNextCmd: pattern = "Polling progress...  %s, wait next cmd (%s)"; break;
    case kPollStateWaitNextDevice: pattern = "Polling progress...  %s, wait next device (%s)"; break;
    case kPollStateWaitNextCycle: pattern = "Polling progress...  %s, wait next cycle time (%s)"; break;
    default: return std::string();
  }
  // A negative remainder leaves the brackets empty, as "()".
  return Format(pattern, {tag, remainingMs < 0 ? std::string() : PollingWaitTimeText(remainingMs)});
}

std::string PollingMaxTimerText(bool userTimer, std::uint32_t secondsLeft) {
  return Format(userTimer ? "Polling User Max Timer Active! - Remaining time: %s"
                          : "Polling Max Timer Active! - Remaining time: %s",
                {THARTNetwork::RemainingTimeText(secondsLeft)});
}
