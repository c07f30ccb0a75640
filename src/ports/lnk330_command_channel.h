#pragma once
// The modem command channel of a serial port: a second request/response path over the port
// for the LNK-330 modem. A command frame from the command engine is written with DTR raised,
// on the command line settings; its answer is collected (at most 128 bytes), timed, repeated
// and decoded, and the user (HART) settings are restored afterwards. It shares the line with
// the HART transaction engine: a command waits until the engine's transaction is over, and the
// engine's next request waits until the command is done. Every wait is a timer step.
#include "core/event_links.h"
#include "core/my_timer.h"
#include "link/comport_command_channel.h"
#include "link/comport_lnk330.h"
#include "ports/lnk330_command_engine.h"
#include "ports/simple_cmd_items.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

enum TCommandEngineState {
  cmest_Idle,
  cmest_Tx,
  cmest_Wait,
  cmest_Rx,
  cmest_Ready,
  cmest_TimeOut,
  cmest_Failed,
  cmest_IdleNextCmd,
  cmset_WaitBTFound,
  cmest_WaitSwitchToBTSerialCommMode
};

enum TCommandSendError {
  csErr_NoErrorCmdSuccessfull,
  csErr_DevicePortNotOpen,
  csErr_DeviceBusy,
  csErr_NoAnswerTimeOut,
  csErr_UnknowCommand,
  csErr_CommandLengthError,
  csErr_CommandChecksumError,
  csErr_IllegalCommandError,
  csErr_IllegalBaudError,
  csErr_NoDataFrameToSend,
  csErr_SendDataNotSuccessfull,
  csErr_FrameError,
  csErr_CommandSlaveError,
  csErr_NotCompatibleDevice,
  csErr_DevAnsweredErrorSeeErrorCode,
  csErr_ThisCmdNotImplementedThisCommMode,
  csErr_UnknownError,
  csErr_ImTryOpenPortButErrorAtOpen
};

// A text for the user: what went wrong and what to do.
std::string CommandSendErrorText(TCommandSendError error);

enum TCommandSendSetting {
  CmdSendSet_SendImmediately,
  CmdSendSet_SendSettingsAfterOpen,
  CmdSendSet_OpenPortAutoIfNotOpen,
  CmdSendSet_ClosePortAutoAfterSendFinish,
  CmdSendSet_BTClosePortAutoAfterSendFinish,
  CmdSendSet_ReadFWVerAndStatusAfterOpen
};
using TCommandSendSettings = std::uint8_t;
constexpr TCommandSendSettings CmdSendSetBit(TCommandSendSetting s) { return TCommandSendSettings(1u << s); }

enum TLNK330PowerState { LNKPwState_Normal, LNKPwState_Suspended, LNKPwState_PwShoutdown };

// A listener of the channel; every member is optional.
struct TLNK330EventLink {
  std::function<void()> OnBeforeDestroy;
  std::function<void(TCommandSendError)> OnCommandEngineError;
  std::function<void(TCommandEngineState)> OnCommandEngineStateChanged;
  std::function<void(std::uint16_t)> OnCommandSuccessfull;
  std::function<void()> OnModemTurnedOffSuccessfull;
  std::function<void(const std::string&, const std::string&, int)> OnLogMsg;
  std::function<void(int)> OnCommandListStartProcess;
  std::function<void(int)> OnCommandListProcessing;
  std::function<void(bool)> OnCommandListProcessEnd;
  std::function<void(bool)> OnConn;
  std::function<void(TLNK330PowerState)> OnPowerStateChanged;
  // The search for the modem's Bluetooth module ended (found, the modem's USB port name; empty
  // when the search failed on the port).
  std::function<void(bool, const std::string&)> OnFindBTModemEnd;
  // A switch of the modem's serial link ended (switched, the port that now carries the link:
  // the Bluetooth port after a switch, the USB port when the link stayed there).
  std::function<void(bool, const std::string&)> OnSerialCommModeChange;
};

class TLNK330CommandChannel : public TComportCommandChannel {
public:
  static constexpr int kBufferSize = 128;

  // Made by AttachTo; the port owns the channel.
  TLNK330CommandChannel(TCustomComportLNK330& port, int defaultPIN);
  ~TLNK330CommandChannel() override;

  // Gives `port` a modem command channel and returns it.
  static TLNK330CommandChannel& AttachTo(TCustomComportLNK330& port, int defaultPIN = kBTModulDefaultPIN);

