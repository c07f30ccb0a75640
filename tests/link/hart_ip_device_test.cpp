// The HART-IP device's TCP connection while the server has not taken it yet: a listening socket
// whose queue of connections is full and never accepted keeps the connect pending. The device
// waits for the socket to become writable instead of trying the send again and again, and sends
// once the connection is made. Real loopback sockets; the loop runs with a bound, nothing sleeps.
#include "core/poll_event_loop.h"
#include "link/hart_ip_device.h"
#include "link/hart_ip_message.h"
#include "link/socket_calls.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

struct CountingCalls : SocketCalls {
  ssize_t Send(int fd, const void* data, std::size_t count, int flags) override {
    ++sends;
    return SocketCalls::Send(fd, data, count, flags);
  }
  int sends = 0;
};

// A listening socket on 127.0.0.1 that accepts nobody, its queue of connections filled by
// connections of its own: a further connect stays pending (the kernel drops its SYN).
class FullListener {
public:
  FullListener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 0) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    // Connections until one is not taken within 200 ms: the queue is full then.
    for (int i = 0; i < 8; ++i) {
      const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      fillers_.push_back(filler);
      (void)connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
      pollfd p{filler, POLLOUT, 0};
      if (poll(&p, 1, 200) == 0) {
        full_ = true;
        break;
      }
    }
  }
  ~FullListener() {
    for (int fd : fillers_) close(fd);
    for (int fd : accepted_) close(fd);
    if (fd_ >= 0) close(fd_);
  }
  bool Full() const { return full_; }
  std::string Name() const { return "hart-ip+tcp://127.0.0.1:" + std::to_string(port_); }
  // Takes every connection waiting: the queue has room again.
  void AcceptAll() {
    for (int fd; (fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) accepted_.push_back(fd);
  }
  // The bytes waiting on the connections taken so far.
  std::vector<std::uint8_t> Received() {
    std::vector<std::uint8_t> all;
    for (int fd : accepted_) {
      std::uint8_t buffer[256];
      for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) all.insert(all.end(), buffer, buffer + n);
    }
    return all;
  }
  int Fd() const { return fd_; }

private:
  int fd_ = -1;
  int port_ = 0;
  bool full_ = false;
  std::vector<int> fillers_;
  std::vector<int> accepted_;
};

bool RunUntil(PollEventLoop& loop, const std::function<bool()>& done, int boundMs) {
  if (done()) return true;
  const EventLoop::Handle check = loop.StartTimer(1, true, [&] {
    if (done()) loop.Quit(0);
  });
  loop.RunFor(boundMs);
  loop.StopTimer(check);
  return done();
}

TEST(HartIpDeviceOverTcp, AConnectionTheServerDoesNotTakeIsWaitedForWithOneSendAndEndsTheSessionWithTheReason) {
  FullListener server;
  ASSERT_TRUE(server.Full()) << "the listener's queue could not be filled";
  PollEventLoop loop;
  CountingCalls calls;
  THartIpDevice::TTiming timing;
  timing.ReplyTimeoutMs = 500;
  THartIpDevice device(loop, timing, calls);
  std::optional<SerialError> lost;
  device.OnError = [&](const SerialError& e) {
    if (e.Kind == TSerialErrorKind::ReadFailed) lost = e;
  };
  std::string error;
  ASSERT_TRUE(device.Open(server.Name(), error)) << error;
  EXPECT_FALSE(device.Ready()) << "no session yet";

  ASSERT_TRUE(RunUntil(loop, [&] { return lost.has_value(); }, 3000));
  EXPECT_EQ(1, calls.sends) << "the session initiate is tried once, then waits for a writable socket";
  EXPECT_NE(std::string::npos, lost->SystemMessage.find("the server did not take the TCP connection within 500 ms"))
      << lost->SystemMessage;
  EXPECT_FALSE(device.IsOpen());
}

TEST(HartIpDeviceOverTcp, TheSessionInitiateGoesOutOnceTheServerTakesTheConnection) {
  FullListener server;
  ASSERT_TRUE(server.Full()) << "the listener's queue could not be filled";
  PollEventLoop loop;
  CountingCalls calls;
  THartIpDevice::TTiming timing;
  timing.ReplyTimeoutMs = 5000;
  THartIpDevice device(loop, timing, calls);
  std::string error;
  ASSERT_TRUE(device.Open(server.Name(), error)) << error;
  loop.RunFor(100);
  ASSERT_EQ(1, calls.sends);
  // The queue has room again: the connection is made when the SYN is sent again (about 1 s).
  server.AcceptAll();
  const EventLoop::Handle acceptor = loop.WatchReadable(server.Fd(), [&] { server.AcceptAll(); });
  std::vector<std::uint8_t> received;
  ASSERT_TRUE(RunUntil(loop, [&] {
    const std::vector<std::uint8_t> more = server.Received();
    received.insert(received.end(), more.begin(), more.end());
    return received.size() >= HartIp::kHeaderSize;
  }, 4000));
  loop.Unwatch(acceptor);
  EXPECT_EQ(2, calls.sends) << "one refused while connecting, one once writable";
  HartIp::TMessage initiate;
  std::string why;
  ASSERT_TRUE(HartIp::ReadDatagram(received.data(), received.size(), initiate, why)) << why;
  EXPECT_EQ(HartIp::miSessionInitiate, initiate.Id);
  EXPECT_TRUE(device.IsOpen());
  EXPECT_FALSE(device.Ready()) << "the server has not answered the session initiate";
}

}  // namespace
