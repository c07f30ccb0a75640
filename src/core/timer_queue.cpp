#include "core/timer_queue.h"

#include <algorithm>

EventLoop::Handle TimerQueue::Add(std::int64_t now, int intervalMs, bool repeating,
                                  EventLoop::Callback cb) {
  const int interval = std::max(0, intervalMs);
  const EventLoop::Handle handle = nextHandle_++;
  const Key key{now + interval, sequence_++};
  order_.emplace(key, handle);
  timers_.emplace(handle, std::make_pair(key, Timer{now + interval, interval, repeating, std::move(cb)}));
  return handle;
}

void TimerQueue::Remove(EventLoop::Handle timer) {
  auto it = timers_.find(timer);
  if (it == timers_.end()) return;
  order_.erase(it->second.first);
  timers_.erase(it);
}

std::optional<std::int64_t> TimerQueue::NextDue() const {
  if (order_.empty()) return std::nullopt;
  return order_.begin()->first.first;
}

bool TimerQueue::RunOneDue(std::int64_t now) {
  if (order_.empty() || order_.begin()->first.first > now) return false;
  const EventLoop::Handle handle = order_.begin()->second;
  order_.erase(order_.begin());
  auto it = timers_.find(handle);
  Timer& timer = it->second.second;
  EventLoop::Callback callback = timer.callback;  // the callback may stop or restart its own timer
  if (timer.repeating) {
    // A repeating timer with interval 0 would spin; it is treated as 1 ms.
    const int step = std::max(1, timer.interval);
    timer.due += step;
    // After a stall the missed ticks are dropped rather than fired in a burst: the next tick is
    // the first one after now, on the timer's own beat.
    if (timer.due <= now) timer.due += ((now - timer.due) / step + 1) * step;
    const Key key{timer.due, sequence_++};
    it->second.first = key;
    order_.emplace(key, handle);
  } else {
    timers_.erase(it);
  }
  callback();
  return true;
}
