#include "core/poll_event_loop.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <vector>

std::int64_t PollEventLoop::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

EventLoop::Handle PollEventLoop::StartTimer(int intervalMs, bool repeating, Callback callback) {
  return timers_.Add(NowMs(), intervalMs, repeating, std::move(callback));
}

EventLoop::Handle PollEventLoop::WatchReadable(int fd, Callback callback) {
  return AddWatch(fd, POLLIN, std::move(callback));
}

EventLoop::Handle PollEventLoop::WatchWritable(int fd, Callback callback) {
  return AddWatch(fd, POLLOUT, std::move(callback));
}

EventLoop::Handle PollEventLoop::AddWatch(int fd, short events, Callback callback) {
  const Handle handle = nextWatch_++;
  watches_.emplace(handle, Watch{fd, events, std::move(callback)});
  return handle;
}

int PollEventLoop::Run() {
  quit_ = false;
  while (!quit_) RunOnce(-1);
  return exitCode_;
}

void PollEventLoop::RunFor(std::int64_t ms) {
  quit_ = false;
  const std::int64_t deadline = NowMs() + ms;
  while (!quit_ && NowMs() < deadline) RunOnce(deadline);
}

void PollEventLoop::Quit(int code) {
  exitCode_ = code;
  quit_ = true;
}

void PollEventLoop::RunOnce(std::int64_t deadline) {
  // Due timers first, one at a time, so a timer may stop another or quit the loop.
  while (!quit_ && timers_.RunOneDue(NowMs())) {
  }
  if (quit_) return;

  std::int64_t wake = deadline;
  if (auto due = timers_.NextDue()) wake = (wake < 0) ? *due : std::min(wake, *due);
  int timeout = -1;
  if (wake >= 0) timeout = static_cast<int>(std::max<std::int64_t>(0, wake - NowMs()));

  std::vector<pollfd> fds;
  std::vector<Handle> handles;
  for (const auto& [handle, watch] : watches_) {
    fds.push_back(pollfd{watch.fd, watch.events, 0});
    handles.push_back(handle);
  }
  const int n = ::poll(fds.data(), fds.size(), timeout);
  if (n < 0 && errno != EINTR) {
    // Not a signal but a real failure: it would fail again at once, so the loop ends with it.
    error_ = errno;
    Quit(-1);
    return;
  }
  if (n <= 0) return;  // timeout, or a signal: timers are checked on the next turn
  for (size_t i = 0; i < fds.size() && !quit_; ++i) {
    if (fds[i].revents == 0) continue;
    auto it = watches_.find(handles[i]);  // an earlier callback may have unwatched it
    if (it == watches_.end()) continue;
    Callback callback = it->second.callback;
    callback();
  }
}
