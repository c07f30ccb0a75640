#include "core/poll_event_loop.h"
#include "link/termios_serial_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A pseudo-terminal pair: the device opens the slave side, the test plays the line on the master.
class PtyPair {
public:
  PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (name) slave_ = name;
  }
  ~PtyPair() { CloseMaster(); }
  bool Ok() const { return master_ >= 0 && !slave_.empty(); }
  const std::string& SlaveName() const { return slave_; }
  void Write(const std::string& bytes) { ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::write(master_, bytes.data(), bytes.size())); }
  // Reads what the device wrote, waiting at most a second for `count` bytes.
  std::string Read(size_t count) {
    std::string out;
    for (int turns = 0; out.size() < count && turns < 100; ++turns) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char buffer[64];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

private:
  int master_ = -1;
  std::string slave_;
};

// Runs the loop until `done` or two seconds have passed.
bool RunUntil(PollEventLoop& loop, const std::function<bool()>& done) {
  const auto check = loop.StartTimer(5, true, [&] {
    if (done()) loop.Quit();
  });
  loop.RunFor(2000);
  loop.StopTimer(check);
  return done();
}

TEST(TermiosSerialDevice, TalksThroughAPseudoTerminalAndReportsItsLossOnce) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  PollEventLoop loop;
  TermiosSerialDevice device(loop);
  std::string error;
  ASSERT_TRUE(device.Open(pty.SlaveName(), error)) << error;
  EXPECT_TRUE(device.Configure(SerialLineSettings{1200, 8, TSerialParity::Odd, 1}));
  device.SetDTR(true);  // a pty has no modem lines: tolerated, the level is remembered
  EXPECT_TRUE(device.DTR());

  const std::uint8_t request[] = {0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82};
  std::vector<std::pair<bool, int>> sent;
  device.OnWriteDone = [&](bool ok, int written) { sent.emplace_back(ok, written); };
  const std::int64_t start = loop.NowMs();
  EXPECT_EQ(7, device.Write(request, 7));
  EXPECT_TRUE(device.Sending());  // a pty has no line status: its empty queue and the frame's time tell
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(request), 7), pty.Read(7));
  ASSERT_TRUE(RunUntil(loop, [&] { return !sent.empty(); }));
  EXPECT_EQ((std::pair<bool, int>(true, 7)), sent[0]);
  EXPECT_GE(loop.NowMs() - start, 8 * 11 * 1000 / 1200);  // seven characters and the shift register's one
  EXPECT_FALSE(device.Sending());

  std::vector<int> notified;
  std::vector<SerialError> errors;
  device.OnReceived = [&](int count) { notified.push_back(count); };
  device.OnError = [&](const SerialError& e) { errors.push_back(e); };
  pty.Write(std::string("\x06\x80\x00", 3));
  ASSERT_TRUE(RunUntil(loop, [&] { return device.BytesWaiting() == 3; }));
  EXPECT_EQ(3, notified.back());
  std::uint8_t buffer[8] = {};
  EXPECT_EQ(2, device.Read(buffer, 2));  // bounded by the caller's count
  EXPECT_EQ(1, device.Read(buffer + 2, 8));  // and by what was received
  EXPECT_EQ(0x06, buffer[0]);
  EXPECT_EQ(0x00, buffer[2]);

  pty.CloseMaster();
  ASSERT_TRUE(RunUntil(loop, [&] { return !errors.empty(); }));
  loop.RunFor(50);  // the watch is gone: no second report, no busy loop
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(TSerialErrorKind::ReadFailed, errors[0].Kind);
  EXPECT_EQ("ReadFile function failed", errors[0].Message);
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(0, device.Write(request, 7));
}

TEST(TermiosSerialDevice, OpensOnlyATerminal) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "link_test_not_a_port.txt";
  std::ofstream(file) << "x";
  PollEventLoop loop;
  TermiosSerialDevice device(loop);
  for (const std::string& name : {std::string("/dev/null"), file.string(), std::string("/nonexistent/ttyS9"),
                                 std::string("")}) {
    std::string error;
    EXPECT_FALSE(device.Open(name, error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_FALSE(device.IsOpen());
  }
  std::filesystem::remove(file);
}

}  // namespace

