#pragma once
// The instrument object: one HART instrument's protocol codec and data holder. It assembles the
// request of the next command in its outgoing buffer and analyses the raw answer bytes that the
// transaction engine hands back (Process). The network never looks inside a frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/secret_mask.h"
#include "hart/device_ident_data.h"
#include "hart/hart_types.h"

class THART_Generic {
public:
  // Raised by every command handler that accepted an answer, with the received command number.
  using THART_DeviceOnChange = std::function<void(THART_Generic& Sender, std::uint16_t Cmdcode)>;
  // Raised when a request frame is complete.
  using THART_FrameAssembledCompletEvent =
      std::function<void(THART_Generic& Sender, const std::uint8_t* out_frame_buffer, int count)>;
  using TCommandHandler = std::function<bool()>;

  static constexpr int kMaxPreambles = 20;
  static constexpr int kDefaultPreambles = 5;
  // The most bytes one answer may have (preambles and noise included).
  static constexpr int kMaxReceivedCount = 255;

  THART_Generic();
  virtual ~THART_Generic();
  THART_Generic(const THART_Generic&) = delete;
  THART_Generic& operator=(const THART_Generic&) = delete;

  THART_DeviceOnChange OnChange;
  THART_FrameAssembledCompletEvent OnOutgoingFrameAssembled;

  virtual void Init();
  virtual std::string GetClassName() const;
  // Text of an engineering-unit code; descendants may supply other texts.
  virtual std::string GetDim(std::uint8_t code) const;

  // ---- Request assembly ----
  // Short frame to a polling address; the address is remembered to check the answer against.
  void BeginShortSlaveFrame(std::uint8_t Saddress, std::uint8_t Cmd);
  // Long frame; commands above 253 use the 16-bit escape (command 31) from HART 7 on. A command
  // above 255 cannot be sent to an instrument below HART 7: false, and the buffer stays empty.
  bool BeginLongSlaveFrame(const THART_Laddress& Laddress, std::uint16_t Cmd);
  int Put8bit(std::uint8_t value);
  int Put16bit(std::uint16_t value);
  int Put24bit(std::uint32_t value);
  int Put32bit(std::uint32_t value);
  int PutFloat(float value);
  int PutNByte(const std::uint8_t* buffer, int count);
  int Put16bitBCD(std::uint16_t value);
  // Marks the last `count` appended bytes as secret (masked in dumps, never changed on the wire).
  void MarkLastPutAsSecret(int count);
  // Finish the frame: byte count, check byte, preambles. False (and an empty buffer) when the
  // frame does not fit the buffer.
  bool EndShortSlaveFrame();
  bool EndLongSlaveFrame();
  void PutPreamblesBytes();
  void SetPreamableCount(int Value);
  std::uint8_t GetPreamableCount() const { return FPreamableCount; }
  std::uint8_t GetDevNeedMinPreamblesNum() const { return FDevNeedMinPreamblesNum; }

  // The finished request (preambles included); empty when the last builder built nothing.
  std::vector<std::uint8_t> GetOutgoingFrame() const;
  const std::uint8_t* GetOutgoingFrameData() const { return FOutgoingFrame.data(); }
  int GetOutgoingCount() const { return FOutgoingIndex; }
  // Which bytes of the finished request are secret.
  const SecretMask& GetOutgoingSecretMask() const { return FOutgoingSecretMask; }

