// Universal and common-practice commands of the instrument object: request builders and answer
// handlers. Every handler reads only the payload the answer holds.
#include <algorithm>
#include <array>

#include "hart/hart_encoding.h"
#include "hart/hart_generic.h"

namespace {
// Minimum payload of each command's answer (HART 7 differences are handled in the handlers).
struct HandlerEntry {
  std::uint16_t cmd;
  int minPayload;
};
}  // namespace

// Fills FCommandHandlers, which DispatchCommand consults after Process has accepted an answer.
// Several numbers share one decoder: 0, 11 and 21 use the identity decoder, 12/17, 13/18, 16/19,
// 20/22 and 50/51 pair each write with its read. As a result, a write's answer is decoded with the
// read layout and updates the same stored values.
void THART_Generic::RegisterUniversalHandlers() {
  // Handlers that check a fixed minimum and decode.
  const std::pair<std::uint16_t, bool (THART_Generic::*)()> decoding[] = {
      {0, &THART_Generic::Process_RDUNIQUEID},
      {1, &THART_Generic::Process_RDPRIMARYVARIABLE},
      {2, &THART_Generic::Process_RDCURRENTPERCENTOFRANGE},
      {3, &THART_Generic::Process_RDCURRANDFOURDVAR},
      {6, &THART_Generic::Process_WRPOLLADDR},
      {7, &THART_Generic::Process_READLOOPCONFIGURATION},
      {8, &THART_Generic::Process_READDYNAMICVARIABLECLASSIFICATIONS},
      {9, &THART_Generic::Process_READDEVICEVARIABLESWITHSTATUS},
      {11, &THART_Generic::Process_RDUNIQUEID},
      {12, &THART_Generic::Process_RDMESSAGE},
      {13, &THART_Generic::Process_RDTAGDESCDATE},
      {14, &THART_Generic::Process_RDPVSENSORINFO},
      {15, &THART_Generic::Process_RDPVOUTPUTINFO},
      {16, &THART_Generic::Process_RDFINALLASSNUM},
      {17, &THART_Generic::Process_RDMESSAGE},
      {18, &THART_Generic::Process_RDTAGDESCDATE},
      {19, &THART_Generic::Process_RDFINALLASSNUM},
      {20, &THART_Generic::Process_READLONGTAG},
      {21, &THART_Generic::Process_RDUNIQUEID},
      {22, &THART_Generic::Process_READLONGTAG},
      {33, &THART_Generic::Process_RDTRANSVARS},
      {34, &THART_Generic::Process_WRDAMPINGVALUE},
      {35, &THART_Generic::Process_WRPVRANGEVALUE},
      {38, &THART_Generic::Process_RESETCONFIGCHANGEDFLAG},
      {40, &THART_Generic::Process_ENTEREXITFIXCURRENTMODE},
      {48, &THART_Generic::Process_READADDITIONALTRANSMITTESTATUS},
      {50, &THART_Generic::Process_RDDYNAMICVARASSIGN},
      {51, &THART_Generic::Process_RDDYNAMICVARASSIGN},
      {54, &THART_Generic::Process_RDTRANSMITTERVARINFO},
  };
  // The member pointer is captured by value, so the local table can go out of scope after
  // registration. Each handler works on this object's state at the time of dispatch.
  for (const auto& [cmd, handler] : decoding) SetCommandHandler(cmd, [this, h = handler] { return (this->*h)(); });
  // Handlers that only check the length.
  const HandlerEntry plain[] = {{36, 0}, {37, 0}, {39, 1}, {42, 0}, {43, 0}, {44, 1},
                                {45, 4}, {46, 4}, {49, 3}, {53, 2}, {59, 1}};
  // Each minimum counts payload bytes after the two status bytes. For example, 45 and 46 need the
  // 4-byte float that the request sent, 49 the 3-byte serial and 53 the two codes. These handlers
  // store nothing and only raise OnChange.
  for (const auto& e : plain) SetCommandHandler(e.cmd, [this, n = e.minPayload] { return Process_NoData(n); });
}

// ---------------------------------------------------------------------------------------------
// Request builders

