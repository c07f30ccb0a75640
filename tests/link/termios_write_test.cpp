// The termios device's write path against a tty transmitter on virtual time: the device opens a
// real pseudo-terminal, but its writes, output-queue and line-status questions and modem lines
// go to a transmitter that takes a given time per character.
#include "core/virtual_event_loop.h"
#include "link/termios_serial_device.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

namespace {

// A UART on virtual time: an output queue of `QueueSize` bytes that a write fills as far as it
// has room (at most `TakePerWrite` bytes a call), a shift register that sends one character
// every `CharMs`, and RTS as the device sets it.
class VirtualTransmitter : public TtyCalls {
public:
  explicit VirtualTransmitter(VirtualEventLoop& loop) : loop_(loop) {}

  int QueueSize = 16;
  int TakePerWrite = 1 << 20;
  int CharMs = 10;           // a little slower than 1200 bit/s 8O1 (9.17 ms): the device must ask again
  bool HasLineStatus = true;  // TIOCSERGETLSR works
  int InterruptWrites = 0;    // so many writes fail with EINTR first
  int FailWriteAfter = -1;    // a write fails with EIO once this many bytes were taken
  bool Stuck = false;         // the shift register never moves (a stalled line)

  std::string Line;                       // the bytes that have left, in order
  std::vector<std::int64_t> LeftAtMs;     // when each of them had left
  std::vector<std::pair<std::int64_t, bool>> Rts;
  int Fd = -1;

  ssize_t Write(int, const void* data, std::size_t count) override {
    if (InterruptWrites > 0) {
      --InterruptWrites;
      errno = EINTR;
      return -1;
    }
    if (FailWriteAfter >= 0 && taken_ >= FailWriteAfter) {
      errno = EIO;
      return -1;
    }
    std::size_t n = std::min<std::size_t>({count, static_cast<std::size_t>(TakePerWrite),
                                           static_cast<std::size_t>(QueueSize) - queue_.size()});
    if (FailWriteAfter >= 0) n = std::min<std::size_t>(n, static_cast<std::size_t>(FailWriteAfter - taken_));
    if (n == 0) {
      errno = EAGAIN;
      return -1;
    }
    const auto* bytes = static_cast<const char*>(data);
    queue_.insert(queue_.end(), bytes, bytes + n);
    taken_ += static_cast<int>(n);
    Shift();
    Publish();
    return static_cast<ssize_t>(n);
  }
  int OutputQueue(int) override { return static_cast<int>(queue_.size()); }
  int TransmitterEmpty(int) override {
    if (!HasLineStatus) {
      errno = ENOTTY;
      return -1;
    }
    return queue_.empty() && !shifting_ ? 1 : 0;
  }
  int ModemLines(int, int bits, bool on) override {
    if (bits & TIOCM_RTS) Rts.emplace_back(loop_.NowMs(), on);
    return 0;
  }
  int Flush(int, int which) override {
    if (which == TCOFLUSH || which == TCIOFLUSH) queue_.clear();
    Publish();
    return 0;
  }
  bool RtsUp() const { return !Rts.empty() && Rts.back().second; }

private:
  // The next character moves into the shift register and leaves CharMs later.
  void Shift() {
    if (shifting_ || queue_.empty() || Stuck) return;
    shifting_ = true;
    const char byte = queue_.front();
    queue_.pop_front();
    Publish();
    loop_.StartTimer(CharMs, false, [this, byte] {
      shifting_ = false;
      Line.push_back(byte);
      LeftAtMs.push_back(loop_.NowMs());
      Shift();
    });
  }
  void Publish() {
    if (Fd >= 0) loop_.SetWritable(Fd, static_cast<int>(queue_.size()) < QueueSize);
  }

  VirtualEventLoop& loop_;
  std::deque<char> queue_;
  bool shifting_ = false;
  int taken_ = 0;
};

// The device on a pseudo-terminal, its writes going to the transmitter.
class TermiosWrite : public ::testing::Test {
protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(0, ::grantpt(master_));
    ASSERT_EQ(0, ::unlockpt(master_));
    std::string error;
    ASSERT_TRUE(device.Open(::ptsname(master_), error)) << error;
    tx.Fd = device.Fd();
    loop.SetWritable(tx.Fd, true);
    tx.Rts.clear();
    device.OnWriteDone = [&](bool ok, int written) { done.push_back({ok, written, loop.NowMs()}); };
    device.OnError = [&](const SerialError& e) { errors.push_back(e); };
  }
  void TearDown() override {
    device.Close();
    if (master_ >= 0) ::close(master_);
  }
  std::string Frame(int size) {
    std::string frame;
    for (int i = 0; i < size; ++i) frame.push_back(static_cast<char>(0x40 + i));
    return frame;
  }
  int Write(const std::string& frame) {
    return device.Write(reinterpret_cast<const std::uint8_t*>(frame.data()), static_cast<int>(frame.size()));
  }

  struct Done {
    bool Ok;
    int Written;
    std::int64_t AtMs;
  };
  VirtualEventLoop loop;
  VirtualTransmitter tx{loop};
  TermiosSerialDevice device{loop, tx};
  std::vector<Done> done;
  std::vector<SerialError> errors;
  int master_ = -1;
};

