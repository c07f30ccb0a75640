#pragma once
// What every EventLoop implementation must do, as one typed suite. An implementation joins it
// with a driver (the loop type and how to let time pass on it) and one line:
//   INSTANTIATE_TYPED_TEST_SUITE_P(MyLoop, EventLoopContract, MyLoopDriver);
#include "core/event_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

REGISTER_TYPED_TEST_SUITE_P(EventLoopContract, TimersFireByDueTimeThenByStartOrderAndNotBeforeTheirTime,
                            ARepeatingTimerMayStopItselfAndPostedWorkRuns,
                            ATimerMayStopAnotherThatIsDueAtTheSameMoment);
