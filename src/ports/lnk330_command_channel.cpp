/*
 * Runs single modem commands and lists of commands over a serial port that it shares with HART
 * traffic, turning each frame the command engine assembles into a timed write followed by a
 * collected answer. A command begins through Start or StartCommandList, and the engine hands its
 * frame back to SendFrame. Transmit raises DTR, waits on a short timer, writes, waits again and
 * lowers DTR before arming the answer timer. Collect gathers answer bytes until a silent gap ends
 * them, and AnswerComplete or the failure paths settle the outcome. FCommandEngineState,
 * FInTransaction, FCommandModeActiveProgress and the list flags are shared by all these steps and
 * make Busy refuse a second start. A second, temporary port serves the Bluetooth search and the
 * switch of the link to Bluetooth, and DTR flashing uses the main port only while no command runs.
 */
#include "ports/lnk330_command_channel.h"

#include "core/format.h"

#include <algorithm>
#include <memory>

// Gives the user-facing text for each command error; a value outside the listed cases gives an
// empty string.
std::string CommandSendErrorText(TCommandSendError error) {
  switch (error) {
    case csErr_NoErrorCmdSuccessfull: return "The modem command succeeded.";
    case csErr_DevicePortNotOpen: return "The port is not open: check the port name and that no other program uses it.";
    case csErr_DeviceBusy: return "The modem is busy with another command: try again when it has finished.";
    case csErr_NoAnswerTimeOut:
      return "The modem did not answer: check that the port is the maker's LNK-330 modem and that it is plugged in.";
    case csErr_UnknowCommand: return "The modem's answer belongs to no known command: try again.";
    case csErr_CommandLengthError: return "The modem's answer had the wrong length: try again.";
    case csErr_CommandChecksumError: return "The modem's answer had a wrong check byte: try again.";
    case csErr_IllegalCommandError: return "The command was refused: check the value given.";
    case csErr_IllegalBaudError: return "The bit rate is not supported by the modem.";
    case csErr_NoDataFrameToSend: return "There was no command to send.";
    case csErr_SendDataNotSuccessfull: return "The command could not be written to the port: check the connection.";
    case csErr_FrameError: return "The modem's answer was damaged: try again.";
    case csErr_CommandSlaveError: return "The modem's answer held no data for the command: try again.";
    case csErr_NotCompatibleDevice: return "The modem has no Bluetooth module.";
    case csErr_DevAnsweredErrorSeeErrorCode: return "The modem answered with an error: check the value given and try again.";
    case csErr_ThisCmdNotImplementedThisCommMode: return "The command is not available over the Bluetooth link: use USB.";
    case csErr_UnknownError: return "The modem command failed on the port: check the connection and try again.";
    case csErr_ImTryOpenPortButErrorAtOpen: return "The port could not be opened: check that no other program uses it.";
  }
  return "";
}

// All three timers run on the port's event loop, so their callbacks come in the same order as the
// port's own events.
TLNK330CommandChannel::TLNK330CommandChannel(TCustomComportLNK330& port, int defaultPIN)
    : FPort(port),
      FCommandEngine(defaultPIN),
      FCommandTimeOutTimer(port.Loop()),
      FDTRTimer(port.Loop()),
      FFlashingTimer(port.Loop()) {
  FCommandTimeOutTimer.SetThreaded(true);
  // This is only a starting value: ArmCommandTimer sets the interval again before every enable,
  // depending on the state.
  FCommandTimeOutTimer.SetInterval(220);
  FCommandTimeOutTimer.OnTimer = [this] { CommandTimerExpired(); };
  FDTRTimer.SetThreaded(true);
  // The DTR settle time is used twice per send, between raising DTR and the write and between the
  // frame leaving and lowering DTR; OnTimer is replaced for each of the two steps.
  FDTRTimer.SetInterval(15);
  FFlashingTimer.SetInterval(500);
  FFlashingTimer.OnTimer = [this] { FlashingTick(); };
  // Each frame the engine assembles comes straight back into SendFrame, so the line work of a
  // command starts inside the engine call made by Start or by a list item.
  FCommandEngine.OnOutgoingFrameAssembledComplete = [this](const std::uint8_t* frame, int count) {
    SendFrame(frame, count);
  };
  FCommandEngine.OnLogMsg = [this](const std::string& kind, const std::string& text, int type) { Log(kind, text, type); };
}

// The order matters. A posted failure step captures this and is cancelled first. The temporary
// port goes before the links hear of the destruction. The engine's callbacks are cleared so that
// no frame or log can reach a destroyed channel, and the timers are stopped last.
TLNK330CommandChannel::~TLNK330CommandChannel() {
  if (FTempPortFailureStep) FPort.Loop().StopTimer(FTempPortFailureStep);
  FTempLNKPort.reset();
  FEventLinkList.ForEach([](TLNK330EventLink& l) {
    if (l.OnBeforeDestroy) l.OnBeforeDestroy();
  });
  FCommandEngine.OnOutgoingFrameAssembledComplete = nullptr;
  FCommandEngine.OnLogMsg = nullptr;
  FCommandTimeOutTimer.SetEnabled(false);
  FDTRTimer.SetEnabled(false);
  FFlashingTimer.SetEnabled(false);
}

// The port takes ownership of the new channel, so the returned reference is valid only as long as
// the port keeps it.
TLNK330CommandChannel& TLNK330CommandChannel::AttachTo(TCustomComportLNK330& port, int defaultPIN) {
  auto channel = std::make_unique<TLNK330CommandChannel>(port, defaultPIN);
  TLNK330CommandChannel& ref = *channel;
  port.SetCommandChannel(std::move(channel));
  return ref;
}

// ---------------------------------------------------------------------------------------------
// Starting commands

bool TLNK330CommandChannel::Busy() const {
  // Each flag stands for one kind of activity: a command state other than idle, a list run, a
  // frame waiting for the HART line, a write with DTR up, or command mode holding the line. Every
  // starting method refuses while any of them is set.
  return FCommandEngineState != cmest_Idle || FSimpleCmdListProcessing || FWaitsForLine || FInTransaction ||
         FCommandModeActiveProgress;
}

// Start gets its result like this: build asks the engine for a frame, and that frame reaches
// SendFrame synchronously through the callback. A refused build is reported as not available over
// Bluetooth when the link runs there, and as an illegal command otherwise.
bool TLNK330CommandChannel::Start(const std::function<bool()>& build) {
  if (Busy()) {
    ReportError(csErr_DeviceBusy);
    return false;
  }
  // Cleared before building, so that an error reported during SendFrame is the one callers read
  // afterwards.
  FLastCommandSendErrorState = csErr_NoErrorCmdSuccessfull;
  if (!build()) {
    ReportError(SendCommandThroughBluetooth() ? csErr_ThisCmdNotImplementedThisCommMode : csErr_IllegalCommandError);
    return false;
  }
  // SendFrame can fail without the build failing (busy, empty frame, port not open); CommandFailed
  // then returns to idle, both flags are clear, and the result is false.
  return FCommandModeActiveProgress || FWaitsForLine;
}

bool TLNK330CommandChannel::SendCmd(int aCmdNum, int aCmdParam0) {
  // The lambda runs only inside Start, so capturing the arguments by reference is enough.
  return Start([&] { return FCommandEngine.SendCmd(aCmdNum, aCmdParam0); });
}

// The Bluetooth refusal is checked here, before Start, so it does not depend on whether the engine
// would refuse to build the reset.
bool TLNK330CommandChannel::SendResetCmdToModem() {
  if (SendCommandThroughBluetooth()) {
    ReportError(csErr_ThisCmdNotImplementedThisCommMode);
    return false;
  }
  return Start([this] { return FCommandEngine.SendCMDResetDevice(); });
}

