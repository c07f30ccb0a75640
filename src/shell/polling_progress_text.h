#pragma once
// The texts of a device list's polling panels: what the polled instrument is doing, and how long
// the polling max timer still runs.
#include <cstdint>
#include <string>

// Polling progress states of an instrument that is waiting (besides those of the network).
enum : int {
  kPollStateWaitNextCmd = 9,
  kPollStateWaitNextDevice = 10,
  kPollStateWaitNextCycle = 11,
};

// "Polling progress...  <tag>, <state>" for states 0-2; for the waits 9, 10 and 11 the time left
// (`remainingMs`, none when negative) in brackets; "" for any other state (the panel keeps its text).
std::string PollingProgressText(const std::string& tag, int state, std::int64_t remainingMs);
// A wait's time left: "%d:%0.2d.%0.2d,%d" (hours, minutes, seconds, tenths).
std::string PollingWaitTimeText(std::int64_t ms);
// The max timer panel: the user's timer, else the system's, with the time left.
std::string PollingMaxTimerText(bool userTimer, std::uint32_t secondsLeft);
