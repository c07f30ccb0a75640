/*
 * Runs timer and descriptor callbacks on Qt's loop under handles counted up from next_. Each
 * callback sits in a shared_ptr that the signal handler copies before calling, so the callback
 * survives its own removal. Stopping, unwatching or firing a one-shot buries the Qt object instead
 * of deleting it, because it may be the sender of a signal still running. The graveyard is emptied
 * when the next callback is entered, and only if depth_ shows no callback is running.
 */
#include "app/qt_event_loop.h"

#include <QSocketNotifier>
#include <QTimer>

QtEventLoop::QtEventLoop() { clock_.start(); }

QtEventLoop::~QtEventLoop() {
  // Only live timers and notifiers are deleted here; buried ones are released by graveyard_'s
  // unique_ptrs.
  for (auto& [handle, timer] : timers_) delete timer.Qt;
  for (auto& [handle, watch] : watches_) delete watch.Qt;
}

void QtEventLoop::Bury(QObject* object) { graveyard_.emplace_back(object); }
void QtEventLoop::EmptyGraveyard() {
  if (depth_ == 0) graveyard_.clear();
}

EventLoop::Handle QtEventLoop::StartTimer(int intervalMs, bool repeating, Callback callback) {
  const Handle handle = next_++;
  auto* timer = new QTimer;
  timer->setSingleShot(!repeating);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, [this, handle] { Fire(handle); });
  timers_.emplace(handle, Timer{timer, std::make_shared<Callback>(std::move(callback)), repeating});
  // A negative interval is clamped to 0, so the timer fires on the next pass of the loop.
  timer->start(intervalMs < 0 ? 0 : intervalMs);
  return handle;
}

void QtEventLoop::Fire(Handle handle) {
  EmptyGraveyard();  // the timer firing now is live, so not among them
  const auto it = timers_.find(handle);
  if (it == timers_.end()) return;
  // The callback is held here, so it may stop its own timer (or start others) while it runs.
  const std::shared_ptr<Callback> call = it->second.Call;
  // A one-shot leaves timers_ before its callback runs, so ActiveTimers no longer counts it and a
  // StopTimer on it from inside the callback finds nothing.
  if (!it->second.Repeating) {
    Bury(it->second.Qt);  // we are inside its timeout signal
    timers_.erase(it);
  }
  ++depth_;
  if (*call) (*call)();
  --depth_;
}

void QtEventLoop::StopTimer(Handle handle) {
  const auto it = timers_.find(handle);
  if (it == timers_.end()) return;
  it->second.Qt->stop();
  Bury(it->second.Qt);
  timers_.erase(it);
}

EventLoop::Handle QtEventLoop::WatchReadable(int fd, Callback callback) {
  return AddWatch(fd, false, std::move(callback));
}

EventLoop::Handle QtEventLoop::WatchWritable(int fd, Callback callback) {
  return AddWatch(fd, true, std::move(callback));
}

EventLoop::Handle QtEventLoop::AddWatch(int fd, bool writable, Callback callback) {
  const Handle handle = next_++;
  auto* notifier = new QSocketNotifier(fd, writable ? QSocketNotifier::Write : QSocketNotifier::Read);
  auto call = std::make_shared<Callback>(std::move(callback));
  QObject::connect(notifier, &QSocketNotifier::activated, [this, call] {
    EmptyGraveyard();
    const std::shared_ptr<Callback> keep = call;  // the callback may unwatch itself
    ++depth_;
    if (*keep) (*keep)();
    --depth_;
  });
  watches_.emplace(handle, Watch{notifier, call});
  return handle;
}

void QtEventLoop::Unwatch(Handle handle) {
  const auto it = watches_.find(handle);
  if (it == watches_.end()) return;
  // Disabling stops further activated signals while the notifier waits in the graveyard.
  it->second.Qt->setEnabled(false);
  Bury(it->second.Qt);
  watches_.erase(it);
}
