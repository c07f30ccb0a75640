/*
 * Drives the command engine through its callbacks with no device attached. Each test sends a
 * request, reads the bytes the engine passed to its outgoing-frame callback and, where an answer
 * matters, feeds bytes back through ExecuteProcessRecivedData. It then checks the decoded state,
 * the error codes and the log. Binary requests over USB are one byte followed by a check byte that
 * is the byte sum, while Bluetooth and module settings use "AT+" text with no check byte. The last
 * two tests wire the engine to the simulated modem, so frames and answers pass through a modelled
 * serial line.
 */
#include "ports/lnk330_command_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Captures everything the engine emits: each outgoing frame replaces the previous one in sent,
// each log call adds one "category|text" line, and changes counts OnChanged calls, so a test can
// show that a rejected answer changed nothing.
struct EngineProbe {
  TLNK330CommandEngine engine;
  Bytes sent;
  std::vector<std::string> log;
  int changes = 0;
  EngineProbe() {
    engine.OnOutgoingFrameAssembledComplete = [this](const std::uint8_t* b, int n) { sent.assign(b, b + n); };
    engine.OnLogMsg = [this](const std::string& c, const std::string& t, int) { log.push_back(c + "|" + t); };
    engine.OnChanged = [this] { ++changes; };
  }
  // Hands bytes to the engine as if they came off the line; true means the frame was accepted,
  // which still holds when the answer carries a modem error byte.
  bool Answer(const Bytes& answer) { return engine.ExecuteProcessRecivedData(answer.data(), static_cast<int>(answer.size())); }
  std::string AllLog() const {
    std::string all;
    for (const auto& l : log) all += l + "\n";
    return all;
  }
};

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Each one-byte request is followed by its sum check byte; with a single payload byte the sum is
// the byte itself, so both bytes match, e.g. command 6 with parameter 1 gives 11 11.
TEST(LNK330CommandEngine, BinaryRequestFramesCarryTheSumCheckByte) {
  struct Case {
    int cmd, param;
    Bytes frame;
  } cases[] = {
      {0, 0, {0x00, 0x00}},
      {1, 0, {0x04, 0x04}},
      {2, 0, {0x07, 0x07}},
      {8, 0, {0x03, 0x03}},
      // HART mode, 38400, module off, loop power and RS on: 01 | 10
      {6, 1, {0x11, 0x11}},
      {7, 1, {0x05, 0x05}},
  };
  for (const auto& c : cases) {
    EngineProbe p;
    ASSERT_TRUE(p.engine.SendCmd(c.cmd, c.param)) << c.cmd;
    EXPECT_EQ(p.sent, c.frame) << c.cmd;
    EXPECT_EQ(p.engine.LastTransmittedCmdNum(), c.cmd);
  }
}

// The four settings are packed into one configuration byte, 4A here, sent as value plus check
// byte; the assembled frame is logged as lower-case hex bytes separated by spaces.
TEST(LNK330CommandEngine, ServiceModeWith115200AndRSOnGivesConfigByte4A) {
  EngineProbe p;
  ASSERT_TRUE(p.engine.SendCompleteConfigSettings(lnkMMode_ServiceIntf, lnkServIntfBaudRate115200, lnkLPRSMode_RSOnlyOn,
                                                  lnkBTMode_Off));
  EXPECT_EQ(p.sent, (Bytes{0x4A, 0x4A}));
  EXPECT_NE(p.AllLog().find("Out frame assembled. OutFrame: 4a 4a"), std::string::npos);
}

