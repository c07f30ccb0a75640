/*
 * Checks that VirtualEventLoop fires timers at exact virtual moments and runs posted work without
 * moving its clock, that TMyTimer ticks on the loop it is given and restarts when its interval
 * changes, that EventLinkList tolerates removal during its walk, and that UpdateCounter reports a
 * change only when the outermost of nested Begin/End brackets closes. Each test builds its own
 * objects. Time moves only through Advance and RunUntil, so every expected timestamp is exact
 * rather than a lower bound.
 */
#include "core/event_links.h"
#include "core/my_timer.h"
#include "core/update_counter.h"
#include "core/virtual_event_loop.h"

#include <gtest/gtest.h>

#include <vector>

TEST(VirtualEventLoop, TimersFireAtTheirExactVirtualTimeInOrder) {
  VirtualEventLoop loop;
  std::vector<std::pair<int, std::int64_t>> fired;
  loop.StartTimer(100, false, [&] { fired.push_back({1, loop.NowMs()}); });
  loop.StartTimer(50, false, [&] { fired.push_back({2, loop.NowMs()}); });
  loop.StartTimer(100, false, [&] { fired.push_back({3, loop.NowMs()}); });
  const auto stopped = loop.StartTimer(70, false, [&] { fired.push_back({4, loop.NowMs()}); });
  loop.StopTimer(stopped);
  // After 99 ms only the 50 ms timer has run. The stopped 70 ms timer never runs, and the two 100
  // ms timers fire at exactly 100 in the order they were started.
  loop.Advance(99);
  ASSERT_EQ(1u, fired.size());
  loop.Advance(1);
  EXPECT_EQ((std::vector<std::pair<int, std::int64_t>>{{2, 50}, {1, 100}, {3, 100}}), fired);
}

TEST(VirtualEventLoop, PostedWorkRunsWithoutTimeMoving) {
  VirtualEventLoop loop;
  int runs = 0;
  loop.Post([&] {
    ++runs;
    loop.Post([&] { ++runs; });  // work posted by work runs in the same turn
  });
  loop.RunPending();
  EXPECT_EQ(2, runs);
  EXPECT_EQ(0, loop.NowMs());
}

TEST(VirtualEventLoop, RunUntilStopsAtTheConditionOrTheLimit) {
  VirtualEventLoop loop;
  bool done = false;
  loop.StartTimer(300, false, [&] { done = true; });
  // RunUntil returns true as soon as the condition holds and leaves the clock at 300. With a
  // condition that never holds, it moves the clock the full limit, 300 + 500 = 800, and returns
  // false.
  EXPECT_TRUE(loop.RunUntil([&] { return done; }, 1000));
  EXPECT_EQ(300, loop.NowMs());
  EXPECT_FALSE(loop.RunUntil([] { return false; }, 500));
  EXPECT_EQ(800, loop.NowMs());
}

TEST(TMyTimer, TicksEveryIntervalUntilDisabled) {
  VirtualEventLoop loop;
  TMyTimer timer(loop);
  std::vector<std::int64_t> ticks;
  timer.OnTimer = [&] {
    ticks.push_back(loop.NowMs());
    if (ticks.size() == 3) timer.SetEnabled(false);
  };
  timer.SetInterval(250);
  timer.SetEnabled(true);
  loop.Advance(2000);
  EXPECT_EQ((std::vector<std::int64_t>{250, 500, 750}), ticks);

  // A new interval on a running timer restarts it.
  ticks.clear();
  timer.SetEnabled(true);
  loop.Advance(100);
  // Re-enabled at 2000, the timer would tick at 2250. Setting 1000 at 2100 restarts it, so the
  // only tick in the next 1000 ms lands at 2100 + 1000 = 3100.
  timer.SetInterval(1000);
  loop.Advance(1000);
  EXPECT_EQ((std::vector<std::int64_t>{3100}), ticks);
}

TEST(EventLinkList, ListenersMayUnregisterWhileBeingCalled) {
  struct Link {
    int id;
  };
  EventLinkList<Link> list;
  Link a{1}, b{2}, c{3};
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  // Adding a listener that is already present adds nothing, so the list still holds three.
  list.Add(&a);  // registered once only
  std::vector<int> called;
  list.ForEach([&](Link& l) {
    called.push_back(l.id);
    if (l.id == 1) list.Remove(&b);  // removed before its turn: not called
    if (l.id == 3) list.Remove(&c);
  });
  // b is skipped because it was removed before its turn. c still runs even though it removes
  // itself during its own call, and only a remains afterwards.
  EXPECT_EQ((std::vector<int>{1, 3}), called);
  EXPECT_EQ(1u, list.Count());
}

TEST(UpdateCounter, SignalsOnceAtTheOutermostEnd) {
  UpdateCounter u;
  // Outside any Begin, Changed reports true at once. Inside a bracket it reports false, and End
  // returns true only when the outermost bracket closes after a change.
  EXPECT_TRUE(u.Changed());  // outside a bracket: at once
  u.Begin();
  u.Begin();
  EXPECT_FALSE(u.Changed());
  EXPECT_FALSE(u.Changed());
  EXPECT_FALSE(u.End());
  EXPECT_TRUE(u.End());
  u.Begin();
  // A bracket with no change inside ends with false, and an End beyond the balance also returns
  // false.
  EXPECT_FALSE(u.End());  // nothing changed
  EXPECT_FALSE(u.End());  // unbalanced End is harmless
}