TEST_F(TermiosWrite, TheProgramRunsOnWhileTheFrameLeavesAndRtsDropsOnlyAfterItsLastByte) {
  struct Case {
    const char* Name;
    bool LineStatus;
    int TakePerWrite;
    int Interrupts;
  };
  for (const Case& c : {Case{"line status", true, 1 << 20, 0}, Case{"output queue only", false, 1 << 20, 0},
                        Case{"partial and interrupted writes", true, 3, 2},
                        Case{"partial writes, output queue only", false, 5, 1}}) {
    SCOPED_TRACE(c.Name);
    tx.HasLineStatus = c.LineStatus;
    tx.TakePerWrite = c.TakePerWrite;
    tx.InterruptWrites = c.Interrupts;
    tx.Line.clear();
    tx.LeftAtMs.clear();
    tx.Rts.clear();
    done.clear();
    const std::int64_t start = loop.NowMs();
    int ticks = 0;
    const auto ticker = loop.StartTimer(5, true, [&] { ++ticks; });

    const std::string frame = Frame(40);  // more than the output queue holds
    EXPECT_EQ(40, Write(frame));          // taken at once: the rest waits for room
    EXPECT_TRUE(device.Sending());
    ASSERT_TRUE(tx.RtsUp());
    ASSERT_TRUE(loop.RunUntil([&] { return !done.empty(); }, 5000));
    loop.StopTimer(ticker);

    EXPECT_EQ(frame, tx.Line);
    ASSERT_EQ(1u, done.size());
    EXPECT_TRUE(done[0].Ok);
    EXPECT_EQ(40, done[0].Written);
    EXPECT_FALSE(device.Sending());
    ASSERT_EQ(2u, tx.Rts.size());
    EXPECT_FALSE(tx.Rts[1].second);
    const std::int64_t lastByte = tx.LeftAtMs.back();
    EXPECT_EQ(start + 40 * tx.CharMs, lastByte);
    EXPECT_GE(tx.Rts[1].first, lastByte) << "RTS dropped while bytes were still leaving";
    EXPECT_LE(tx.Rts[1].first, lastByte + 2 * tx.CharMs) << "RTS held long after the frame";
    EXPECT_EQ(done[0].AtMs, tx.Rts[1].first);
    // Other timers ran all along: the 400 ms of sending never held the loop.
    EXPECT_GE(ticks, static_cast<int>((lastByte - start) / 5));
    EXPECT_TRUE(errors.empty());
    loop.Advance(100);
  }
}

TEST_F(TermiosWrite, AFailedWriteIsReportedAsAFailureAndDropsRts) {
  tx.FailWriteAfter = 20;  // 16 bytes at once, 4 more once there is room, then EIO
  EXPECT_EQ(30, Write(Frame(30)));
  ASSERT_TRUE(loop.RunUntil([&] { return !errors.empty(); }, 5000));
  ASSERT_EQ(1u, done.size());
  EXPECT_FALSE(done[0].Ok);
  EXPECT_EQ(20, done[0].Written);
  EXPECT_EQ(TSerialErrorKind::WriteFailed, errors[0].Kind);
  EXPECT_EQ("WriteFile function failed", errors[0].Message);
  EXPECT_EQ(EIO, errors[0].SystemCode);
  EXPECT_FALSE(tx.RtsUp());
  EXPECT_FALSE(device.Sending());

  // A write that fails at once takes nothing, says so at once, and leaves RTS down.
  errors.clear();
  done.clear();
  EXPECT_EQ(0, Write(Frame(5)));
  EXPECT_FALSE(device.Sending());
  EXPECT_FALSE(tx.RtsUp());
  loop.RunPending();
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ("WriteFile function failed", errors[0].Message);
  EXPECT_TRUE(done.empty());
}

TEST_F(TermiosWrite, ALineThatStopsMovingFailsTheWriteAfterTheStallTime) {
  for (const bool bytesLeftToWrite : {true, false}) {
    SCOPED_TRACE(bytesLeftToWrite ? "the tty takes no more bytes" : "the transmitter never empties");
    tx.Stuck = true;
    done.clear();
    errors.clear();
    const std::int64_t start = loop.NowMs();
    Write(Frame(bytesLeftToWrite ? 30 : 10));
    loop.Advance(1900);
    EXPECT_TRUE(done.empty());
    EXPECT_TRUE(tx.RtsUp());
    ASSERT_TRUE(loop.RunUntil([&] { return !errors.empty(); }, 3000));
    EXPECT_LE(loop.NowMs() - start, 2200);
    ASSERT_EQ(1u, done.size());
    EXPECT_FALSE(done[0].Ok);
    EXPECT_EQ(ETIMEDOUT, errors[0].SystemCode);
    EXPECT_FALSE(tx.RtsUp());
    tx.Stuck = false;
    device.Purge(false, true);  // the transmitter's queue is emptied for the next case
  }
}

TEST_F(TermiosWrite, OneFrameAtATimeAndAPurgeOrCloseEndsTheSendWithoutAReport) {
  EXPECT_EQ(30, Write(Frame(30)));
  EXPECT_EQ(0, Write(Frame(3)));  // refused, and said so
  loop.RunPending();
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(TSerialErrorKind::Other, errors[0].Kind);
  EXPECT_EQ(EBUSY, errors[0].SystemCode);

  device.Purge(true, true);  // the frame is thrown away: RTS drops, nothing is waited for
  EXPECT_FALSE(device.Sending());
  EXPECT_FALSE(tx.RtsUp());
  loop.Advance(3000);
  EXPECT_TRUE(done.empty());
  EXPECT_EQ(1u, errors.size());

  EXPECT_EQ(30, Write(Frame(30)));
  loop.Advance(50);
  device.Close();
  EXPECT_FALSE(tx.RtsUp());
  loop.Advance(3000);
  EXPECT_TRUE(done.empty());
  EXPECT_EQ(1u, errors.size());
}

}  // namespace