bool TLNK330CommandChannel::SendLPRS(TLNK330LPRSMode mode) {
  return Start([&] { return FCommandEngine.SendCMDSetModemLPRSSettings(mode); });
}

bool TLNK330CommandChannel::SendMode(TLNK330ModemMode mode) {
  return Start([&] { return FCommandEngine.SendCMDSetModemOperatingMode(mode); });
}

bool TLNK330CommandChannel::SendSetServiceIntfBaudCmdToModem(TLNK330SerIntfBaud aServIntfBaud) {
  return Start([&] { return FCommandEngine.SendCMDSetServiceInterfaceBaud(aServIntfBaud); });
}

bool TLNK330CommandChannel::SendAllAdditionalConfigSettingsToModem() {
  return Start([this] { return FCommandEngine.SendCompleteConfigSettings(); });
}

// The name is checked before Start's busy check, so an invalid name is reported as illegal even
// while a command runs.
bool TLNK330CommandChannel::SendBTModulSetAdditionalNameCmdToModem(const std::string& aBTMAdditionalName) {
  if (!IsValidBTModulAdditionalName(aBTMAdditionalName)) {
    Log("Err", kBTNameRefusedText);
    ReportError(csErr_IllegalCommandError);
    return false;
  }
  return Start([&] { return FCommandEngine.SendCMDSetBTModuleName(aBTMAdditionalName); });
}

bool TLNK330CommandChannel::SendBTModuleSetPSWCmdToModem(const std::string& aBTMPSW) {
  if (!IsValidBTModulPIN(aBTMPSW)) {
    Log("Err", kBTPinRefusedText);  // the refused text itself is never logged
    ReportError(csErr_IllegalCommandError);
    return false;
  }
  return Start([&] { return FCommandEngine.SendCMDSetBTModulePSW(aBTMPSW); });
}

// Here the busy check comes first, so a busy channel reports busy and not a missing module. The
// module's presence is judged from the status and firmware version read earlier, so those must
// have been read before this is called.
bool TLNK330CommandChannel::SendSwitchToBTSerialCommMode() {
  if (Busy()) {
    ReportError(csErr_DeviceBusy);
    return false;
  }
  if (!IsBluetoothModulPresent()) {
    Log("Err", "Device type is not compatible OR Bluetooth module not present!");
    ReportError(csErr_NotCompatibleDevice);
    return false;
  }
  return Start([this] { return FCommandEngine.SendCMDSwitchToBTSerialCommMode(); });
}

// For the Bluetooth search, the temporary port opens on the Bluetooth name with the engine's
// Bluetooth settings, while the command itself goes out on the main USB port. The modem's greeting
// may come in on either port, and Collect records which one it came on.
bool TLNK330CommandChannel::SendFindBTModulCmdToModem(const std::string& aBTPortName) {
  if (Busy()) {
    ReportError(csErr_DeviceBusy);
    return false;
  }
  if (SendCommandThroughBluetooth()) {
    ReportError(csErr_ThisCmdNotImplementedThisCommMode);
    return false;
  }
  if (aBTPortName.empty()) {
    ReportError(csErr_IllegalCommandError);
    return false;
  }
  // Reset so that an earlier search's result cannot leak into this one's EndFindBT.
  FBTFindSuccessfull = false;
  FAnswerThroughTempPort = false;
  if (!OpenTempPort(aBTPortName, FPort.CommandEngineBTComPortSettings())) {
    ReportError(csErr_ImTryOpenPortButErrorAtOpen);
    return false;
  }
  // Set before Start, because SetState's idle path calls EndFindBT while this flag is set: a
  // command that fails inside Start ends the search and closes the temporary port itself.
  FTempLNKFindBTPortProgressing = true;
  FTempLNKRetryCount = 0;
  if (Start([this] { return FCommandEngine.SendCMDFindBTModem(); })) return true;
  // The flag is still set only when Start failed without reaching idle, for example after a
  // refused build. The temporary port is then closed here, and no search-end event is sent.
  if (FTempLNKFindBTPortProgressing) {
    FTempLNKFindBTPortProgressing = false;
    FTempLNKPort->Close();
  }
  return false;
}

// The temporary port is created once and reused for later searches and switches. Its received
// bytes go to Collect marked as temporary-port bytes, and its write completions count only while a
// switch is sending through it.
bool TLNK330CommandChannel::OpenTempPort(const std::string& aPortName, TCommandEComportSettings& settings) {
  if (!FTempLNKPort) {
    FTempLNKPort = std::make_unique<TLNK330ComPort>(FPort.Loop(), FPort.DeviceFactory());
    FTempLNKPort->OnRxChar = [this](int count) { Collect(*FTempLNKPort, count, true); };
    FTempLNKPort->OnWriteDone = [this](bool ok, int written) {
      if (FSwitchThroughTempPort) WriteDone(ok, written);
    };
    FTempLNKPort->OnException = [this](const SerialError& error) {
      // Handled as a step of its own: the search may close the port that reports.
      if (FTempPortFailureStep) return;
      // The post defers the handling to the loop. Its id is kept so that only one step is pending
      // at a time and the destructor can cancel it.
      FTempPortFailureStep = FPort.Loop().Post([this, error] {
        FTempPortFailureStep = 0;
        Log("Err", Format("Error \"Temporary\" port. Exception Error: ComportMsg: %s, WinErrorCode: %d, WinMsg: %s",
                          {error.Message, error.SystemCode, error.SystemMessage}));
        // An error outside a search or switch, or after the command has already returned to idle,
        // is only logged.
        if (!(FTempLNKFindBTPortProgressing || FSwitchThroughTempPort) || FCommandEngineState == cmest_Idle) return;
        FCommandTimeOutTimer.SetEnabled(false);
        SetState(cmest_Failed);
        CommandFailed(csErr_UnknownError);
      });
    };
  }
  // The port is closed first, so that it can be reopened under the new name and settings.
  if (FTempLNKPort->Connected()) FTempLNKPort->Close();
  // The name first: naming the port applies its user settings, which the command set replaces.
  FTempLNKPort->SetPort(aPortName);
  settings.ApplyToComport(FTempLNKPort.get());
  // The settings object carries a port name of its own, since StartSwitchThroughTempPort sets one
  // on it, so the wanted name is set again after the settings are applied.
  FTempLNKPort->SetPort(aPortName);
  if (FTempLNKPort->Open()) return true;
  Log("Err", "\"Temporary\" port open error. (" + aPortName + ")");
  return false;
}

// During a switch, the command goes out through the temporary port, which holds the modem's USB
// name, while the main port already sits on the Bluetooth name.
TCustomSerialPort& TLNK330CommandChannel::TxPort() {
  if (FSwitchThroughTempPort && FTempLNKPort) return *FTempLNKPort;
  return FPort;
}

// Reached from SetState when the state becomes idle during a search, whether the search succeeded,
// timed out or failed.
void TLNK330CommandChannel::EndFindBT() {
  FTempLNKFindBTPortProgressing = false;
  // Only the greeting that came through the Bluetooth port itself proves the link.
  FBTFindSuccessfull = FCommandEngine.FindModemBTSuccessed() && FAnswerThroughTempPort;
  FAnswerThroughTempPort = false;
  if (FTempLNKPort && FTempLNKPort->Connected()) FTempLNKPort->Close();
  // Taken before the handlers run, so a handler that renames the port or starts a new search does
  // not change what this call reports.
  const bool found = FBTFindSuccessfull;
  const std::string usbPort = FPort.Port();
  FEventLinkList.ForEach([&](TLNK330EventLink& l) {
    if (l.OnFindBTModemEnd) l.OnFindBTModemEnd(found, usbPort);
  });
}