  void RegisterEventLink(TLNK330EventLink* link) { FEventLinkList.Add(link); }
  void UnRegisterEventLink(TLNK330EventLink* link) { FEventLinkList.Remove(link); }

  // --- modem commands (false when the command was not started; LastCommandSendError says why) ---
  bool SendCmd(int aCmdNum, int aCmdParam0);
  bool SendResetCmdToModem();
  bool SendReadFwVersionCmdToModem() { return Start([this] { return FCommandEngine.SendCMDReadFWVersion(); }); }
  bool SendReadStatusCmdToModem() { return Start([this] { return FCommandEngine.SendCMDGetStatus(); }); }
  // Firmware version, then status, as one command list.
  bool SendReadFwVerAndStatusCmdToModem();
  bool SendAllAdditionalConfigSettingsToModem();
  // Sends `config`'s loop power / RS line and Bluetooth module state (the modem's operating mode
  // and bit rate stay as they are).
  bool SendConfigSettingsToModem(TLNK330LPRSMode lprs, TLNK330BluetoothModulMode bt);
  // The same, then the Bluetooth name and the PIN, each only when given, as one command list. A
  // name or PIN that is not valid refuses the whole list before anything is sent.
  bool SendAllSettingsWithBTMASettingsToModem(TLNK330LPRSMode lprs, TLNK330BluetoothModulMode bt,
                                              const std::optional<std::string>& name,
                                              const std::optional<std::string>& pin);
  bool SendRSOnCmdToModem() { return SendLPRS(lnkLPRSMode_RSOnlyOn); }
  bool SendRSOffCmdToModem() { return SendLPRS(lnkLPRSMode_RSOnlyOff); }
  bool SendLPAndRSOnCmdToModem() { return SendLPRS(lnkLPRSMode_LoopPowerOnRSOn); }
  bool SendLPAndRSOffCmdToModem() { return SendLPRS(lnkLPRSMode_LoopPowerOffRSOff); }
  bool SendLPOffCmdToModem() { return SendLPRS(lnkLPRSMode_LoopPowerOffRSOff); }
  bool SendOperatingModeServIntfCmdToModem() { return SendMode(lnkMMode_ServiceIntf); }
  bool SendOperatingModeHARTCmdToModem() { return SendMode(lnkMMode_HART); }
  bool SendSetServiceIntfBaudCmdToModem(TLNK330SerIntfBaud aServIntfBaud);
  bool SendBTModulOnCmdToModem() { return Start([this] { return FCommandEngine.SendCMDSetBTModulOn(); }); }
  bool SendBTModulOffCmdToModem() { return Start([this] { return FCommandEngine.SendCmdSetBTModulOff(); }); }
  // Refused (csErr_IllegalCommandError, nothing sent) unless printable ASCII of at most 10 characters.
  bool SendBTModulSetAdditionalNameCmdToModem(const std::string& aBTMAdditionalName);
  // Refused (csErr_IllegalCommandError, nothing sent) unless exactly four ASCII digits.
  bool SendBTModuleSetPSWCmdToModem(const std::string& aBTMPSW);
  bool SendTurnOffCmdToModem() { return Start([this] { return FCommandEngine.SendCMDModemTurnOff(); }); }
  // Moves the modem's serial link to its Bluetooth module (refused with csErr_NotCompatibleDevice
  // unless the modem reported a Bluetooth module) or back to USB.
  bool SendSwitchToBTSerialCommMode();
  // Moves the modem's serial link to its Bluetooth module on `aBTPortName` and proves it, as one
  // command list: read status and firmware version, check that the module is there, switch it
  // on unless it is on, then send the switch over a temporary port on the USB name while this
  // port is re-pointed to the Bluetooth port, wait 500 ms for the link and read the status over
  // it. The end is reported through OnSerialCommModeChange: switched and the Bluetooth port, or
  // not and the USB port, which this port is pointed at again (and reopened when it was open).
  bool SendSwitchToBTSerialCommModeWithBTPortPTest(const std::string& aBTPortName);
  bool SendSwitchToUsbSerialCommMode() { return Start([this] { return FCommandEngine.SendCMDSwitchToUsbSerialCommMode(); }); }
  // Asks the modem (over USB) to greet the computer through its own Bluetooth module while
  // `aBTPortName`, a Bluetooth serial port, is held open on a second, temporary port: the
  // greeting arriving on that port proves the port is this modem's Bluetooth link. A modem whose
  // module is elsewhere answers "not found" on USB. False when the search was not started (busy,
  // over Bluetooth, no port name, or the Bluetooth port does not open); the result comes through
  // OnFindBTModemEnd and ModeBTFindSuccessfull once the channel is idle again.
  bool SendFindBTModulCmdToModem(const std::string& aBTPortName);
  bool ModeBTFindSuccessfull() const { return FBTFindSuccessfull; }
  // Runs `list` (see TSimpleCmdItems); false when the channel is busy or the list is empty.
  bool StartCommandList(TSimpleCmdItems list);

