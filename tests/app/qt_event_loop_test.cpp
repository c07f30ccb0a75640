// The Qt form of the event loop seam: timers in order, a timer stopped from its own callback,
// posted work, and a readable-descriptor watch.
#include "app/qt_event_loop.h"

#include <QCoreApplication>
#include <QTest>

#include <unistd.h>
#include <vector>

class QtEventLoopTest : public QObject {
  Q_OBJECT

private slots:
  // Posted work and a zero-delay timer both run only after the current turn, and they are expected
  // in the order they were queued: 1, then 2.
  void PostedWorkAndZeroTimersRunInOrder() {
    QtEventLoop loop;
    std::vector<int> order;
    loop.Post([&] { order.push_back(1); });
    loop.StartTimer(0, false, [&] { order.push_back(2); });
    // Post returns a handle that StopTimer accepts, so posted work can be cancelled before it
    // runs. Stopping it a second time, or stopping an unknown handle such as 9999, must do
    // nothing.
    const auto stopped = loop.Post([&] { order.push_back(3); });
    loop.StopTimer(stopped);
    loop.StopTimer(stopped);  // twice: nothing happens
    loop.StopTimer(9999);
    QTRY_COMPARE(order.size(), size_t(2));
    QCOMPARE(order, (std::vector<int>{1, 2}));
    QTRY_COMPARE(loop.ActiveTimers(), 0);
  }

  void ARepeatingTimerMayStopItselfAndStartAnother() {
    QtEventLoop loop;
    int ticks = 0;
    bool followUp = false;
    EventLoop::Handle handle = 0;
    // handle is assigned before any tick can run, because callbacks only run while QTRY_VERIFY
    // spins the Qt loop. The lambda therefore sees the real value through its reference capture.
    handle = loop.StartTimer(1, true, [&] {
      if (++ticks == 3) {
        loop.StopTimer(handle);
        loop.Post([&] { followUp = true; });
      }
    });
    // followUp only becomes true from work posted in the third tick, after the timer stopped
    // itself. Reaching it shows that Post still works from that callback.
    QTRY_VERIFY(followUp);
    QCOMPARE(ticks, 3);
    QCOMPARE(loop.ActiveTimers(), 0);
    QVERIFY(loop.NowMs() >= 0);
  }

  void AWatchReportsReadableDataUntilUnwatched() {
    QtEventLoop loop;
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    int calls = 0;
    EventLoop::Handle watch = 0;
    watch = loop.WatchReadable(fds[0], [&] {
      char buffer[8];
      (void)!::read(fds[0], buffer, sizeof buffer);
      ++calls;
      loop.Unwatch(watch);  // from inside its own callback
    });
    QCOMPARE(::write(fds[1], "x", 1), ssize_t(1));
    QTRY_COMPARE(calls, 1);
    // A second byte makes the read end readable again. The 20 ms timer gives the loop time to
    // react, and calls staying at 1 shows the watch ended when it unwatched itself.
    QCOMPARE(::write(fds[1], "y", 1), ssize_t(1));
    bool later = false;
    loop.StartTimer(20, false, [&] { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(calls, 1);
    ::close(fds[0]);
    ::close(fds[1]);
  }
};

QTEST_GUILESS_MAIN(QtEventLoopTest)
#include "qt_event_loop_test.moc"
