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
#include "hart/base_status_and_error_holder.h"
#include "hart/batch_list_item.h"
#include "hart/dev_slot_items_holder.h"
#include "hart/device_ident_data.h"
#include "hart/hart_command_records.h"
#include "hart/hart_generic_meas_block.h"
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
  // Marks payload bytes of the expected answer (counted after the status bytes) that echo a secret.
  void MarkAnswerPayloadAsSecret(int offset, int count) { FOutgoingSecretMask.MarkAnswerPayload(offset, count); }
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
  // Empties the outgoing buffer (and its secret mask).
  void ClearOutgoingFrame();
  // Which bytes of the finished request are secret.
  const SecretMask& GetOutgoingSecretMask() const { return FOutgoingSecretMask; }

  // ---- Answer analysis ----
  // Analyses `Count` received bytes and, for an accepted answer, runs the command's handler
  // (cerr_OK, cerr_FRAMEERROR, cerr_UNKOWNCMD without a handler, cerr_SLAVEERROR when the handler
  // refuses a short payload). A descendant that overrides it should add
  // `using THART_Generic::Process;` to keep the vector form visible.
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

  // ---- Owned holders (created on first use through the virtual Alloc... operations) ----
  THART_GenericMeasBlock& GetMeasBlock();
  TBaseStatusAndErrorHolder& GetAdditionalTransmitterStatusAndError();
  TCustomDevSlotItemsHolder& GetSlotItemsHolder();
  // Keeps the additional-status holder when it fits the revision class, else replaces it: the
  // old holder's listeners hear OnBeforeDestroy first, then OnStatusHolderReplaced is raised.
  void UpdateStatusHolderClass(std::int32_t revision);
  std::function<void(THART_Generic& Sender, TBaseStatusAndErrorHolder& NewHolder)> OnStatusHolderReplaced;

  // ---- Universal and common-practice commands: request builders ----
  // Each returns whether a complete request is in the outgoing buffer; when not, the buffer is
  // empty. Long-frame builders need a usable long address.
  bool RdPrimaryVariable();
  bool RdCurrentPercentOfRange();
  bool RdCurrAndFourDVar();
  bool WrPollAddr();
  bool ReadLoopConfiguration();
  bool ReadDynamicVariableClassifications();
  bool ReadDeviceVariablesWithStatus(const std::vector<std::uint8_t>& slotCodes);  // 1..8 codes
  bool RdUniqueIDWithTAG(const std::string& tag);
  bool RdMessage();
  bool RdTagDescDate();
  bool RdPVSensorInfo();
  bool RdPVOutputInfo();
  bool RdFinallAssNum();
  bool WrMessage();
  bool WrTagDescDate();
  bool WrFinallAssNum();
  bool ReadLongTag();
  bool ReadUniqueIDWithLongTag(const std::string& longTag);
  bool WriteLongTag();
  bool RDTransVars(const std::vector<std::uint8_t>& slotCodes);  // 1..4 codes
  bool WrDampingvalue();
  bool WrPVRangeValue();
  bool SetupUpperRangeValue();
  bool SetupLowerRangeValue();
  bool ResetConfigChangedFlag(std::uint16_t counter);
  bool EEPROM_Control(std::uint8_t code);
  bool EnterExitFixCurrentMode(float mA);
  bool ExitFixCurrentMode() { return EnterExitFixCurrentMode(0.0f); }
  bool PerformMasterReset();
  bool SetPrimaryVariableZero();
  bool WrPrimaryVariableUnits(std::uint8_t unitCode);
  bool TrimDACZero(float mA);
  bool TrimDACGain(float mA);
  bool ReadAdditionalTransmitteStatus(std::uint8_t byteCount);
  bool RdAllAdditionalTransmitteStatus() { return ReadAdditionalTransmitteStatus(0); }
  bool WrPVSensorSerialNumber(std::uint32_t serial);
  bool RdDynamicVarAssign();
  bool WrDynamicVarAssign();
  bool WrTransmitterVarUnits(std::uint8_t variableCode, std::uint8_t unitCode);
  virtual bool RdTransmitterVarInfo(std::uint8_t variableCode);
  bool WrNumberOfResponsePreambles(std::uint8_t count);

  // ---- Values kept from the answers, and the setters used before a write ----
  std::string GetTag() const { return FDeviceIdentData->GetTag(); }
  void SetTag(const std::string& v) { FDeviceIdentData->SetTag(v); }
  std::string GetDescriptor() const { return FDeviceIdentData->GetDescriptor(); }
  void SetDescriptor(const std::string& v) { FDeviceIdentData->SetDescriptor(v); }
  TDateTimeParts GetDate() const { return FDeviceIdentData->GetDate(); }
  void SetDate(const TDateTimeParts& v) { FDeviceIdentData->SetDate(v); }
  std::string GetMessage() const { return FDeviceIdentData->GetMessages(); }
  void SetMessage(const std::string& v) { FDeviceIdentData->SetMessages(v); }
  std::uint32_t GetFinalAssNumber() const { return FDeviceIdentData->GetFinalAssemblyNumber(); }
  void SetFinalAssNumber(std::uint32_t v) { FDeviceIdentData->SetFinalAssemblyNumber(v); }
  void SetLoopCurrentMode(std::uint8_t mode) { FLoopCurrentMode = mode; }
  void SetDamping(float damping) { FDamping = damping; }
  float GetDamping() const { return FDamping; }
  void SetPVRangeValue(const THART_RdWrPVRangeValue& v) { FPVRangeValue = v; }
  const THART_RdWrPVRangeValue& GetPVRangeValue() const { return FPVRangeValue; }
  const TPASCAL_RdPVSensorInfo& GetSensorInfo() const { return FSensorInfo; }
  const TPASCAL_RdPVOutputInfo& GetOutputInfo() const { return FOutputInfo; }
  bool DeviceIsWriteProtected() const { return FOutputInfo.WriteProtectCode == 1; }
  float GetFixedCurrentValue() const { return FFixedCurrentModeOff ? 0.0f : FFixedCurrentModeValue; }
  bool GetFixedCurrentModeOff() const { return FFixedCurrentModeOff; }
  const THART_DynamicVariableClassifications& GetDynamicVariableClassifications() const {
    return FDynamicVariableClassifications;
  }
  // A negative PV code or a count of 0 leaves nothing to write; otherwise the count is the
  // position of the last positive code (unset codes before it are sent as 0).
  void SetDynamicVarAssign(int byteCount, int pv, int sv, int tv, int qv);
  std::uint8_t GetDynamicVarAssign(THART_DynamicVariableAssigments& codes) const;
  THART_RdTransmitterVarInfoRec GetTransmitterVarInfo() const { return FTransmitterVarInfo; }
  std::uint8_t GetLastRDWRIndex() const { return FLastRDWRIndex; }

  // ---- Command names ----
  virtual std::string GetCommandNameStr(std::uint16_t cmd) const;
  std::string GetLastTransmittedCommandNameStr() const { return GetCommandNameStr(FCmdTransmitted); }
  std::string GetLastReceivedCommandNameStr() const { return GetCommandNameStr(FCmdReceived); }

  // ---- Batches ----
  void AddBatchItem(TQueryFnc query, TIndexFnc index = {}, TControlAndAnswerFnc control = {},
                    TControlAndAnswerFnc separator = {});
  void ClearBatchList() { FBatchList.clear(); }
  const std::vector<TBatchListItem>& GetBatchList() const { return FBatchList; }
  int GetBatchCount() const { return static_cast<int>(FBatchList.size()); }
  static int CommandSeparatorForBatch() { return 4; }
  void PrepareIdentBatch();
  virtual void PrepareMeasBatch();
  virtual void AddBatchTo_GetDeviceStatusBatch();
  virtual void PrepareGetDeviceStatusBatch();
  virtual void AddBatchTo_StartInfoBatch();
  virtual void PrepareStartInfoBatch();
  void PrepareWrSAddressBatch();
  void AddBatchTo_WrTagDescDateBatch();
  void AddBatchTo_RdTagDescDateBatch();
  void AddBatchTo_WrMessageBatch();
  void AddBatchTo_WrFinnalAssNBatch();
  void AddBatchTo_WrLongTagBatch();
  void AddBatchTo_IfNeedWrLongTagBatch();
  virtual void PrepareRecordingCMDBatch(int recordingMode, int recordingOptions);
  virtual void PrepareSetHibaAram22mABatch();
  virtual void AddBatchTo_SetHibaAram22mABatch();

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

  // Creators of the owned holders; descendants supply their own classes.
  virtual std::unique_ptr<THART_GenericMeasBlock> AllocMeasBlock();
  virtual std::unique_ptr<TBaseStatusAndErrorHolder> AllocAdditionalTransmitterStatusHolder(std::int32_t revision);
  // Whether `holder` belongs to the class family that `revision` needs.
  virtual bool StatusHolderFitsRevision(const TBaseStatusAndErrorHolder& holder, std::int32_t revision) const;
  // The per-variable slot list; the instrument-type registry overrides this with its own holder.
  virtual std::unique_ptr<TCustomDevSlotItemsHolder> AllocSlotItemsHolder();

  // Starts a long request; false (empty buffer) without a usable long address.
  bool StartLongRequest(std::uint16_t cmd);
  // A long request without data.
  bool SimpleLongRequest(std::uint16_t cmd);

  // Answer handlers (payload already checked by Process).
  bool Process_RDUNIQUEID();
  bool Process_RDPRIMARYVARIABLE();
  bool Process_RDCURRENTPERCENTOFRANGE();
  bool Process_RDCURRANDFOURDVAR();
  bool Process_WRPOLLADDR();
  bool Process_READLOOPCONFIGURATION();
  bool Process_READDYNAMICVARIABLECLASSIFICATIONS();
  bool Process_READDEVICEVARIABLESWITHSTATUS();
  bool Process_RDMESSAGE();
  bool Process_RDTAGDESCDATE();
  bool Process_RDPVSENSORINFO();
  virtual bool Process_RDPVOUTPUTINFO();
  bool Process_RDFINALLASSNUM();
  bool Process_READLONGTAG();
  bool Process_RDTRANSVARS();
  bool Process_WRDAMPINGVALUE();
  bool Process_WRPVRANGEVALUE();
  bool Process_RESETCONFIGCHANGEDFLAG();
  bool Process_ENTEREXITFIXCURRENTMODE();
  bool Process_READADDITIONALTRANSMITTESTATUS();
  bool Process_RDDYNAMICVARASSIGN();
  virtual bool Process_RDTRANSMITTERVARINFO();
  // Commands whose answer stores nothing: accepted when the payload holds `minPayload` bytes.
  bool Process_NoData(int minPayload);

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

  TPASCAL_RdPVSensorInfo FSensorInfo;
  TPASCAL_RdPVOutputInfo FOutputInfo;
  THART_RdWrPVRangeValue FPVRangeValue;
  float FDamping = 0;
  float FFixedCurrentModeValue = 0;
  bool FFixedCurrentModeOff = true;
  THART_DynamicVariableClassifications FDynamicVariableClassifications;
  THART_DynamicVariableAssigments FDynamicVariableAssigments;
  std::uint8_t FDynamicVariableAssigmentsByteNum = 0;
  THART_RdTransmitterVarInfoRec FTransmitterVarInfo;
  std::uint8_t FRequestedByteCntAtRdDevVarWStatus = 0;
  std::uint8_t FRequestedByteCntAtCmd33 = 0;
  std::uint8_t FLastRDWRIndex = 0;

  std::vector<TBatchListItem> FBatchList;
  std::unique_ptr<TDeviceIdentData> FDeviceIdentData;
  std::unique_ptr<THART_GenericMeasBlock> FMeasBlock;
  std::unique_ptr<TBaseStatusAndErrorHolder> FAdditionalTransmitterStatus;
  std::unique_ptr<TCustomDevSlotItemsHolder> FSlotItemsHolder;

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
