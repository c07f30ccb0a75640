// hartctl against hartsim's HART-IP server on the loopback, over UDP and TCP: the scan finds
// what it finds on a serial line, and `hartctl cmd` sends any command and decodes the answer; a
// server that never answers the session ends the scan as a lost line.
#include "child_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using TStderr = ChildProcess::TStderr;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// hartsim serving its demo line over HART-IP; `url` is the UDP port name it printed.
struct HartIpSim {
  HartIpSim() : process({HARTSIM_PATH, "--hart-ip", "0", "--turnaround", "5"}), url(process.ReadLine()) {}
  std::string Port(bool tcp) const { return tcp ? "hart-ip+tcp://" + url.substr(std::string("hart-ip://").size()) : url; }
  ChildProcess process;
  std::string url;
};

struct Outcome {
  std::string out;
  int code;
};

Outcome Hartctl(std::vector<std::string> args) {
  args.insert(args.begin(), HARTCTL_PATH);
  ChildProcess ctl(std::move(args), TStderr::ToStdout);
  Outcome run;
  run.out = ctl.ReadAll();
  run.code = ctl.Wait();
  return run;
}

class HartctlOverHartIp : public ::testing::TestWithParam<bool> {};

TEST_P(HartctlOverHartIp, ScanFindsTheDemoLineAndCmdDecodesUniversalCommands) {
  HartIpSim sim;
  ASSERT_EQ(0u, sim.url.rfind("hart-ip://127.0.0.1:", 0)) << sim.url;
  const std::string port = sim.Port(GetParam());

  const Outcome scan = Hartctl({"scan", port, "--to", "8", "--timeout", "300"});
  EXPECT_EQ(0, scan.code) << scan.out;
  EXPECT_TRUE(Has(scan.out, "address=0 manufacturer=151 device_type=3 device_id=0A1B01 hart=5 supported=yes\n")) << scan.out;
  EXPECT_TRUE(Has(scan.out, "address=7 manufacturer=38 device_type=6 device_id=26A107 hart=5 supported=no\n")) << scan.out;
  EXPECT_TRUE(Has(scan.out, "address=1 tag=LT-102\n")) << scan.out;

  struct Case {
    std::vector<std::string> args;
    int code;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"--address", "1", "--command", "1"}, 0, {"response_code=0 (", "device_status=", "pv_unit=", "pv="}},
      {{"--address", "1", "--command", "13"}, 0, {"tag=LT-102\n", "descriptor=", "date="}},
      {{"--address", "7", "--command", "0"}, 0, {"manufacturer=38\n", "device_id=26A107\n"}},
      {{"--address", "7", "--command", "3"}, 0, {"current_ma=", "pv_unit=", "pv="}},
      {{"--address", "7", "--command", "200", "--data", "01 02"}, 1, {"response_code=64 (", "data=\n"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"cmd", port, "--timeout", "300"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = Hartctl(args);
    SCOPED_TRACE(run.out);
    EXPECT_EQ(c.code, run.code);
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(run.out, line)) << line;
  }

  const Outcome none = Hartctl({"cmd", port, "--address", "9", "--command", "1", "--timeout", "100"});
  EXPECT_EQ(1, none.code);
  EXPECT_TRUE(Has(none.out, "hartctl: No answer from polling address 9 (No answer!).")) << none.out;
}

INSTANTIATE_TEST_SUITE_P(Transport, HartctlOverHartIp, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tcp" : "Udp"; });

// A server that keeps quiet: a UDP socket never read, or a TCP listener whose connections the
// kernel takes and nobody serves. Both live only as long as the test and need nothing running.
class QuietServer {
public:
  explicit QuietServer(bool tcp) : tcp_(tcp) {
    fd_ = socket(AF_INET, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && (!tcp || listen(fd_, 4) == 0) &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~QuietServer() {
    if (fd_ >= 0) close(fd_);
  }
  std::string Name() const { return std::string(tcp_ ? "hart-ip+tcp" : "hart-ip") + "://127.0.0.1:" + std::to_string(port_); }

private:
  bool tcp_;
  int fd_ = -1;
  int port_ = 0;
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A session that never starts is a lost line: exit 1, the reason once, and no request that never
// left in the log. Both servers are tried at once (each waits for the session time-out).
TEST(HartctlOverHartIp, AServerThatNeverAnswersTheSessionEndsTheScanWithTheReason) {
  QuietServer udp(false), tcp(true);
  ChildProcess overUdp({HARTCTL_PATH, "scan", udp.Name(), "--to", "0", "--log"}, TStderr::ToStdout);
  ChildProcess overTcp({HARTCTL_PATH, "scan", tcp.Name(), "--to", "0"}, TStderr::ToStdout);
  for (ChildProcess* run : {&overUdp, &overTcp}) {
    const std::string out = run->ReadAll();
    SCOPED_TRACE(out);
    EXPECT_EQ(1, run->Wait());
    EXPECT_EQ(1u, Occurrences(out, "hartctl: The communication port disappeared"));
    EXPECT_EQ(1u, Occurrences(out, "no answer to the session initiate within 3000 ms; check the address, the port, the "
                                   "protocol (UDP or TCP) and that the device serves HART-IP)\n"));
    EXPECT_FALSE(Has(out, "OutFrame")) << "no request was sent";
    EXPECT_FALSE(Has(out, "instrument(s) found"));
  }
}

TEST(HartctlOverHartIp, NothingListeningOrABadAddressIsSaidPlainly) {
  const Outcome bad = Hartctl({"scan", "hart-ip://gateway.example"});
  EXPECT_EQ(1, bad.code);
  EXPECT_TRUE(Has(bad.out, "hartctl: cannot open port hart-ip://gateway.example: \"hart-ip://gateway.example\": "
                           "\"gateway.example\" is not a numeric address"))
      << bad.out;
  const Outcome cmd = Hartctl({"cmd", "demo", "--address", "0", "--command", "1", "--data", "0x1"});
  EXPECT_EQ(2, cmd.code);
  EXPECT_TRUE(Has(cmd.out, "--data takes whole hex bytes")) << cmd.out;
}

}  // namespace