  // ---- Answer analysis ----
  // Analyses `Count` received bytes and, for an accepted answer, runs the command's handler.
  virtual TComError Process(const std::uint8_t* Buffer, int Count);
  TComError Process(const std::vector<std::uint8_t>& bytes) {
    return Process(bytes.data(), static_cast<int>(bytes.size()));
  }
  THART_FRAMERROR RemoveSynchron();
  THART_FRAMERROR FrameAnalize(std::uint8_t Saddress, const THART_Laddress& Laddress);
  THART_FRAMERROR GetLastFrameError() const { return FFerror; }
  std::string GetLastFrameErrorStr() const { return FrameErrorText(FFerror); }
  TComError GetComError() const { return ComError; }
  THART_ResponsesCode_ErrorStatus GetResponseCodes() const;
  static std::string GetErrorMessage(std::uint8_t code) { return ResponseCodeText(code); }
  const THART_ResponsesCode_ErrorStatus& GetHARTErrorStatus() const { return FHART_ErrorStatus; }
  const std::string& GetHARTErrorStr() const { return FHARTErrorStr; }
  // The payload of the last analysed answer (after the two status bytes) and its length.
  void GetInboundFrame(const std::uint8_t*& payload, int& count) const;
  std::uint16_t GetCmdTransmitted() const { return FCmdTransmitted; }
  std::uint16_t GetCmdReceived() const { return FCmdReceived; }
  std::uint8_t GetByteCountReceived() const { return FByteCountReceived; }
  bool GetLongFrameReceived() const { return FLongFrameReceived; }
  bool GetExtendedCommandMode() const { return FExtendedCommandMode; }
  bool GetLastFrameCRCError() const { return FLastFrameCRCError; }
  bool GetPrimary() const { return FPrimary; }
  void SetPrimary(bool primary) { FPrimary = primary; }
  bool GetBurstMode() const { return FBurstMode; }

  // Frames sent to and answers received from this instrument.
  void IncTxCount() { ++FTxCount; }
  void IncRxCount() { ++FRxCount; }
  void ClearTxRxCounter() { FTxCount = FRxCount = 0; }
  std::int64_t GetTxCount() const { return FTxCount; }
  std::int64_t GetRxCount() const { return FRxCount; }

  // ---- Identity and long address ----
  TDeviceIdentData& GetDeviceIdentData() { return *FDeviceIdentData; }
  const TDeviceIdentData& GetDeviceIdentData() const { return *FDeviceIdentData; }
  bool IsHART7Device() const { return FDeviceIdentData->GetDeviceHARTRev() >= 7; }
  void SetDeviceIDData(const TDevice& device);
  TDevice GetDeviceIDData() const;
  const THART_Laddress& GetLaddress() const { return FLaddress; }
  std::uint32_t GetDevIDFromLongAddress() const { return FLaddress.DeviceID(); }
  bool LongAddressIsUsable() const;
  void SetDevIDIsPossibleZeroModeOn(bool on) { FDevIDPossibleZero = on; }
  bool GetDevIDIsPossibleZeroModeOn() const { return FDevIDPossibleZero; }
  // Position of the instrument in its network's list.
  void SetIndex(int index) { FIndex = index; }
  int GetIndex() const { return FIndex; }
  void SetBatchFreeze(bool on) { FBatchFreeze = on; }
  bool GetBatchFreeze() const { return FBatchFreeze; }

  // ---- Command 0 (identity) ----
  bool RdUniqueID(std::uint8_t pollingAddress);
  bool ReadUniqueIDWithLongAddress();
  // Copies the identity and the command-0 results of another instrument object.
  bool CopyUniqueIDDataFromOther(const THART_Generic* other);
  std::uint8_t GetDevRevisionLevel() const { return FDevRevisionLevel; }
  std::uint8_t GetDevSWRevisionLevel() const { return FDevSWRevisionLevel; }
  std::uint8_t GetDevHWRevLevelOfElectronics() const { return FDevHWRevLevelOfElectronics; }
  std::uint8_t GetDevPhysicalSignalingCode() const { return FDevPhysicalSignalingCode; }
  std::uint8_t GetDevFlags() const { return FDevFlags; }
  std::uint8_t GetDevMinPreamblesNumFromSlave() const { return FDevMinPreamblesNumFromSlave; }
  std::uint8_t GetDevMaxVariablesNum() const { return FDevMaxVariablesNum; }
  std::uint16_t GetDevConfigurationChangedCounter() const { return FDevConfigurationChangedCounter; }
  std::uint8_t GetDevExtendedFieldDeviceStatus() const { return FDevExtendedFieldDeviceStatus; }
  std::uint8_t GetDevProfileCode() const { return FDevProfileCode; }
  std::uint8_t GetLoopCurrentMode() const { return FLoopCurrentMode; }

