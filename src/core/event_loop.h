#pragma once
// The seam through which time and I/O reach the program's single logic thread. Everything that
// waits (answer timers, gap timers, polling cycles) is a timer on an EventLoop; nothing sleeps.
#include <cstdint>
#include <functional>

class EventLoop {
public:
  using Callback = std::function<void()>;
  using Handle = std::uint64_t;  // 0 means "none"

  virtual ~EventLoop() = default;

  // Monotonic time in milliseconds since an arbitrary start.
  virtual std::int64_t NowMs() const = 0;

  // Runs `callback` after `intervalMs` (and every `intervalMs` after that when repeating).
  virtual Handle StartTimer(int intervalMs, bool repeating, Callback callback) = 0;
  // Stopping an unknown or already finished timer is allowed and does nothing.
  virtual void StopTimer(Handle timer) = 0;

  // Runs `callback` whenever `fd` is readable (or hung up) until unwatched.
  virtual Handle WatchReadable(int fd, Callback callback) = 0;
  // Runs `callback` whenever `fd` can take more bytes (or failed) until unwatched. A descriptor
  // stays writable while there is room, so a watch is meant to live only while bytes wait.
  virtual Handle WatchWritable(int fd, Callback callback) = 0;
  // Ends a readable or writable watch; an unknown or ended one is allowed and does nothing.
  virtual void Unwatch(Handle watch) = 0;

  // Runs `callback` on the loop as soon as the current work is done.
  Handle Post(Callback callback) { return StartTimer(0, false, std::move(callback)); }
};
