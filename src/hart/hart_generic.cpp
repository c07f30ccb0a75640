/*
 * Builds HART request frames and analyses answers in two fixed buffers owned by THART_Generic. A
 * request starts with BeginShortSlaveFrame or BeginLongSlaveFrame, which write the header. Put
 * calls then append data, and EndShortSlaveFrame or EndLongSlaveFrame writes the byte count,
 * appends the XOR check byte, prefixes FFh preambles and raises OnOutgoingFrameAssembled. Process
 * copies a received answer into the inbound buffer, strips the preambles, checks the address, byte
 * count and check byte, moves the data to offset 0, and runs the handler registered for the
 * command. The identity record is created in the constructor; the measurement, status and slot
 * holders are created on first use.
 */
#include "hart/hart_generic.h"

#include <algorithm>
#include <cstring>

#include "hart/hart_encoding.h"
#include "hart/hart_units.h"

namespace {
constexpr std::uint8_t kShortRequest = 0x02, kLongRequest = 0x82;
constexpr std::uint8_t kShortAnswer = 0x06, kLongAnswer = 0x86;
constexpr std::uint8_t kCommandEscape = 31;
constexpr std::uint8_t kMasterBit = 0x80, kBurstBit = 0x40, kAddressMask = 0x3F;
}  // namespace

// Both automatic-name flags are turned off inside one update bracket, so the identity signals once
// and names change only through LookUpNames.
THART_Generic::THART_Generic() : FDeviceIdentData(std::make_unique<TDeviceIdentData>()) {
  FDeviceIdentData->BeginUpdate();
  FDeviceIdentData->SetFactoryNameAutoComplementByFactoryID(false);
  FDeviceIdentData->SetDeviceTypeNameAutoComplementByDeviceTypeID(false);
  FDeviceIdentData->SetDeviceHARTRev(5);
  FDeviceIdentData->EndUpdate();
  RegisterUniversalHandlers();
  THART_Generic::Init();
}

THART_Generic::~THART_Generic() = default;

// Resets transfer state, buffers and OnChange. The identity texts are blanked and its date is set
// to now in one update bracket, while its IDs are kept.
void THART_Generic::Init() {
  OnChange = nullptr;
  FBatchFreeze = false;
  FIndex = 0;
  FOutgoingFrame.fill(0);
  FInboundFrame.fill(0);
  FOutgoingIndex = FInboundIndex = 0;
  FOutgoingSecretMask.Clear();
  FOutgoingOverflow = false;
  FHasShortRequestAddress = false;
  FStatusBytesValid = false;
  FDataCount = 0;
  FLaddress.Clear();
  FPreamableCount = kDefaultPreambles;
  FPrimary = true;
  FHARTErrorStr.clear();
  FLastFrameCRCError = false;
  FLoopCurrentMode = 0;
  TDeviceIdentData& ident = *FDeviceIdentData;
  ident.BeginUpdate();
  ident.SetDate(LocalNow());
  ident.SetTag("");
  ident.SetDescriptor("");
  ident.SetMessages("");
  ident.SetShortAddress(0);
  ident.EndUpdate();
}

std::string THART_Generic::GetClassName() const { return "HART_Generic"; }

std::string THART_Generic::GetDim(std::uint8_t code) const { return GetDimText(code); }

// ---------------------------------------------------------------------------------------------
// Request assembly

void THART_Generic::ClearOutgoingFrame() {
  // The whole buffer is zeroed so no byte of an earlier frame remains beyond the new index.
  FOutgoingFrame.fill(0);
  FOutgoingIndex = 0;
  FOutgoingOverflow = false;
  FOutgoingSecretMask.Clear();
}

// Discards a half-built request; returning false lets the End functions report failure in one
// statement.
bool THART_Generic::NoFrame() {
  ClearOutgoingFrame();
  return false;
}