// The list reads the firmware version and then the status. The end item does nothing but close the
// run, and both results stay in the engine for IsBluetoothModulPresent and FWVersionInStr.
bool TLNK330CommandChannel::SendReadFwVerAndStatusCmdToModem() {
  TSimpleCmdItems list;
  list.AddNewCmdItem(2, [this] { return FCommandEngine.SendCMDReadFWVersion(); });
  list.AddNewCmdItem(1, [this] { return FCommandEngine.SendCMDGetStatus(); });
  list.AddNewEndItem(0, [] { return 0; });
  return StartCommandList(std::move(list));
}

// The operating mode and the service baud are taken from the engine's current settings, so only
// the LPRS and Bluetooth modes change.
bool TLNK330CommandChannel::SendConfigSettingsToModem(TLNK330LPRSMode lprs, TLNK330BluetoothModulMode bt) {
  const auto& c = FCommandEngine.ConfigSettings();
  const TLNK330ModemMode mode = c.OperatingMode();
  const TLNK330SerIntfBaud baud = c.ServiceInterfaceBaudSettings();
  return Start([&] { return FCommandEngine.SendCompleteConfigSettings(mode, baud, lprs, bt); });
}

// Builds a list with the complete configuration first, then the optional name and PIN, each as a
// command of its own. ListItemDone moves on to the next item only after success or no answer.
bool TLNK330CommandChannel::SendAllSettingsWithBTMASettingsToModem(TLNK330LPRSMode lprs, TLNK330BluetoothModulMode bt,
                                                                   const std::optional<std::string>& name,
                                                                   const std::optional<std::string>& pin) {
  // Nothing goes out when a part of the list is refused.
  if (name && !IsValidBTModulAdditionalName(*name)) {
    Log("Err", kBTNameRefusedText);
    ReportError(csErr_IllegalCommandError);
    return false;
  }
  if (pin && !IsValidBTModulPIN(*pin)) {
    Log("Err", kBTPinRefusedText);
    ReportError(csErr_IllegalCommandError);
    return false;
  }
  // The name and PIN are sent only over USB; the configuration alone may still go over Bluetooth.
  if ((name || pin) && SendCommandThroughBluetooth()) {
    ReportError(csErr_ThisCmdNotImplementedThisCommMode);
    return false;
  }
  const auto& c = FCommandEngine.ConfigSettings();
  const TLNK330ModemMode mode = c.OperatingMode();
  const TLNK330SerIntfBaud baud = c.ServiceInterfaceBaudSettings();
  TSimpleCmdItems list;
  // Values are captured by copy because the list runs after this method has returned.
  list.AddNewCmdItem(255, [this, mode, baud, lprs, bt] { return FCommandEngine.SendCompleteConfigSettings(mode, baud, lprs, bt); });
  if (name) list.AddNewCmdItem(9, [this, n = *name] { return FCommandEngine.SendCMDSetBTModuleName(n); });
  if (pin) list.AddNewCmdItem(10, [this, p = *pin] { return FCommandEngine.SendCMDSetBTModulePSW(p); });
  list.AddNewEndItem(0, [] { return 0; });
  return StartCommandList(std::move(list));
}

// Switches the modem's link to Bluetooth and proves it. Status and firmware are read over USB, the
// module must be present, and it is switched on unless it already is. The switch command then goes
// out through the temporary port on the USB name while the main port reopens on the Bluetooth
// name, and a final status read over Bluetooth decides what FinishSwitchToBT receives.
bool TLNK330CommandChannel::SendSwitchToBTSerialCommModeWithBTPortPTest(const std::string& aBTPortName) {
  if (Busy()) {
    ReportError(csErr_DeviceBusy);
    return false;
  }
  if (BluetoothSerialCommMode() || SendCommandThroughBluetooth()) {
    ReportError(csErr_ThisCmdNotImplementedThisCommMode);
    return false;
  }
  if (aBTPortName.empty()) {
    ReportError(csErr_IllegalCommandError);
    return false;
  }
  TSimpleCmdItems list;
  list.AddNewCmdItem(1, [this] { return FCommandEngine.SendCMDGetStatus(); });
  list.AddNewCmdItem(2, [this] { return FCommandEngine.SendCMDReadFWVersion(); });
  // A control item returns 0 to go on, 1 to skip the next item, or -1 to jump to the end item, as
  // ExecuteListItem reads it.
  list.AddNewControlItem(0, [this] {
    if (IsBluetoothModulPresent()) return 0;
    // A modem that never answered the reads is reported as not answering, rather than as lacking a
    // module.
    if (FLastCommandSendErrorState == csErr_NoAnswerTimeOut) {
      ReportError(csErr_NoAnswerTimeOut);
    } else {
      Log("Err", "Device type is not compatible OR Bluetooth module not present!");
      ReportError(csErr_NotCompatibleDevice);
    }
    return -1;
  });
  // A module that is on already is not switched on again.
  list.AddNewControlItem(7, [this] { return FCommandEngine.ConfigSettings().BluetoothModuleMode() == lnkBTMode_On ? 1 : 0; });
  list.AddNewCmdItem(7, [this] { return FCommandEngine.SendCMDSetBTModulOn(); });
  // This returns false when the ports could not be moved. The item then counts as refused, the run
  // jumps to the end item with FSwitchAnswered still false, and FinishSwitchToBT puts the port
  // back on USB.
  list.AddNewCmdItem(8, [this, aBTPortName] { return StartSwitchThroughTempPort(aBTPortName); });
  // The link is proved by a status read over the Bluetooth port.
  list.AddNewControlItem(101, [this] { return FSwitchAnswered ? 0 : -1; });
  // Count before the add is the index the status test will get, because items are numbered from 0,
  // as ExecuteListItem(0) shows; the end item reads that test's error code.
  const int testIndex = list.Count();
  list.AddNewCmdItem(101, [this] { return FCommandEngine.SendCMDGetStatus(); });
  list.AddNewEndItem(0, [this, testIndex] {
    const TSimpleCmdItem* test = FSimpleCmdItemsList.Item(testIndex);
    FinishSwitchToBT(FSwitchAnswered && test && test->FErrorCode == 0);
    return 0;
  });
  // The USB name and whether the port was open are saved before the run, so that FinishSwitchToBT
  // can put the port back if the switch fails.
  FSwitchRunning = true;
  FSwitchAnswered = false;
  FSwitchThroughTempPort = false;
  FTempUsbSerPortName = FPort.Port();
  FTempLNKBOpenedPort = FPort.Connected();
  if (StartCommandList(std::move(list))) return true;
  // When StartCommandList refused the list outright, the switch state is undone here. When the run
  // had already ended, EndListRun did this and FSwitchRunning is clear.
  if (FSwitchRunning) FinishSwitchToBT(false);
  ReportError(csErr_SendDataNotSuccessfull);
  return false;
}

bool TLNK330CommandChannel::StartSwitchThroughTempPort(const std::string& aBTPortName) {
  // The modem's USB port is held by the temporary port, this port moves to the Bluetooth port.
  if (FPort.Connected()) FPort.Close();
  // The temporary port takes over the modem's USB name with the engine's USB command settings.
  if (!OpenTempPort(FTempUsbSerPortName, FPort.CommandEngineComPortSettings())) return false;
  auto& bt = FPort.CommandEngineBTComPortSettings();
  bt.SetPort(aBTPortName);
  bt.ApplyToComport(&FPort);
  FPort.SetPort(aBTPortName);
  // Marks command settings as active, so Transmit's SwitchToCommandSettings does not overwrite the
  // Bluetooth settings just applied, and a later restore gives the user settings back.
  FActiveSavedOldComPortSettings = true;
  if (!FPort.Open()) {
    Log("Err", "The Bluetooth port " + aBTPortName + " could not be opened: " + FPort.LastOpenError());
    return false;
  }
  FBTPortNameAtSwitchToBTSerialCommMode = aBTPortName;
  // Set before the engine builds the frame, so that Transmit writes through the temporary port and
  // skips opening and configuring the main port.
  FSwitchThroughTempPort = true;
  if (FCommandEngine.SendCMDSwitchToBTSerialCommMode()) return true;
  FSwitchThroughTempPort = false;
  return false;
}

