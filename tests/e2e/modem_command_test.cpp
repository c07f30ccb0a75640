// hartctl modem against hartsim's simulated LNK-330 modem on a pseudo-terminal.
#include "child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

TEST(HartctlModem, ReadsAndChangesTheModemConfiguration) {
  // --modem makes hartsim answer as the modem on its pseudo-terminal; its first output line is the
  // port path.
  ChildProcess sim{{HARTSIM_PATH, "--pty", "--modem"}};
  const std::string path = sim.ReadLine();
  {
    ChildProcess ctl{{HARTCTL_PATH, "modem", path}};
    EXPECT_EQ("firmware=1.4\nmode=HART\nloop_power=on\nbluetooth=on\nbt_name=-\npin=unchanged\n", ctl.ReadAll());
    EXPECT_EQ(0, ctl.Wait());
  }
  char pinFile[] = "/tmp/hartctl-pin-XXXXXX";
  // mkstemp replaces the XXXXXX in place, so `pinFile` then holds the real file name for
  // --pin-file and for std::remove.
  const int fd = mkstemp(pinFile);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(5, write(fd, "0815\n", 5));
  close(fd);
  // The three --set changes and the PIN go in one run; the answer is the configuration read back
  // afterwards.
  ChildProcess ctl{{HARTCTL_PATH, "modem", path, "--set", "loop_power=off", "--set", "mode=service", "--set",
                    "bt_name=Tank 7", "--pin-file", pinFile}};
  const std::string out = ctl.ReadAll();
  EXPECT_EQ(0, ctl.Wait());
  std::remove(pinFile);
  EXPECT_EQ("firmware=1.4\nmode=service\nloop_power=off\nbluetooth=on\nbt_name=Tank 7\npin=set\n", out);
  // The PIN is shown only as "pin=set"; its digits never reach the output.
  EXPECT_EQ(std::string::npos, out.find("0815"));
}

TEST(HartctlModem, APortWithoutAModemSaysSoAndFails) {
  ChildProcess sim{{HARTSIM_PATH, "--pty"}};
  const std::string path = sim.ReadLine();
  ChildProcess ctl{{HARTCTL_PATH, "modem", path}};
  const std::string out = ctl.ReadAll();
  EXPECT_EQ(1, ctl.Wait());
  // Without --modem, hartsim does not answer modem commands, so the whole output is this one line.
  EXPECT_EQ(path + " does not answer as an LNK-330 modem: check the port name and that the modem is plugged in.\n", out);
}

TEST(HartctlModem, LogsWithLogAndStopsOnASignalWithAMessageAndThePortClosed) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ChildProcess sim{{HARTSIM_PATH, "--pty"}};  // no modem: the commands go unanswered
    const std::string path = sim.ReadLine();
    ChildProcess ctl{{HARTCTL_PATH, "modem", path, "--log"}, ChildProcess::TStderr::ToStdout};
    std::string out;
    ASSERT_TRUE(ctl.ReadUntil("RETRY", out)) << out;
    ctl.Signal(signal);
    out += ctl.ReadAll();
    // 128 + signal: 143 for SIGTERM, 130 for SIGINT.
    EXPECT_EQ(128 + signal, ctl.Wait()) << out;
    EXPECT_NE(std::string::npos, out.find("hartctl: stopped by ")) << out;
    EXPECT_NE(std::string::npos, out.find("the port was closed")) << out;
  }
}

TEST(HartctlModem, ADamagedAnswerIsNoModemAnswerAndABadPinIsRefusedBeforeAnythingIsSent) {
  ChildProcess sim{{HARTSIM_PATH, "--pty", "--modem-fault", "damaged"}};
  const std::string path = sim.ReadLine();
  {
    ChildProcess ctl{{HARTCTL_PATH, "modem", path}};
    // A damaged modem answer counts as no modem answer.
    EXPECT_NE(std::string::npos, ctl.ReadAll().find("does not answer as an LNK-330 modem"));
    EXPECT_EQ(1, ctl.Wait());
  }
  char pinFile[] = "/tmp/hartctl-pin-XXXXXX";
  const int fd = mkstemp(pinFile);
  // Five digits, "08150": the PIN is refused with exit 2 before anything is sent to the port.
  ASSERT_EQ(6, write(fd, "08150\n", 6));
  close(fd);
  ChildProcess ctl{{HARTCTL_PATH, "modem", path, "--pin-file", pinFile}};
  // Stderr is inherited here, so only stdout must stay empty.
  EXPECT_EQ("", ctl.ReadAll());
  EXPECT_EQ(2, ctl.Wait());
  std::remove(pinFile);
}

}  // namespace
