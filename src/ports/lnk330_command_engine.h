#pragma once
// The LNK-330 modem's command engine: it builds the modem's command frames (binary commands over
// USB, "AT+" text commands for the Bluetooth module and over the Bluetooth link) and decodes the
// modem's answers into the configuration holders. It owns no port: every assembled frame goes
// to OnOutgoingFrameAssembledComplete, and the port's command channel hands the collected
// answer back to ExecuteProcessRecivedData.
#include "core/secret_mask.h"
#include "ports/lnk330_config_settings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

enum TCommandEngineFrameError {
  scfErr_None,
  scfErr_NoFrame,
  scfErr_CRC,
  scfErr_Length,
  scfErr_InvalidFrame,
  scfErr_UnknownFrameError
};
enum TCommandEngineCommError { SCmErr_OK, SCmErr_WRONGCMD, SCmErr_UNKOWNCMD, SCmErr_FRAMEERROR, SCmErr_SLAVEERROR };
enum TLNK330CommunicationMode { lnkCommMode_USBSerialPort, lnkCommMode_BTSerialPort };

struct TCommandEngineErrStatus {
  std::uint16_t Error = 0;
  std::uint16_t Status = 0;
};

struct TLNK330FWVersion {
  std::uint8_t MajorVer = 0;
  std::uint8_t MinorVer = 0;
  std::uint16_t VersionW() const { return static_cast<std::uint16_t>(MajorVer << 8 | MinorVer); }
};

// Bit 15 of the error word: the engine's own error flag (an "ER" or unexpected text answer).
constexpr std::uint16_t kEngineErrorFlag = 0x8000;

using TCommandEngineFrameBufferType = std::array<std::uint8_t, 257>;

// Frames, buffers, check bytes and the engine's log.
class TBaseCommandEngine {
public:
  virtual ~TBaseCommandEngine() = default;

  std::function<void()> OnChanged;
  // A frame is ready to be sent (bytes, count).
  std::function<void(const std::uint8_t*, int)> OnOutgoingFrameAssembledComplete;
  // Log lines (class name, text, class type).
  std::function<void(const std::string&, const std::string&, int)> OnLogMsg;

  // False until a frame is complete.
  bool GetOutgoingFrame(const std::uint8_t*& buffer, int& count) const;
  int OutgoingFrameActualSize() const { return FOutgoingIndex; }
  // Which bytes of the outgoing frame are secret (the PIN): dumps show them as "**".
  const SecretMask& OutgoingSecretMask() const { return FOutgoingSecret; }

  int LastTransmittedCmdNum() const { return FCmdTransmitted; }
  int LastReceivedCmdNum() const { return FCmdReceived; }
  TCommandEngineErrStatus ErrorAndStatus() const { return FErrStat; }
  TCommandEngineFrameError LastFrameError() const { return FLastFrameError; }
  TCommandEngineCommError LastCommError() const { return FLastCommError; }
  std::uint16_t LastReceivedCRC() const { return FLastReceivedCRC; }
  std::uint16_t LastCalcCRC() const { return FLastCalcCRC; }

protected:
  void ResetOutgoing(int cmdNum);
  void Append(std::uint8_t byte);
  void Append(const std::string& text);
  // Appends the check byte where the link and the command call for one, logs and delivers.
  bool FinishFrame(bool withCheckByte);
  void Log(const std::string& className, const std::string& text, int classType);
  void Signal();

  bool FLowByteFirst = false;
  bool FFrameAssmebledComplete = false;
  TCommandEngineFrameBufferType FOutgoingFrame{};
  TCommandEngineFrameBufferType FInboundFrame{};
  std::uint16_t FOutgoingIndex = 0;
  std::uint16_t FInboundIndex = 0;
  int FCmdReceived = -1;
  int FCmdTransmitted = -1;
  std::uint8_t FByteCountReceived = 0;
  int FLastRDRWIndex = -1;
  std::uint16_t FLastReceivedCRC = 0;
  std::uint16_t FLastCalcCRC = 0;
  TCommandEngineErrStatus FErrStat;
  TCommandEngineFrameError FLastFrameError = scfErr_None;
  TCommandEngineCommError FLastCommError = SCmErr_OK;
  SecretMask FOutgoingSecret;
};

class TLNK330CommandEngine : public TBaseCommandEngine {
public:
  // The longest answer the modem gives: a binary answer (data, error and status, check byte);
  // the answers to text commands are two characters. Anything longer is not an answer.
  static constexpr int kLongestAnswer = 3;

  // `defaultPIN` is the program's PIN setting, used until another PIN is set.
  explicit TLNK330CommandEngine(int defaultPIN = kBTModulDefaultPIN);

