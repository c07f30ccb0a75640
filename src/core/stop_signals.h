#pragma once
// Ctrl+C (SIGINT), SIGTERM (what a desktop session sends at logout and systemd at shutdown) and
// SIGHUP (the terminal or session went away) as events of the event loop: while the object
// lives, the signals are blocked and read from a signalfd, so a program stops between two steps
// of its work (closing its port and files, writing what it must keep) instead of dying in the
// middle of one.
#include "core/event_loop.h"

#include <functional>

class StopSignals {
public:
  // Blocks the signals in the calling thread, so that every thread started afterwards has them
  // blocked too (a program that starts threads of its own calls this first, in main()); a
  // signal then waits for the StopSignals object instead of ending the process.
  static void BlockBeforeThreadsStart();

  // `onStop` receives the signal number.
  StopSignals(EventLoop& loop, std::function<void(int signal)> onStop);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // False when the signals could not be caught (the program then ends as the default action says).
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