// The short address is also stored in the identity record and remembered, so that Process can
// match the answer to it.
void THART_Generic::BeginShortSlaveFrame(std::uint8_t Saddress, std::uint8_t Cmd) {
  FDeviceIdentData->SetShortAddress(Saddress);
  FLastShortRequestAddress = Saddress;
  FHasShortRequestAddress = true;
  FFerror = hferr_NONE;
  FExtendedCommandMode = false;
  ClearOutgoingFrame();
  FOutgoingFrame[0] = kShortRequest;
  // Only the low 6 bits carry the address; the top bit is set when this object acts as primary
  // master.
  FOutgoingFrame[1] = static_cast<std::uint8_t>((Saddress & kAddressMask) | (FPrimary ? kMasterBit : 0));
  FOutgoingFrame[2] = Cmd;
  // Byte 3 is left for the byte count, which FinishFrame writes; data starts at byte 4.
  FOutgoingIndex = 4;
}

bool THART_Generic::BeginLongSlaveFrame(const THART_Laddress& Laddress, std::uint16_t Cmd) {
  FExtendedCommandMode = false;
  FFerror = hferr_NONE;
  ClearOutgoingFrame();
  // Commands above 255 need a HART 7 device; otherwise no frame is started and the buffer stays
  // cleared.
  if (Cmd > 255 && !IsHART7Device()) return false;
  FOutgoingFrame[0] = kLongRequest;
  std::copy(Laddress.LAddressBytes.begin(), Laddress.LAddressBytes.end(), FOutgoingFrame.begin() + 1);
  // The first address byte keeps only its low 6 bits and gets the master bit; any burst bit copied
  // in is dropped.
  FOutgoingFrame[1] = static_cast<std::uint8_t>((FOutgoingFrame[1] & kAddressMask) | (FPrimary ? kMasterBit : 0));
  // The header is delimiter, 5 address bytes, command and byte count, so data starts at byte 8.
  FOutgoingIndex = 8;
  // Commands 254 and above are sent as the escape command, with the real number as the first two
  // data bytes, e.g. 1024 gives data bytes 04 00.
  if (Cmd > 253 && IsHART7Device()) {
    FOutgoingFrame[6] = kCommandEscape;
    FExtendedCommandMode = true;
    FCmdTransmitted = Cmd;
    Put16bit(Cmd);
  } else {
    FOutgoingFrame[6] = static_cast<std::uint8_t>(Cmd);
    FCmdTransmitted = FOutgoingFrame[6];
  }
  return true;
}

// All or nothing: a chunk that does not fit sets the overflow flag and leaves the frame unchanged,
// and FinishFrame then refuses the frame. Returns the index after the last byte.
int THART_Generic::Append(const std::uint8_t* bytes, int count) {
  if (count <= 0) return FOutgoingIndex;
  if (FOutgoingIndex + count > kHARTBufferSize) {
    FOutgoingOverflow = true;
    return FOutgoingIndex;
  }
  std::memcpy(FOutgoingFrame.data() + FOutgoingIndex, bytes, static_cast<std::size_t>(count));
  FOutgoingIndex += count;
  return FOutgoingIndex;
}

int THART_Generic::Put8bit(std::uint8_t value) { return Append(&value, 1); }

int THART_Generic::Put16bit(std::uint16_t value) {
  const std::uint8_t b[] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  return Append(b, 2);
}

int THART_Generic::Put24bit(std::uint32_t value) {
  const std::uint8_t b[] = {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                            static_cast<std::uint8_t>(value)};
  return Append(b, 3);
}

int THART_Generic::Put32bit(std::uint32_t value) {
  Put16bit(static_cast<std::uint16_t>(value >> 16));
  return Put16bit(static_cast<std::uint16_t>(value));
}

int THART_Generic::PutFloat(float value) {
  const auto w = FloatToWire(value);
  return Append(w.data(), 4);
}

int THART_Generic::PutNByte(const std::uint8_t* buffer, int count) { return buffer ? Append(buffer, count) : FOutgoingIndex; }

int THART_Generic::Put16bitBCD(std::uint16_t value) { return Put16bit(ToBCD16(value)); }

// The count is limited to the bytes already written, so the marked range never starts before byte
// 0.
void THART_Generic::MarkLastPutAsSecret(int count) {
  count = std::min(count, FOutgoingIndex);
  FOutgoingSecretMask.Mark(FOutgoingIndex - count, count);
}

