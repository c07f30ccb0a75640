// The modem command channel on the engine's port, with the demo line behind a simulated modem,
// on virtual time.
#include "core/virtual_event_loop.h"
#include "link/com_engine.h"
#include "link/log_model.h"
#include "ports/lnk330_command_channel.h"
#include "sim/demo_line.h"
#include "sim/sim_modem.h"
#include "sim/sim_modem_ports.h"
#include "sim/sim_wire.h"
#include "../link/fake_serial_device.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Drives the modem command channel against a simulated modem and demo line on virtual time, and
// checks each command's results, errors, logging and line signals. The fixture builds a wire,
// hands it to a TComEngine, attaches the channel to the engine's port and collects every callback
// into vectors that the tests inspect afterwards. When polling is set, each HART answer sends the
// next command-0 request from inside OnReceived, so modem commands have to fit between HART
// transactions. The second fixture reaches one simulated modem through a USB name and a Bluetooth
// name, and switches the port between them.
class ModemChannelOnSimLine : public ::testing::Test {
protected:
  // Members are built in declaration order, so line must be declared before modem, which is
  // constructed on *line.
  ModemChannelOnSimLine() : line(MakeDemoLine()), modem(*line) {
    auto owned = std::make_unique<SimWire>(loop, *line);
    // The engine takes ownership of the wire below, so this raw pointer stays valid only while
    // engine lives; tests use it to read writes and signals and to inject bytes.
    wire = owned.get();
    wire->SetPacing(SimWire::TPacing::Paced);
    wire->SetModem(&modem);
    engine = std::make_unique<TComEngine>(loop, std::move(owned));
    engine->SetLogForm(&log);
    engine->SetPort("demo");
    // These set the engine's answer wait and inter-frame gap, which pace how fast the polling
    // chain runs.
    engine->SetWaitTimeout(300);
    engine->SetGapTime(40);
    // The channel shares the engine's port; the fixture keeps a pointer and never owns it.
    channel = &TLNK330CommandChannel::AttachTo(engine->ComPort());
    channel->RegisterEventLink(&link);
    link.OnLogMsg = [this](const std::string& kind, const std::string& text, int) { modemLog.push_back(kind + " " + text); };
    link.OnCommandEngineError = [this](TCommandSendError e) { modemErrors.push_back(e); };
    link.OnCommandListProcessEnd = [this](bool ok) { listEnds.push_back(ok); };
    // Each answer is stored, and while polling is true the next request goes out at once, so the
    // line stays busy until a test clears the flag.
    engine->OnReceived = [this](TComEngine*, const std::uint8_t* b, std::uint16_t& c) {
      hartAnswers.emplace_back(b, b + c);
      if (polling) SendCommand0();
    };
    engine->OnError = [this](TComEngine*, const std::string& m) { hartErrors.push_back(m); };
    engine->Open();
  }
  // The link is unregistered so the channel cannot call into it after the fixture's members are
  // gone.
  ~ModemChannelOnSimLine() override { channel->UnRegisterEventLink(&link); }

  // Builds a 10-byte command-0 request: five 0xFF preamble bytes, then 02 80 00 00 and a check
  // byte that XORs everything from index 5 on, here 02^80^00^00 = 0x82; later tests spot it by its
  // length 10 and the 0x02 at index 5.
  bool SendCommand0() {
    std::vector<std::uint8_t> frame{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00};
    std::uint8_t check = 0;
    for (size_t i = 5; i < frame.size(); ++i) check ^= frame[i];
    frame.push_back(check);
    return engine->Send(frame.data(), static_cast<int>(frame.size()));
  }
  // A command-0 answer of the instrument at address 0: delimiter 06, address 80, command 00.
  bool ModemIdle() const {
    // The modem counts as idle only when the engine is idle, command mode is off and no command is
    // still waiting for the line.
    return channel->CommandEngineState() == cmest_Idle && !channel->CommandModeActive() && !channel->CommandWaitsForLine();
  }
  static bool IsCommand0Answer(const std::vector<std::uint8_t>& a) {
    // Skips the leading 0xFF preamble; more than three bytes must follow, so FF FF 06 80 00 with
    // nothing after it is rejected.
    auto it = std::find_if(a.begin(), a.end(), [](std::uint8_t b) { return b != 0xFF; });
    return std::distance(it, a.end()) > 3 && it[0] == 0x06 && it[1] == 0x80 && it[2] == 0x00;
  }

