/*
 * Runs VirtualEventLoop on a virtual clock. Timers sit in a TimerQueue keyed by virtual time,
 * watches sit in a map keyed by handle, and readiness is two descriptor sets the test switches on
 * and off. RunUntil is the only driver, and Advance and RunPending call it with a `done` that
 * never holds. At each moment it fires the due timers one by one and then gives the ready watches
 * one turn. After that it jumps `now_` to the next due time, or to the limit.
 */
#include "core/virtual_event_loop.h"

#include <vector>

EventLoop::Handle VirtualEventLoop::StartTimer(int intervalMs, bool repeating, Callback callback) {
  return timers_.Add(now_, intervalMs, repeating, std::move(callback));
}

EventLoop::Handle VirtualEventLoop::AddWatch(int fd, bool writable, Callback callback) {
  const Handle handle = nextWatch_++;
  watches_.emplace(handle, Watch{fd, writable, std::move(callback)});
  return handle;
}

void VirtualEventLoop::SetReady(std::set<int>& ready, int fd, bool on) {
  if (on)
    ready.insert(fd);
  else
    ready.erase(fd);
}

bool VirtualEventLoop::Ready(const Watch& watch) const {
  return (watch.writable ? writable_ : readable_).count(watch.fd) > 0;
}

void VirtualEventLoop::RunReadyWatches() {
  std::vector<Handle> ready;
  for (const auto& [handle, watch] : watches_)
    if (Ready(watch)) ready.push_back(handle);
  for (Handle handle : ready) {
    // An earlier callback may have unwatched this one or made its descriptor busy again.
    const auto it = watches_.find(handle);
    if (it == watches_.end() || !Ready(it->second)) continue;
    Callback callback = it->second.callback;  // the callback may unwatch itself
    callback();
  }
}

void VirtualEventLoop::Advance(std::int64_t ms) {
  RunUntil([] { return false; }, ms);
}

bool VirtualEventLoop::RunUntil(const std::function<bool()>& done, std::int64_t limitMs) {
  const std::int64_t limit = now_ + limitMs;
  bool watched = false;  // the ready watches have had their turn at this moment
  while (!done()) {
    if (timers_.RunOneDue(now_)) continue;
    if (!watched) {
      watched = true;
      RunReadyWatches();
      continue;
    }
    auto due = timers_.NextDue();
    // With no timer left, or the next one past the limit, time stops exactly at the limit. For
    // example, with `now_` 100, limit 150 and the next timer due at 170, `now_` becomes 150 and
    // that timer stays queued.
    if (!due || *due > limit) {
      now_ = limit;
      return done();
    }
    if (*due > now_) now_ = *due;
    // Time has moved, so the watches get a fresh turn at the new moment.
    watched = false;
  }
  return true;
}