bool THART_Generic::FinishFrame(int headerSize) {
  // The preamble count is the larger of the configured count and the device minimum, capped at
  // kMaxPreambles. The room for the check byte and the preambles is checked before anything is
  // written.
  const int preambles = std::min<int>(std::max(FPreamableCount, FDevNeedMinPreamblesNum), kMaxPreambles);
  if (FOutgoingOverflow || FOutgoingIndex + 1 + preambles > kHARTBufferSize) return NoFrame();
  // The byte count excludes the header, e.g. 3 data bytes after a 4-byte header leave the index at
  // 7 and give a count of 3.
  FOutgoingFrame[headerSize - 1] = static_cast<std::uint8_t>(FOutgoingIndex - headerSize);
  // Computed after the byte count is written, so the check byte covers it.
  const std::uint8_t check = CheckByte(FOutgoingFrame.data(), static_cast<std::size_t>(FOutgoingIndex));
  Put8bit(check);
  FOutgoingSecretMask.MarkCheckByte(FOutgoingIndex - 1);
  // Preambles are prefixed last, so they lie outside the check byte.
  PutPreamblesBytes();
  DoOutgoingFrameAssembled();
  return true;
}

bool THART_Generic::EndShortSlaveFrame() {
  if (FOutgoingIndex < 4 || FOutgoingFrame[0] != kShortRequest) return NoFrame();
  // Long frames set the transmitted command when they are begun; short frames take it here from
  // the header.
  FCmdTransmitted = FOutgoingFrame[2];
  return FinishFrame(4);
}

bool THART_Generic::EndLongSlaveFrame() {
  if (FOutgoingIndex < 8 || FOutgoingFrame[0] != kLongRequest) return NoFrame();
  return FinishFrame(8);
}

void THART_Generic::PutPreamblesBytes() {
  // Uses the same count as FinishFrame, and also limits it to the free space so the memmove stays
  // inside the buffer.
  int n = FPreamableCount;
  if (FDevNeedMinPreamblesNum != 0 && FDevNeedMinPreamblesNum > n) n = FDevNeedMinPreamblesNum;
  n = std::min(n, kMaxPreambles);
  n = std::min(n, kHARTBufferSize - FOutgoingIndex);
  // Shifts the frame right by n and fills the gap with FFh; the secret marks are then shifted by n
  // so they stay on the same bytes.
  std::memmove(FOutgoingFrame.data() + n, FOutgoingFrame.data(), static_cast<std::size_t>(FOutgoingIndex));
  std::fill_n(FOutgoingFrame.begin(), n, 0xFF);
  FOutgoingIndex += n;
  FOutgoingSecretMask.Shift(n);
}

void THART_Generic::SetPreamableCount(int Value) {
  // Values outside 0..kMaxPreambles are clamped, e.g. -3 stores 0.
  FPreamableCount = static_cast<std::uint8_t>(std::clamp(Value, 0, kMaxPreambles));
}

std::vector<std::uint8_t> THART_Generic::GetOutgoingFrame() const {
  return {FOutgoingFrame.begin(), FOutgoingFrame.begin() + FOutgoingIndex};
}

void THART_Generic::DoOutgoingFrameAssembled() {
  if (OnOutgoingFrameAssembled) OnOutgoingFrameAssembled(*this, FOutgoingFrame.data(), FOutgoingIndex);
}

// ---------------------------------------------------------------------------------------------
// Answer analysis

void THART_Generic::SetInboundFrame(const std::uint8_t* Buffer, int Count) {
  // Bytes past kMaxReceivedCount are dropped; a null buffer or a negative count gives an empty
  // frame.
  FInboundFrame.fill(0);
  if (!Buffer || Count < 0) Count = 0;
  Count = std::min(Count, kMaxReceivedCount);
  if (Count > 0) std::memcpy(FInboundFrame.data(), Buffer, static_cast<std::size_t>(Count));
  FInboundIndex = Count;
}

// Finds two FFh bytes followed by a non-FFh byte and moves that byte, the delimiter, to offset 0.
// For example, FF FF FF 06 matches at i = 3. Fewer than 4 bytes or no match is a synchronisation
// error.
THART_FRAMERROR THART_Generic::RemoveSynchron() {
  const int n = FInboundIndex;
  if (n < 4) return hferr_SYNCH;
  for (int i = 2; i <= n - 2; ++i) {
    if (FInboundFrame[i - 2] == 0xFF && FInboundFrame[i - 1] == 0xFF && FInboundFrame[i] != 0xFF) {
      std::memmove(FInboundFrame.data(), FInboundFrame.data() + i, static_cast<std::size_t>(n - i));
      std::fill(FInboundFrame.begin() + (n - i), FInboundFrame.begin() + n, 0);
      FInboundIndex = n - i;
      return hferr_NONE;
    }
  }
  return hferr_SYNCH;
}