  // Declared first, so the loop is destroyed last, after everything that may still hold timers on
  // it.
  VirtualEventLoop loop;
  std::unique_ptr<SimLine> line;
  SimModem modem;
  SimWire* wire = nullptr;
  TLogModel log;
  std::unique_ptr<TComEngine> engine;
  TLNK330CommandChannel* channel = nullptr;
  TLNK330EventLink link;
  bool polling = false;
  std::vector<std::vector<std::uint8_t>> hartAnswers;
  std::vector<std::string> hartErrors, modemLog;
  std::vector<TCommandSendError> modemErrors;
  std::vector<bool> listEnds;
};

TEST_F(ModemChannelOnSimLine, InterleavesModemCommandsWithPollingWithoutMixingAnswers) {
  // Starts the polling chain; one second of virtual time yields at least one answer.
  polling = true;
  ASSERT_TRUE(SendCommand0());
  loop.Advance(1000);
  const size_t before = hartAnswers.size();
  ASSERT_GT(before, 0u);

  // Asked for in the middle of a HART transaction: it waits for the line.
  ASSERT_TRUE(channel->SendReadFwVerAndStatusCmdToModem());
  // The request went in while a HART transaction was running, so it is queued behind it instead of
  // being sent at once.
  EXPECT_TRUE(channel->CommandWaitsForLine());
  // RunUntil gives up after 5000 of virtual time, and the ASSERT then stops the test instead of
  // letting it hang.
  ASSERT_TRUE(loop.RunUntil([&] { return !listEnds.empty(); }, 5000));
  EXPECT_TRUE(listEnds[0]);
  EXPECT_EQ(channel->FWVersionInStr(), "1.4");
  EXPECT_EQ(channel->CommandEngine().ConfigSettings().LPRSSettings(), lnkLPRSMode_LoopPowerOnRSOn);
  ASSERT_TRUE(channel->SendLPAndRSOffCmdToModem());
  ASSERT_TRUE(loop.RunUntil([&] { return ModemIdle(); }, 5000));
  EXPECT_FALSE(modem.LoopPowerOn);
  // Polling is left running for a while after the commands, then stopped; the second Advance lets
  // the last answer in flight arrive.
  loop.Advance(1000);
  polling = false;
  loop.Advance(1000);

  EXPECT_TRUE(modemErrors.empty());
  EXPECT_TRUE(hartErrors.empty()) << hartErrors.front();
  // More than two answers beyond those counted before the commands show that polling resumed
  // afterwards.
  EXPECT_GT(hartAnswers.size(), before + 2) << "polling goes on after the modem commands";
  for (const auto& a : hartAnswers) EXPECT_TRUE(IsCommand0Answer(a));
  // The modem heard its commands on the command interface and the line only HART frames.
  EXPECT_EQ(modem.Commands, (std::vector<std::string>{"binary 7", "binary 4", "binary 5"}));
  // Two-byte writes are taken to be the modem commands, and each must have gone out with DTR high.
  for (const auto& w : wire->Writes())
    if (w.Bytes.size() == 2) {
      EXPECT_TRUE(w.Dtr) << "a modem command goes out with DTR raised";
    }
  // After the commands the wire's settings must equal the default SerialLineSettings.
  EXPECT_EQ(wire->Settings(), SerialLineSettings{}) << "the HART settings are back";
}