// The PIN is kept as a number, so "0815" is stored as 815, and command 10 with a number pads it
// back to four digits: 7 becomes "0007".
TEST(LNK330CommandEngine, TextCommandsCarryNoCheckByteAndThePinIsMaskedInTheLog) {
  EngineProbe p;
  ASSERT_TRUE(p.engine.SendCMDSetBTModuleName("Tank 7"));
  EXPECT_EQ(p.sent, Text("AT+N=Tank 7"));
  ASSERT_TRUE(p.engine.SendCMDSetBTModulePSW("0815"));
  EXPECT_EQ(p.sent, Text("AT+P=0815"));
  EXPECT_EQ(p.engine.BTModulAdditionalSettings().PINCode(), 815);
  ASSERT_TRUE(p.engine.SendCmd(10, 7));
  EXPECT_EQ(p.sent, Text("AT+P=0007"));
  const std::string all = p.AllLog();
  // The log shows frames as hex bytes; the PIN's bytes must never appear there, while the "AT+P="
  // prefix stays readable and the four PIN bytes become asterisks.
  EXPECT_EQ(all.find("30 38 31 35"), std::string::npos) << all;
  EXPECT_NE(all.find("41 54 2b 50 3d ** ** ** **"), std::string::npos) << all;
}

// An eleven-character name, one with a control character and one with non-ASCII bytes are refused,
// and ten plain characters are taken; a PIN must be exactly four digits, with no sign or space.
TEST(LNK330CommandEngine, RefusesBadNamesAndPins) {
  EngineProbe p;
  for (const std::string& name : {std::string("ABCDEFGHIJK"), std::string("ab\ncd"), std::string("caf\xc3\xa9")})
    EXPECT_FALSE(p.engine.SendCMDSetBTModuleName(name)) << name;
  EXPECT_TRUE(p.engine.SendCMDSetBTModuleName("ABCDEFGHIJ"));
  for (const char* pin : {"12a4", "123", "12345", " 123", "+123", "-123", ""})
    EXPECT_FALSE(p.engine.SendCMDSetBTModulePSW(pin)) << pin;
  // Refused PINs leave the stored PIN at its default, and the accepted name is stored with the
  // "LNK330-BT" prefix in front.
  EXPECT_EQ(p.engine.BTModulAdditionalSettings().PINCode(), kBTModulDefaultPIN);
  EXPECT_EQ(p.engine.BTModulAdditionalSettings().BTModulName(), "LNK330-BTABCDEFGHIJ");
}

// The constructor argument becomes the stored PIN, and command 10 with parameter -1 sends that
// stored PIN rather than a number.
TEST(LNK330CommandEngine, DefaultPinIsASetting) {
  TLNK330CommandEngine engine(4711);
  EXPECT_EQ(engine.BTModulAdditionalSettings().PINCode(), 4711);
  Bytes sent;
  engine.OnOutgoingFrameAssembledComplete = [&](const std::uint8_t* b, int n) { sent.assign(b, b + n); };
  ASSERT_TRUE(engine.SendCmd(10, -1));
  EXPECT_EQ(sent, Text("AT+P=4711"));
}

// Switching the link to the Bluetooth serial port only changes state. After it, commands 0, 3, 4,
// 7, 9, 10, 11 and the binary command 8 are refused, while status, version and loop-power requests
// go out as "AT+" text.
TEST(LNK330CommandEngine, OverBluetoothTheTextFormsAreUsedAndUsbOnlyCommandsRefused) {
  EngineProbe p;
  p.engine.SetCommunicationModeState(lnkCommMode_BTSerialPort);
  EXPECT_TRUE(p.sent.empty()) << "changing the link sends nothing";
  EXPECT_FALSE(p.engine.SendCmd(8, 0));
  for (int refused : {0, 3, 4, 7, 9, 10, 11}) EXPECT_FALSE(p.engine.SendCmd(refused, 1)) << refused;
  ASSERT_TRUE(p.engine.SendCMDGetStatus());
  EXPECT_EQ(p.sent, Text("AT+S?"));
  ASSERT_TRUE(p.engine.SendCMDReadFWVersion());
  EXPECT_EQ(p.sent, Text("AT+V?"));
  ASSERT_TRUE(p.engine.SendCmd(6, 1));
  EXPECT_EQ(p.sent, Text("AT+LP"));
  ASSERT_TRUE(p.engine.SendCMDModemTurnOff());
  // Over Bluetooth the turn-off request is tracked under command number 112, and the
  // complete-configuration call then sends "AT+OF".
  EXPECT_EQ(p.engine.LastTransmittedCmdNum(), 112);
  ASSERT_TRUE(p.engine.SendCompleteConfigSettings());
  EXPECT_EQ(p.sent, Text("AT+OF"));
}

