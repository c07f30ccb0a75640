#include "core/virtual_event_loop.h"

EventLoop::Handle VirtualEventLoop::StartTimer(int intervalMs, bool repeating, Callback callback) {
  return timers_.Add(now_, intervalMs, repeating, std::move(callback));
}

void VirtualEventLoop::Advance(std::int64_t ms) {
  const std::int64_t target = now_ + ms;
  while (true) {
    auto due = timers_.NextDue();
    if (!due || *due > target) break;
    if (*due > now_) now_ = *due;
    timers_.RunOneDue(now_);
  }
  now_ = target;
}

bool VirtualEventLoop::RunUntil(const std::function<bool()>& done, std::int64_t limitMs) {
  const std::int64_t limit = now_ + limitMs;
  while (!done()) {
    auto due = timers_.NextDue();
    if (!due || *due > limit) {
      now_ = limit;
      return done();
    }
    if (*due > now_) now_ = *due;
    timers_.RunOneDue(now_);
  }
  return true;
}
