#pragma once
// Ordered timer bookkeeping shared by the event loop implementations: timers fire in order of
// due time, and timers due at the same moment in the order they were started.
#include "core/event_loop.h"

#include <map>
#include <optional>
#include <utility>

class TimerQueue {
public:
  EventLoop::Handle Add(std::int64_t now, int intervalMs, bool repeating, EventLoop::Callback cb);
  void Remove(EventLoop::Handle timer);
  std::optional<std::int64_t> NextDue() const;
  // Runs the first timer due at or before `now`; returns false when none is due.
  bool RunOneDue(std::int64_t now);
  bool Empty() const { return order_.empty(); }

private:
  struct Timer {
    std::int64_t due;
    int interval;
    bool repeating;
    EventLoop::Callback callback;
  };
  using Key = std::pair<std::int64_t, std::uint64_t>;  // due time, sequence number
  std::map<Key, EventLoop::Handle> order_;
  std::map<EventLoop::Handle, std::pair<Key, Timer>> timers_;
  std::uint64_t sequence_ = 0;
  EventLoop::Handle nextHandle_ = 1;
};