// Checks the byte count and the check byte of the frame that starts at byte 0 and has a header
// of `headerSize` bytes (delimiter .. byte count), then moves the data field to the start of the
// buffer. Nothing is read beyond the received bytes.
THART_FRAMERROR THART_Generic::CheckAndMoveData(int headerSize, bool commandEscape) {
  const int n = FInboundIndex;
  const int byteCount = FInboundFrame[headerSize - 1];
  const int frameSize = headerSize + byteCount + 1;
  // Recorded before any check, so it holds the claimed count even when the frame then fails.
  FByteCountReceived = static_cast<std::uint8_t>(byteCount);
  // A frame cut short can be neither checked nor decoded.
  if (frameSize > n) return hferr_LEN;
  // Extra bytes after the frame still let the data be used, but the result is hferr_LEN, which
  // Process accepts.
  const THART_FRAMERROR result = frameSize == n ? hferr_NONE : hferr_LEN;
  if (CheckByte(FInboundFrame.data(), static_cast<std::size_t>(frameSize)) != 0) {
    FLastFrameCRCError = true;
    return hferr_CRC;
  }
  FLastFrameCRCError = false;
  int start = headerSize, count = byteCount;
  // With the escape, at least 4 data bytes are needed: two command bytes plus the two status
  // bytes.
  if (commandEscape && byteCount >= 4) {
    // 16-bit command: the data field starts with the command number.
    FCmdReceived = GetBE16(FInboundFrame.data() + headerSize);
    start += 2;
    count -= 2;
  }
  // Every answer carries the two status bytes.
  if (count < 2) return hferr_LEN;
  // The data now starts at 0 with the two status bytes, and the rest of the old frame is zeroed.
  std::memmove(FInboundFrame.data(), FInboundFrame.data() + start, static_cast<std::size_t>(count));
  std::fill(FInboundFrame.begin() + count, FInboundFrame.begin() + n, 0);
  FInboundIndex = count;
  FDataCount = count;
  FStatusBytesValid = true;
  return result;
}

THART_FRAMERROR THART_Generic::AnalizeShortFrame(std::uint8_t Saddress) {
  if (FInboundIndex < 4) return hferr_LEN;
  const std::uint8_t address = FInboundFrame[1];
  // The answer must come from the polled address and be meant for this master.
  if ((address & kAddressMask) != (Saddress & kAddressMask)) return hferr_SADDR;
  if (((address & kMasterBit) != 0) != FPrimary) return hferr_SADDR;
  // The burst bit is recorded before the byte count and check byte are tested, so it is set even
  // when those fail.
  FBurstMode = (address & kBurstBit) != 0;
  FCmdReceived = FInboundFrame[2];
  FLongFrameReceived = false;
  return CheckAndMoveData(4, false);
}

THART_FRAMERROR THART_Generic::AnalizeLongFrame(const THART_Laddress& Laddress) {
  if (FInboundIndex < 8) return hferr_LEN;
  const auto& la = Laddress.LAddressBytes;
  // Only the low 6 bits of the first address byte are compared, because the top bits carry the
  // master and burst flags; the other four bytes must match exactly.
  if ((FInboundFrame[1] & kAddressMask) != (la[0] & kAddressMask)) return hferr_LADDR;
  for (int i = 1; i < 5; ++i)
    if (FInboundFrame[1 + i] != la[i]) return hferr_LADDR;
  if (((FInboundFrame[1] & kMasterBit) != 0) != FPrimary) return hferr_LADDR;
  FBurstMode = (FInboundFrame[1] & kBurstBit) != 0;
  FCmdReceived = FInboundFrame[6];
  FLongFrameReceived = true;
  // An escape command in the header means the real command number is in the data.
  return CheckAndMoveData(8, FInboundFrame[6] == kCommandEscape);
}