bool THART_Generic::StartLongRequest(std::uint16_t cmd) {
  // Both failures go through NoFrame, so a caller sees false together with an empty outgoing
  // buffer, never a half-built header.
  if (!LongAddressIsUsable()) return NoFrame();
  if (!BeginLongSlaveFrame(FLaddress, cmd)) return NoFrame();
  return true;
}

// The && short-circuits, so the frame is finished only when the header was started.
bool THART_Generic::SimpleLongRequest(std::uint16_t cmd) { return StartLongRequest(cmd) && EndLongSlaveFrame(); }

bool THART_Generic::RdPrimaryVariable() { return SimpleLongRequest(1); }
bool THART_Generic::RdCurrentPercentOfRange() { return SimpleLongRequest(2); }
bool THART_Generic::RdCurrAndFourDVar() { return SimpleLongRequest(3); }

bool THART_Generic::WrPollAddr() {
  // A HART 7 instrument gets a second data byte with the loop current mode; older instruments get
  // only the polling address.
  if (!StartLongRequest(6)) return false;
  Put8bit(FDeviceIdentData->GetShortAddress());
  if (IsHART7Device()) Put8bit(FLoopCurrentMode);
  return EndLongSlaveFrame();
}

bool THART_Generic::ReadLoopConfiguration() { return SimpleLongRequest(7); }
bool THART_Generic::ReadDynamicVariableClassifications() { return SimpleLongRequest(8); }

bool THART_Generic::ReadDeviceVariablesWithStatus(const std::vector<std::uint8_t>& slotCodes) {
  // No codes, or more than eight, are refused before any header is written.
  if (slotCodes.empty() || slotCodes.size() > 8) return NoFrame();
  if (!StartLongRequest(9)) return false;
  // The answer layout depends on this count (8 bytes per slot), and
  // Process_READDEVICEVARIABLESWITHSTATUS reads it back.
  FRequestedByteCntAtRdDevVarWStatus = static_cast<std::uint8_t>(slotCodes.size());
  PutNByte(slotCodes.data(), static_cast<int>(slotCodes.size()));
  return EndLongSlaveFrame();
}

// Command 11 goes as a short frame to the stored polling address, because the instrument is
// identified by tag, not by long address. The stored long address is discarded before the request
// is built.
bool THART_Generic::RdUniqueIDWithTAG(const std::string& tag) {
  if (tag.empty()) return NoFrame();
  FLaddress.Clear();
  BeginShortSlaveFrame(FDeviceIdentData->GetShortAddress(), 11);
  const auto packed = PackField(tag, kTagChars);
  PutNByte(packed.data(), static_cast<int>(packed.size()));
  return EndShortSlaveFrame();
}

bool THART_Generic::RdMessage() { return SimpleLongRequest(12); }
bool THART_Generic::RdTagDescDate() { return SimpleLongRequest(13); }
bool THART_Generic::RdPVSensorInfo() { return SimpleLongRequest(14); }
bool THART_Generic::RdPVOutputInfo() { return SimpleLongRequest(15); }
bool THART_Generic::RdFinallAssNum() { return SimpleLongRequest(16); }

bool THART_Generic::WrMessage() {
  if (!StartLongRequest(17)) return false;
  const auto packed = PackField(FDeviceIdentData->GetMessages(), kMessageChars);
  PutNByte(packed.data(), static_cast<int>(packed.size()));
  return EndLongSlaveFrame();
}

bool THART_Generic::WrTagDescDate() {
  if (!StartLongRequest(18)) return false;
  const auto tag = PackField(FDeviceIdentData->GetTag(), kTagChars);
  const auto desc = PackField(FDeviceIdentData->GetDescriptor(), kDescriptorChars);
  const auto date = EncodeHARTDate(FDeviceIdentData->GetDate());
  PutNByte(tag.data(), static_cast<int>(tag.size()));
  PutNByte(desc.data(), static_cast<int>(desc.size()));
  PutNByte(date.data(), static_cast<int>(date.size()));
  return EndLongSlaveFrame();
}

bool THART_Generic::WrFinallAssNum() {
  if (!StartLongRequest(19)) return false;
  Put24bit(FDeviceIdentData->GetFinalAssemblyNumber());
  return EndLongSlaveFrame();
}

