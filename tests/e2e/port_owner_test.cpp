// One owner per serial port, as two engineers meet it who start hartctl on the same port: the
// second is refused with the owner named and the first goes on untouched; the owner's lock goes
// with it however it ends.
#include "child_process.h"

#include "link/port_lock.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <sstream>

namespace {

using TStderr = ChildProcess::TStderr;

ChildProcess Hartctl(std::vector<std::string> args) {
  args.insert(args.begin(), HARTCTL_PATH);
  return ChildProcess(std::move(args), TStderr::ToStdout);
}

int CountLines(const std::string& text, const std::string& part) {
  std::istringstream lines(text);
  int n = 0;
  for (std::string line; std::getline(lines, line);) n += line.find(part) != std::string::npos;
  return n;
}

struct BusyPort : ::testing::Test {
  void SetUp() override { ASSERT_EQ(0u, path.rfind("/dev/", 0)) << "hartsim printed: " << path; }
  bool LockFileExists() const {
    const std::string folder = PortLock::SystemDirectory();
    return !folder.empty() && std::filesystem::exists(PortLock::LockFilePath(path, folder));
  }

  ChildProcess sim{{HARTSIM_PATH, "--pty", "--turnaround", "5"}};
  std::string path = sim.ReadLine();
};

TEST_F(BusyPort, ASecondPollIsRefusedAndTheFirstCompletesItsTurnsUntouched) {
  ChildProcess first = Hartctl({"poll", path, "--address", "0", "--count", "6", "--timeout", "300", "--gap", "100"});
  std::string out;
  ASSERT_TRUE(first.ReadUntil("pv=", out)) << out;  // the first owns the port and polls

  ChildProcess second = Hartctl({"poll", path, "--address", "0", "--count", "1", "--timeout", "300", "--gap", "100"});
  const std::string refused = second.ReadAll();
  EXPECT_EQ(1, second.Wait()) << refused;
  EXPECT_NE(std::string::npos, refused.find(path + " is in use by process " + std::to_string(first.Pid()) + " (hartctl)"))
      << refused;
  EXPECT_EQ(0, CountLines(refused, "pv="));

  out += first.ReadAll();
  EXPECT_EQ(0, first.Wait()) << out;
  EXPECT_EQ(6, CountLines(out, "pv=")) << out;
  EXPECT_EQ(0, CountLines(out, "hartctl:")) << out;
  EXPECT_FALSE(LockFileExists()) << "the owner lets go of the port when it ends";
}

TEST_F(BusyPort, AStoppedPollLetsGoOfThePort) {
  for (const int signal : {SIGINT, SIGTERM}) {
    ChildProcess owner = Hartctl({"poll", path, "--address", "0", "--timeout", "300", "--gap", "100"});
    std::string out;
    ASSERT_TRUE(owner.ReadUntil("pv=", out)) << out;
    EXPECT_EQ(!PortLock::SystemDirectory().empty(), LockFileExists());
    owner.Signal(signal);
    out += owner.ReadAll();
    EXPECT_EQ(0, owner.Wait()) << out;
    EXPECT_FALSE(LockFileExists()) << "signal " << signal;
  }
  // And the port is free for the next one.
  ChildProcess next = Hartctl({"poll", path, "--address", "0", "--count", "1", "--timeout", "300", "--gap", "100"});
  const std::string out = next.ReadAll();
  EXPECT_EQ(0, next.Wait()) << out;
  EXPECT_EQ(1, CountLines(out, "pv=")) << out;
}

}  // namespace
