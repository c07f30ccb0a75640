#pragma once
// What every EventLoop implementation must do, as one typed suite. An implementation joins it
// with a driver (the loop type, how to let time pass on it, and how a descriptor gets room to
// write or loses it) and one line:
//   INSTANTIATE_TYPED_TEST_SUITE_P(MyLoop, EventLoopContract, MyLoopDriver);
#include "core/event_loop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

// A pipe whose write end a test fills to the brim and empties again, for the drivers of loops
// that watch real descriptors: Fill and Drain are their SetWritable.
class ContractPipe {
public:
  ContractPipe() {
    if (::pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~ContractPipe() {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  ContractPipe(const ContractPipe&) = delete;
  ContractPipe& operator=(const ContractPipe&) = delete;
  int WriteEnd() const { return fds_[1]; }
  void SetWritable(bool room) {
    char chunk[4096] = {};
    if (room)
      while (::read(fds_[0], chunk, sizeof chunk) > 0) {
      }
    else
      while (::write(fds_[1], chunk, sizeof chunk) > 0) {
      }
  }

private:
  int fds_[2];
};

template <class Driver>
class EventLoopContract : public ::testing::Test {
protected:
  typename Driver::Loop loop;
  void Pass(std::int64_t ms) { Driver::Pass(loop, ms); }
};

TYPED_TEST_SUITE_P(EventLoopContract);

TYPED_TEST_P(EventLoopContract, TimersFireByDueTimeThenByStartOrderAndNotBeforeTheirTime) {
  std::vector<int> fired;
  const std::int64_t start = this->loop.NowMs();
  std::vector<std::int64_t> late;
  this->loop.StartTimer(30, false, [&] {
    fired.push_back(1);
    late.push_back(this->loop.NowMs() - start - 30);
  });
  this->loop.StartTimer(10, false, [&] { fired.push_back(2); });
  this->loop.StartTimer(30, false, [&] { fired.push_back(3); });
  const EventLoop::Handle stopped = this->loop.StartTimer(20, false, [&] { fired.push_back(4); });
  this->loop.StopTimer(stopped);
  this->loop.StopTimer(stopped);  // twice: allowed
  this->Pass(100);
  EXPECT_EQ((std::vector<int>{2, 1, 3}), fired);
  ASSERT_EQ(1u, late.size());
  EXPECT_GE(late[0], 0);
}

TYPED_TEST_P(EventLoopContract, ARepeatingTimerMayStopItselfAndPostedWorkRuns) {
  int ticks = 0, posted = 0;
  EventLoop::Handle timer = 0;
  timer = this->loop.StartTimer(10, true, [&] {
    if (++ticks == 3) this->loop.StopTimer(timer);
  });
  this->loop.Post([&] {
    ++posted;
    this->loop.Post([&] { ++posted; });
  });
  this->Pass(100);
  EXPECT_EQ(3, ticks);
  EXPECT_EQ(2, posted);
}

TYPED_TEST_P(EventLoopContract, ATimerMayStopAnotherThatIsDueAtTheSameMoment) {
  std::vector<int> fired;
  EventLoop::Handle second = 0;
  this->loop.StartTimer(10, false, [&] {
    fired.push_back(1);
    this->loop.StopTimer(second);
  });
  second = this->loop.StartTimer(10, false, [&] { fired.push_back(2); });
  this->Pass(50);
  EXPECT_EQ(std::vector<int>{1}, fired);
}

TYPED_TEST_P(EventLoopContract, AWritableWatchRunsOnlyWhileThereIsRoomAndUntilUnwatched) {
  ContractPipe pipe;
  ASSERT_GE(pipe.WriteEnd(), 0);
  const int fd = pipe.WriteEnd();
  TypeParam::SetWritable(this->loop, pipe, false);
  int full = 0, once = 0, dropped = 0;
  EventLoop::Handle self = 0;
  // Watches made while the pipe is full: none may run until there is room again.
  const EventLoop::Handle stays = this->loop.WatchWritable(fd, [&] { ++full; });
  self = this->loop.WatchWritable(fd, [&] {
    ++once;
    this->loop.Unwatch(self);  // from inside its own callback
  });
  const EventLoop::Handle gone = this->loop.WatchWritable(fd, [&] { ++dropped; });
  this->loop.Unwatch(gone);
  this->loop.Unwatch(gone);  // twice: allowed
  int readable = 0;
  const EventLoop::Handle reading = this->loop.WatchReadable(fd, [&] { ++readable; });
  this->Pass(30);
  EXPECT_EQ(0, full + once + dropped);

  TypeParam::SetWritable(this->loop, pipe, true);
  this->loop.StartTimer(10, false, [] {});
  this->Pass(40);
  EXPECT_GE(full, 1);  // level-triggered: it may run at every turn while there is room
  EXPECT_EQ(1, once);
  EXPECT_EQ(0, dropped);
  EXPECT_EQ(0, readable);  // room to write does not make a descriptor readable

  this->loop.Unwatch(stays);
  this->loop.Unwatch(reading);
  const int before = full;
  this->Pass(30);
  EXPECT_EQ(before, full);
}

REGISTER_TYPED_TEST_SUITE_P(EventLoopContract, TimersFireByDueTimeThenByStartOrderAndNotBeforeTheirTime,
                            ARepeatingTimerMayStopItselfAndPostedWorkRuns,
                            ATimerMayStopAnotherThatIsDueAtTheSameMoment,
                            AWritableWatchRunsOnlyWhileThereIsRoomAndUntilUnwatched);
