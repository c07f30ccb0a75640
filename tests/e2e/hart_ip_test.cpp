// hartctl against hartsim's HART-IP server on the loopback, over UDP and TCP: the scan finds
// what it finds on a serial line, and `hartctl cmd` sends any command and decodes the answer.
#include "child_process.h"

#include <gtest/gtest.h>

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
