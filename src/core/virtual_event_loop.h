#pragma once
// Event loop on virtual time for tests: time stands still until the test advances it, and every
// timer then fires at its exact virtual due time.
#include "core/event_loop.h"
#include "core/timer_queue.h"

#include <map>
#include <set>

class VirtualEventLoop : public EventLoop {
public:
  std::int64_t NowMs() const override { return now_; }
  Handle StartTimer(int intervalMs, bool repeating, Callback callback) override;
  void StopTimer(Handle timer) override { timers_.Remove(timer); }
  Handle WatchReadable(int fd, Callback callback) override { return AddWatch(fd, false, std::move(callback)); }
  Handle WatchWritable(int fd, Callback callback) override { return AddWatch(fd, true, std::move(callback)); }
  void Unwatch(Handle watch) override { watches_.erase(watch); }

  // No descriptor is ready on virtual time until the test (or a fake device of it) says so. At
  // every moment the loop passes through, the watches of ready descriptors run once, after the
  // timers due then, as in one turn of a real loop.
  void SetReadable(int fd, bool ready) { SetReady(readable_, fd, ready); }
  void SetWritable(int fd, bool ready) { SetReady(writable_, fd, ready); }

  // Moves time forward by `ms`, firing every timer that falls due on the way.
  void Advance(std::int64_t ms);
  // Fires what is due now (posted callbacks, zero-interval timers) without moving time.
  void RunPending() { Advance(0); }
  // Moves time forward timer by timer until `done` is true or `limitMs` have passed;
  // returns whether `done` became true.
  bool RunUntil(const std::function<bool()>& done, std::int64_t limitMs);
  bool HasTimers() const { return !timers_.Empty(); }

private:
  struct Watch {
    int fd;
    bool writable;
    Callback callback;
  };
  Handle AddWatch(int fd, bool writable, Callback callback);
  static void SetReady(std::set<int>& ready, int fd, bool on);
  bool Ready(const Watch& watch) const;
  void RunReadyWatches();

  std::int64_t now_ = 0;
  TimerQueue timers_;
  std::map<Handle, Watch> watches_;
  std::set<int> readable_;
  std::set<int> writable_;
  Handle nextWatch_ = 1;
};