// A version answer is two data bytes plus their sum: 2B + 80 = AB. From it the engine takes
// version 4.3, error 0 and status 4. Decoding sends nothing, so sent still holds the version
// request.
TEST(LNK330CommandEngine, DecodesFirmwareVersionAndConfiguration) {
  EngineProbe p;
  p.engine.SendCMDReadFWVersion();
  ASSERT_TRUE(p.Answer({0x2B, 0x80, 0xAB}));
  EXPECT_EQ(p.engine.FWVersion().MajorVer, 4);
  EXPECT_EQ(p.engine.FWVersion().MinorVer, 3);
  EXPECT_EQ(p.engine.ErrorAndStatus().Error, 0);
  EXPECT_EQ(p.engine.ErrorAndStatus().Status, 4);
  EXPECT_TRUE(p.sent == (Bytes{0x07, 0x07})) << "decoding sends nothing";

  p.engine.SendCMDGetStatus();
  // 4E + 00 = 4E is a valid sum, and with a zero error byte the configuration is taken over. The
  // processing log line reports request and answer as command 1, with both error codes zero.
  ASSERT_TRUE(p.Answer({0x4E, 0x00, 0x4E}));  // service mode, 115200, module on, RS on
  const auto& c = p.engine.ConfigSettings();
  EXPECT_EQ(c.OperatingMode(), lnkMMode_ServiceIntf);
  EXPECT_EQ(c.ServiceInterfaceBaudSettings(), lnkServIntfBaudRate115200);
  EXPECT_EQ(c.BluetoothModuleMode(), lnkBTMode_On);
  EXPECT_EQ(c.LPRSSettings(), lnkLPRSMode_RSOnlyOn);
  EXPECT_EQ(p.sent, (Bytes{0x04, 0x04})) << "taking over the configuration sends nothing";
  EXPECT_NE(p.AllLog().find("Processing... -> CommError: Ok - None; FrameError: None; SendCmd: 1; ReceivedCmd: 1; "
                            "Response error codes: 0, 0"),
            std::string::npos);
}

// Each case must be rejected: a wrong sum (09 + 00 is 09, but the answer says 10), an empty
// answer, and answers of one or two bytes. Each gets its own frame error, and the communication
// error is always FRAMEERROR. Bluetooth mode stays at its default and OnChanged never fires.
TEST(LNK330CommandEngine, DamagedAndShortAnswersAreFrameErrorsAndChangeNothing) {
  struct Case {
    Bytes answer;
    TCommandEngineFrameError frame;
  } cases[] = {
      {{0x09, 0x00, 0x10}, scfErr_CRC},
      {{}, scfErr_NoFrame},
      {{0x4E}, scfErr_Length},
      {{0x4E, 0x00}, scfErr_Length},
  };
  for (const auto& c : cases) {
    EngineProbe p;
    p.engine.SendCMDGetStatus();
    EXPECT_FALSE(p.Answer(c.answer));
    EXPECT_EQ(p.engine.LastFrameError(), c.frame);
    EXPECT_EQ(p.engine.LastCommError(), SCmErr_FRAMEERROR);
    EXPECT_EQ(p.engine.ConfigSettings().BluetoothModuleMode(), lnkBTMode_Off);
    EXPECT_EQ(p.changes, 0);
  }
  EngineProbe p;
  p.engine.SendCMDGetStatus();
  p.Answer({0x09, 0x00, 0x10});
  // The CRC log line shows both sums as four hex digits, the calculated one first.
  EXPECT_NE(p.AllLog().find("FrameError: CRC Error (Calculated: 0009; Received: 0010)"), std::string::npos) << p.AllLog();
}