namespace {

TEST(TermiosSerialDevice, IsOpenedExclusivelyAndClosedOnExec) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  PollEventLoop loop;
  TermiosSerialDevice device(loop);
  std::string error;
  ASSERT_TRUE(device.Open(pty.SlaveName(), error)) << error;
  int exclusive = 0;
  ASSERT_EQ(0, ::ioctl(device.Fd(), TIOCGEXCL, &exclusive));
  EXPECT_EQ(1, exclusive) << "a second program could open the port and write into our transactions";
  EXPECT_TRUE(::fcntl(device.Fd(), F_GETFD) & FD_CLOEXEC);
}

TEST(TermiosSerialDevice, BytesBeyondAFullInputQueueAreReportedLost) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  PollEventLoop loop;
  TermiosSerialDevice device(loop);
  std::string error;
  ASSERT_TRUE(device.Open(pty.SlaveName(), error)) << error;
  std::vector<SerialError> errors;
  device.OnError = [&](const SerialError& e) { errors.push_back(e); };
  pty.Write(std::string(TermiosSerialDevice::InputQueueSize + 100, 'x'));
  ASSERT_TRUE(RunUntil(loop, [&] { return !errors.empty(); }));
  EXPECT_EQ(TermiosSerialDevice::InputQueueSize, device.BytesWaiting());
  EXPECT_EQ(TSerialErrorKind::Other, errors[0].Kind);
  EXPECT_EQ("Input queue overflow: 100 received bytes were lost", errors[0].Message);
  EXPECT_TRUE(device.IsOpen());
}

}  // namespace

namespace {

// Two ports readable in the same loop turn, each of whose listeners purges the other's input
// (as a discarded transaction or a stop does): the port read second finds nothing, which is
// not a hang-up.
TEST(TermiosSerialDevice, AnInputEmptiedByAPurgeInTheSameTurnIsNoLoss) {
  PtyPair ptyA, ptyB;
  ASSERT_TRUE(ptyA.Ok() && ptyB.Ok());
  PollEventLoop loop;
  TermiosSerialDevice a(loop), b(loop);
  std::string error;
  ASSERT_TRUE(a.Open(ptyA.SlaveName(), error)) << error;
  ASSERT_TRUE(b.Open(ptyB.SlaveName(), error)) << error;
  std::vector<SerialError> errors;
  int received = 0;
  a.OnError = b.OnError = [&](const SerialError& e) { errors.push_back(e); };
  a.OnReceived = [&](int) { ++received, b.Purge(true, false); };
  b.OnReceived = [&](int) { ++received, a.Purge(true, false); };
  ptyA.Write("\x06\x80");
  ptyB.Write("\x06\x80");
  // Both inputs have arrived before the loop looks at them.
  pollfd both[] = {{a.Fd(), POLLIN, 0}, {b.Fd(), POLLIN, 0}};
  for (int tries = 0; tries < 200 && !((both[0].revents & POLLIN) && (both[1].revents & POLLIN)); ++tries)
    ::poll(both, 2, 10);
  ASSERT_TRUE((both[0].revents & POLLIN) && (both[1].revents & POLLIN));
  loop.RunFor(100);
  EXPECT_EQ(1, received) << "the first listener's purge emptied the other port";
  EXPECT_TRUE(a.IsOpen());
  EXPECT_TRUE(b.IsOpen());
  EXPECT_TRUE(errors.empty()) << errors[0].Message;

  // The port still talks.
  ptyA.Write("\x01");
  ptyB.Write("\x02");
  ASSERT_TRUE(RunUntil(loop, [&] { return received >= 2; }));
  EXPECT_TRUE(a.IsOpen() && b.IsOpen());
}

}  // namespace