// Three outcomes are handled. On success, the user settings take the Bluetooth name. If the switch
// was never answered, the main port goes back to the USB name with the USB command settings and
// reopens only if it was open before. If the switch was answered but the Bluetooth port stayed
// silent, the port keeps the Bluetooth name and the failure is logged.
void TLNK330CommandChannel::FinishSwitchToBT(bool switched) {
  // Both the end item and EndListRun call this, so the flag makes a second call do nothing.
  if (!FSwitchRunning) return;
  FSwitchRunning = false;
  FSwitchThroughTempPort = false;
  if (FTempLNKPort && FTempLNKPort->Connected()) FTempLNKPort->Close();
  std::string port;
  if (switched) {
    port = FBTPortNameAtSwitchToBTSerialCommMode;
    FPort.UserComPortSettings().SetPort(port);
  } else if (!FSwitchAnswered) {
    // The modem's link stayed on USB: so does this port.
    port = FTempUsbSerPortName;
    FBTPortNameAtSwitchToBTSerialCommMode.clear();
    if (FPort.Connected()) FPort.Close();
    FPort.CommandEngineComPortSettings().ApplyToComport(&FPort);
    FPort.SetPort(port);
    if (FTempLNKBOpenedPort) FPort.Open();
  } else {
    port = FBTPortNameAtSwitchToBTSerialCommMode;
    Log("Err", "The modem switched its link to Bluetooth, but the port " + port + " does not answer!");
  }
  FEventLinkList.ForEach([&](TLNK330EventLink& l) {
    if (l.OnSerialCommModeChange) l.OnSerialCommModeChange(switched, port);
  });
}

// ---------------------------------------------------------------------------------------------
// One command on the line

void TLNK330CommandChannel::SendFrame(const std::uint8_t* frame, int count) {
  if (FInTransaction) {
    ReportError(csErr_DeviceBusy);
    return;
  }
  // Frames longer than kBufferSize are cut to fit; a negative count becomes 0 and is reported
  // below as an empty frame.
  const int n = std::clamp(count, 0, kBufferSize);
  std::copy_n(frame, n, FCmdTxbuffer);
  FCmdTxCount = static_cast<std::uint16_t>(n);
  // The mask is kept with the frame, so the logged hex dump hides what the engine marks as secret
  // on retries too.
  FCmdTxMask = FCommandEngine.OutgoingSecretMask();
  // cmest_IdleNextCmd is the state between list items and before a repeated Bluetooth search, so
  // those frames are accepted.
  if (FCommandEngineState != cmest_Idle && FCommandEngineState != cmest_IdleNextCmd) {
    Log("Err", "Device is busy!");
    ReportError(csErr_DeviceBusy);
    return;
  }
  FlashingDTROff();
  if (n == 0) {
    Log("Err", "The CmdTxBuffer Count=0!");
    ReportError(csErr_NoDataFrameToSend);
    return;
  }
  // A command already in progress keeps the line, so the follow-up frames of a list or search do
  // not wait for HART.
  if (!FCommandModeActiveProgress && FPort.HartLineBusy()) {
    // A HART transaction holds the line: the command starts when it is over.
    FWaitsForLine = true;
    return;
  }
  BeginCommand();
}

// Called when the HART side gives up the line; it does nothing unless a frame is waiting.
void TLNK330CommandChannel::HartLineFree() {
  if (!FWaitsForLine) return;
  FWaitsForLine = false;
  BeginCommand();
}

// Command mode holds the line against HART until SetState returns to idle and calls
// ModemLineReleased.
void TLNK330CommandChannel::BeginCommand() {
  FCommandModeActiveProgress = true;
  Transmit(false);
}

// Runs for each send and each resend. It empties the answer buffer, opens the main port if the
// settings allow, raises DTR, and lets the DTR timer call WriteStep 15 ms later.
void TLNK330CommandChannel::Transmit(bool retry) {
  FCommandTimeOutTimer.SetEnabled(false);
  FWriteInBackground = false;
  FCmdRxCount = 0;
  FCmdRxOverflow = false;
  // Only the main port is opened here, with command settings applied first. FImOpenedThePort lets
  // AutoClose close it again once the command is over.
  if (!FSwitchThroughTempPort && !FPort.Connected() && Has(CmdSendSet_OpenPortAutoIfNotOpen)) {
    SwitchToCommandSettings();
    if (TryOpen()) FImOpenedThePort = true;
  }
  TCustomSerialPort& port = TxPort();
  if (!port.Connected()) {
    SetState(cmest_Failed);
    Log("Err", "No Port for send - Not open!");
    CommandFailed(csErr_DevicePortNotOpen);
    return;
  }
  port.ClearBuffer(true, false);
  SetState(cmest_Tx);
  // A resend keeps its count, so FMaxRetryCount bounds the retries of one command.
  if (!retry) FRetryCount = 0;
  // FInTransaction stays set from here until DTR is lowered, so SendFrame and AutoClose hold off
  // until then.
  FInTransaction = true;
  Log(retry ? "RETRY" : "STX", HexDumpMasked(FCmdTxbuffer, FCmdTxCount, FCmdTxMask));
  // The temporary port got its settings when it was opened. The main port gets the command
  // settings on each send, which does nothing when they are already active.
  if (!FSwitchThroughTempPort) SwitchToCommandSettings();
  port.SetDTR(true);
  FDTRTimer.OnTimer = [this] {
    FDTRTimer.SetEnabled(false);
    WriteStep();
  };
  FDTRTimer.SetEnabled(true);
}

void TLNK330CommandChannel::WriteStep() {
  FLastCmdSendByteCount = TxPort().Write(FCmdTxbuffer, FCmdTxCount);
  FCommandTimeOutTimer.SetEnabled(false);
  // When nothing was written, or the write returned an error, the send fails at once and 0 is
  // logged as the written count.
  if (FLastCmdSendByteCount <= 0) {
    SendFailed(0);
    return;
  }
  // A frame that leaves in the background keeps DTR up and the command in Tx until it has left.
  FWriteInBackground = TxPort().Sending();
  if (!FWriteInBackground) FrameSent();
}

// Counts only for a frame that WriteStep left sending in the background, and only while the
// command is still in Tx. Without that check, a late completion could act on a command that had
// already ended.
void TLNK330CommandChannel::WriteDone(bool ok, int written) {
  if (!FWriteInBackground || FCommandEngineState != cmest_Tx) return;
  FWriteInBackground = false;
  if (ok)
    FrameSent();
  else
    SendFailed(written);
}

// DTR is dropped before the failure is reported, so the modem releases the line.
void TLNK330CommandChannel::SendFailed(int written) {
  FInTransaction = false;
  if (TxPort().Connected()) TxPort().SetDTR(false);
  Log("Err", "Failed to send bytes of data! Send byte: " + Format("%d/%d", {written, static_cast<int>(FCmdTxCount)}));
  SetState(cmest_Failed);
  CommandFailed(csErr_SendDataNotSuccessfull);
}

// A short write is only warned about, and the command still waits for an answer. DTR is lowered
// after the next 15 ms settle.
void TLNK330CommandChannel::FrameSent() {
  if (FLastCmdSendByteCount != FCmdTxCount)
    Log("WARNING", "The number of bytes be sent does not match the number of bytes sent!" +
                       Format(" (%d/%d)", {FLastCmdSendByteCount, static_cast<int>(FCmdTxCount)}));
  SetState(cmest_Wait);
  FDTRTimer.OnTimer = [this] {
    FDTRTimer.SetEnabled(false);
    LowerDTRStep();
  };
  FDTRTimer.SetEnabled(true);
}