// 4E + 01 = 4F, so the answer is accepted and its error byte kept, but with a nonzero error the
// configuration is not taken over and the operating mode stays HART.
TEST(LNK330CommandEngine, ModemErrorBitsAreKeptAndNoHandlerRuns) {
  EngineProbe p;
  p.engine.SendCMDGetStatus();
  EXPECT_TRUE(p.Answer({0x4E, 0x01, 0x4F}));
  EXPECT_EQ(p.engine.ErrorAndStatus().Error, 1);
  EXPECT_EQ(p.engine.ConfigSettings().OperatingMode(), lnkMMode_HART);
}

// Text answers are two ASCII characters: "OK" to a name change leaves the module settings
// unmarked, "ER" is accepted but sets the error to kEngineErrorFlag, and a single character is a
// frame error.
TEST(LNK330CommandEngine, TextAnswers) {
  EngineProbe p;
  p.engine.SendCMDSetBTModuleName("X");
  EXPECT_TRUE(p.Answer(Text("OK")));
  EXPECT_FALSE(p.engine.BTModulAdditionalSettings().IsChanged());
  p.engine.SendCMDSetBTModuleName("Y");
  EXPECT_TRUE(p.Answer(Text("ER")));
  EXPECT_EQ(p.engine.ErrorAndStatus().Error, kEngineErrorFlag);
  EXPECT_FALSE(p.Answer(Text("O")));
  EXPECT_EQ(p.engine.LastCommError(), SCmErr_FRAMEERROR);

  // Finding the Bluetooth modem takes two answers: "OK" leaves the engine waiting, then "HI" marks
  // success and ends the wait.
  p.engine.SendCMDFindBTModem();
  EXPECT_TRUE(p.Answer(Text("OK")));
  EXPECT_TRUE(p.engine.AwaitsSecondAnswer());
  EXPECT_TRUE(p.Answer(Text("HI")));
  EXPECT_TRUE(p.engine.FindModemBTSuccessed());
  EXPECT_FALSE(p.engine.AwaitsSecondAnswer()) << "the second answer has come";

  // The turn-off success flag lasts only until the next binary answer is decoded.
  p.engine.SendCMDModemTurnOff();
  EXPECT_TRUE(p.Answer(Text("OK")));
  EXPECT_TRUE(p.engine.ModemTurnOffSuccesfulled());
  p.engine.SendCMDGetStatus();
  p.Answer({0x11, 0x00, 0x11});
  EXPECT_FALSE(p.engine.ModemTurnOffSuccesfulled());

  // Over Bluetooth the status answer "LP" selects loop power with RS on, and the version answer
  // "14" gives major 1 and minor 4, one digit each. An "OK" to the USB switch returns the engine
  // to the USB serial link.
  p.engine.SetCommunicationModeState(lnkCommMode_BTSerialPort);
  p.engine.SendCMDGetStatus();
  EXPECT_TRUE(p.Answer(Text("LP")));
  EXPECT_EQ(p.engine.ConfigSettings().LPRSSettings(), lnkLPRSMode_LoopPowerOnRSOn);
  p.engine.SendCMDReadFWVersion();
  EXPECT_TRUE(p.Answer(Text("14")));
  EXPECT_EQ(p.engine.FWVersion().MajorVer, 1);
  EXPECT_EQ(p.engine.FWVersion().MinorVer, 4);
  p.engine.SendCMDSwitchToUsbSerialCommMode();
  EXPECT_TRUE(p.Answer(Text("OK")));
  EXPECT_EQ(p.engine.CommunicationMode(), lnkCommMode_USBSerialPort);
}