bool THART_Generic::ReadLongTag() { return SimpleLongRequest(20); }

// Like command 11 this is a short frame to the polling address, but here FLaddress is kept as it
// is.
bool THART_Generic::ReadUniqueIDWithLongTag(const std::string& longTag) {
  if (longTag.empty()) return NoFrame();
  BeginShortSlaveFrame(FDeviceIdentData->GetShortAddress(), 21);
  const auto bytes = EncodeLongTag(longTag);
  PutNByte(bytes.data(), static_cast<int>(bytes.size()));
  return EndShortSlaveFrame();
}

bool THART_Generic::WriteLongTag() {
  if (!StartLongRequest(22)) return false;
  const auto bytes = EncodeLongTag(FDeviceIdentData->GetLongTag());
  PutNByte(bytes.data(), static_cast<int>(bytes.size()));
  return EndLongSlaveFrame();
}

// An empty list is refused, but codes beyond the fourth are dropped silently. The clamped count is
// kept for the answer handler. For example, six codes send four and FRequestedByteCntAtCmd33
// becomes 4.
bool THART_Generic::RDTransVars(const std::vector<std::uint8_t>& slotCodes) {
  if (slotCodes.empty()) return NoFrame();
  if (!StartLongRequest(33)) return false;
  const int count = std::min<int>(static_cast<int>(slotCodes.size()), 4);
  FRequestedByteCntAtCmd33 = static_cast<std::uint8_t>(count);
  PutNByte(slotCodes.data(), count);
  return EndLongSlaveFrame();
}

bool THART_Generic::WrDampingvalue() {
  if (!StartLongRequest(34)) return false;
  PutFloat(FDamping);
  return EndLongSlaveFrame();
}

bool THART_Generic::WrPVRangeValue() {
  if (!StartLongRequest(35)) return false;
  Put8bit(FPVRangeValue.RangeUnitCode);
  PutFloat(FPVRangeValue.Upper);
  PutFloat(FPVRangeValue.Lower);
  return EndLongSlaveFrame();
}

bool THART_Generic::SetupUpperRangeValue() { return SimpleLongRequest(36); }
bool THART_Generic::SetupLowerRangeValue() { return SimpleLongRequest(37); }

// Below HART 7 the request carries no data. From HART 7 it carries the 16-bit
// configuration-changed counter.
bool THART_Generic::ResetConfigChangedFlag(std::uint16_t counter) {
  if (!StartLongRequest(38)) return false;
  if (IsHART7Device()) Put16bit(counter);
  return EndLongSlaveFrame();
}

bool THART_Generic::EEPROM_Control(std::uint8_t code) {
  if (!StartLongRequest(39)) return false;
  Put8bit(code);
  return EndLongSlaveFrame();
}

// The requested current is stored before the answer arrives, because
// Process_ENTEREXITFIXCURRENTMODE compares it with the answered value. A value of 0.0 asks the
// instrument to leave fixed-current mode.
bool THART_Generic::EnterExitFixCurrentMode(float mA) {
  if (!StartLongRequest(40)) return false;
  FFixedCurrentModeValue = mA;
  PutFloat(mA);
  return EndLongSlaveFrame();
}

bool THART_Generic::PerformMasterReset() { return SimpleLongRequest(42); }
bool THART_Generic::SetPrimaryVariableZero() { return SimpleLongRequest(43); }

bool THART_Generic::WrPrimaryVariableUnits(std::uint8_t unitCode) {
  if (!StartLongRequest(44)) return false;
  Put8bit(unitCode);
  return EndLongSlaveFrame();
}

bool THART_Generic::TrimDACZero(float mA) {
  if (!StartLongRequest(45)) return false;
  PutFloat(mA);
  return EndLongSlaveFrame();
}

bool THART_Generic::TrimDACGain(float mA) {
  if (!StartLongRequest(46)) return false;
  PutFloat(mA);
  return EndLongSlaveFrame();
}

