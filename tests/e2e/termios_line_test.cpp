// The whole HART transaction on the real serial path: the instrument object frames command 0,
// the engine writes it through the termios device on a pseudo-terminal served by hartsim, and
// the answer comes back, is checked and decoded.
#include "child_process.h"

#include "core/poll_event_loop.h"
#include "hart/hart_generic.h"
#include "link/com_engine.h"
#include "link/termios_serial_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

class TermiosLine : public ::testing::Test {
protected:
  void SetUp() override {
    path = sim.ReadLine();
    ASSERT_EQ(0u, path.rfind("/dev/", 0)) << "hartsim printed: " << path;
    engine.SetPort(path);
    engine.SetWaitTimeout(400);
    engine.SetGapTime(100);
    engine.SetMaxRetryCount(1);
    engine.OnReceived = [this](TComEngine*, const std::uint8_t* buffer, std::uint16_t& count) {
      results.push_back(instrument.Process(buffer, count));
      loop.Quit();
    };
    engine.OnError = [this](TComEngine*, const std::string& message) {
      errors.push_back(message);
      loop.Quit();
    };
    engine.OnComEngineTerminatedError = [this](TComEngine*, const std::string&, int code) {
      lostCodes.push_back(code);
      loop.Quit();
    };
    engine.Open();
    ASSERT_TRUE(engine.Connected()) << engine.ComPort().LastOpenError();
  }

  bool SendCommand0(int address) {
    if (!instrument.RdUniqueID(static_cast<std::uint8_t>(address))) return false;
    const auto frame = instrument.GetOutgoingFrame();
    return engine.Send(frame.data(), static_cast<int>(frame.size()));
  }

  ChildProcess sim{{HARTSIM_PATH, "--pty", "--turnaround", "5"}};
  std::string path;
  PollEventLoop loop;
  TComEngine engine{loop, TermiosSerialDevice::Factory(loop)};
  THART_Generic instrument;
  std::vector<TComError> results;
  std::vector<std::string> errors;
  std::vector<int> lostCodes;
};

TEST_F(TermiosLine, Command0IsAnsweredCheckedAndDecoded) {
  ASSERT_TRUE(SendCommand0(0));
  loop.RunFor(5000);
  ASSERT_EQ(1u, results.size()) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(cerr_OK, results[0]);
  const TDeviceIdentData& id = instrument.GetDeviceIdentData();
  EXPECT_EQ(151, id.GetFactoryID());
  EXPECT_EQ(3, id.GetTypeID());
  EXPECT_EQ(0x0A1B01u, id.GetDevID());
  EXPECT_EQ(5, id.GetDeviceHARTRev());

  // A HART 7 instrument of the same line answers with its expanded device type.
  results.clear();
  ASSERT_TRUE(SendCommand0(1));
  loop.RunFor(5000);
  ASSERT_EQ(1u, results.size());
  EXPECT_EQ(cerr_OK, results[0]);
  EXPECT_EQ(7, instrument.GetDeviceIdentData().GetDeviceHARTRev());
  EXPECT_EQ(0x0A2C02u, instrument.GetDeviceIdentData().GetDevID());

  // A free address stays silent: the request is repeated once, then "No answer!".
  results.clear();
  ASSERT_TRUE(SendCommand0(12));
  loop.RunFor(5000);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(std::vector<std::string>{"No answer!"}, errors);
}

TEST_F(TermiosLine, TheSimulatorGoingAwayMidTransactionIsOnePortLoss) {
  engine.SetWaitTimeout(3000);  // long enough that the loss, not the time-out, ends the wait
  ASSERT_TRUE(SendCommand0(12));  // nobody answers at 12: the engine is waiting
  sim.Kill();
  loop.RunFor(2500);
  EXPECT_EQ(std::vector<int>{-1}, lostCodes);
  EXPECT_TRUE(engine.TerminatedErrorOn());
  EXPECT_EQ(cst_FAILED, engine.ComState());
  EXPECT_FALSE(SendCommand0(0));  // refused until the port is opened again
}

TEST(Hartctl, ScanListsEveryInstrumentOfTheLineWithItsTag) {
  ChildProcess sim{{HARTSIM_PATH, "--pty", "--turnaround", "5"}};
  const std::string path = sim.ReadLine();
  ChildProcess ctl{{HARTCTL_PATH, "scan", path, "--to", "8", "--timeout", "300", "--gap", "100"}};
  const std::string out = ctl.ReadAll();
  EXPECT_EQ(0, ctl.Wait());
  EXPECT_NE(std::string::npos,
            out.find("address=0 manufacturer=151 device_type=3 device_id=0A1B01 hart=5 tag=LT-101 supported=yes\n"))
      << out;
  EXPECT_NE(std::string::npos, out.find("address=1 manufacturer=151 device_type=4 device_id=0A2C02 hart=7 tag=LT-102 "))
      << out;
  EXPECT_NE(std::string::npos, out.find("address=7 manufacturer=38 device_type=6 device_id=26A107 hart=5 tag= supported=no\n"))
      << out;
  EXPECT_EQ(7, std::count(out.begin(), out.end(), '\n')) << out;
}

TEST(Hartctl, PollPrintsOneLinePerTurn) {
  ChildProcess sim{{HARTSIM_PATH, "--pty", "--turnaround", "5"}};
  const std::string path = sim.ReadLine();
  ChildProcess ctl{{HARTCTL_PATH, "poll", path, "--address", "0", "--count", "3", "--timeout", "300", "--gap", "100"}};
  const std::string out = ctl.ReadAll();
  EXPECT_EQ(0, ctl.Wait());
  std::istringstream lines(out);
  std::string line;
  int turns = 0;
  while (std::getline(lines, line)) {
    float pv, current, percent;
    char unit[16];
    ASSERT_EQ(4, std::sscanf(line.c_str(), "pv=%f unit=%15s current=%f percent=%f", &pv, unit, &current, &percent)) << line;
    EXPECT_STREQ("m", unit);
    EXPECT_GT(current, 3.9f);  // polling address 0: the loop current follows the level
    EXPECT_NEAR(4.0f + 16.0f * percent / 100.0f, current, 0.05f) << line;
    ++turns;
  }
  EXPECT_EQ(3, turns) << out;
}

TEST(Hartctl, PollingAnAddressWithoutAnInstrumentSaysSo) {
  ChildProcess sim{{HARTSIM_PATH, "--pty", "--turnaround", "5"}};
  const std::string path = sim.ReadLine();
  ChildProcess ctl{{HARTCTL_PATH, "poll", path, "--address", "9", "--timeout", "100", "--gap", "50"}};
  EXPECT_EQ("", ctl.ReadAll());
  EXPECT_EQ(1, ctl.Wait());
}

TEST(Hartctl, APortThatIsNotASerialDeviceIsRefusedPlainly) {
  ChildProcess ctl{{HARTCTL_PATH, "scan", "/dev/null"}};
  ctl.ReadAll();
  EXPECT_EQ(1, ctl.Wait());
}

}  // namespace