// The answer timer starts only once DTR is down. FInTransaction is cleared last, so no new frame
// can enter in between.
void TLNK330CommandChannel::LowerDTRStep() {
  if (TxPort().Connected()) TxPort().SetDTR(false);
  ArmCommandTimer();
  FInTransaction = false;
}

// Picks the timeout from the state. While waiting, engine commands 9 and 10 get 2500 ms, 11 and
// 111 get 1000 ms, and all others FTimeOutTime. During an answer, the timer is the gap time, cut
// to what is left of the cap. Example: answer began at 1000, cap 300, now 1280, gap 50, so 20 ms
// are left and the timer is set to 20 ms. Any other state only stops the timer.
void TLNK330CommandChannel::ArmCommandTimer() {
  int interval = 0;
  switch (FCommandEngineState) {
    case cmest_Wait:
    case cmset_WaitBTFound: {
      const int cmd = FCommandEngine.LastTransmittedCmdNum();
      interval = cmd == 9 || cmd == 10 ? 2500 : cmd == 11 || cmd == 111 ? 1000 : FTimeOutTime;
      break;
    }
    case cmest_Rx: {
      // The gap that ends the answer, but never past the answer's time cap.
      const std::int64_t left = FAnswerStartMs + AnswerTimeCap() - FPort.Loop().NowMs();
      // The lower bound of 1 makes an overdue cap fire at once instead of leaving the timer off.
      interval = static_cast<int>(std::clamp<std::int64_t>(left, 1, FGapTime));
      break;
    }
    case cmest_WaitSwitchToBTSerialCommMode: interval = 500; break;
    default: break;
  }
  FCommandTimeOutTimer.SetEnabled(false);
  if (interval <= 0) return;
  FCommandTimeOutTimer.SetInterval(interval);
  FCommandTimeOutTimer.SetEnabled(true);
}

void TLNK330CommandChannel::Collect(TCustomSerialPort& from, int count, bool throughTempPort) {
  // The modem's first answer comes on its own port; the second answer of a Bluetooth search
  // comes on either port, and an answer once begun is only read from the port it began on.
  const bool takes = FCommandEngineState == cmset_WaitBTFound ||
                     (FCommandEngineState == cmest_Rx && throughTempPort == FAnswerThroughTempPort) ||
                     (FCommandEngineState == cmest_Wait && throughTempPort == FSwitchThroughTempPort);
  // Scratch space for bytes that are read off a port only to be dropped.
  std::uint8_t scratch[64];
  if (!takes) {
    // Bytes on the temporary port that belong to no answer are dropped.
    if (throughTempPort)
      while (from.BytesWaiting() > 0 && from.Read(scratch, sizeof scratch) > 0) {}
    return;
  }
  const std::int64_t now = FPort.Loop().NowMs();
  // The first accepted bytes fix which port the answer is read from and when it started, for the
  // time cap.
  if (FCommandEngineState != cmest_Rx) {
    FAnswerThroughTempPort = throughTempPort;
    FAnswerStartMs = now;
    SetState(cmest_Rx);
  }
  FLastRxMs = now;
  // The answer buffer holds 128 bytes; what does not fit is read off the port and dropped,
  // and the answer counts as damaged.
  const int space = kBufferSize - FCmdRxCount;
  // Reads only what was announced and what fits. Example: 120 bytes held, count 20, space 8, so 8
  // bytes are read; the rest is drained below and marked as overflow.
  if (space > 0) FCmdRxCount = static_cast<std::uint16_t>(FCmdRxCount + from.Read(FCmdRxBuffer + FCmdRxCount, std::min(count, space)));
  while (from.BytesWaiting() > 0) {
    if (from.Read(scratch, sizeof scratch) <= 0) break;
    FCmdRxOverflow = true;
  }
  // An overflow, or a length past the engine's longest answer, ends the answer at once as damaged,
  // without waiting for the gap.
  if (FCmdRxOverflow || FCmdRxCount > TLNK330CommandEngine::kLongestAnswer) {
    AnswerOverrun(Format("The answer is longer than %d bytes!", {TLNK330CommandEngine::kLongestAnswer}));
    return;
  }
  // Each chunk of bytes restarts the gap timer.
  ArmCommandTimer();
}

// One handler serves three timeouts: no answer (resend, search again, or fail), silence after
// bytes (the answer is complete unless bytes kept coming up to the cap), and the settle time after
// the switch command.
void TLNK330CommandChannel::CommandTimerExpired() {
  FCommandTimeOutTimer.SetEnabled(false);
  switch (FCommandEngineState) {
    case cmest_Wait:
    case cmset_WaitBTFound:
      SetState(cmest_TimeOut);
      // A command still awaiting its second answer, such as the search's greeting, is not resent;
      // any other command is resent up to FMaxRetryCount times.
      if (!FCommandEngine.AwaitsSecondAnswer() && FRetryCount < FMaxRetryCount) {
        ++FRetryCount;
        Transmit(true);
        return;
      }
      if (FTempLNKFindBTPortProgressing && FTempLNKRetryCount < FTempLNKMaxRetryCount) {
        // No greeting on either port: the modem is asked to search once more.
        ++FTempLNKRetryCount;
        // cmest_IdleNextCmd lets SendFrame accept the repeated search frame. If the engine refuses
        // it, the search fails below.
        SetState(cmest_IdleNextCmd);
        if (FCommandEngine.SendCMDFindBTModem()) return;
      }
      SetState(cmest_Failed);
      Log("Err", FTempLNKFindBTPortProgressing ? "No answer @ BT!" : "No answer!");
      // Inside a list, a timeout ends only the current item, and ListItemDone lets the run go on.
      if (FSimpleCmdListProcessing) {
        FLastCommandSendErrorState = csErr_NoAnswerTimeOut;
        SetState(cmest_IdleNextCmd);
        ListItemDone(false, csErr_NoAnswerTimeOut);
      } else {
        CommandFailed(csErr_NoAnswerTimeOut);
      }
      return;
    case cmest_Rx:
      // Bytes that kept coming until the time cap: the answer never went quiet.
      if (FPort.Loop().NowMs() - FLastRxMs < FGapTime) {
        AnswerOverrun(Format("The answer did not end within %d ms!", {AnswerTimeCap()}));
        return;
      }
      AnswerComplete();
      return;
    case cmest_WaitSwitchToBTSerialCommMode:
      // The modem has had its time to bring the link up: the temporary port lets the USB side go.
      FSwitchThroughTempPort = false;
      if (FTempLNKPort && FTempLNKPort->Connected()) FTempLNKPort->Close();
      // From now on the commands go over the Bluetooth link, in its forms.
      FPort.SetDevSubTypeID(2000);
      SetState(cmest_IdleNextCmd);
      // The switch item counts as done, and the next item is the status test over Bluetooth.
      ListItemDone(true, 0);
      return;
    default: return;
  }
}

