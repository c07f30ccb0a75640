#include "core/poll_event_loop.h"
#include "sim/demo_line.h"
#include "sim/sim_pty_server.h"
#include "sim_test_frames.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

// The real terminal path: a client opens the slave side like a serial port, writes a request
// and reads the answer. The loop runs until the answer is complete (bounded, not timed).
TEST(SimPtyServer, ServesTheDemoLineOnAPseudoTerminal) {
  PollEventLoop loop;
  auto line = MakeDemoLine();
  SimPtyServer server(loop, *line);
  std::string error;
  ASSERT_TRUE(server.Open(error)) << error;
  ASSERT_EQ(0u, server.SlavePath().rfind("/dev/pts/", 0)) << server.SlavePath();

  const int client = ::open(server.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(client, 0);
  termios raw{};
  ASSERT_EQ(0, ::tcgetattr(client, &raw));
  ::cfmakeraw(&raw);
  ::tcsetattr(client, TCSANOW, &raw);

  // Noise first, then a request split over two writes.
  const SimBytes noise{0x00, 0x55};
  ASSERT_EQ(2, ::write(client, noise.data(), noise.size()));
  const SimBytes request = ShortRequest(0, 0);
  ASSERT_EQ(4, ::write(client, request.data(), 4));
  loop.RunFor(5);
  ASSERT_EQ(static_cast<ssize_t>(request.size() - 4), ::write(client, request.data() + 4, request.size() - 4));

  SimBytes received;
  DecodedAnswer answer;
  loop.WatchReadable(client, [&] {
    std::uint8_t buffer[256];
    const ssize_t n = ::read(client, buffer, sizeof buffer);
    if (n > 0) received.insert(received.end(), buffer, buffer + n);
    answer = DecodeAnswer(received);
    if (answer.Valid) loop.Quit();
  });
  loop.RunFor(5000);
  ::close(client);
  ASSERT_TRUE(answer.Valid) << received.size() << " bytes received";
  EXPECT_EQ(0, answer.Command);
  EXPECT_EQ(line->ByPollingAddress(0)->Identity().DeviceID, GetU24(&answer.Payload[9]));
}