TEST_F(ModemChannelOnSimLine, WithFramesLeavingInTheBackgroundDtrFallsOnlyAfterACommandHasLeft) {
  // With frames sent in the background, a write can still be going out after Send returns, which
  // is the case this test covers.
  wire->SetSendInBackground(true);
  polling = true;
  ASSERT_TRUE(SendCommand0());
  loop.Advance(1000);
  ASSERT_TRUE(channel->SendReadFwVerAndStatusCmdToModem());
  ASSERT_TRUE(loop.RunUntil([&] { return !listEnds.empty(); }, 5000));
  EXPECT_TRUE(listEnds[0]);
  loop.Advance(1000);
  polling = false;
  loop.Advance(1000);

  EXPECT_TRUE(modemErrors.empty());
  EXPECT_TRUE(hartErrors.empty()) << hartErrors.front();
  EXPECT_GT(hartAnswers.size(), 2u);
  for (const auto& a : hartAnswers) EXPECT_TRUE(IsCommand0Answer(a));
  EXPECT_EQ(modem.Commands, (std::vector<std::string>{"binary 7", "binary 4"}));
  // DTR takes the modem out of command mode: it must not fall while a frame is still leaving.
  bool rts = false;
  int dtrFalls = 0;
  // Walks the signal changes in order and tracks the RTS level, so every DTR fall can be checked
  // against RTS at that moment.
  for (const SimWire::SignalChange& change : wire->Signals()) {
    if (change.Line == 'R') rts = change.High;
    if (change.Line == 'D' && !change.High) {
      ++dtrFalls;
      EXPECT_FALSE(rts) << "DTR fell at " << change.AtMs << " ms while a frame was leaving";
    }
  }
  // Two modem commands were sent, so at least two DTR falls are expected.
  EXPECT_GE(dtrFalls, 2);
}

TEST_F(ModemChannelOnSimLine, DamagedShortSilentAndOverlongAnswersEndInErrors) {
  struct Case {
    SimModem::TFault fault;
    TCommandSendError error;
  } cases[] = {
      {SimModem::TFault::WrongCheckByte, csErr_CommandChecksumError},
      {SimModem::TFault::Short, csErr_CommandLengthError},
      {SimModem::TFault::Silent, csErr_NoAnswerTimeOut},
  };
  // For each fault the command must end in the matching error, both reported and stored, and
  // command mode must be left.
  for (const auto& c : cases) {
    modem.Fault = c.fault;
    modemErrors.clear();
    ASSERT_TRUE(channel->SendReadStatusCmdToModem());
    ASSERT_TRUE(loop.RunUntil([&] { return !modemErrors.empty(); }, 5000));
    EXPECT_EQ(modemErrors.back(), c.error);
    EXPECT_EQ(channel->LastCommandSendError(), c.error);
    EXPECT_FALSE(channel->CommandModeActive());
  }
  // Silent: the first try and three repeats.
  const auto retries = std::count_if(modemLog.begin(), modemLog.end(), [](const std::string& l) { return l.rfind("RETRY", 0) == 0; });
  EXPECT_EQ(retries, 3);

  modem.Fault = SimModem::TFault::None;
  modemErrors.clear();
  ASSERT_TRUE(channel->SendReadStatusCmdToModem());
  loop.Advance(20);
  // Once the command is under way, 200 bytes of 0x55 arrive as one overlong answer, which must end
  // as a frame error.
  wire->Inject(std::vector<std::uint8_t>(200, 0x55));
  ASSERT_TRUE(loop.RunUntil([&] { return !modemErrors.empty(); }, 5000));
  EXPECT_EQ(modemErrors.back(), csErr_FrameError);
}