  // --- DTR flashing ---
  void FlashingDTR(int aFlashingCount, int aFlashingDelayTimeInMSec);
  void FlashingDTROn(int aFlashingDelayTimeInMSec) { FlashingDTR(-1, aFlashingDelayTimeInMSec); }
  // The same on another port: while the channel is idle and not flashing, the port is pointed at
  // `aPortName` first (an open port on another name is closed, and its name is given back when
  // the flashing stops).
  void FlashingDTR(const std::string& aPortName, int aFlashingCount, int aFlashingDelayTimeInMSec);
  void FlashingDTROn(const std::string& aPortName, int aFlashingDelayTimeInMSec) {
    FlashingDTR(aPortName, -1, aFlashingDelayTimeInMSec);
  }
  void FlashingDTROff() { FlashingDTR(0, 0); }
  bool FlashingEnabled() const { return FFlashingEnabled; }

  // --- state ---
  TCommandSendError LastCommandSendError() const { return FLastCommandSendErrorState; }
  TCommandEngineState CommandEngineState() const { return FCommandEngineState; }
  int LastReceivedCMD() const { return FCommandEngine.LastReceivedCmdNum(); }
  bool ModemTurnedOffSuccesfull();
  TLNK330FWVersion FWVersion() const { return FCommandEngine.FWVersion(); }
  std::string FWVersionInStr() const;
  TCommandEngineErrStatus ErrorAndStatus() const { return FCommandEngine.ErrorAndStatus(); }
  bool SendCommandThroughBluetooth() const;
  TLNK330PowerState PowerState() const { return FPowerState; }
  void SetPowerState(TLNK330PowerState state);
  bool IsBluetoothModulPresent() const;
  bool IsShouldBeBluetoothModule() const;
  bool IsServiceProgIntfImplemented() const;
  bool CommandListRunning() const { return FSimpleCmdListProcessing; }
  TLNK330CommandEngine& CommandEngine() { return FCommandEngine; }
  // True while a command has been asked for and waits for the HART transaction to end.
  bool CommandWaitsForLine() const { return FWaitsForLine; }

  // --- settings ---
  int CommandGapTime() const { return FGapTime; }
  void SetCommandGapTime(int ms) { if (ms > 0) FGapTime = ms; }
  int CommandTimeoutTime() const { return FTimeOutTime; }
  void SetCommandTimeoutTime(int ms) { if (ms > 0) FTimeOutTime = ms; }
  int CommandMaxRetryCount() const { return FMaxRetryCount; }
  void SetCommandMaxRetryCount(int n) { if (n >= 0 && n <= 10) FMaxRetryCount = n; }
  TCommandSendSettings CommandSendSettings() const { return FCommandSendSettings; }
  void SetCommandSendSettings(TCommandSendSettings s) { FCommandSendSettings = s; }

  std::function<void(TCommandSendError)> OnCommandEngineError;
  std::function<void(std::uint16_t)> OnCommandSuccessfull;
  std::function<void(bool)> OnCommandListProcessEnd;