THART_FRAMERROR THART_Generic::FrameAnalize(std::uint8_t Saddress, const THART_Laddress& Laddress) {
  // Cleared first, so a failed analysis leaves no status bytes from an earlier answer.
  FStatusBytesValid = false;
  FDataCount = 0;
  const THART_FRAMERROR r = RemoveSynchron();
  // Nothing received at all is reported as no frame, ahead of the synchronisation result.
  if (FInboundIndex == 0) return hferr_NOFRAME;
  if (r != hferr_NONE) return r;
  switch (FInboundFrame[0]) {
    case kShortAnswer: return AnalizeShortFrame(Saddress);
    case kLongAnswer: return AnalizeLongFrame(Laddress);
    default: return hferr_SYNCH;  // not an answer delimiter
  }
}

THART_ResponsesCode_ErrorStatus THART_Generic::GetResponseCodes() const {
  // Gives an empty result unless the last answer passed its checks; otherwise it decodes the first
  // two data bytes.
  if (!FStatusBytesValid) return {};
  return DecodeResponseCodes(FInboundFrame[0], FInboundFrame[1]);
}

void THART_Generic::GetInboundFrame(const std::uint8_t*& payload, int& count) const {
  payload = Payload();
  count = PayloadCount();
}

// Matches the answer against the last short request address, or against the identity's short
// address if no short request has been begun. An answer is accepted only with valid status bytes,
// response code 0 and an intact or overlong frame. The received command must then equal the
// transmitted one before its handler runs.
TComError THART_Generic::Process(const std::uint8_t* Buffer, int Count) {
  ComError = cerr_OK;
  if (Count > kMaxReceivedCount) {
    // More than any answer this program asks for: never wrapped into a smaller count.
    SetInboundFrame(nullptr, 0);
    FStatusBytesValid = false;
    FDataCount = 0;
    FFerror = hferr_LEN;
  } else {
    SetInboundFrame(Buffer, Count);
    const std::uint8_t saddress =
        FHasShortRequestAddress ? FLastShortRequestAddress : FDeviceIdentData->GetShortAddress();
    FFerror = FrameAnalize(saddress, FLaddress);
  }
  // The error text and the response codes are set for every outcome, using code 0 when no status
  // bytes were found.
  const std::uint8_t code = FStatusBytesValid ? FInboundFrame[0] : 0;
  FHARTErrorStr = GetErrorMessage(code);
  FHART_ErrorStatus = GetResponseCodes();
  const bool accepted = FStatusBytesValid && code == 0 && (FFerror == hferr_NONE || FFerror == hferr_LEN);
  if (!accepted) {
    ComError = cerr_FRAMEERROR;
    return ComError;
  }
  // For example, an answer to command 0 while command 1 was sent fails with hferr_CMD and runs no
  // handler.
  if (FCmdReceived != FCmdTransmitted) {
    ComError = cerr_FRAMEERROR;
    FFerror = hferr_CMD;
    return ComError;
  }
  ComError = DispatchCommand(FCmdReceived);
  return ComError;
}

void THART_Generic::SetCommandHandler(std::uint16_t cmd, TCommandHandler handler) {
  // An empty handler removes the entry, so that command then dispatches as unknown.
  if (handler)
    FCommandHandlers[cmd] = std::move(handler);
  else
    FCommandHandlers.erase(cmd);
}

TComError THART_Generic::DispatchCommand(std::uint16_t cmd) {
  const auto it = FCommandHandlers.find(cmd);
  if (it == FCommandHandlers.end()) return cerr_UNKOWNCMD;
  // A handler that returns false gives a slave error; a command without an entry gives
  // cerr_UNKOWNCMD.
  return it->second() ? cerr_OK : cerr_SLAVEERROR;
}

void THART_Generic::DoChange(std::uint16_t cmd) {
  if (OnChange) OnChange(*this, cmd);
}

// ---------------------------------------------------------------------------------------------
// Identity and long address

bool THART_Generic::LongAddressIsUsable() const { return GetDevIDFromLongAddress() != 0 || FDevIDPossibleZero; }

