// Ctrl+C and SIGTERM through the event loop: a signal that arrives while the program is busy in
// one step waits for the loop, and that step can see it waiting.
#include "core/stop_signals.h"

#include "core/poll_event_loop.h"

#include <gtest/gtest.h>

#include <signal.h>

TEST(StopSignals, ASignalWaitsForTheLoopAndCanBeSeenWaiting) {
  PollEventLoop loop;
  int stoppedBy = 0;
  StopSignals signals(loop, [&](int signal) {
    stoppedBy = signal;
    loop.Quit(0);
  });
  ASSERT_TRUE(signals.Active());
  EXPECT_FALSE(signals.Pending());
  ASSERT_EQ(0, raise(SIGTERM));
  EXPECT_TRUE(signals.Pending());
  EXPECT_EQ(0, stoppedBy);  // nothing stops before the loop runs
  loop.Run();
  EXPECT_EQ(SIGTERM, stoppedBy);
  EXPECT_FALSE(signals.Pending());
}