  // --- hooks of the port ---
  bool CommandModeActive() const override { return FCommandModeActiveProgress; }
  bool CommandSetApplied() const override { return FActiveSavedOldComPortSettings; }
  bool BluetoothSerialCommMode() const override;
  void AfterOpenBeforeDTR() override { SetPowerState(LNKPwState_Normal); }
  void AfterOpen() override;
  void BeforeClose() override;
  void AfterClose() override;
  void Receive(int count) override { Collect(FPort, count, false); }
  void Exception(const SerialError& error) override;
  void WriteDone(bool ok, int written) override;
  void HartLineFree() override;
  void DevSubTypeChanged(int subType) override;

private:
  bool Has(TCommandSendSetting s) const { return (FCommandSendSettings & CmdSendSetBit(s)) != 0; }
  // Asks the engine for a frame through `build` (the frame comes back through SendFrame).
  bool Start(const std::function<bool()>& build);
  bool SendLPRS(TLNK330LPRSMode mode);
  bool SendMode(TLNK330ModemMode mode);
  bool Busy() const;
  void SendFrame(const std::uint8_t* frame, int count);
  void BeginCommand();
  void Transmit(bool retry);
  void WriteStep();
  // The command frame has left: DTR drops after its hold time and the answer is awaited.
  void FrameSent();
  void SendFailed(int written);
  void LowerDTRStep();
  void CommandTimerExpired();
  void AnswerComplete();
  // An answer that passed its byte or time cap ends as a frame error (noise, a burst-mode
  // instrument or a wrong bit rate keep the line busy for ever otherwise).
  void AnswerOverrun(const std::string& why);
  void AnswerFailed(TCommandSendError error);
  // How long an answer may take from its first byte.
  int AnswerTimeCap() const { return 2 * FGapTime; }
  void CommandFailed(TCommandSendError error);
  void ArmCommandTimer();
  // Reads `count` waiting bytes of `from` into the answer buffer.
  void Collect(TCustomSerialPort& from, int count, bool throughTempPort);
  // Bluetooth search.
  bool OpenTempPort(const std::string& aPortName, TCommandEComportSettings& settings);
  // The port that carries the current command frame: the temporary port during a switch.
  TCustomSerialPort& TxPort();
  bool StartSwitchThroughTempPort(const std::string& aBTPortName);
  void FinishSwitchToBT(bool switched);
  void SearchTimerExpired();
  void EndFindBT();
  void SetState(TCommandEngineState state);
  void ReportError(TCommandSendError error);
  void Log(const std::string& kind, const std::string& text, int classType = 0);
  void SwitchToCommandSettings();
  void RestoreUserSettings();
  bool TryOpen();
  void AutoClose();
  void FlashingTick();
  void StopFlashing();
  // Command list run.
  void ExecuteListItem(int index);
  void ListItemDone(bool success, int errorCode);
  void RunEndItemFrom(int index);
  void EndListRun(bool notify);

  TCustomComportLNK330& FPort;
  TLNK330CommandEngine FCommandEngine;
  TMyTimer FCommandTimeOutTimer;
  TMyTimer FDTRTimer;
  TMyTimer FFlashingTimer;
  bool FCommandModeActiveProgress = false;
  TCommandEngineState FCommandEngineState = cmest_Idle;
  TCommandSendError FLastCommandSendErrorState = csErr_NoErrorCmdSuccessfull;
  EventLinkList<TLNK330EventLink> FEventLinkList;
  TCommandSendSettings FCommandSendSettings = 0;
  bool FImTryOpenPortProgress = false;
  bool FErrorAtImTryOpenPort = false;
  bool FImOpenedThePort = false;
  int FGapTime = 220;
  int FTimeOutTime = 220;
  int FMaxRetryCount = 3;
  int FRetryCount = 0;
  std::uint8_t FCmdRxBuffer[kBufferSize] = {};
  std::uint8_t FCmdTxbuffer[kBufferSize] = {};
  std::uint16_t FCmdRxCount = 0;
  std::uint16_t FCmdTxCount = 0;
  bool FCmdRxOverflow = false;
  std::int64_t FAnswerStartMs = 0;  // the first byte of the answer being collected
  std::int64_t FLastRxMs = 0;       // its latest byte
  SecretMask FCmdTxMask;
  bool FInTransaction = false;
  bool FWaitsForLine = false;
  int FLastCmdSendByteCount = 0;
  bool FWriteInBackground = false;  // the command frame is still leaving
  int FFlashingCount = 0;
  bool FFlashingStateOn = false;
  bool FFlashingEnabled = false;
  bool FFlashingImOpenThePort = false;
  TLNK330PowerState FPowerState = LNKPwState_Normal;
  bool FActiveSavedOldComPortSettings = false;
  TSimpleCmdItems FSimpleCmdItemsList;
  bool FSimpleCmdListProcessing = false;
  int FSimpleCmdCmdIndex = -1;
  std::string FFlashingPortName;
  std::unique_ptr<TLNK330ComPort> FTempLNKPort;
  bool FTempLNKFindBTPortProgressing = false;
  int FTempLNKMaxRetryCount = 2;
  int FTempLNKRetryCount = 0;
  bool FAnswerThroughTempPort = false;
  bool FBTFindSuccessfull = false;
  EventLoop::Handle FTempPortFailureStep = 0;
  // Switch of the serial link to Bluetooth.
  bool FSwitchRunning = false;
  bool FSwitchThroughTempPort = false;
  bool FSwitchAnswered = false;
  bool FTempLNKBOpenedPort = false;
  std::string FTempUsbSerPortName;
  std::string FBTPortNameAtSwitchToBTSerialCommMode;
};
