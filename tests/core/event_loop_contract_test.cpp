// The EventLoop contract run against every implementation of this layer.
#include "event_loop_contract.h"

#include "core/poll_event_loop.h"
#include "core/timer_queue.h"
#include "core/virtual_event_loop.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

namespace {

struct VirtualLoopDriver {
  using Loop = VirtualEventLoop;
  static void Pass(Loop& loop, std::int64_t ms) { loop.Advance(ms); }
  // On virtual time a descriptor is as ready as it is said to be.
  static void SetWritable(Loop& loop, ContractPipe& pipe, bool room) { loop.SetWritable(pipe.WriteEnd(), room); }
};

struct PollLoopDriver {
  using Loop = PollEventLoop;
  static void Pass(Loop& loop, std::int64_t ms) { loop.RunFor(ms); }
  static void SetWritable(Loop&, ContractPipe& pipe, bool room) { pipe.SetWritable(room); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Virtual, EventLoopContract, VirtualLoopDriver);
INSTANTIATE_TYPED_TEST_SUITE_P(Poll, EventLoopContract, PollLoopDriver);

TEST(TimerQueue, ARepeatingTimerDoesNotCatchUpInABurstAfterAStall) {
  TimerQueue timers;
  int ticks = 0;
  timers.Add(0, 100, true, [&] { ++ticks; });
  // The loop was held up for a second: the tick due at 100 runs, the nine it missed do not.
  while (timers.RunOneDue(1050)) {
  }
  EXPECT_EQ(1, ticks);
  EXPECT_EQ(1100, timers.NextDue().value());  // on its own beat again
}

TEST(PollEventLoop, ASignalIsNoFailureButAFailingPollEndsTheLoop) {
  {
    // A signal interrupts poll(2): the loop goes on and its timer still fires.
    struct sigaction action {}, before {};
    action.sa_handler = [](int) {};
    ::sigaction(SIGUSR1, &action, &before);  // no SA_RESTART: poll returns EINTR
    PollEventLoop loop;
    bool fired = false;
    loop.StartTimer(150, false, [&] {
      fired = true;
      loop.Quit(7);
    });
    const pthread_t self = ::pthread_self();
    std::thread signaller([self] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      ::pthread_kill(self, SIGUSR1);
    });
    EXPECT_EQ(7, loop.Run());
    signaller.join();
    EXPECT_TRUE(fired);
    EXPECT_EQ(0, loop.Error());
    ::sigaction(SIGUSR1, &before, nullptr);
  }
  {
    // More watches than the process may have descriptors: poll(2) fails with EINVAL every time.
    struct rlimit before {};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &before));
    struct rlimit limit = before;
    limit.rlim_cur = 16;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &limit));
    PollEventLoop loop;
    for (int i = 0; i < 20; ++i) loop.WatchReadable(0, [] {});
    loop.StartTimer(200, false, [&] { loop.Quit(0); });  // a spinning loop would end here
    const int result = loop.Run();
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(-1, result);
    EXPECT_EQ(EINVAL, loop.Error());
  }
}

}  // namespace