// The engine decodes the buffer and its error is mapped to a command error. On success, links and
// the own handler hear the received command number, and follow-ups run: 8 and 108 reset the port
// settings for the new link, and 12 and 112 close the port and may record the modem as off.
void TLNK330CommandChannel::AnswerComplete() {
  SetState(cmest_Ready);
  Log("ACK", HexDump(FCmdRxBuffer, FCmdRxCount));
  TCommandSendError error = csErr_NoErrorCmdSuccessfull;
  if (!FCommandEngine.ExecuteProcessRecivedData(FCmdRxBuffer, FCmdRxCount)) {
    switch (FCommandEngine.LastCommError()) {
      case SCmErr_WRONGCMD: error = csErr_IllegalCommandError; break;
      case SCmErr_UNKOWNCMD: error = csErr_UnknowCommand; break;
      case SCmErr_FRAMEERROR:
        switch (FCommandEngine.LastFrameError()) {
          case scfErr_None: error = csErr_UnknownError; break;
          case scfErr_CRC: error = csErr_CommandChecksumError; break;
          case scfErr_Length: error = csErr_CommandLengthError; break;
          default: error = csErr_FrameError; break;
        }
        break;
      case SCmErr_SLAVEERROR: error = csErr_CommandSlaveError; break;
      default: error = csErr_UnknownError; break;
    }
  } else if (FCommandEngine.ErrorAndStatus().Error != 0) {
    // An answer that decodes cleanly can still carry a device error in its status, and that error
    // is reported to the caller.
    error = csErr_DevAnsweredErrorSeeErrorCode;
  }
  if (error != csErr_NoErrorCmdSuccessfull) {
    AnswerFailed(error);
    return;
  }

  FLastCommandSendErrorState = csErr_NoErrorCmdSuccessfull;
  const auto cmd = static_cast<std::uint16_t>(FCommandEngine.LastReceivedCmdNum());
  FEventLinkList.ForEach([cmd](TLNK330EventLink& l) {
    if (l.OnCommandSuccessfull) l.OnCommandSuccessfull(cmd);
  });
  if (OnCommandSuccessfull) OnCommandSuccessfull(cmd);
  // After 8 or 108, the port gets the settings of the link now active: the Bluetooth command
  // settings unless user settings are wanted, or the user settings on USB, with 108 closing the
  // port first.
  if (cmd == 8 || cmd == 108) {
    if (BluetoothSerialCommMode()) {
      if (!FPort.CommandEngineBTComPortSettings().UseUserComportSettings())
        FPort.CommandEngineBTComPortSettings().ApplyToComport(&FPort);
    } else {
      if (cmd == 108) FPort.Close();
      if (!FPort.CommandEngineComPortSettings().UseUserComportSettings()) FPort.ApplyUserComPortSettings();
    }
    // The saved settings no longer need restoring, since they were just replaced.
    FActiveSavedOldComPortSettings = false;
  } else if (cmd == 12 || cmd == 112) {
    // The port is closed, but the power state and the links are told only when the engine confirms
    // the modem is off.
    FPort.Close();
    if (FCommandEngine.ModemTurnOffSuccesfulled()) {
      SetPowerState(LNKPwState_PwShoutdown);
      FEventLinkList.ForEach([](TLNK330EventLink& l) {
        if (l.OnModemTurnedOffSuccessfull) l.OnModemTurnedOffSuccessfull();
      });
    }
  }
  // The switch answer over the temporary port does not end the list item yet. The item is marked
  // good, and the channel waits 500 ms in cmest_WaitSwitchToBTSerialCommMode for the link to come
  // up.
  if (cmd == 8 && FSwitchThroughTempPort && FSimpleCmdListProcessing) {
    FSwitchAnswered = true;
    if (TSimpleCmdItem* item = FSimpleCmdItemsList.Item(FSimpleCmdCmdIndex)) item->FErrorCode = 0;
    SetState(cmest_WaitSwitchToBTSerialCommMode);
    ArmCommandTimer();
    return;
  }
  if (FCommandEngine.AwaitsSecondAnswer()) {
    // "Find the Bluetooth module" answers twice.
    FCmdRxCount = 0;
    SetState(FTempLNKFindBTPortProgressing ? cmset_WaitBTFound : cmest_Wait);
    ArmCommandTimer();
    return;
  }
  if (FSimpleCmdListProcessing) {
    SetState(cmest_IdleNextCmd);
    ListItemDone(true, 0);
    return;
  }
  // A single command ends here. The idle state restores the user settings and frees the line, and
  // AutoClose may then close the port.
  SetState(cmest_Idle);
  AutoClose();
}

// An overrun is treated as a frame error, and the received bytes are still logged for diagnosis.
void TLNK330CommandChannel::AnswerOverrun(const std::string& why) {
  FCommandTimeOutTimer.SetEnabled(false);
  SetState(cmest_Ready);
  Log("ACK", HexDump(FCmdRxBuffer, FCmdRxCount));
  Log("Err", why + " Noise on the line, a burst-mode instrument or a wrong bit rate?");
  AnswerFailed(csErr_FrameError);
}

// Inside a list, the error is reported for the current item and ListItemDone decides what follows;
// otherwise the whole command ends.
void TLNK330CommandChannel::AnswerFailed(TCommandSendError error) {
  if (FSimpleCmdListProcessing) {
    SetState(cmest_IdleNextCmd);
    ReportError(error);
    ListItemDone(false, error);
  } else {
    CommandFailed(error);
  }
}

// Ends a single command, or the whole list run when one is in progress. SetState(cmest_Idle)
// restores settings and frees the line outside a list; inside one, EndListRun does this after the
// list flag is cleared.
void TLNK330CommandChannel::CommandFailed(TCommandSendError error) {
  FInTransaction = false;
  FDTRTimer.SetEnabled(false);
  SetState(cmest_Idle);
  ReportError(error);
  if (FSimpleCmdListProcessing) EndListRun(true);
  AutoClose();
}

// Every state change reaches the links. Reaching idle outside a list also restores the user
// settings, gives the line back to HART, and ends a running search.
void TLNK330CommandChannel::SetState(TCommandEngineState state) {
  FCommandEngineState = state;
  FEventLinkList.ForEach([state](TLNK330EventLink& l) {
    if (l.OnCommandEngineStateChanged) l.OnCommandEngineStateChanged(state);
  });
  // Lists move between items through cmest_IdleNextCmd, so an idle state inside a run does not end
  // command mode; EndListRun sets idle again once the run is over.
  if (state != cmest_Idle || FSimpleCmdListProcessing) return;
  RestoreUserSettings();
  const bool wasActive = FCommandModeActiveProgress;
  FCommandModeActiveProgress = false;
  // The line is the HART side's again: a request that waited goes out now.
  if (wasActive) FPort.ModemLineReleased();
  if (FTempLNKFindBTPortProgressing) EndFindBT();
}

// The last error is kept for callers of the Send methods, whose bool result only says whether the
// command got going.
void TLNK330CommandChannel::ReportError(TCommandSendError error) {
  FLastCommandSendErrorState = error;
  FEventLinkList.ForEach([error](TLNK330EventLink& l) {
    if (l.OnCommandEngineError) l.OnCommandEngineError(error);
  });
  if (OnCommandEngineError) OnCommandEngineError(error);
}

void TLNK330CommandChannel::Log(const std::string& kind, const std::string& text, int classType) {
  FEventLinkList.ForEach([&](TLNK330EventLink& l) {
    if (l.OnLogMsg) l.OnLogMsg(kind, text, classType);
  });
  if (FPort.OnLogMsgEvent) FPort.OnLogMsgEvent(kind, text, classType);
}

// ---------------------------------------------------------------------------------------------
// Line settings, open and close

bool TLNK330CommandChannel::BluetoothSerialCommMode() const {
  return FCommandEngine.CommunicationMode() == lnkCommMode_BTSerialPort;
}

// Decides between the two settings sets, and which commands are refused as Bluetooth-only.
bool TLNK330CommandChannel::SendCommandThroughBluetooth() const {
  return FCommandEngine.SendCommandThroughBluetooth() || BluetoothSerialCommMode();
}

// Applies the engine's command settings for the active link once, with a flag so
// RestoreUserSettings later gives the user settings back. It skips when the USB set uses user
// settings and, when commands go over Bluetooth, the Bluetooth set does too.
void TLNK330CommandChannel::SwitchToCommandSettings() {
  if (FActiveSavedOldComPortSettings) return;
  auto& usb = FPort.CommandEngineComPortSettings();
  auto& bt = FPort.CommandEngineBTComPortSettings();
  if (usb.UseUserComportSettings() && (bt.UseUserComportSettings() || !SendCommandThroughBluetooth())) return;
  FActiveSavedOldComPortSettings = true;
  (SendCommandThroughBluetooth() ? bt : usb).ApplyToComport(&FPort);
}