// Noise, a burst-mode instrument or a wrong bit rate: a byte every so often, for a minute. The
// answer ends as a frame error at its byte cap (three bytes) or its time cap (twice the gap),
// and the HART request held behind the command is not held for ever.
TEST_F(ModemChannelOnSimLine, AnAnswerThatNeverEndsIsCutAndTheHeldRequestIsNotStuck) {
  struct Case {
    int paceMs;
    const char* why;
  } cases[] = {
      {100, "The answer is longer than 3 bytes!"},
      {200, "The answer did not end within 440 ms!"},
  };
  // The 100 pace hits the byte cap first and the 200 pace hits the time cap, and each case's
  // expected log text names which one fired.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paceMs);
    modem.Fault = SimModem::TFault::Silent;
    modemErrors.clear();
    hartErrors.clear();
    modemLog.clear();
    ASSERT_TRUE(channel->SendReadStatusCmdToModem());
    // The HART request is accepted while the modem command runs and is held until the command
    // ends.
    ASSERT_TRUE(SendCommand0()) << "held while the command runs";
    const std::size_t writesBefore = wire->Writes().size();
    std::int64_t firstByteAt = -1, errorAt = -1;
    // The handler is replaced so it can stamp the time of the first error; it captures locals of
    // this iteration by reference.
    link.OnCommandEngineError = [&](TCommandSendError e) {
      modemErrors.push_back(e);
      if (errorAt < 0) errorAt = loop.NowMs();
    };
    // The repeating timer stays quiet until the engine is in cmest_Wait, records that time as the
    // first answer byte, then injects one byte per tick for the rest of the minute.
    const EventLoop::Handle noise = loop.StartTimer(c.paceMs, true, [&] {
      if (firstByteAt < 0 && channel->CommandEngineState() == cmest_Wait) firstByteAt = loop.NowMs();
      if (firstByteAt >= 0) wire->Inject({0x55});
    });
    loop.Advance(60000);
    loop.StopTimer(noise);

    // Exactly one frame error over the whole minute: bytes after the cut do not start a new
    // command or another error.
    EXPECT_EQ(modemErrors, (std::vector<TCommandSendError>{csErr_FrameError}));
    ASSERT_GE(firstByteAt, 0);
    EXPECT_LE(errorAt - firstByteAt, 2 * channel->CommandGapTime()) << "the answer is cut at its cap";
    EXPECT_TRUE(std::any_of(modemLog.begin(), modemLog.end(),
                            [&](const std::string& l) { return l.find(c.why) != std::string::npos; }))
        << c.why;
    EXPECT_TRUE(ModemIdle());
    bool requestWritten = false;
    for (std::size_t i = writesBefore; i < wire->Writes().size(); ++i)
      requestWritten |= wire->Writes()[i].Bytes.size() == 10 && wire->Writes()[i].Bytes[5] == 0x02;
    EXPECT_TRUE(requestWritten || !hartErrors.empty()) << "the held request went out or failed";
    // The handler is restored before this iteration's locals go out of scope, because the old one
    // still refers to them.
    link.OnCommandEngineError = [this](TCommandSendError e) { modemErrors.push_back(e); };
    loop.Advance(5000);  // the line goes quiet before the next case
  }
}

TEST_F(ModemChannelOnSimLine, ThePinNeverReachesTheLogAndBadInputIsRefused) {
  ASSERT_TRUE(channel->SendBTModuleSetPSWCmdToModem("9876"));
  ASSERT_TRUE(loop.RunUntil([&] { return ModemIdle(); }, 5000));
  EXPECT_EQ(modem.Pin, "9876");
  EXPECT_EQ(channel->LastCommandSendError(), csErr_NoErrorCmdSuccessfull);
  for (const auto& line : modemLog) {
    // The PIN must not appear in any log line, neither as text nor as the hex of its ASCII bytes.
    EXPECT_EQ(line.find("39 38 37 36"), std::string::npos) << line;
    EXPECT_EQ(line.find("9876"), std::string::npos) << line;
  }
  // Five digits and a tab are refused before anything is sent; the modem still holds only the one
  // command from the PIN above.
  EXPECT_FALSE(channel->SendBTModuleSetPSWCmdToModem("98765"));
  EXPECT_FALSE(channel->SendBTModulSetAdditionalNameCmdToModem("tab\there"));
  EXPECT_EQ(channel->LastCommandSendError(), csErr_IllegalCommandError);
  EXPECT_EQ(modem.Commands.size(), 1u);
}

TEST_F(ModemChannelOnSimLine, ASecondCommandWhileOneRunsIsRefusedAsBusy) {
  // No time is advanced, so the first command is still running when the second is asked for.
  ASSERT_TRUE(channel->SendReadStatusCmdToModem());
  EXPECT_FALSE(channel->SendReadFwVersionCmdToModem());
  EXPECT_EQ(channel->LastCommandSendError(), csErr_DeviceBusy);
}

