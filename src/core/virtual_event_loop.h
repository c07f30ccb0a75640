#pragma once
// Event loop on virtual time for tests: time stands still until the test advances it, and every
// timer then fires at its exact virtual due time.
#include "core/event_loop.h"
#include "core/timer_queue.h"

class VirtualEventLoop : public EventLoop {
public:
  std::int64_t NowMs() const override { return now_; }
  Handle StartTimer(int intervalMs, bool repeating, Callback callback) override;
  void StopTimer(Handle timer) override { timers_.Remove(timer); }
  // File descriptors are never readable on virtual time.
  Handle WatchReadable(int, Callback) override { return nextWatch_++; }
  void Unwatch(Handle) override {}

  // Moves time forward by `ms`, firing every timer that falls due on the way.
  void Advance(std::int64_t ms);
  // Fires what is due now (posted callbacks, zero-interval timers) without moving time.
  void RunPending() { Advance(0); }
  // Moves time forward timer by timer until `done` is true or `limitMs` have passed;
  // returns whether `done` became true.
  bool RunUntil(const std::function<bool()>& done, std::int64_t limitMs);
  bool HasTimers() const { return !timers_.Empty(); }

private:
  std::int64_t now_ = 0;
  TimerQueue timers_;
  Handle nextWatch_ = 1;
};
