#pragma once
// The event loop seam on Qt's own loop: timers are QTimers, descriptor watches QSocketNotifiers,
// the clock is monotonic. Callbacks run on the GUI thread between window events, so the network
// logic and the windows share one thread.
#include "core/event_loop.h"

#include <QElapsedTimer>

#include <memory>
#include <unordered_map>
#include <vector>

#include <QObject>

class QTimer;
class QSocketNotifier;

class QtEventLoop : public EventLoop {
public:
  QtEventLoop();
  ~QtEventLoop() override;
  QtEventLoop(const QtEventLoop&) = delete;
  QtEventLoop& operator=(const QtEventLoop&) = delete;

  std::int64_t NowMs() const override { return clock_.elapsed(); }
  Handle StartTimer(int intervalMs, bool repeating, Callback callback) override;
  void StopTimer(Handle timer) override;
  Handle WatchReadable(int fd, Callback callback) override;
  Handle WatchWritable(int fd, Callback callback) override;
  void Unwatch(Handle watch) override;

  int ActiveTimers() const { return static_cast<int>(timers_.size()); }

private:
  struct Timer {
    QTimer* Qt;
    std::shared_ptr<Callback> Call;
    bool Repeating;
  };
  struct Watch {
    QSocketNotifier* Qt;
    std::shared_ptr<Callback> Call;
  };
  void Fire(Handle handle);
  Handle AddWatch(int fd, bool writable, Callback callback);
  // Stopped timers and watches wait here until no signal of theirs can be running.
  void Bury(QObject* object);
  void EmptyGraveyard();

  QElapsedTimer clock_;
  Handle next_ = 1;
  std::unordered_map<Handle, Timer> timers_;
  std::unordered_map<Handle, Watch> watches_;
  std::vector<std::unique_ptr<QObject>> graveyard_;
  int depth_ = 0;  // callbacks running (a buried object may be the sender of one of them)
};
