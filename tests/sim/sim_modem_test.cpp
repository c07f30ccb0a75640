/*
 * Tests the simulated modem that sits between the serial port and a SimLine holding one instrument
 * at polling address 0. Bytes sent at kCommandBaud without parity are handled by the modem itself,
 * either as binary commands with a sum byte or as AT text commands. Bytes sent with default
 * settings reach the line only while HartMode is on. Each test checks the answers Receive returns
 * and the modem's public state.
 */
#include "sim/sim_modem.h"
#include "sim_test_frames.h"

#include <gtest/gtest.h>

namespace {

SerialLineSettings CommandInterface() {
  SerialLineSettings s;
  s.BaudRate = SimModem::kCommandBaud;
  s.Parity = TSerialParity::None;
  return s;
}

struct ModemFixture : ::testing::Test {
  SimLine line;
  SimModem modem{line};
  // One default instrument sits at polling address 0, so command 0 to address 0 gets an answer.
  ModemFixture() {
    SimIdentity id;
    id.PollingAddress = 0;
    line.Add(std::make_unique<SimInstrument>(id));
  }
  std::vector<SimAnswer> Send(const SimBytes& bytes, const SerialLineSettings& s = CommandInterface()) {
    return modem.Receive(bytes.data(), bytes.size(), 0, s);
  }
};

TEST_F(ModemFixture, AnswersBinaryCommandsWithDataStatusAndSum) {
  auto a = Send({0x07, 0x07});
  ASSERT_EQ(a.size(), 1u);
  // A binary answer is data, status and their 8-bit sum, here 14 + 80h = 8Eh.
  EXPECT_EQ(a[0].Bytes, (SimBytes{14, 0x80, 14 + 0x80}));
  modem.LoopPowerOn = false;
  // With LoopPowerOn off, the 4Ah answer carries status 00h and sum 4Ah, and the command clears
  // HartMode.
  a = Send({0x4A, 0x4A});  // service mode, 115200, RS on
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].Bytes, (SimBytes{0x4A, 0x00, 0x4A}));
  EXPECT_FALSE(modem.HartMode);
  EXPECT_TRUE(Send({0x04, 0x05}).empty()) << "a command with a wrong sum is ignored";
}

TEST_F(ModemFixture, KeepsNameAndPinAndRefusesBadOnes) {
  auto a = Send({'A', 'T', '+', 'P', '=', '0', '8', '1', '5'});
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].Bytes, (SimBytes{'O', 'K'}));
  EXPECT_EQ(modem.Pin, "0815");
  // The command log keeps the AT+P entry with the PIN digits masked.
  EXPECT_EQ(modem.Commands.back(), "AT+P=****");
  // A three-digit PIN is refused with ER.
  a = Send({'A', 'T', '+', 'P', '=', '8', '1', '5'});
  EXPECT_EQ(a[0].Bytes, (SimBytes{'E', 'R'}));
  const std::string name = "AT+N=Tank 7";
  a = Send(SimBytes(name.begin(), name.end()));
  EXPECT_EQ(a[0].Bytes, (SimBytes{'O', 'K'}));
  EXPECT_EQ(modem.BluetoothName, "Tank 7");
}

TEST_F(ModemFixture, PassesHartFramesOnlyInHartModeAtTheHartRate) {
  SerialLineSettings hart;
  const SimBytes command0 = ShortRequest(0, 0);
  EXPECT_EQ(Send(command0, hart).size(), 1u);
  EXPECT_TRUE(Send(command0).empty()) << "the command interface does not reach the line";
  modem.HartMode = false;
  EXPECT_TRUE(Send(command0, hart).empty());
}

TEST_F(ModemFixture, InjectsFaults) {
  modem.Fault = SimModem::TFault::WrongCheckByte;
  auto a = Send({0x04, 0x04});
  ASSERT_EQ(a.size(), 1u);
  // The sum is compared in 8 bits, so wrap-around is not mistaken for a mismatch.
  EXPECT_NE(a[0].Bytes[2], static_cast<std::uint8_t>(a[0].Bytes[0] + a[0].Bytes[1]));
  modem.Fault = SimModem::TFault::Short;
  EXPECT_EQ(Send({0x04, 0x04})[0].Bytes.size(), 1u);
  modem.Fault = SimModem::TFault::Silent;
  EXPECT_TRUE(Send({0x04, 0x04}).empty());
}

}  // namespace
