#pragma once
// Ctrl+C (SIGINT) and SIGTERM as events of the event loop: while the object lives, the two
// signals are blocked and read from a signalfd, so a tool stops between two steps of its work
// (closing its port, printing what it has) instead of dying in the middle of one.
#include "core/event_loop.h"

#include <functional>

class StopSignals {
public:
  // `onStop` receives the signal number.
  StopSignals(EventLoop& loop, std::function<void(int signal)> onStop);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // False when the signals could not be caught (the tool then ends as the default action says).
  bool Active() const { return fd_ >= 0; }
  // A stop signal has arrived and waits for the loop: for work that runs long inside one step
  // (reading a large file) and asks between its parts.
  bool Pending() const;

private:
  EventLoop& loop_;
  std::function<void(int)> onStop_;
  int fd_ = -1;
  EventLoop::Handle watch_ = 0;
};