// Undoes only what SwitchToCommandSettings or the Bluetooth switch applied, and the flag is
// cleared before the settings change.
void TLNK330CommandChannel::RestoreUserSettings() {
  if (!FActiveSavedOldComPortSettings) return;
  FActiveSavedOldComPortSettings = false;
  FPort.ApplyUserComPortSettings(!SendCommandThroughBluetooth());
}

// A port error raised during Open arrives in Exception, which only sets FErrorAtImTryOpenPort
// while FImTryOpenPortProgress is set. A port that opened but reported an error is therefore
// closed again and counts as failed.
bool TLNK330CommandChannel::TryOpen() {
  if (FPort.Connected()) return true;
  FImTryOpenPortProgress = true;
  FErrorAtImTryOpenPort = false;
  const bool opened = FPort.Open();
  if (!opened) {
    FErrorAtImTryOpenPort = true;
    Log("Err", "The port " + FPort.Port() + " could not be opened: " + FPort.LastOpenError());
  }
  if (FErrorAtImTryOpenPort && FPort.Connected()) FPort.Close();
  const bool ok = FPort.Connected() && !FErrorAtImTryOpenPort;
  if (FErrorAtImTryOpenPort) ReportError(csErr_ImTryOpenPortButErrorAtOpen);
  FImTryOpenPortProgress = false;
  FErrorAtImTryOpenPort = false;
  return ok;
}

void TLNK330CommandChannel::AutoClose() {
  // Closes only a port this channel opened itself, and only when no write or list is running and
  // the setting for the active link asks for it.
  if (!FImOpenedThePort || !FPort.Connected() || FInTransaction || FSimpleCmdListProcessing) return;
  const bool close = SendCommandThroughBluetooth() ? Has(CmdSendSet_BTClosePortAutoAfterSendFinish)
                                                   : Has(CmdSendSet_ClosePortAutoAfterSendFinish);
  if (close) FPort.Close();
}

// After an open that the user made, not one made during TryOpen or a command, the settings may ask
// for the firmware and status to be read, or for the configuration to be sent.
void TLNK330CommandChannel::AfterOpen() {
  FEventLinkList.ForEach([](TLNK330EventLink& l) {
    if (l.OnConn) l.OnConn(true);
  });
  if (FImTryOpenPortProgress || FCommandModeActiveProgress || FSimpleCmdListProcessing ||
      FCommandEngineState != cmest_Idle || !FPort.Connected())
    return;
  if (Has(CmdSendSet_ReadFWVerAndStatusAfterOpen))
    SendReadFwVerAndStatusCmdToModem();
  else if (Has(CmdSendSet_SendSettingsAfterOpen))
    SendAllAdditionalConfigSettingsToModem();
}

void TLNK330CommandChannel::BeforeClose() {
  FImOpenedThePort = false;
  const int last = FCommandEngine.LastReceivedCmdNum();
  // The buffers are not cleared when the last answer was a link change (8 or 108), because there
  // the close belongs to the command.
  if (FCommandModeActiveProgress && last != 8 && last != 108) FPort.ClearBuffer(true, true);
}

void TLNK330CommandChannel::AfterClose() {
  FEventLinkList.ForEach([](TLNK330EventLink& l) {
    if (l.OnConn) l.OnConn(false);
  });
}

void TLNK330CommandChannel::Exception(const SerialError& error) {
  FCommandTimeOutTimer.SetEnabled(false);
  FDTRTimer.SetEnabled(false);
  FInTransaction = false;
  const int last = FCommandEngine.LastReceivedCmdNum();
  if (last == 8 || last == 108 || last == 12 || last == 112) {
    // Switching the link or the modem off drops the port: expected.
    FActiveSavedOldComPortSettings = false;
    SetState(cmest_Idle);
    return;
  }
  SetState(cmest_Failed);
  Log("Err", Format("Exception Error: ComportMsg: %s, WinErrorCode: %d, WinMsg: %s",
                    {error.Message, error.SystemCode, error.SystemMessage}));
  // During TryOpen, the error only marks the open as failed, and TryOpen reports it.
  if (FImTryOpenPortProgress) {
    FErrorAtImTryOpenPort = true;
    return;
  }
  CommandFailed(csErr_UnknownError);
  // The HART side must learn about a failing port too (a lost port ends its activity).
  if (FPort.OnException) FPort.OnException(error);
}

// Sub type 2000 selects the Bluetooth link mode in the engine, and any other sub type selects USB.
void TLNK330CommandChannel::DevSubTypeChanged(int subType) {
  FCommandEngine.SetCommunicationModeState(subType == 2000 ? lnkCommMode_BTSerialPort : lnkCommMode_USBSerialPort);
}

// ---------------------------------------------------------------------------------------------
// State

bool TLNK330CommandChannel::ModemTurnedOffSuccesfull() {
  // Also records the power-down state when the engine reports the modem off.
  const bool off = FCommandEngine.ModemTurnOffSuccesfulled();
  if (off) SetPowerState(LNKPwState_PwShoutdown);
  return off;
}

std::string TLNK330CommandChannel::FWVersionInStr() const {
  // Example: major 1 and minor 5 give "1.5"; the minor version is not zero-padded.
  return Format("%d.%d", {FCommandEngine.FWVersion().MajorVer, FCommandEngine.FWVersion().MinorVer});
}

void TLNK330CommandChannel::SetPowerState(TLNK330PowerState state) {
  // Links hear only real changes of the power state.
  if (state == FPowerState) return;
  FPowerState = state;
  FEventLinkList.ForEach([state](TLNK330EventLink& l) {
    if (l.OnPowerStateChanged) l.OnPowerStateChanged(state);
  });
}

bool TLNK330CommandChannel::IsBluetoothModulPresent() const {
  // A module counts as present when status bit 0 is clear and the firmware major version is not 0,
  // so a major version of 0 counts as no module.
  return (FCommandEngine.ErrorAndStatus().Status & 0x01) == 0 && FCommandEngine.FWVersion().MajorVer != 0;
}

bool TLNK330CommandChannel::IsShouldBeBluetoothModule() const {
  const int s = FPort.DevSubTypeID();
  return s == 2 || s == 4 || s == 2000;
}

bool TLNK330CommandChannel::IsServiceProgIntfImplemented() const {
  const int s = FPort.DevSubTypeID();
  return s == 3 || s == 4;
}

// ---------------------------------------------------------------------------------------------
// Command lists

bool TLNK330CommandChannel::StartCommandList(TSimpleCmdItems list) {
  // An empty list is refused like a busy channel, and both cases are reported as busy.
  if (Busy() || list.Count() == 0) {
    ReportError(csErr_DeviceBusy);
    return false;
  }
  FLastCommandSendErrorState = csErr_NoErrorCmdSuccessfull;
  FSimpleCmdItemsList = std::move(list);
  FSimpleCmdListProcessing = true;
  const int count = FSimpleCmdItemsList.Count();
  FEventLinkList.ForEach([count](TLNK330EventLink& l) {
    if (l.OnCommandListStartProcess) l.OnCommandListStartProcess(count);
  });
  ExecuteListItem(0);
  // True while the run is still going, or when it ended inside the first item without a reported
  // error.
  return FSimpleCmdListProcessing || FLastCommandSendErrorState == csErr_NoErrorCmdSuccessfull;
}