  // Builds command `aCmdNum` (see the command table in the .cpp); a negative parameter stands
  // for the current value from the configuration. True when a frame was assembled.
  bool SendCmd(int aCmdNum, int aCmdParam0);

  bool SendCMDResetDevice();
  bool SendCMDGetStatus();
  bool SendCMDReadFWVersion();
  bool SendCMDSetModemOperatingMode(TLNK330ModemMode aModemOpMode);
  bool SendCMDSetServiceInterfaceBaud(TLNK330SerIntfBaud aServIntfBaud);
  bool SendCMDSetModemLPRSSettings(TLNK330LPRSMode aLPRSSettings);
  bool SendCompleteConfigSettings(TLNK330ModemMode aOperatingMode, TLNK330SerIntfBaud aServIntfBaud,
                                  TLNK330LPRSMode aLPRSSettings, TLNK330BluetoothModulMode aBluetoothModuleMode);
  bool SendCompleteConfigSettings(const TLNK330CmdEConfigSettings& aConfigSettings);
  bool SendCompleteConfigSettings();
  bool SendCMDSwitchCommunicationMode(TLNK330CommunicationMode aCommunicationMode);
  bool SendCMDSwitchToBTSerialCommMode();
  bool SendCMDSwitchToUsbSerialCommMode();
  // Refuses a name that is not printable ASCII of at most 10 characters.
  bool SendCMDSetBTModuleName(const std::string& aBTModuleName);
  bool SendCMDSetBTModuleName();
  // Refuses anything but exactly four ASCII digits.
  bool SendCMDSetBTModulePSW(const std::string& aBTModulePSW);
  bool SendCMDModemTurnOff();
  bool SendCMDFindBTModem();
  bool SendCMDSetBTModulOn();
  bool SendCmdSetBTModulOff();

  void SetCommunicationModeState(TLNK330CommunicationMode aCommSt);
  void ClearFindModemBTSuccessedState() { FFindModemBTSuccessed = false; }
  // Decodes one answer to the last transmitted command; true when it was taken over
  // (LastCommError() == SCmErr_OK).
  bool ExecuteProcessRecivedData(const std::uint8_t* aRecivedDataBuffer, int aCount);

  TLNK330FWVersion FWVersion() const { return FFWVersion; }
  TLNK330CmdEConfigSettings& ConfigSettings() { return FConfigSettings; }
  TLNK330BTModulAdditionalSettings& BTModulAdditionalSettings() { return FBTModulASettings; }
  TLNK330CommunicationMode CommunicationMode() const { return FCommunicationMode; }
  bool SendCommandThroughBluetooth() const { return FSendAndGetMsgBluetooth; }
  bool ProcessingProgress() const { return FProcessingProgress; }
  bool ModemTurnOffSuccesfulled() const { return FModemTurnOffSuccessed; }
  bool FindModemBTSuccessed() const { return FFindModemBTSuccessed; }
  // The answer to "find the Bluetooth module" was "OK": a second answer (command 111) follows,
  // until it has been decoded.
  bool AwaitsSecondAnswer() const { return FCmdTransmitted == 111 && FCmdReceived != 111; }

  // The configuration byte of the binary commands.
  static std::uint8_t ConfigByte(TLNK330ModemMode mode, TLNK330SerIntfBaud baud, TLNK330LPRSMode lprs,
                                 TLNK330BluetoothModulMode bt);

private:
  bool Refused() const { return FProcessingProgress; }
  bool SendBinary(int cmdNum, std::uint8_t byte);
  bool SendText(int cmdNum, const std::string& text, bool textCommand, int secretFrom = -1, int secretCount = 0);
  bool SendConfig(int cmdNum, TLNK330ModemMode mode, TLNK330SerIntfBaud baud, TLNK330LPRSMode lprs,
                  TLNK330BluetoothModulMode bt);
  // Runs the answer handler of the transmitted command; false when it found no data.
  bool HandleAnswer(bool& known);
  bool HandleText(const char answer[2], bool& known);
  void TakeOverConfigByte(std::uint8_t byte);
  void SetErrorFlag() { FErrStat.Error |= kEngineErrorFlag; }
  void LogProcessing();

  TLNK330FWVersion FFWVersion;
  TLNK330CmdEConfigSettings FConfigSettings;
  TLNK330BTModulAdditionalSettings FBTModulASettings;
  bool FSendAndGetMsgBluetooth = false;
  bool FSendMoreTwoByteCmd = false;
  bool FProcessingProgress = false;
  TLNK330CommunicationMode FCommunicationMode = lnkCommMode_USBSerialPort;
  bool FModemTurnOffSuccessed = false;
  bool FFindModemBTSuccessed = false;
  bool FConfigSendQuiet = false;
};
