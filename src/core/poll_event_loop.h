#pragma once
// Real-time event loop on poll(2), for the command-line tools and the simulator.
#include "core/event_loop.h"
#include "core/timer_queue.h"

#include <map>

class PollEventLoop : public EventLoop {
public:
  std::int64_t NowMs() const override;
  Handle StartTimer(int intervalMs, bool repeating, Callback callback) override;
  void StopTimer(Handle timer) override { timers_.Remove(timer); }
  Handle WatchReadable(int fd, Callback callback) override;
  Handle WatchWritable(int fd, Callback callback) override;
  void Unwatch(Handle watch) override { watches_.erase(watch); }

  // Runs until Quit() is called; returns the code given to Quit, or -1 when poll(2) failed
  // (Error() then holds its errno; an interrupting signal is no failure).
  int Run();
  int Error() const { return error_; }
  // Runs until Quit() or until `ms` have passed.
  void RunFor(std::int64_t ms);
  void Quit(int code = 0);

private:
  void RunOnce(std::int64_t deadline);
  Handle AddWatch(int fd, short events, Callback callback);
  TimerQueue timers_;
  struct Watch {
    int fd;
    short events;  // POLLIN or POLLOUT
    Callback callback;
  };
  std::map<Handle, Watch> watches_;
  Handle nextWatch_ = 1;
  bool quit_ = false;
  int exitCode_ = 0;
  int error_ = 0;
};