// Setting a value through the configuration reference sends the new configuration byte at once, 11
// 11 here, under command number 255. When the engine takes over a decoded configuration, nothing
// is sent.
TEST(LNK330CommandEngine, ConfigurationChangesAreSentAtOnceExceptWhileDecoding) {
  EngineProbe p;
  p.engine.ConfigSettings().SetLPRSSettings(lnkLPRSMode_LoopPowerOnRSOn);
  EXPECT_EQ(p.sent, (Bytes{0x11, 0x11}));
  EXPECT_EQ(p.engine.LastTransmittedCmdNum(), 255);
}

}  // namespace

#include "sim/sim_modem.h"

namespace {

// The engine's frames go to the simulated modem and its answers come back to the engine.
struct EngineAndSimModem {
  SimLine line;
  // The modem is built from line, so line must stay declared first: members are constructed in
  // declaration order.
  SimModem modem{line};
  EngineProbe p;
  // Runs one request: sets the fault the modem injects and empties sent so the modem sees only
  // this call's frame. It then calls the chosen Send method, passes the frame to the modem at the
  // command baud rate with no parity, and joins every answer chunk into one buffer for the engine.
  // Returns false if the engine refuses to send.
  bool Exchange(bool (TLNK330CommandEngine::*send)(), SimModem::TFault fault = SimModem::TFault::None) {
    modem.Fault = fault;
    p.sent.clear();
    if (!(p.engine.*send)()) return false;
    SerialLineSettings s;
    s.BaudRate = SimModem::kCommandBaud;
    s.Parity = TSerialParity::None;
    Bytes answer;
    for (const auto& a : modem.Receive(p.sent.data(), p.sent.size(), 0, s)) answer.insert(answer.end(), a.Bytes.begin(), a.Bytes.end());
    return p.Answer(answer);
  }
};

// Given a firmware version, the simulated modem reports it back; its status answer carries loop
// power with RS on, an active Bluetooth module and status bit 0 clear.
TEST(LNK330CommandEngine, TalksToTheSimulatedModem) {
  EngineAndSimModem t;
  t.modem.FirmwareMajor = 2;
  t.modem.FirmwareMinor = 7;
  ASSERT_TRUE(t.Exchange(&TLNK330CommandEngine::SendCMDReadFWVersion));
  EXPECT_EQ(t.p.engine.FWVersion().MajorVer, 2);
  EXPECT_EQ(t.p.engine.FWVersion().MinorVer, 7);
  ASSERT_TRUE(t.Exchange(&TLNK330CommandEngine::SendCMDGetStatus));
  EXPECT_EQ(t.p.engine.ConfigSettings().LPRSSettings(), lnkLPRSMode_LoopPowerOnRSOn);
  EXPECT_EQ(t.p.engine.ConfigSettings().BluetoothModuleMode(), lnkBTMode_On);
  EXPECT_EQ(t.p.engine.ErrorAndStatus().Status & 1, 0) << "the module is present";

  t.p.engine.SendCMDSetModemOperatingMode(lnkMMode_ServiceIntf);
  // The operating-mode request is only captured, never answered; it is copied before the next
  // Exchange clears sent.
  Bytes request = t.p.sent;
  // Each injected fault maps to one frame error: a wrong check byte to CRC, a short answer to
  // Length, and silence to NoFrame.
  EXPECT_FALSE(t.Exchange(&TLNK330CommandEngine::SendCMDGetStatus, SimModem::TFault::WrongCheckByte));
  EXPECT_EQ(t.p.engine.LastFrameError(), scfErr_CRC);
  EXPECT_FALSE(t.Exchange(&TLNK330CommandEngine::SendCMDGetStatus, SimModem::TFault::Short));
  EXPECT_EQ(t.p.engine.LastFrameError(), scfErr_Length);
  EXPECT_FALSE(t.Exchange(&TLNK330CommandEngine::SendCMDGetStatus, SimModem::TFault::Silent));
  EXPECT_EQ(t.p.engine.LastFrameError(), scfErr_NoFrame);
  EXPECT_EQ(request, (Bytes{0x16, 0x16}));
}

}  // namespace