  // Makes sure the additional-status holder fits the revision.
  virtual void UpdateStatusHolderClass(std::int32_t revision);

protected:
  // Handlers run by Process for accepted answers; descendants add their device-specific ones.
  void SetCommandHandler(std::uint16_t cmd, TCommandHandler handler);
  bool HasCommandHandler(std::uint16_t cmd) const { return FCommandHandlers.count(cmd) != 0; }
  // Runs the handler of `cmd`: cerr_UNKOWNCMD without one, cerr_SLAVEERROR when it refuses.
  virtual TComError DispatchCommand(std::uint16_t cmd);

  // Payload of the accepted answer (after the status bytes); reads are bounded by PayloadCount.
  int PayloadCount() const { return FStatusBytesValid ? FDataCount - 2 : 0; }
  const std::uint8_t* Payload() const { return FInboundFrame.data() + 2; }
  std::uint8_t PayloadByte(int i) const { return i >= 0 && i < PayloadCount() ? Payload()[i] : 0; }

  void DoChange(std::uint16_t cmd);
  virtual void DoOutgoingFrameAssembled();
  // Leaves an empty outgoing buffer and reports that no request was built.
  bool NoFrame();
  void ClearOutgoingFrame();

  // Command-0 (and 11, 21) answer handler.
  bool Process_RDUNIQUEID();

  TBufferType FOutgoingFrame{};
  TBufferType FInboundFrame{};
  int FOutgoingIndex = 0;
  int FInboundIndex = 0;
  std::uint8_t FPreamableCount = kDefaultPreambles;
  std::uint8_t FDevNeedMinPreamblesNum = 0;
  bool FPrimary = true;
  bool FBurstMode = false;
  THART_Laddress FLaddress;
  std::uint16_t FCmdTransmitted = 0;
  std::uint16_t FCmdReceived = 0;
  std::uint8_t FByteCountReceived = 0;
  bool FLongFrameReceived = false;
  bool FExtendedCommandMode = false;
  THART_FRAMERROR FFerror = hferr_NONE;
  bool FLastFrameCRCError = false;
  TComError ComError = cerr_OK;
  THART_ResponsesCode_ErrorStatus FHART_ErrorStatus;
  std::string FHARTErrorStr;
  std::int64_t FTxCount = 0;
  std::int64_t FRxCount = 0;
  bool FDevIDPossibleZero = false;
  int FIndex = 0;
  bool FBatchFreeze = false;

  std::uint8_t FDevRevisionLevel = 0;
  std::uint8_t FDevSWRevisionLevel = 0;
  std::uint8_t FDevHWRevLevelOfElectronics = 0;
  std::uint8_t FDevPhysicalSignalingCode = 0;
  std::uint8_t FDevFlags = 0;
  std::uint8_t FDevMinPreamblesNumFromSlave = 0;
  std::uint8_t FDevMaxVariablesNum = 0;
  std::uint16_t FDevConfigurationChangedCounter = 0;
  std::uint8_t FDevExtendedFieldDeviceStatus = 0;
  std::uint8_t FDevProfileCode = 0;
  std::uint8_t FLoopCurrentMode = 0;

  std::unique_ptr<TDeviceIdentData> FDeviceIdentData;

private:
  void SetInboundFrame(const std::uint8_t* Buffer, int Count);
  int Append(const std::uint8_t* bytes, int count);
  bool FinishFrame(int headerSize);
  THART_FRAMERROR AnalizeShortFrame(std::uint8_t Saddress);
  THART_FRAMERROR AnalizeLongFrame(const THART_Laddress& Laddress);
  THART_FRAMERROR CheckAndMoveData(int headerSize, bool commandEscape);
  void RegisterUniversalHandlers();

  SecretMask FOutgoingSecretMask;
  bool FOutgoingOverflow = false;
  // Polling address of the last short request: a short answer must come from it.
  std::uint8_t FLastShortRequestAddress = 0;
  bool FHasShortRequestAddress = false;
  // Set when the last analysed answer held complete status bytes (data field in place).
  bool FStatusBytesValid = false;
  // Status bytes and payload length of the last analysed answer.
  int FDataCount = 0;
  std::map<std::uint16_t, TCommandHandler> FCommandHandlers;
};