// For each index below byteCount, the byte is sent only when the holder can supply a value. A byte
// it cannot supply is skipped rather than sent as 0, so the request can be shorter than byteCount.
// With 0 (RdAllAdditionalTransmitteStatus) the request has no data.
bool THART_Generic::ReadAdditionalTransmitteStatus(std::uint8_t byteCount) {
  if (!StartLongRequest(48)) return false;
  TBaseStatusAndErrorHolder& holder = GetAdditionalTransmitterStatusAndError();
  for (int i = 0; i < byteCount; ++i) {
    std::uint8_t v = 0;
    if (holder.GetValue(i, v)) Put8bit(v);
  }
  return EndLongSlaveFrame();
}

bool THART_Generic::WrPVSensorSerialNumber(std::uint32_t serial) {
  if (!StartLongRequest(49)) return false;
  Put24bit(serial);
  return EndLongSlaveFrame();
}

bool THART_Generic::RdDynamicVarAssign() { return SimpleLongRequest(50); }

bool THART_Generic::WrDynamicVarAssign() {
  // A byte count of 0, as SetDynamicVarAssign leaves for a negative PV code, means nothing to
  // write, so no frame is built.
  if (FDynamicVariableAssigmentsByteNum == 0) return NoFrame();
  if (!StartLongRequest(51)) return false;
  const std::array<std::uint8_t, 4> codes{FDynamicVariableAssigments.PV_VarCode, FDynamicVariableAssigments.SV_VarCode,
                                          FDynamicVariableAssigments.TV_VarCode, FDynamicVariableAssigments.TH_VarCode};
  // Sends the first ByteNum codes in PV, SV, TV, QV order. For example, ByteNum 2 sends only PV
  // and SV.
  PutNByte(codes.data(), std::min<int>(FDynamicVariableAssigmentsByteNum, 4));
  return EndLongSlaveFrame();
}

bool THART_Generic::WrTransmitterVarUnits(std::uint8_t variableCode, std::uint8_t unitCode) {
  if (!StartLongRequest(53)) return false;
  // Kept as the variable of the last read/write (GetLastRDWRIndex), whether or not the answer
  // later arrives.
  FLastRDWRIndex = variableCode;
  Put8bit(variableCode);
  Put8bit(unitCode);
  return EndLongSlaveFrame();
}

bool THART_Generic::RdTransmitterVarInfo(std::uint8_t variableCode) {
  if (!StartLongRequest(54)) return false;
  Put8bit(variableCode);
  return EndLongSlaveFrame();
}

bool THART_Generic::WrNumberOfResponsePreambles(std::uint8_t count) {
  if (!StartLongRequest(59)) return false;
  Put8bit(count);
  return EndLongSlaveFrame();
}

// ---------------------------------------------------------------------------------------------
// Answer handlers