TEST_F(ModemChannelOnSimLine, SwitchesTheLinkToBluetoothOnlyWithAModule) {
  modem.HasBluetoothModule = false;
  // The firmware version and status are read first; the refusal then rests on what the modem
  // reported.
  ASSERT_TRUE(channel->SendReadFwVerAndStatusCmdToModem());
  ASSERT_TRUE(loop.RunUntil([&] { return !listEnds.empty(); }, 5000));
  EXPECT_FALSE(channel->SendSwitchToBTSerialCommMode());
  EXPECT_EQ(channel->LastCommandSendError(), csErr_NotCompatibleDevice);
  EXPECT_EQ(modemLog.back(), "Err Device type is not compatible OR Bluetooth module not present!");

  // With the module present, the same reads followed by the switch succeed and the link runs over
  // Bluetooth.
  modem.HasBluetoothModule = true;
  listEnds.clear();
  ASSERT_TRUE(channel->SendReadFwVerAndStatusCmdToModem());
  ASSERT_TRUE(loop.RunUntil([&] { return !listEnds.empty(); }, 5000));
  ASSERT_TRUE(channel->SendSwitchToBTSerialCommMode());
  ASSERT_TRUE(loop.RunUntil([&] { return ModemIdle(); }, 5000));
  EXPECT_EQ(channel->LastCommandSendError(), csErr_NoErrorCmdSuccessfull);
  EXPECT_TRUE(modem.BluetoothLink);
  EXPECT_TRUE(channel->SendCommandThroughBluetooth());
}

TEST_F(ModemChannelOnSimLine, APortLostDuringAModemCommandAlsoEndsTheHartSide) {
  std::vector<int> lost;
  // Records the exit code when the engine ends because of a port error.
  engine->OnComEngineTerminatedError = [&](TComEngine*, const std::string&, int code) { lost.push_back(code); };
  ASSERT_TRUE(channel->SendReadStatusCmdToModem());
  // A short advance puts the command under way before the port is lost.
  loop.Advance(5);
  wire->LosePort();
  ASSERT_TRUE(loop.RunUntil([&] { return !modemErrors.empty(); }, 5000));
  loop.Advance(1000);
  // The modem side ends with csErr_UnknownError, and the HART side ends too, reporting code -1.
  EXPECT_EQ(modemErrors, (std::vector<TCommandSendError>{csErr_UnknownError}));
  EXPECT_FALSE(channel->CommandModeActive());
  EXPECT_EQ(lost, (std::vector<int>{-1}));
}

TEST_F(ModemChannelOnSimLine, FlashingRunsItsHalfPeriodsAndRests) {
  // With DTR changes disabled on the HART side, flashing ends with DTR at rest high.
  engine->SetDTRChangeDisabled(true);
  const size_t before = wire->Signals().size();
  // DTR drops at once, then changes every 200: with 3 the changes fall at 0, 200, 400, 600, 800
  // and 1000, which gives the six levels below within Advance(1000).
  channel->FlashingDTR(3, 200);
  EXPECT_FALSE(wire->DTR());
  loop.Advance(1000);
  std::vector<bool> levels;
  for (size_t i = before; i < wire->Signals().size(); ++i)
    if (wire->Signals()[i].Line == 'D') levels.push_back(wire->Signals()[i].High);
  EXPECT_EQ(levels, (std::vector<bool>{false, true, false, true, false, true}));
  loop.Advance(200);
  EXPECT_TRUE(wire->DTR()) << "DTR rests high on a modem whose DTR the HART side leaves alone";
  EXPECT_FALSE(channel->FlashingEnabled());
}