void THART_Generic::SetDeviceIDData(const TDevice& device) {
  TDeviceIdentData& ident = *FDeviceIdentData;
  ident.BeginUpdate();
  ident.SetDeviceHARTRev(device.DevHARTType);
  ident.SetShortAddress(device.Saddress);
  ident.SetDevID(device.DevID);
  ident.SetFactoryID(device.DevFactID);
  ident.SetTypeID(device.DevTypeID);
  // Names follow the new IDs even when the automatic flags are off.
  ident.LookUpNames();
  ident.EndUpdate();
  // Replaces the status holder when the new revision needs the other class.
  UpdateStatusHolderClass(device.DevHARTType);
  // From revision 7 on, the long address carries the expanded device type. Before that, bytes 0
  // and 1 take the low bytes of the manufacturer and type IDs.
  if (device.DevHARTType >= 7) {
    FLaddress.SetExpandedDeviceTypeID(device.DevTypeID);
  } else {
    FLaddress.LAddressBytes[0] = static_cast<std::uint8_t>(device.DevFactID);
    FLaddress.LAddressBytes[1] = static_cast<std::uint8_t>(device.DevTypeID);
  }
  FLaddress.SetDeviceID(device.DevID);
}

TDevice THART_Generic::GetDeviceIDData() const {
  const TDeviceIdentData& ident = *FDeviceIdentData;
  TDevice d;
  // Enabled is always set in the returned entry.
  d.Enabled = true;
  d.Saddress = ident.GetShortAddress();
  d.DevID = ident.GetDevID();
  d.DevFactID = ident.GetFactoryID();
  d.DevTypeID = ident.GetTypeID();
  d.DevHARTType = ident.GetDeviceHARTRev();
  return d;
}

// ---------------------------------------------------------------------------------------------
// Owned holders

std::unique_ptr<THART_GenericMeasBlock> THART_Generic::AllocMeasBlock() {
  return std::make_unique<THART_GenericMeasBlock>();
}

std::unique_ptr<TBaseStatusAndErrorHolder> THART_Generic::AllocAdditionalTransmitterStatusHolder(
    std::int32_t revision) {
  // Revision 7 and above gets the HV7 holder class; StatusHolderFitsRevision uses the same split.
  if (revision >= 7) return std::make_unique<TAdditionalDevStatusAndErrorHV7>();
  return std::make_unique<TAdditionalTransmitterStatusAndError>();
}

bool THART_Generic::StatusHolderFitsRevision(const TBaseStatusAndErrorHolder& holder, std::int32_t revision) const {
  if (revision >= 7) return dynamic_cast<const TAdditionalDevStatusAndErrorHV7*>(&holder) != nullptr;
  return dynamic_cast<const TAdditionalTransmitterStatusAndError*>(&holder) != nullptr;
}

std::unique_ptr<TCustomDevSlotItemsHolder> THART_Generic::AllocSlotItemsHolder() {
  return std::make_unique<TBasicDevSlotItemsHolder>();
}

THART_GenericMeasBlock& THART_Generic::GetMeasBlock() {
  // Created on first use; no shown code replaces it afterwards.
  if (!FMeasBlock) FMeasBlock = AllocMeasBlock();
  return *FMeasBlock;
}

TBaseStatusAndErrorHolder& THART_Generic::GetAdditionalTransmitterStatusAndError() {
  // Created on first use for the identity's current revision. UpdateStatusHolderClass may replace
  // it later, and a reference taken earlier then refers to the freed holder.
  if (!FAdditionalTransmitterStatus)
    FAdditionalTransmitterStatus = AllocAdditionalTransmitterStatusHolder(FDeviceIdentData->GetDeviceHARTRev());
  return *FAdditionalTransmitterStatus;
}

TCustomDevSlotItemsHolder& THART_Generic::GetSlotItemsHolder() {
  if (!FSlotItemsHolder) FSlotItemsHolder = AllocSlotItemsHolder();
  return *FSlotItemsHolder;
}

void THART_Generic::UpdateStatusHolderClass(std::int32_t revision) {
  if (!FAdditionalTransmitterStatus) {
    // Nobody holds the current one yet: the next use creates the right class.
    return;
  }
  // A holder of the right class is kept with all its state.
  if (StatusHolderFitsRevision(*FAdditionalTransmitterStatus, revision)) return;
  // Listeners hear about the old holder while it is still whole, and before it is freed.
  FAdditionalTransmitterStatus->NotifyBeforeDestroy();
  // The new holder starts fresh; nothing of the old holder's state is carried over.
  FAdditionalTransmitterStatus = AllocAdditionalTransmitterStatusHolder(revision);
  if (OnStatusHolderReplaced) OnStatusHolderReplaced(*this, *FAdditionalTransmitterStatus);
}