// An index past the end has no item, so the run simply ends.
void TLNK330CommandChannel::ExecuteListItem(int index) {
  TSimpleCmdItem* item = FSimpleCmdItemsList.Item(index);
  if (!item) {
    EndListRun(true);
    return;
  }
  FSimpleCmdCmdIndex = index;
  FEventLinkList.ForEach([index](TLNK330EventLink& l) {
    if (l.OnCommandListProcessing) l.OnCommandListProcessing(index);
  });
  switch (item->FItemType) {
    case SCmdIt_QueryFnc: {
      // An item without its own query function sends its command number and parameter through the
      // engine, and is marked executed first.
      const bool started = item->FQueryFnc ? item->ExecuteQueryFnc()
                                           : (item->FExecuted = true, FCommandEngine.SendCmd(item->FCmdNum, item->FQueryPValue));
      if (!FSimpleCmdListProcessing) return;  // the command failed and ended the run
      // A refused build records an illegal command on the item and skips to the end item, which
      // may read that error code.
      if (!started) {
        item->FErrorCode = csErr_IllegalCommandError;
        RunEndItemFrom(index + 1);
      }
      return;
    }
    case SCmdIt_ControlFnc: {
      const int result = item->ExecuteControlFnc();
      // Example: a control item at index 3 returning 1 jumps to index 5; returning -1 gives no
      // target, so the end item after index 3 runs.
      const int next = result == 0 ? index + 1 : result == 1 ? index + 2 : -1;
      TSimpleCmdItem* target = FSimpleCmdItemsList.Item(next);
      if (target && target->FItemType != SCmdIt_EndFnc)
        ExecuteListItem(next);
      else
        RunEndItemFrom(index + 1);
      return;
    }
    case SCmdIt_EndFnc: RunEndItemFrom(index); return;
  }
}

void TLNK330CommandChannel::ListItemDone(bool success, int errorCode) {
  TSimpleCmdItem* item = FSimpleCmdItemsList.Item(FSimpleCmdCmdIndex);
  // On success the item's error code becomes 0, otherwise it keeps the code given, which the end
  // item and IsAllItemExecuteSuccessed can read.
  if (item) item->FErrorCode = success ? 0 : errorCode;
  const int next = FSimpleCmdCmdIndex + 1;
  TSimpleCmdItem* target = FSimpleCmdItemsList.Item(next);
  // A command without answer lets the run go on; a damaged or refused answer ends it.
  const bool goOn = success || errorCode == csErr_NoAnswerTimeOut;
  if (goOn && target && target->FItemType != SCmdIt_EndFnc)
    ExecuteListItem(next);
  else
    RunEndItemFrom(next);
}

// Runs the first end item at or after index, if there is one, and then ends the run either way.
void TLNK330CommandChannel::RunEndItemFrom(int index) {
  for (int i = std::max(index, 0); i < FSimpleCmdItemsList.Count(); ++i) {
    TSimpleCmdItem* item = FSimpleCmdItemsList.Item(i);
    if (item->FItemType == SCmdIt_EndFnc) {
      FSimpleCmdCmdIndex = i;
      item->ExecuteEndFnc();
      break;
    }
  }
  EndListRun(true);
}

void TLNK330CommandChannel::EndListRun(bool notify) {
  if (!FSimpleCmdListProcessing) return;
  // A run that ends early (a failing port) does not leave a switch half done.
  if (FSwitchRunning) FinishSwitchToBT(false);
  // Read before Clear empties the list.
  const bool all = FSimpleCmdItemsList.IsAllItemExecuteSuccessed();
  FSimpleCmdListProcessing = false;
  FSimpleCmdCmdIndex = -1;
  FSimpleCmdItemsList.Clear();
  // Now that the list flag is clear, SetState's idle path leaves command mode, restores settings
  // and frees the line.
  if (FCommandEngineState != cmest_Idle || FCommandModeActiveProgress) SetState(cmest_Idle);
  if (!notify) return;
  FEventLinkList.ForEach([all](TLNK330EventLink& l) {
    if (l.OnCommandListProcessEnd) l.OnCommandListProcessEnd(all);
  });
  if (OnCommandListProcessEnd) OnCommandListProcessEnd(all);
  AutoClose();
}

// ---------------------------------------------------------------------------------------------
// DTR flashing

void TLNK330CommandChannel::FlashingDTR(int aFlashingCount, int aFlashingDelayTimeInMSec) {
  if (aFlashingCount == 0) {
    StopFlashing();
    return;
  }
  // The port may be opened just for the flashing; FFlashingImOpenThePort makes StopFlashing close
  // it again.
  if (!FPort.Connected() && Has(CmdSendSet_OpenPortAutoIfNotOpen) && !FFlashingEnabled) {
    if (TryOpen()) FFlashingImOpenThePort = true;
  }
  // A flash already running, a running command, a delay of 0 or less, or a closed port leaves
  // everything unchanged.
  if (aFlashingDelayTimeInMSec <= 0 || FFlashingEnabled || FCommandEngineState != cmest_Idle ||
      FCommandModeActiveProgress || !FPort.Connected())
    return;
  FFlashingCount = aFlashingCount > 0 ? 2 * aFlashingCount : -1;
  FFlashingTimer.SetInterval(aFlashingDelayTimeInMSec);
  FFlashingStateOn = true;
  FPort.SetDTR(false);
  FFlashingEnabled = true;
  FFlashingTimer.SetEnabled(true);
}

// To flash on another name, the open port's name is kept and the port closed, so that StopFlashing
// can reopen it under its old name.
void TLNK330CommandChannel::FlashingDTR(const std::string& aPortName, int aFlashingCount, int aFlashingDelayTimeInMSec) {
  if (aFlashingCount != 0 && !aPortName.empty() && aPortName != FPort.Port() && !Busy() && !FFlashingEnabled) {
    if (FPort.Connected()) {
      FFlashingPortName = FPort.Port();
      FPort.Close();
    }
    FPort.SetPort(aPortName);
  }
  FlashingDTR(aFlashingCount, aFlashingDelayTimeInMSec);
  if (!FFlashingEnabled && !FFlashingPortName.empty()) StopFlashing();  // gives the name back
}

// The timer runs one tick at a time, and each tick re-enables it while flashes remain. A tick
// during a command returns without re-arming the timer.
void TLNK330CommandChannel::FlashingTick() {
  FFlashingTimer.SetEnabled(false);
  if (FCommandEngineState != cmest_Idle || FCommandModeActiveProgress || !FPort.Connected() || !FFlashingEnabled) return;
  // A count of -1 is never decremented, so the flashing goes on until it is stopped.
  if (FFlashingCount > 0) --FFlashingCount;
  if (FFlashingCount > 0 || FFlashingCount == -1) {
    FPort.SetDTR(FFlashingStateOn);
    FFlashingStateOn = !FFlashingStateOn;
    FFlashingTimer.SetEnabled(true);
    return;
  }
  StopFlashing();
}

void TLNK330CommandChannel::StopFlashing() {
  FFlashingTimer.SetEnabled(false);
  // DTR is left at the port's DTRChangeDisabled value only when the flashing was running and the
  // line is free.
  if (FCommandEngineState == cmest_Idle && !FCommandModeActiveProgress && FPort.Connected() && FFlashingEnabled)
    FPort.SetDTR(FPort.DTRChangeDisabled());
  FFlashingStateOn = false;
  if (FFlashingImOpenThePort) {
    FFlashingImOpenThePort = false;
    if (FPort.Connected()) FPort.Close();
  }
  FFlashingEnabled = false;
  if (!FFlashingPortName.empty()) {
    // The port was open on another name before the flashing: it gets it back, open.
    const std::string name = std::move(FFlashingPortName);
    FFlashingPortName.clear();
    if (FPort.Connected()) FPort.Close();
    FPort.SetPort(name);
    FPort.Open();
  }
}