// The port-name form points the port at another modem for the flashing and gives the port its
// own name back, open again, when the flashing stops.
TEST(ModemChannelFlashing, AnotherPortIsFlashedAndTheOwnPortComesBackOpen) {
  VirtualEventLoop loop;
  std::vector<std::string> opened;
  std::map<std::string, FakeSerialDevice*> devices;
  // The factory records each name opened and keeps a raw pointer to each device in the map, while
  // the port owns the device.
  TLNK330ComPort port(loop, [&](const std::string& name) {
    opened.push_back(name);
    auto device = std::make_unique<FakeSerialDevice>(&loop);
    devices[name] = device.get();
    return device;
  });
  TLNK330CommandChannel& channel = TLNK330CommandChannel::AttachTo(port);
  // With automatic opening set, pointing the port at another name reopens it there.
  channel.SetCommandSendSettings(CmdSendSetBit(CmdSendSet_OpenPortAutoIfNotOpen));
  port.SetPort("/dev/ttyUSB0");
  ASSERT_TRUE(port.Open());

  channel.FlashingDTROn("/dev/ttyUSB3", 150);
  EXPECT_TRUE(channel.FlashingEnabled());
  EXPECT_EQ(port.Port(), "/dev/ttyUSB3");
  // The history is cleared after the open on the new name, so only the flashing changes are
  // compared.
  devices["/dev/ttyUSB3"]->dtrHistory.clear();
  // At 150 per change, 450 gives three changes: high, low, high.
  loop.Advance(450);
  EXPECT_EQ(devices["/dev/ttyUSB3"]->dtrHistory, (std::vector<bool>{true, false, true}));

  channel.FlashingDTROff();
  EXPECT_FALSE(channel.FlashingEnabled());
  EXPECT_EQ(port.Port(), "/dev/ttyUSB0");
  EXPECT_TRUE(port.Connected());
  // The own port is opened twice: once at the start and again when the flashing stops.
  EXPECT_EQ(opened, (std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyUSB3", "/dev/ttyUSB0"}));

  // A closed port is simply pointed at the other modem: there is nothing to give back.
  port.Close();
  channel.FlashingDTROn("/dev/ttyUSB3", 150);
  EXPECT_TRUE(channel.FlashingEnabled()) << "a closed port is opened on the new name";
  channel.FlashingDTROff();
  EXPECT_EQ(port.Port(), "/dev/ttyUSB3") << "nothing was remembered for a closed port";
}

// Switching the modem's serial link to its Bluetooth module with the port test: a USB port and
// a Bluetooth port that lead to the same simulated modem.
struct ModemLinkSwitch : ::testing::Test {
  // rfcomm9 leads to a second modem whose module is off, so a switch to it cannot be proven.
  ModemLinkSwitch() {
    sim.Add("/dev/ttyUSB0", modem);
    sim.AddBluetooth("/dev/rfcomm0", modem);
    sim.AddBluetooth("/dev/rfcomm9", stranger);
    stranger.BluetoothOn = false;
    channel.SetCommandSendSettings(CmdSendSetBit(CmdSendSet_OpenPortAutoIfNotOpen));
    channel.RegisterEventLink(&link);
    link.OnSerialCommModeChange = [this](bool ok, const std::string& port) { ends.push_back({ok, port}); };
    link.OnCommandEngineError = [this](TCommandSendError e) { errors.push_back(e); };
    port.SetPort("/dev/ttyUSB0");
    EXPECT_TRUE(port.Open());
  }
  ~ModemLinkSwitch() override { channel.UnRegisterEventLink(&link); }
  // Waits for the mode-change report and for the engine to go idle, with a cap of 20000.
  bool Ended() { return loop.RunUntil([&] { return !ends.empty() && channel.CommandEngineState() == cmest_Idle; }, 20000); }
  // Returns the time of the first write that begins with the given byte, or -1 if none did.
  static std::int64_t FirstWriteAt(SimWire& wire, std::uint8_t first) {
    for (const auto& w : wire.Writes())
      if (!w.Bytes.empty() && w.Bytes[0] == first) return w.AtMs;
    return -1;
  }

  VirtualEventLoop loop;
  SimModemPorts sim{loop};
  SimModem modem{sim.Line()};
  SimModem stranger{sim.Line()};
  TLNK330ComPort port{loop, sim.Factory()};
  TLNK330CommandChannel& channel = TLNK330CommandChannel::AttachTo(port);
  TLNK330EventLink link;
  std::vector<std::pair<bool, std::string>> ends;
  std::vector<TCommandSendError> errors;
};

TEST_F(ModemLinkSwitch, SwitchesOnTheModuleSwitchesOverTheTemporaryPortAndProvesTheLink) {
  modem.BluetoothOn = false;
  ASSERT_TRUE(channel.SendSwitchToBTSerialCommModeWithBTPortPTest("/dev/rfcomm0"));
  ASSERT_TRUE(Ended());
  EXPECT_EQ(ends, (std::vector<std::pair<bool, std::string>>{{true, "/dev/rfcomm0"}}));
  EXPECT_TRUE(modem.BluetoothOn);
  EXPECT_TRUE(modem.BluetoothLink);
  // status, version, module on (HART mode, module, loop power), the switch, the test over Bluetooth
  EXPECT_EQ(modem.Commands, (std::vector<std::string>{"binary 4", "binary 7", "binary 21", "binary 3", "AT+S?"}));
  // The write beginning with 0x03 is taken as the switch on the USB wire and the one beginning
  // with 'A' as the test on the Bluetooth wire.
  const std::int64_t switchAt = FirstWriteAt(*sim.Wire("/dev/ttyUSB0"), 0x03);
  const std::int64_t testAt = FirstWriteAt(*sim.Wire("/dev/rfcomm0"), 'A');
  ASSERT_GE(switchAt, 0);
  EXPECT_GE(testAt - switchAt, 500) << "the link gets its 500 ms before it is tested";
  EXPECT_EQ(port.Port(), "/dev/rfcomm0");
  EXPECT_TRUE(port.Connected());
  // This sub type marks the port as on Bluetooth; setting it by hand in the failure test makes the
  // channel refuse a second switch.
  EXPECT_EQ(port.DevSubTypeID(), 2000);
  EXPECT_TRUE(channel.SendCommandThroughBluetooth());
  EXPECT_TRUE(errors.empty());
  // Over the new link, the modem answers the Bluetooth forms of its commands.
  ASSERT_TRUE(channel.SendReadStatusCmdToModem());
  ASSERT_TRUE(loop.RunUntil([&] { return channel.CommandEngineState() == cmest_Idle; }, 5000));
  EXPECT_EQ(modem.Commands.back(), "AT+S?");
  EXPECT_EQ(channel.LastCommandSendError(), csErr_NoErrorCmdSuccessfull);
}

TEST_F(ModemLinkSwitch, AModuleAlreadyOnIsNotSwitchedOnAgain) {
  // The module is on by default, so the list skips the switch-on command and the modem sees no
  // "binary 21".
  ASSERT_TRUE(channel.SendSwitchToBTSerialCommModeWithBTPortPTest("/dev/rfcomm0"));
  ASSERT_TRUE(Ended());
  EXPECT_EQ(ends.front().first, true);
  EXPECT_EQ(modem.Commands, (std::vector<std::string>{"binary 4", "binary 7", "binary 3", "AT+S?"}));
}

TEST_F(ModemLinkSwitch, FailuresLeaveThePortOnItsUsbNameOpen) {
  // A Bluetooth port that does not connect (another modem, module off): nothing is switched.
  ASSERT_TRUE(channel.SendSwitchToBTSerialCommModeWithBTPortPTest("/dev/rfcomm9"));
  ASSERT_TRUE(Ended());
  // The failure is reported with the USB name the port stays on, not the Bluetooth name that was
  // asked for.
  EXPECT_EQ(ends, (std::vector<std::pair<bool, std::string>>{{false, "/dev/ttyUSB0"}}));
  EXPECT_EQ(std::count(modem.Commands.begin(), modem.Commands.end(), "binary 3"), 0);
  EXPECT_FALSE(modem.BluetoothLink);
  EXPECT_EQ(port.Port(), "/dev/ttyUSB0");
  EXPECT_TRUE(port.Connected());
  EXPECT_FALSE(channel.SendCommandThroughBluetooth());

  // A modem without a module: refused after the reads, before anything is switched.
  ends.clear();
  modem.HasBluetoothModule = false;
  modem.Commands.clear();
  ASSERT_TRUE(channel.SendSwitchToBTSerialCommModeWithBTPortPTest("/dev/rfcomm0"));
  ASSERT_TRUE(Ended());
  EXPECT_EQ(ends.front().first, false);
  // Only the status and version reads ran; the switch was refused on their result.
  EXPECT_EQ(modem.Commands, (std::vector<std::string>{"binary 4", "binary 7"}));
  EXPECT_EQ(errors.back(), csErr_NotCompatibleDevice);

  // A modem that stops answering: the switch is never sent, the port stays where it was.
  ends.clear();
  modem.HasBluetoothModule = true;
  modem.Fault = SimModem::TFault::Silent;
  modem.Commands.clear();
  ASSERT_TRUE(channel.SendSwitchToBTSerialCommModeWithBTPortPTest("/dev/rfcomm0"));
  ASSERT_TRUE(Ended());
  // The silent modem makes a read time out, so the list stops before the switch is sent.
  EXPECT_EQ(ends.front(), (std::pair<bool, std::string>{false, "/dev/ttyUSB0"}));
  EXPECT_EQ(errors.back(), csErr_NoAnswerTimeOut);
  EXPECT_EQ(port.Port(), "/dev/ttyUSB0");

  // Refused at once: no name, or a link that is on Bluetooth already.
  EXPECT_FALSE(channel.SendSwitchToBTSerialCommModeWithBTPortPTest(""));
  port.SetDevSubTypeID(2000);
  EXPECT_FALSE(channel.SendSwitchToBTSerialCommModeWithBTPortPTest("/dev/rfcomm0"));
  EXPECT_EQ(channel.LastCommandSendError(), csErr_ThisCmdNotImplementedThisCommMode);
}

TEST_F(ModemLinkSwitch, AllSettingsSendTheNameAndPinOnlyWhenGivenAndRefuseBadOnesFirst) {
  // With name and PIN both nullopt only one command is sent, and it turns RS on.
  ASSERT_TRUE(channel.SendAllSettingsWithBTMASettingsToModem(lnkLPRSMode_RSOnlyOn, lnkBTMode_On, std::nullopt, std::nullopt));
  ASSERT_TRUE(loop.RunUntil([&] { return channel.CommandEngineState() == cmest_Idle && !channel.CommandListRunning(); }, 5000));
  EXPECT_EQ(modem.Commands, (std::vector<std::string>{"binary 13"}));
  EXPECT_TRUE(modem.RSOn);

  modem.Commands.clear();
  // A name with a DEL character or a PIN with a letter refuses the whole call, so nothing reaches
  // the modem.
  EXPECT_FALSE(channel.SendAllSettingsWithBTMASettingsToModem(lnkLPRSMode_LoopPowerOnRSOn, lnkBTMode_On, "Tank\x7f", std::nullopt));
  EXPECT_FALSE(channel.SendAllSettingsWithBTMASettingsToModem(lnkLPRSMode_LoopPowerOnRSOn, lnkBTMode_On, "Tank", "12a4"));
  loop.Advance(1000);
  EXPECT_TRUE(modem.Commands.empty()) << "a refused part refuses the whole list";

  ASSERT_TRUE(channel.SendAllSettingsWithBTMASettingsToModem(lnkLPRSMode_LoopPowerOnRSOn, lnkBTMode_On, "Tank 7", "0042"));
  ASSERT_TRUE(loop.RunUntil([&] { return channel.CommandEngineState() == cmest_Idle && !channel.CommandListRunning(); }, 5000));
  // The recorded command masks the PIN as ****, while the modem still stores the real value.
  EXPECT_EQ(modem.Commands, (std::vector<std::string>{"binary 21", "AT+N=Tank 7", "AT+P=****"}));
  EXPECT_EQ(modem.BluetoothName, "Tank 7");
  EXPECT_EQ(modem.Pin, "0042");
}

}  // namespace
