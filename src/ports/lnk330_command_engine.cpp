/*
 * Builds the LNK-330 modem's command frames and decodes the modem's answers to them. Over USB most
 * commands are a single binary byte followed by a check byte; text commands ("AT+...") and
 * everything sent over Bluetooth carry no check byte. A frame is assembled in FOutgoingFrame and
 * handed on through OnOutgoingFrameAssembledComplete. The command number recorded while building
 * it (FCmdTransmitted) decides how ExecuteProcessRecivedData, HandleAnswer and HandleText read the
 * answer. So each answer has to be processed before the next frame is built, because building a
 * frame overwrites that number. FSendAndGetMsgBluetooth, set by SetCommunicationModeState, picks
 * text or binary forms throughout.
 */
#include "ports/lnk330_command_engine.h"

#include "core/format.h"

#include <algorithm>

namespace {

// Masks tested against FErrStat.Status, the top three bits of a binary answer's second byte.
constexpr int kStatusBit1 = 0x02;
constexpr int kStatusBit2 = 0x04;

// Texts for the processing log only; a value not listed yields an empty string.
const char* CommErrorText(TCommandEngineCommError e) {
  switch (e) {
    case SCmErr_OK: return "Ok - None";
    case SCmErr_WRONGCMD: return "Wrong CMD";
    case SCmErr_UNKOWNCMD: return "Unknown CMD";
    case SCmErr_FRAMEERROR: return "Frame error";
    case SCmErr_SLAVEERROR: return "Slave engine error";
  }
  return "";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TBaseCommandEngine

bool TBaseCommandEngine::GetOutgoingFrame(const std::uint8_t*& buffer, int& count) const {
  // False until FinishFrame has run since the last ResetOutgoing. The pointer refers to the
  // engine's own buffer, which the next frame build overwrites.
  if (!FFrameAssmebledComplete) return false;
  buffer = FOutgoingFrame.data();
  count = FOutgoingIndex;
  return true;
}

// Recording cmdNum here ties the coming answer to this request; the secret mask is cleared so an
// earlier PIN position is not masked in a later frame.
void TBaseCommandEngine::ResetOutgoing(int cmdNum) {
  FOutgoingFrame.fill(0);
  FOutgoingIndex = 0;
  FFrameAssmebledComplete = false;
  FLastFrameError = scfErr_None;
  FOutgoingSecret.Clear();
  FCmdTransmitted = cmdNum;
}

void TBaseCommandEngine::Append(std::uint8_t byte) {
  // Bytes beyond the frame's capacity are dropped silently, leaving a shortened frame with no
  // error.
  if (FOutgoingIndex < FOutgoingFrame.size()) FOutgoingFrame[FOutgoingIndex++] = byte;
}

void TBaseCommandEngine::Append(const std::string& text) {
  for (char c : text) Append(static_cast<std::uint8_t>(c));
}

// The check byte is the low 8 bits of the sum of all bytes; the status request 0x04 goes out as 04
// 04, and an empty frame gets no check byte. Always returns true.
bool TBaseCommandEngine::FinishFrame(bool withCheckByte) {
  if (withCheckByte && FOutgoingIndex > 0) {
    unsigned sum = 0;
    for (int i = 0; i < FOutgoingIndex; ++i) sum += FOutgoingFrame[i];
    Append(static_cast<std::uint8_t>(sum & 0xFF));
  }
  FFrameAssmebledComplete = true;
  // Bytes marked in FOutgoingSecret (the PIN digits of command 10) are masked in this log line.
  Log("SUB_CMD", "Out frame assembled. OutFrame: " + HexDumpMasked(FOutgoingFrame.data(), FOutgoingIndex, FOutgoingSecret),
      1);
  if (OnOutgoingFrameAssembledComplete) OnOutgoingFrameAssembledComplete(FOutgoingFrame.data(), FOutgoingIndex);
  return true;
}

void TBaseCommandEngine::Log(const std::string& className, const std::string& text, int classType) {
  if (OnLogMsg) OnLogMsg(className, text, classType);
}

void TBaseCommandEngine::Signal() {
  if (OnChanged) OnChanged();
}

// ---------------------------------------------------------------------------------------------
// TLNK330CommandEngine: frames

TLNK330CommandEngine::TLNK330CommandEngine(int defaultPIN) : FBTModulASettings(defaultPIN) {
  // A change of the engine's own configuration is sent to the modem at once.
  FConfigSettings.OnSetterCalled = [this] {
    // Skipped while an answer is being decoded, since TakeOverConfigByte writes these settings and
    // would otherwise trigger a resend. Also skipped during SetCommunicationModeState's quiet
    // update.
    if (!FProcessingProgress && !FConfigSendQuiet) SendCompleteConfigSettings();
  };
}

// Bits 0–1 hold the mode (01 HART, 02 otherwise), bit 2 Bluetooth on, bit 3 RS only on, bit 4 loop
// power and RS on, and bits 5–7 the baud. For example, HART with Bluetooth off, RS only on and a
// baud of enum value 3 gives 0x01|0x08|0x60 = 0x69. Both off modes leave bits 3 and 4 clear.
std::uint8_t TLNK330CommandEngine::ConfigByte(TLNK330ModemMode mode, TLNK330SerIntfBaud baud, TLNK330LPRSMode lprs,
                                              TLNK330BluetoothModulMode bt) {
  std::uint8_t b = mode == lnkMMode_HART ? 0x01 : 0x02;
  if (bt == lnkBTMode_On) b |= 0x04;
  if (lprs == lnkLPRSMode_RSOnlyOn) b |= 0x08;
  if (lprs == lnkLPRSMode_LoopPowerOnRSOn) b |= 0x10;
  // Only the baud's low three bits fit, so enum values above 7 would wrap.
  b |= static_cast<std::uint8_t>((static_cast<int>(baud) & 0x07) << 5);
  return b;
}

bool TLNK330CommandEngine::SendBinary(int cmdNum, std::uint8_t byte) {
  // Refused() can block every frame built through this path.
  if (Refused()) return false;
  ResetOutgoing(cmdNum);
  FSendMoreTwoByteCmd = false;
  Append(byte);
  // Over Bluetooth even a binary frame is sent without a check byte.
  return FinishFrame(!FSendAndGetMsgBluetooth);
}

bool TLNK330CommandEngine::SendText(int cmdNum, const std::string& text, bool textCommand, int secretFrom,
                                    int secretCount) {
  if (Refused()) return false;
  ResetOutgoing(cmdNum);
  FSendMoreTwoByteCmd = textCommand;
  Append(text);
  // secretFrom and secretCount mark the bytes to mask in logs.
  if (secretFrom >= 0) FOutgoingSecret.Mark(secretFrom, secretCount);
  // FSendMoreTwoByteCmd makes the answer decode as two text bytes. Text commands never get a check
  // byte.
  return FinishFrame(!FSendAndGetMsgBluetooth && !textCommand);
}

bool TLNK330CommandEngine::SendConfig(int cmdNum, TLNK330ModemMode mode, TLNK330SerIntfBaud baud,
                                      TLNK330LPRSMode lprs, TLNK330BluetoothModulMode bt) {
  // Config-byte frames exist only over USB; over Bluetooth they are refused.
  if (FSendAndGetMsgBluetooth) return false;
  return SendBinary(cmdNum, ConfigByte(mode, baud, lprs, bt));
}

// Numeric dispatch over the command set. A negative parameter falls back to the stored
// configuration where a value is needed.
bool TLNK330CommandEngine::SendCmd(int aCmdNum, int aCmdParam0) {
  const auto& c = FConfigSettings;
  switch (aCmdNum) {
    case 0: return SendCMDResetDevice();
    case 1: return SendCMDGetStatus();
    case 2: return SendCMDReadFWVersion();
    case 3:
      // Only the parameter's low bit selects the mode.
      return SendCMDSetModemOperatingMode(aCmdParam0 < 0 ? c.OperatingMode() : static_cast<TLNK330ModemMode>(aCmdParam0 & 1));
    case 4:
      // A baud above the 921600 entry is refused without building a frame.
      if (aCmdParam0 > lnkServIntfBaudRate921600) return false;
      return SendCMDSetServiceInterfaceBaud(aCmdParam0 < 0 ? c.ServiceInterfaceBaudSettings()
                                                           : static_cast<TLNK330SerIntfBaud>(aCmdParam0));
    // 1 means on; any other value means off.
    case 5: return SendCMDSetModemLPRSSettings(aCmdParam0 == 1 ? lnkLPRSMode_RSOnlyOn : lnkLPRSMode_RSOnlyOff);
    case 6:
      return SendCMDSetModemLPRSSettings(aCmdParam0 == 1 ? lnkLPRSMode_LoopPowerOnRSOn : lnkLPRSMode_LoopPowerOffRSOff);
    case 7: return aCmdParam0 == 1 ? SendCMDSetBTModulOn() : SendCmdSetBTModulOff();
    case 8: return SendCMDSwitchToBTSerialCommMode();
    case 9: return SendCMDSetBTModuleName();
    case 10: {
      // A PIN that is negative or above 9999 is replaced by the stored one. For example, 42 is
      // sent as "AT+P=0042", with bytes 5–8 (the digits) masked.
      const int pin = aCmdParam0 < 0 || aCmdParam0 > 9999 ? FBTModulASettings.PINCode() : aCmdParam0;
      if (FSendAndGetMsgBluetooth) return false;
      return SendText(10, "AT+P=" + Format("%0.4d", {pin}), true, 5, 4);
    }
    case 11: return SendCMDFindBTModem();
    case 12: return SendCMDModemTurnOff();
    // The 1xx and 2xx numbers are the text forms used over Bluetooth; here they are sent whatever
    // the link is.
    case 101: return SendText(101, "AT+S?", true);
    case 102: return SendText(102, "AT+V?", true);
    case 105: return SendText(105, "AT+RS", true);
    case 205: return SendText(205, "AT+OF", true);
    case 106: return SendText(106, "AT+LP", true);
    // The same text as 205; the two differ only in the number the answer is decoded under, which
    // decides the LPRS mode recorded.
    case 206: return SendText(206, "AT+OF", true);
    case 108: return SendText(108, "AT+SU", true);
    case 112: return SendText(112, "AT+MO", true);
    default: return false;
  }
}

bool TLNK330CommandEngine::SendCMDResetDevice() {
  if (FSendAndGetMsgBluetooth) return false;
  return SendBinary(0, 0x00);
}

bool TLNK330CommandEngine::SendCMDGetStatus() {
  // Over Bluetooth the text form is used and recorded as 101; otherwise it is binary 0x04 under 1.
  return FSendAndGetMsgBluetooth ? SendText(101, "AT+S?", true) : SendBinary(1, 0x04);
}

bool TLNK330CommandEngine::SendCMDReadFWVersion() {
  return FSendAndGetMsgBluetooth ? SendText(102, "AT+V?", true) : SendBinary(2, 0x07);
}

bool TLNK330CommandEngine::SendCMDSetModemOperatingMode(TLNK330ModemMode aModemOpMode) {
  const auto& c = FConfigSettings;
  return SendConfig(3, aModemOpMode, c.ServiceInterfaceBaudSettings(), c.LPRSSettings(), c.BluetoothModuleMode());
}

bool TLNK330CommandEngine::SendCMDSetServiceInterfaceBaud(TLNK330SerIntfBaud aServIntfBaud) {
  const auto& c = FConfigSettings;
  return SendConfig(4, c.OperatingMode(), aServIntfBaud, c.LPRSSettings(), c.BluetoothModuleMode());
}

bool TLNK330CommandEngine::SendCMDSetModemLPRSSettings(TLNK330LPRSMode aLPRSSettings) {
  if (FSendAndGetMsgBluetooth) {
    switch (aLPRSSettings) {
      case lnkLPRSMode_RSOnlyOn: return SendText(105, "AT+RS", true);
      case lnkLPRSMode_RSOnlyOff: return SendText(205, "AT+OF", true);
      case lnkLPRSMode_LoopPowerOnRSOn: return SendText(106, "AT+LP", true);
      case lnkLPRSMode_LoopPowerOffRSOff: return SendText(206, "AT+OF", true);
    }
    return false;
  }
  const auto& c = FConfigSettings;
  const bool rs = aLPRSSettings == lnkLPRSMode_RSOnlyOn || aLPRSSettings == lnkLPRSMode_RSOnlyOff;
  return SendConfig(rs ? 5 : 6, c.OperatingMode(), c.ServiceInterfaceBaudSettings(), aLPRSSettings,
                    c.BluetoothModuleMode());
}

bool TLNK330CommandEngine::SendCompleteConfigSettings(TLNK330ModemMode aOperatingMode, TLNK330SerIntfBaud aServIntfBaud,
                                                      TLNK330LPRSMode aLPRSSettings,
                                                      TLNK330BluetoothModulMode aBluetoothModuleMode) {
  // Over Bluetooth only the LPRS part can be sent, and it goes as text.
  if (FSendAndGetMsgBluetooth) return SendCMDSetModemLPRSSettings(aLPRSSettings);
  // Number 255 lets HandleAnswer accept either a firmware version or a config byte, depending on
  // status bit 2.
  return SendConfig(255, aOperatingMode, aServIntfBaud, aLPRSSettings, aBluetoothModuleMode);
}

bool TLNK330CommandEngine::SendCompleteConfigSettings(const TLNK330CmdEConfigSettings& c) {
  return SendCompleteConfigSettings(c.OperatingMode(), c.ServiceInterfaceBaudSettings(), c.LPRSSettings(),
                                    c.BluetoothModuleMode());
}

bool TLNK330CommandEngine::SendCompleteConfigSettings() { return SendCompleteConfigSettings(FConfigSettings); }

bool TLNK330CommandEngine::SendCMDSwitchCommunicationMode(TLNK330CommunicationMode aCommunicationMode) {
  if (aCommunicationMode == lnkCommMode_BTSerialPort) {
    // Switching to Bluetooth is allowed only from USB mode and not over Bluetooth. The mode itself
    // changes only when the answer to command 8 arrives.
    if (FCommunicationMode != lnkCommMode_USBSerialPort || FSendAndGetMsgBluetooth) return false;
    return SendBinary(8, 0x03);
  }
  // Switching back is allowed only from Bluetooth mode; the "OK" answer to 108 then sets USB mode.
  if (FCommunicationMode != lnkCommMode_BTSerialPort) return false;
  return SendText(108, "AT+SU", true);
}

bool TLNK330CommandEngine::SendCMDSwitchToBTSerialCommMode() {
  return SendCMDSwitchCommunicationMode(lnkCommMode_BTSerialPort);
}

bool TLNK330CommandEngine::SendCMDSwitchToUsbSerialCommMode() {
  return SendCMDSwitchCommunicationMode(lnkCommMode_USBSerialPort);
}

bool TLNK330CommandEngine::SendCMDSetBTModuleName(const std::string& aBTModuleName) {
  if (Refused() || FSendAndGetMsgBluetooth || !IsValidBTModulAdditionalName(aBTModuleName)) return false;
  // The name is stored before sending, so a later SendCMDSetBTModuleName() without an argument
  // resends it. An invalid name leaves the stored one unchanged.
  FBTModulASettings.SetBTModulAdditionalName(aBTModuleName);
  return SendCMDSetBTModuleName();
}

bool TLNK330CommandEngine::SendCMDSetBTModuleName() {
  if (FSendAndGetMsgBluetooth) return false;
  return SendText(9, "AT+N=" + FBTModulASettings.BTModulAdditionalName(), true);
}

bool TLNK330CommandEngine::SendCMDSetBTModulePSW(const std::string& aBTModulePSW) {
  if (Refused() || FSendAndGetMsgBluetooth || !IsValidBTModulPIN(aBTModulePSW)) return false;
  // Parsed only after validation, so stoi sees four digits. "0042" is stored as 42 and padded back
  // by command 10.
  FBTModulASettings.SetPINCode(std::stoi(aBTModulePSW));
  return SendCmd(10, -1);
}

bool TLNK330CommandEngine::SendCMDModemTurnOff() {
  // The same text in both modes; 12 and 112 differ only in how the answer is judged.
  return FSendAndGetMsgBluetooth ? SendText(112, "AT+MO", true) : SendText(12, "AT+MO", true);
}

bool TLNK330CommandEngine::SendCMDFindBTModem() {
  if (Refused() || FSendAndGetMsgBluetooth) return false;
  // Cleared so that a failed or unanswered search cannot report a previous success.
  FFindModemBTSuccessed = false;
  return SendText(11, "AT+FB", true);
}

bool TLNK330CommandEngine::SendCMDSetBTModulOn() {
  const auto& c = FConfigSettings;
  // Both Bluetooth on and off share number 7; the answer's config byte is taken over as the
  // modem's state.
  return SendConfig(7, c.OperatingMode(), c.ServiceInterfaceBaudSettings(), c.LPRSSettings(), lnkBTMode_On);
}

bool TLNK330CommandEngine::SendCmdSetBTModulOff() {
  const auto& c = FConfigSettings;
  return SendConfig(7, c.OperatingMode(), c.ServiceInterfaceBaudSettings(), c.LPRSSettings(), lnkBTMode_Off);
}

void TLNK330CommandEngine::SetCommunicationModeState(TLNK330CommunicationMode aCommSt) {
  FCommunicationMode = aCommSt;
  FSendAndGetMsgBluetooth = aCommSt == lnkCommMode_BTSerialPort;
  // The quiet flag keeps the Bluetooth mode update below from sending a config frame.
  FConfigSendQuiet = true;
  FConfigSettings.SetBluetoothModuleMode(FSendAndGetMsgBluetooth ? lnkBTMode_On : lnkBTMode_Off);
  FConfigSendQuiet = false;
}

// ---------------------------------------------------------------------------------------------
// Answers

bool TLNK330CommandEngine::ExecuteProcessRecivedData(const std::uint8_t* aRecivedDataBuffer, int aCount) {
  // Blocks the config setter's resend while answer bytes are written into the settings.
  FProcessingProgress = true;
  // Bytes beyond the inbound buffer are dropped; a negative count counts as an empty answer.
  const int n = std::clamp(aCount, 0, static_cast<int>(FInboundFrame.size()));
  FInboundFrame.fill(0);
  if (n > 0) std::copy_n(aRecivedDataBuffer, n, FInboundFrame.begin());
  FInboundIndex = static_cast<std::uint16_t>(n);
  FByteCountReceived = static_cast<std::uint8_t>(std::min(n, 255));
  Log("SUB_CMD", "Received frame: " + HexDump(FInboundFrame.data(), n), 1);
  FLastCommError = SCmErr_OK;
  FLastFrameError = scfErr_None;

  // A frame shorter than its fixed head holds no answer: it is never decoded.
  bool tooShort = false;
  if (n == 0) {
    FLastFrameError = scfErr_NoFrame;
  } else if (FSendAndGetMsgBluetooth || FSendMoreTwoByteCmd) {
    FErrStat = {};
    if (n != 2) FLastFrameError = scfErr_Length;
    tooShort = n < 2;
  } else if (n < 3) {
    FLastFrameError = scfErr_Length;
    tooShort = true;
  } else {
    // A binary answer is a data byte, then error (low 5 bits) and status (top 3 bits), then a
    // check byte (b0+b1)&0xFF. For example, 0x69 0x80 expects 0xE9.
    FErrStat.Error = FInboundFrame[1] & 0x1F;
    FErrStat.Status = FInboundFrame[1] >> 5;
    FLastReceivedCRC = FInboundFrame[2];
    FLastCalcCRC = static_cast<std::uint16_t>((FInboundFrame[0] + FInboundFrame[1]) & 0xFF);
    if (FLastReceivedCRC != FLastCalcCRC)
      FLastFrameError = scfErr_CRC;
    else if (n != 3)
      FLastFrameError = scfErr_Length;
  }
  // The answer is always attributed to the last frame built.
  FCmdReceived = FCmdTransmitted;

  // A length error alone does not block decoding, and this function never sets
  // scfErr_InvalidFrame.
  if (tooShort || FLastFrameError == scfErr_NoFrame || FLastFrameError == scfErr_CRC ||
      FLastFrameError == scfErr_InvalidFrame) {
    FLastCommError = SCmErr_FRAMEERROR;
  } else if (FErrStat.Error == 0) {
    bool known = true;
    const bool found = HandleAnswer(known);
    if (!known)
      FLastCommError = SCmErr_UNKOWNCMD;
    else if (!found)
      FLastCommError = SCmErr_SLAVEERROR;
    else if (FErrStat.Error == 0 && FCmdReceived != 12 && FCmdReceived != 112)
      FModemTurnOffSuccessed = false;
  }
  LogProcessing();
  FProcessingProgress = false;
  // Also true for an answer that decoded despite a length error.
  return FLastCommError == SCmErr_OK;
}

void TLNK330CommandEngine::TakeOverConfigByte(std::uint8_t b) {
  auto& c = FConfigSettings;
  c.BeginUpdate();
  // The baud is taken over only while error bit 0x08 is clear; a rate field outside 1–5 falls back
  // to 38400.
  if ((FErrStat.Error & 0x08) == 0) {
    const int rate = b >> 5;
    c.SetServiceInterfaceBaudSettings(rate >= 1 && rate <= 5 ? static_cast<TLNK330SerIntfBaud>(rate)
                                                             : lnkServIntfBaudRate38400);
  }
  // Mode bits 00 or 11 leave the operating mode as it is.
  if ((b & 0x03) == 0x01) c.SetOperatingMode(lnkMMode_HART);
  if ((b & 0x03) == 0x02) c.SetOperatingMode(lnkMMode_ServiceIntf);
  c.SetBluetoothModuleMode(b & 0x04 ? lnkBTMode_On : lnkBTMode_Off);
  // Field value 3 leaves LPRS unchanged. An answer never yields lnkLPRSMode_RSOnlyOff, because
  // "off" reads as loop power and RS off.
  switch ((b >> 3) & 0x03) {
    case 0: c.SetLPRSSettings(lnkLPRSMode_LoopPowerOffRSOff); break;
    case 2: c.SetLPRSSettings(lnkLPRSMode_LoopPowerOnRSOn); break;
    case 1: c.SetLPRSSettings(lnkLPRSMode_RSOnlyOn); break;
    default: break;
  }
  c.EndUpdate();
}

bool TLNK330CommandEngine::HandleAnswer(bool& known) {
  if (FSendAndGetMsgBluetooth || FSendMoreTwoByteCmd) {
    // Text answers: their first two non-zero bytes.
    char answer[2] = {0, 0};
    int found = 0;
    for (int i = 0; i < FInboundIndex && found < 2; ++i)
      if (FInboundFrame[i] != 0) answer[found++] = static_cast<char>(FInboundFrame[i]);
    return HandleText(answer, known);
  }
  const std::uint8_t data = FInboundFrame[0];
  const bool statusBit2 = (FErrStat.Status & kStatusBit2) != 0;
  switch (FCmdTransmitted) {
    // The reset answer's config byte is always taken over; listeners are signalled only when
    // status bit 1 is set.
    case 0:
      TakeOverConfigByte(data);
      if (FErrStat.Status & kStatusBit1) Signal();
      return true;
    case 1: case 3: case 4: case 5: case 6: case 7:
      // Status bit 2 marks a non-config answer, which counts as a slave error for these commands.
      if (statusBit2) return false;
      TakeOverConfigByte(data);
      Signal();
      return true;
    case 2:
      // The version is one decimal byte: 23 becomes major 2, minor 3.
      if (!statusBit2) return false;
      FFWVersion.MajorVer = data / 10;
      FFWVersion.MinorVer = data % 10;
      Signal();
      return true;
    case 8:
      // Accepted only without status bit 2 and with error bits 0–2 clear; only then does the
      // engine consider itself on Bluetooth.
      if (statusBit2 || (FErrStat.Error & 0x07) != 0) return false;
      TakeOverConfigByte(data);
      FCommunicationMode = lnkCommMode_BTSerialPort;
      Signal();
      return true;
    case 255:
      if (statusBit2) {
        FFWVersion.MajorVer = data / 10;
        FFWVersion.MinorVer = data % 10;
      } else {
        TakeOverConfigByte(data);
      }
      Signal();
      return true;
    default:
      // Clearing known makes the caller report an unknown command instead of a slave error.
      known = false;
      return false;
  }
}

// Only the first two characters are compared. Most cases return true even for a negative answer,
// so the outcome shows in SetErrorFlag, the state flags and Signal rather than in CommError.
bool TLNK330CommandEngine::HandleText(const char a[2], bool& known) {
  auto is = [&](const char* text) { return a[0] == text[0] && a[1] == text[1]; };
  const bool ok = is("OK");
  switch (FCmdTransmitted) {
    case 9:
      if (ok) {
        FBTModulASettings.ClearChangedState();
        Signal();
      } else if (is("ER")) {
        SetErrorFlag();
      }
      return true;
    case 10:
      if (ok) Signal();
      else if (is("ER")) SetErrorFlag();
      return true;
    case 11:
      if (ok) {
        // The first answer is recorded under 11, but the "HI" that follows is judged by case 111.
        FCmdTransmitted = 111;  // the modem answers a second time once it has looked
        Signal();
      } else {
        SetErrorFlag();
      }
      return true;
    case 111:
      FFindModemBTSuccessed = is("HI");
      if (FFindModemBTSuccessed) Signal();
      else SetErrorFlag();
      return true;
    case 12:
      FModemTurnOffSuccessed = ok;
      if (ok) Signal();
      else SetErrorFlag();
      return true;
    // A non-OK answer here leaves the turn-off flag as it was.
    case 112:
      if (ok) {
        FModemTurnOffSuccessed = true;
        Signal();
      }
      return true;
    case 101: {
      auto& c = FConfigSettings;
      c.BeginUpdate();
      // Any answer other than "RS", "LP" or "OF" leaves LPRS unchanged, yet listeners are still
      // signalled.
      if (is("RS")) c.SetLPRSSettings(lnkLPRSMode_RSOnlyOn);
      else if (is("LP")) c.SetLPRSSettings(lnkLPRSMode_LoopPowerOnRSOn);
      else if (is("OF")) c.SetLPRSSettings(lnkLPRSMode_LoopPowerOffRSOff);
      c.EndUpdate();
      Signal();
      return true;
    }
    case 102:
      // Both characters must be digits: "23" gives 2.3, and anything else is a slave error.
      if (a[0] < '0' || a[0] > '9' || a[1] < '0' || a[1] > '9') return false;
      FFWVersion.MajorVer = static_cast<std::uint8_t>(a[0] - '0');
      FFWVersion.MinorVer = static_cast<std::uint8_t>(a[1] - '0');
      Signal();
      return true;
    case 105: case 205: case 106: case 206: {
      // A non-OK answer is accepted without changing the recorded mode.
      if (!ok) return true;
      const TLNK330LPRSMode mode = FCmdTransmitted == 105   ? lnkLPRSMode_RSOnlyOn
                                   : FCmdTransmitted == 205 ? lnkLPRSMode_RSOnlyOff
                                   : FCmdTransmitted == 106 ? lnkLPRSMode_LoopPowerOnRSOn
                                                            : lnkLPRSMode_LoopPowerOffRSOff;
      FConfigSettings.SetLPRSSettings(mode);
      Signal();
      return true;
    }
    case 108:
      if (ok) {
        FCommunicationMode = lnkCommMode_USBSerialPort;
        Signal();
      }
      return true;
    default:
      known = false;
      return false;
  }
}

void TLNK330CommandEngine::LogProcessing() {
  std::string frame;
  switch (FLastFrameError) {
    case scfErr_None: frame = "None"; break;
    case scfErr_NoFrame: frame = "No frame"; break;
    case scfErr_CRC:
      frame = "CRC Error" + Format(" (Calculated: %0.4x; Received: %0.4x)", {FLastCalcCRC, FLastReceivedCRC});
      break;
    case scfErr_Length: frame = "Length Error"; break;
    case scfErr_InvalidFrame: frame = "Invalid frame"; break;
    case scfErr_UnknownFrameError: frame = "Unknown Error"; break;
  }
  // The log type is 3 for a communication error, 8 for a frame error alone, and 1 otherwise.
  const int type = FLastCommError != SCmErr_OK ? 3 : FLastFrameError != scfErr_None ? 8 : 1;
  Log("SUB_CMD",
      std::string("Processing... -> ") + "CommError: " + CommErrorText(FLastCommError) + "; FrameError: " + frame + "; " +
          Format("SendCmd: %d; ReceivedCmd: %d; Response error codes: %d, %d",
                 {FCmdTransmitted, FCmdReceived, FErrStat.Error, FErrStat.Status}),
      type);
}
