// The whole HART transaction on the real serial path: the instrument object frames command 0,
// the engine writes it through the termios device on a pseudo-terminal served by hartsim, and
// the answer comes back, is checked and decoded.
#include "child_process.h"

#include "core/poll_event_loop.h"
#include "hart/hart_generic.h"
#include "link/com_engine.h"
#include "link/termios_serial_device.h"

#include <gtest/gtest.h>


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

}  // namespace