bool THART_Generic::Process_NoData(int minPayload) {
  // When the status bytes were incomplete, PayloadCount is 0, so any minimum above zero refuses
  // the answer.
  if (PayloadCount() < minPayload) return false;
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_RDPRIMARYVARIABLE() {
  // The payload holds the unit code at offset 0 and the PV float at 1..4, converted from wire
  // order by SwapFloat.
  if (PayloadCount() < 5) return false;
  const std::uint8_t* p = Payload();
  THART_GenericMeasBlock& block = GetMeasBlock();
  // Keep every setter between BeginUpdate and EndUpdate, as in every handler that fills the
  // measurement block.
  block.BeginUpdate();
  block.SetPVUnitANDUnitCode(GetDim(p[0]), p[0]);
  block.SetPV(SwapFloat(p + 1));
  block.SetValidState(true);
  block.EndUpdate();
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_RDCURRENTPERCENTOFRANGE() {
  // The loop current float is at offset 0 and the percent of range at offset 4.
  if (PayloadCount() < 8) return false;
  const std::uint8_t* p = Payload();
  THART_GenericMeasBlock& block = GetMeasBlock();
  block.BeginUpdate();
  block.SetCurrent(SwapFloat(p));
  block.SetPercent(SwapFloat(p + 4));
  block.SetValidState(true);
  block.EndUpdate();
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_RDCURRANDFOURDVAR() {
  const int n = PayloadCount();
  // Only the loop current and the PV pair are required (4 + 5 = 9 bytes). SV, TV and QV are filled
  // only when the payload reaches them.
  if (n < 9) return false;
  const std::uint8_t* p = Payload();
  THART_GenericMeasBlock& block = GetMeasBlock();
  // Variable i: unit code at 4 + 5i, value at 5 + 5i; present when the payload holds both.
  const auto present = [n](int i) { return n >= 9 + 5 * i; };
  // With a 14-byte payload, variable 1 needs 14 bytes and is present; variables 2 and 3 need 19
  // and 24, so they get unit 0, empty text and 0.0.
  const auto unit = [&](int i) { return present(i) ? p[4 + 5 * i] : std::uint8_t{0}; };
  const auto text = [&](int i) { return present(i) ? GetDim(p[4 + 5 * i]) : std::string(); };
  const auto value = [&](int i) { return present(i) ? SwapFloat(p + 5 + 5 * i) : 0.0f; };
  block.BeginUpdate();
  block.SetCurrent(SwapFloat(p));
  block.SetPVUnitANDUnitCode(text(0), unit(0));
  block.SetPV(value(0));
  block.SetSVUnitANDUnitCode(text(1), unit(1));
  block.SetSV(value(1));
  block.SetTVUnitANDUnitCode(text(2), unit(2));
  block.SetTV(value(2));
  block.SetQVUnitANDUnitCode(text(3), unit(3));
  block.SetQV(value(3));
  block.SetValidState(true);
  block.EndUpdate();
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_WRPOLLADDR() {
  const bool hart7 = IsHART7Device();
  if (PayloadCount() < (hart7 ? 2 : 1)) return false;
  const std::uint8_t* p = Payload();
  FDeviceIdentData->SetShortAddress(p[0]);
  // Below HART 7 the loop current mode is derived from the address: 0 gives mode 1, any other
  // address gives mode 0.
  FLoopCurrentMode = hart7 ? p[1] : (p[0] == 0 ? 1 : 0);
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_READLOOPCONFIGURATION() {
  // Both bytes are required for every revision, unlike command 6, whose answer length depends on
  // HART 7.
  if (PayloadCount() < 2) return false;
  FDeviceIdentData->SetShortAddress(Payload()[0]);
  FLoopCurrentMode = Payload()[1];
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_READDYNAMICVARIABLECLASSIFICATIONS() {
  if (PayloadCount() < 4) return false;
  const std::uint8_t* p = Payload();
  // The four class codes are kept here for GetDynamicVariableClassifications and also copied into
  // the measurement block.
  FDynamicVariableClassifications = {p[0], p[1], p[2], p[3]};
  THART_GenericMeasBlock& block = GetMeasBlock();
  block.BeginUpdate();
  block.SetPVClass(p[0]);
  block.SetSVClass(p[1]);
  block.SetTVClass(p[2]);
  block.SetQVClass(p[3]);
  block.EndUpdate();
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_READDEVICEVARIABLESWITHSTATUS() {
  // The count comes from the last ReadDeviceVariablesWithStatus request, not from the answer. The
  // answer is therefore read as if it answers that request.
  const int count = FRequestedByteCntAtRdDevVarWStatus;
  // The layout is an extended status byte, then 8 bytes per slot, then a 4-byte timestamp. For two
  // slots that is 1 + 16 + 4 = 21, which equals 8 * 2 + 5.
  if (PayloadCount() < 8 * count + 5) return false;
  const std::uint8_t* p = Payload();
  TCustomDevSlotItemsHolder& slots = GetSlotItemsHolder();
  // One timestamp follows the last slot and is shared by every slot. For two slots it starts at
  // offset 1 + 16 = 17.
  const std::uint32_t timeStamp = GetBE32(p + 1 + 8 * count);
  slots.BeginUpdate();
  slots.SetItemsSize(count);
  slots.SetExtendedDeviceStatus(p[0]);
  for (int i = 0; i < count; ++i) {
    // Slot i starts after the status byte. It holds the code, class, unit, the value float at 3..6
    // and the status at 7.
    const std::uint8_t* s = p + 1 + 8 * i;
    TDevSlotValues v;
    v.Enabled = true;
    v.DevVariableCode = s[0];
    v.DevVariableClass = s[1];
    v.DevUnitCode = s[2];
    v.DevUnitStr = GetDim(s[2]);
    v.DevVariableValue = SwapFloat(s + 3);
    v.DevVariableStatus = s[7];
    v.DevTimeStamp = timeStamp;
    slots.FillSlot(i, v);
  }
  slots.EndUpdate();
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_RDMESSAGE() {
  // The message is 24 packed bytes.
  if (PayloadCount() < 24) return false;
  FDeviceIdentData->SetMessages(UnpackField(Payload(), 24));
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_RDTAGDESCDATE() {
  // The tag is 6 packed bytes, the descriptor the next 12, and the date three bytes at 18..20.
  if (PayloadCount() < 21) return false;
  const std::uint8_t* p = Payload();
  TDeviceIdentData& ident = *FDeviceIdentData;
  ident.BeginUpdate();
  ident.SetTag(UnpackField(p, 6));
  ident.SetDescriptor(UnpackField(p + 6, 12));
  ident.SetDate(DecodeHARTDate(p[18], p[19], p[20]));
  ident.EndUpdate();
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_RDPVSENSORINFO() {
  // The serial number is a 24-bit value at offset 0 and the unit code is at 3. Only the unit text
  // is stored, not its code. The upper limit, lower limit and minimum span floats are at 4, 8 and
  // 12.
  if (PayloadCount() < 16) return false;
  const std::uint8_t* p = Payload();
  FSensorInfo.SerNum = GetBE24(p);
  FSensorInfo.UnitLimitSpan = GetDim(p[3]);
  FSensorInfo.UpperSensorLimit = SwapFloat(p + 4);
  FSensorInfo.LowerSensorLimit = SwapFloat(p + 8);
  FSensorInfo.Minimumspan = SwapFloat(p + 12);
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_RDPVOUTPUTINFO() {
  const int n = PayloadCount();
  // 17 bytes are required for every revision. The 18th byte (analog channel flags) is read only
  // for HART 7, and through PayloadByte it reads as 0 when absent.
  if (n < 17) return false;
  const std::uint8_t* p = Payload();
  FOutputInfo.AlarmSelectCode = p[0];
  FOutputInfo.TransferFuntionCode = p[1];
  FOutputInfo.PVrangeUnitCode = p[2];
  FOutputInfo.PVrangeUnit = GetDim(p[2]);
  FOutputInfo.UpperRangeValue = SwapFloat(p + 3);
  FOutputInfo.LowerRangeValue = SwapFloat(p + 7);
  FOutputInfo.Damping = SwapFloat(p + 11);
  FOutputInfo.WriteProtectCode = p[15];
  FOutputInfo.PrivateLabelCode = p[16];
  FOutputInfo.PVAnalogChannelFlags = IsHART7Device() ? PayloadByte(17) : 0;
  // The damping from the answer overwrites FDamping. A later WrDampingvalue therefore resends the
  // instrument's own value unless SetDamping is called in between.
  FDamping = FOutputInfo.Damping;
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_RDFINALLASSNUM() {
  // The final assembly number is a 24-bit value at the start of the payload.
  if (PayloadCount() < 3) return false;
  FDeviceIdentData->SetFinalAssemblyNumber(GetBE24(Payload()));
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_READLONGTAG() {
  // The long tag is 32 bytes.
  if (PayloadCount() < 32) return false;
  FDeviceIdentData->SetLongTag(DecodeLongTag(Payload(), 32));
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_RDTRANSVARS() {
  const int n = PayloadCount();
  if (n < 6) return false;
  const std::uint8_t* p = Payload();
  // The stored count is clamped to 4 again. When no command-33 request was built, it is 0 and no
  // slot is touched.
  const int requested = std::min<int>(FRequestedByteCntAtCmd33, 4);
  TCustomDevSlotItemsHolder& slots = GetSlotItemsHolder();
  slots.BeginUpdate();
  slots.SetItemsSize(requested);
  // All requested slots are disabled first, so a slot that the answer does not cover never keeps
  // older values as enabled.
  for (int i = 0; i < requested; ++i) slots.SetSlotEnabled(i, false);
  // Only slots that were asked for and that the payload holds.
  for (int i = 0; i < requested && n >= 6 * (i + 1); ++i) {
    const std::uint8_t* g = p + 6 * i;
    TDevSlotValues v;
    v.Enabled = true;
    v.DevVariableCode = g[0];
    v.DevUnitCode = g[1];
    v.DevUnitStr = GetDim(g[1]);
    v.DevVariableValue = SwapFloat(g + 2);
    slots.FillSlot(i, v);
  }
  slots.EndUpdate();
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_WRDAMPINGVALUE() {
  if (PayloadCount() < 4) return false;
  // The echoed damping replaces the stored value.
  FDamping = SwapFloat(Payload());
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_WRPVRANGEVALUE() {
  // The layout is the unit code, then the upper and lower floats, in the same order that
  // WrPVRangeValue sends them.
  if (PayloadCount() < 9) return false;
  const std::uint8_t* p = Payload();
  FPVRangeValue.RangeUnitCode = p[0];
  FPVRangeValue.Upper = SwapFloat(p + 1);
  FPVRangeValue.Lower = SwapFloat(p + 5);
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_RESETCONFIGCHANGEDFLAG() {
  const bool hart7 = IsHART7Device();
  // Below HART 7 any payload, even an empty one, is accepted and nothing is stored.
  if (PayloadCount() < (hart7 ? 2 : 0)) return false;
  if (hart7) FDevConfigurationChangedCounter = GetBE16(Payload());
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_ENTEREXITFIXCURRENTMODE() {
  if (PayloadCount() < 4) return false;
  const float answered = SwapFloat(Payload());
  // The mode counts as off when either the requested or the answered current is 0. For example, a
  // request of 4.0 answered with 4.0 is on, and a request of 0 is off whatever the answer.
  FFixedCurrentModeOff = FFixedCurrentModeValue == 0.0f || answered == 0.0f;
  // From now on the answered current, not the requested one, is what GetFixedCurrentValue reports.
  FFixedCurrentModeValue = answered;
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_READADDITIONALTRANSMITTESTATUS() {
  // There is no minimum length. InitValues resets the holder, then every payload byte is stored
  // from index 0. An empty payload leaves the holder reset but marked as used.
  const int n = PayloadCount();
  const std::uint8_t* p = Payload();
  TBaseStatusAndErrorHolder& holder = GetAdditionalTransmitterStatusAndError();
  holder.BeginUpdate();
  holder.InitValues();
  for (int i = 0; i < n; ++i) holder.SetValueAndIncUsedByteNum(i, p[i]);
  holder.SetUsedOn(true);
  holder.EndUpdate();
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_RDDYNAMICVARASSIGN() {
  const int n = PayloadCount();
  // One code is enough. Missing codes read as 0 through PayloadByte, and the byte count is capped
  // at 4, so a later WrDynamicVarAssign resends exactly as many codes as were read.
  if (n < 1) return false;
  FDynamicVariableAssigments.PV_VarCode = PayloadByte(0);
  FDynamicVariableAssigments.SV_VarCode = PayloadByte(1);
  FDynamicVariableAssigments.TV_VarCode = PayloadByte(2);
  FDynamicVariableAssigments.TH_VarCode = PayloadByte(3);
  FDynamicVariableAssigmentsByteNum = static_cast<std::uint8_t>(std::min(n, 4));
  DoChange(FCmdReceived);
  return true;
}

bool THART_Generic::Process_RDTRANSMITTERVARINFO() {
  const int n = PayloadCount();
  // The 21 common bytes are required for every revision.
  if (n < 21) return false;
  const std::uint8_t* p = Payload();
  THART_RdTransmitterVarInfoRec& r = FTransmitterVarInfo;
  r.TransVarCode = p[0];
  r.TransSerNum = GetBE24(p + 1);
  r.TransVarLimitUnits = p[4];
  r.TransVarUpperLimit = SwapFloat(p + 5);
  r.TransVarLowerLimit = SwapFloat(p + 9);
  r.TransVarDampingVal = SwapFloat(p + 13);
  r.TransVarMinSpanVal = SwapFloat(p + 17);
  // The HART 7 tail, field by field as far as the answer holds it.
  const bool hart7 = IsHART7Device();
  r.DeviceVariableClassificationCode = hart7 ? PayloadByte(21) : 0;
  r.DeviceVariableFamilyCode = hart7 ? PayloadByte(22) : 0;
  // The acquisition period occupies bytes 23..26, so it needs 27 payload bytes; the single bytes
  // use PayloadByte and read as 0 when absent.
  r.DeviceVariableAcquisitionPeriod = hart7 && n >= 27 ? GetBE32(p + 23) : 0;
  r.DeviceVariableProperties = hart7 ? PayloadByte(27) : 0;
  DoChange(FCmdReceived);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Accessors

void THART_Generic::SetDynamicVarAssign(int byteCount, int pv, int sv, int tv, int qv) {
  THART_DynamicVariableAssigments a;
  std::uint8_t count = 0;
  // byteCount is only tested for zero, and its value is otherwise ignored. A PV code of 0 is
  // valid, but 0 for SV, TV or QV counts as unset. For example, pv=5, sv=0, tv=7, qv=-1 gives
  // count 3.
  if (pv >= 0 && byteCount != 0) {
    a.PV_VarCode = static_cast<std::uint8_t>(pv);
    count = 1;
    if (sv > 0) {
      a.SV_VarCode = static_cast<std::uint8_t>(sv);
      count = 2;
    }
    if (tv > 0) {
      a.TV_VarCode = static_cast<std::uint8_t>(tv);
      count = 3;
    }
    if (qv > 0) {
      a.TH_VarCode = static_cast<std::uint8_t>(qv);
      count = 4;
    }
  }
  // Replaced as a whole, so codes from an earlier call or from an answer do not survive.
  FDynamicVariableAssigments = a;
  FDynamicVariableAssigmentsByteNum = count;
}

// Copies the codes into the caller's record and returns how many of them are in use (0 to 4).
std::uint8_t THART_Generic::GetDynamicVarAssign(THART_DynamicVariableAssigments& codes) const {
  codes = FDynamicVariableAssigments;
  return FDynamicVariableAssigmentsByteNum;
}

// Numbers without a case, such as 2, 3 or a device-specific command, give an empty string;
// descendants override this to name their own commands.
std::string THART_Generic::GetCommandNameStr(std::uint16_t cmd) const {
  switch (cmd) {
    case 0: return "Read Uniqued ID";
    case 1: return "Read primary variable";
    case 6: return "Write polling address";
    case 7: return "Read Loop Configuration";
    case 8: return "Read Dynamic Var. Class.";
    case 9: return "Read Variables with status";
    case 11: return "Read Uniqued ID with TAG";
    case 12: return "Read message";
    case 13: return "Read TAG, Descriptor and Date";
    case 14: return "Read Sensor info";
    case 15: return "Read output info";
    case 16: return "Read final assnum";
    case 17: return "Write message";
    case 18: return "Write TAG, Descriptor and Date";
    case 19: return "Write final assnum";
    case 20: return "Read Long TAG";
    case 21: return "Read Uniqued ID";
    case 22: return "Write Long TAG";
    case 33: return "Read transmitter variables";
    case 34: return "Write damping value";
    case 35: return "Write range values";
    case 36: return "Set range Upper value";
    case 37: return "Set range Lower value";
    case 38: return "Reset configuration changed flag";
    case 39: return "EEPROM control code";
    case 40: return "Enter/Exit fixed current mode 0=exit fixed mode";
    case 42: return "Perform master reset";
    case 43: return "SET PRIMARY VARIABLE ZERO";
    case 44: return "WRITE PRIMARY VARIABLE UNITS";
    case 45: return "Trim DAC zero (mA)";
    case 46: return "Trim DAC span (mA)}";
    case 48: return "Read additional transmitter status";
    case 49: return "Write PV Sensor Serial Number";
    case 50: return "Read Dynamic variable assignments";
    case 51: return "Write dynamic variable assignments";
    case 53: return "Write transmitter variable units";
    case 54: return "Read transmitter variable info";
    case 59: return "Write number of response preambles";
    default: return "";
  }
}
