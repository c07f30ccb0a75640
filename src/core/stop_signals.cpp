/*
 * Turns SIGINT, SIGTERM and SIGHUP into event-loop callbacks: the constructor blocks them and
 * watches a nonblocking signalfd, and the destructor unwatches, drains and closes it, then
 * unblocks. If blocking or signalfd fails, fd_ stays -1 and no watch is made.
 */
#include "core/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void StopSignals::BlockBeforeThreadsStart() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignals::StopSignals(EventLoop& loop, std::function<void(int)> onStop) : loop_(loop), onStop_(std::move(onStop)) {
  const sigset_t set = StopSet();
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd_ < 0) {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return;
  }
  watch_ = loop_.WatchReadable(fd_, [this] {
    signalfd_siginfo info;
    // Only a full siginfo read reaches onStop_; with SFD_NONBLOCK a read with nothing queued fails
    // at once instead of stalling the loop.
    if (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info) && onStop_)
      onStop_(static_cast<int>(info.ssi_signo));
  });
}

bool StopSignals::Pending() const {
  sigset_t pending;
  if (fd_ < 0 || sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
}

StopSignals::~StopSignals() {
  if (fd_ < 0) return;
  loop_.Unwatch(watch_);
  // A second Ctrl+C during the stop is taken here, so unblocking does not kill the program after
  // it has finished cleanly.
  signalfd_siginfo info;
  while (read(fd_, &info, sizeof info) > 0) {
  }
  close(fd_);
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}
