#pragma once
// Timer component: interval in ms, enabled flag, threaded switch and one tick handler. Both the
// plain and the "threaded" kind tick on the logic thread through the event loop; the switch is
// kept because callers set it, and it changes nothing about when the handler runs.
#include "core/event_loop.h"

#include <functional>

class TMyTimer {
public:
  explicit TMyTimer(EventLoop& loop) : loop_(loop) {}
  ~TMyTimer() { Stop(); }
  TMyTimer(const TMyTimer&) = delete;
  TMyTimer& operator=(const TMyTimer&) = delete;

  int Interval() const { return interval_; }
  // Changing the interval of a running timer restarts it with the new interval.
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  // An enabled timer with interval 0 does not tick.
  void SetEnabled(bool on);
  bool Threaded() const { return threaded_; }
  void SetThreaded(bool on) { threaded_ = on; }

  std::function<void()> OnTimer;

private:
  void Start();
  void Stop();
  EventLoop& loop_;
  EventLoop::Handle handle_ = 0;
  int interval_ = 1000;
  bool enabled_ = false;
  bool threaded_ = false;
};
