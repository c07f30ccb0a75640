// The maker's device-specific commands: request builders, answer handlers, parameter table and
// command names. Batches are in hart_qor_generic_batches.cpp.
#include "devices/hart_qor_generic.h"

#include "core/format.h"
#include "hart/hart_encoding.h"

namespace {
constexpr std::uint16_t kCmdRdDevVarVol = 128, kCmdRdDevVarFlow = 129, kCmdEnterExit = 130, kCmdRdParam = 131,
                        kCmdWrParam = 132, kCmdRdVMT = 133, kCmdWrVMT = 134, kCmdLdDefault = 135,
                        kCmdWritePassword = 139, kCmdRdSensCal = 150, kCmdWrSensCal = 151, kCmdDelSensCal = 152,
                        kCmdClearSensorInfo = 153, kCmdFactoryReset = 191;
constexpr int kPasswordBytes = 2;
}  // namespace

// The table is created in the initialiser list because Init, called at the end of this body,
// clears it. It starts with room for kVMTMaxSize (32) pairs, and derived models can change that
// limit through ResizeVMTLimit.
THART_QorGeneric::THART_QorGeneric() : FVMTTable(std::make_unique<TVMTHolder>(kVMTMaxSize, "m", "m3")) {
  FDeviceIdentData->SetFactoryID(151);
  // Handlers are registered once per object here rather than in Init, so a later Init keeps them.
  // The lambdas capture this and live in the object's own map.
  RegisterMakerHandlers();
  // Inside a constructor a virtual call reaches this class's Init anyway; the qualified name makes
  // that explicit. A derived class must therefore run its own Init from its own constructor.
  THART_QorGeneric::Init();
}

THART_QorGeneric::~THART_QorGeneric() = default;

// Restores the maker state after the base state. Every parameter entry, the VMT pairs and the
// sensor items are emptied, both passwords are zeroed, the factory-reset level goes back to -1
// (which GetFactoryResetState reports as 255), and the remote-mode history is zeroed.
void THART_QorGeneric::Init() {
  THART_Generic::Init();
  FSensorCalibAutoExitOn = false;
  FParamTable.fill(THART_QorGenericParamItem{});
  FVMTTable->DelAllItems();
  FPassword = FNewPassword = 0;
  FFactoryReset_SecurityLevel = -1;
  FSensorTable = TQOR_SENSOR_Block{};
  FRemoteModeIndex = FRemoteModeIndexLast = 0;
  FLastRDWRNewIndex = 0;
  FErrStat = {};
}

// Factory override that makes the base class's measurement block a THART_QorGenericMeasBlock.
// GetQorMeasBlock depends on this, because it static_casts the block to that type.
std::unique_ptr<THART_GenericMeasBlock> THART_QorGeneric::AllocMeasBlock() {
  return std::make_unique<THART_QorGenericMeasBlock>();
}

// Commands 131 and 132 share one handler, and 133 and 134 share one, told apart by the write flag.
// The handler for 131/132 uses FCmdReceived to report which command arrived.
void THART_QorGeneric::RegisterMakerHandlers() {
  SetMakerCommandHandler(kCmdRdDevVarVol, [this] { return Process_RDDEVVAR_VOL(); });
  SetMakerCommandHandler(kCmdRdDevVarFlow, [this] { return Process_RDDEVVAR_FLOW(); });
  SetMakerCommandHandler(kCmdEnterExit, [this] { return Process_ENTEREXIT(); });
  SetMakerCommandHandler(kCmdRdParam, [this] { return Process_RDWRPARAM(); });
  SetMakerCommandHandler(kCmdWrParam, [this] { return Process_RDWRPARAM(); });
  SetMakerCommandHandler(kCmdRdVMT, [this] { return Process_RDWRVMT(false); });
  SetMakerCommandHandler(kCmdWrVMT, [this] { return Process_RDWRVMT(true); });
  SetMakerCommandHandler(kCmdLdDefault, [this] { return Process_LDDEFAULT(); });
  SetMakerCommandHandler(kCmdWritePassword, [this] { return Process_WRITEPASSWORD(); });
  SetMakerCommandHandler(kCmdRdSensCal, [this] { return Process_RDSENSCALTABLE(); });
  SetMakerCommandHandler(kCmdWrSensCal, [this] { return Process_WRSENSCALTABLE(); });
  SetMakerCommandHandler(kCmdDelSensCal, [this] { return Process_DELSENSCALTABLE(); });
  SetMakerCommandHandler(kCmdClearSensorInfo, [this] { return Process_CLEARSENSORINFO(); });
  SetMakerCommandHandler(kCmdFactoryReset, [this] { return Process_FACTORYRESET(); });
}

// Universal commands are tried first, and the maker map is consulted only when the base answers
// cerr_UNKOWNCMD. As a result, a number the base already handles can never be taken over through
// SetMakerCommandHandler.
TComError THART_QorGeneric::DispatchCommand(std::uint16_t cmd) {
  const TComError result = THART_Generic::DispatchCommand(cmd);
  if (result != cerr_UNKOWNCMD) return result;
  const auto it = FMakerHandlers.find(cmd);
  if (it == FMakerHandlers.end()) return cerr_UNKOWNCMD;
  return it->second() ? cerr_OK : cerr_UNKOWNCMD;
}

// ---------------------------------------------------------------------------------------------
// Request builders

bool THART_QorGeneric::RdDevVar_Vol() { return SimpleLongRequest(kCmdRdDevVarVol); }
bool THART_QorGeneric::RdDevVar_Flow() { return SimpleLongRequest(kCmdRdDevVarFlow); }

// The password goes out as BCD, so 1234 becomes the bytes 0x12 0x34. The mode history is shifted
// before the frame is ended, so GetCommandNameStr can label an exit after a calibration mode even
// if EndLongSlaveFrame fails.
bool THART_QorGeneric::EnterExit(std::uint16_t password, std::uint8_t mode) {
  if (!StartLongRequest(kCmdEnterExit)) return false;
  Put16bitBCD(password);
  MarkLastPutAsSecret(kPasswordBytes);
  Put8bit(mode);
  FRemoteModeIndexLast = FRemoteModeIndex;
  FRemoteModeIndex = mode;
  return EndLongSlaveFrame();
}

// FLastRDWRIndex records which parameter was asked for. Process_RDWRPARAM refuses any answer whose
// payload byte 4 names a different one.
bool THART_QorGeneric::RdParam(std::uint8_t index) {
  if (!StartLongRequest(kCmdRdParam)) return false;
  FLastRDWRIndex = index;
  Put8bit(index);
  return EndLongSlaveFrame();
}

// An index of kParamCount or more yields NoFrame without changing FLastRDWRIndex. The value sent
// is the one held locally, and the answer handler then overwrites it with the value the instrument
// reports.
bool THART_QorGeneric::WrParam(std::uint8_t index) {
  if (index >= kParamCount || !StartLongRequest(kCmdWrParam)) return NoFrame();
  FLastRDWRIndex = index;
  Put8bit(index);
  PutFloat(FParamTable[index].Value);
  return EndLongSlaveFrame();
}

bool THART_QorGeneric::RdVMTPair(std::uint8_t index) {
  if (!StartLongRequest(kCmdRdVMT)) return false;
  FLastRDWRIndex = index;
  Put8bit(index);
  return EndLongSlaveFrame();
}

// The wire index is 1-based while table items are 0-based, so index 3 sends Items(2). Index 0, or
// any index for which Items gives null, produces no frame.
bool THART_QorGeneric::WrVMTPair(std::uint8_t index) {
  const TVMTItem* item = index == 0 ? nullptr : FVMTTable->Items(index - 1);
  if (!item || !StartLongRequest(kCmdWrVMT)) return NoFrame();
  FLastRDWRIndex = index;
  Put8bit(index);
  PutFloat(item->InputValue());
  PutFloat(item->OutputValue());
  return EndLongSlaveFrame();
}

// The closing item goes one past the last pair: with 5 pairs it sends index 6 with 0.0 and 0.0.
// GetCommandNameStr then sees an index larger than the size and labels the request as the closing
// item. A full table leaves no slot for it, so nothing is sent.
bool THART_QorGeneric::WrVMTZeroItem() {
  if (FVMTTable->TableIsFull() || !StartLongRequest(kCmdWrVMT)) return NoFrame();
  FLastRDWRIndex = static_cast<std::uint8_t>(FVMTTable->GetTableSize() + 1);
  Put8bit(FLastRDWRIndex);
  PutFloat(0.0f);
  PutFloat(0.0f);
  return EndLongSlaveFrame();
}

bool THART_QorGeneric::LdDefault(std::uint8_t mode) {
  if (!StartLongRequest(kCmdLdDefault)) return false;
  Put8bit(mode);
  return EndLongSlaveFrame();
}

// The flag is cleared before anything else, so a write that fails or is never answered cannot
// leave an earlier acceptance standing.
bool THART_QorGeneric::WritePassword() {
  FPasswordChangeAccepted = false;
  if (!StartLongRequest(kCmdWritePassword)) return false;
  Put16bitBCD(FNewPassword);
  MarkLastPutAsSecret(kPasswordBytes);
  MarkAnswerPayloadAsSecret(0, kPasswordBytes);  // the answer repeats the new password
  return EndLongSlaveFrame();
}

bool THART_QorGeneric::RdSensCalTableItem(std::uint8_t index) {
  if (!StartLongRequest(kCmdRdSensCal)) return false;
  FLastRDWRIndex = index;
  Put8bit(index);
  return EndLongSlaveFrame();
}

// The top bit of the index byte carries the learn flag, so index 2 with learn sends 130. The local
// item whose values are sent, and which the answer updates, is index % 8.
bool THART_QorGeneric::WrSensCalTableItem(std::uint8_t index, bool learn) {
  if (!StartLongRequest(kCmdWrSensCal)) return false;
  const std::uint8_t item = index % 8;
  FLastRDWRIndex = item;
  Put8bit(static_cast<std::uint8_t>(index + (learn ? 128 : 0)));
  PutFloat(FSensorTable.Items[item].UnCal);
  PutFloat(FSensorTable.Items[item].Output);
  return EndLongSlaveFrame();
}

bool THART_QorGeneric::DelSensCalTableItem(std::uint8_t index) {
  if (!StartLongRequest(kCmdDelSensCal)) return false;
  Put8bit(index);
  return EndLongSlaveFrame();
}

bool THART_QorGeneric::ClearSensorInfo(std::uint8_t mode) {
  if (!StartLongRequest(kCmdClearSensorInfo)) return false;
  Put8bit(mode);
  return EndLongSlaveFrame();
}

// The level is reset to -1 so GetFactoryResetState reports 255 until this command is answered.
// Unlike commands 130 and 139, the password here is put as a plain 16-bit value, not BCD.
bool THART_QorGeneric::FactoryReset(std::uint16_t password, std::uint8_t mode) {
  if (!StartLongRequest(kCmdFactoryReset)) return false;
  FFactoryReset_SecurityLevel = -1;
  Put16bit(password);
  MarkLastPutAsSecret(kPasswordBytes);
  Put8bit(mode);
  return EndLongSlaveFrame();
}

// Sets the local P12 value and writes it; the answer then replaces P12 with whatever the
// instrument reports back.
bool THART_QorGeneric::SetHibaAram22mA() {
  FParamTable[12].Value = 2.0f;
  return WrParam(12);
}

// The batch entry points: index 255 means the iteration is over, so nothing is sent.
namespace {
// Clearing the outgoing frame and returning true lets the batch step succeed while sending
// nothing, which ends a repeating item.
bool NothingToSend(THART_Generic& device) {
  device.ClearOutgoingFrame();
  return true;
}
}  // namespace

bool THART_QorGeneric::RdParamForBatch() { return FLastRDWRIndex == kNoIndex ? NothingToSend(*this) : RdParam(FLastRDWRIndex); }
bool THART_QorGeneric::WrParamForBatch() { return FLastRDWRIndex == kNoIndex ? NothingToSend(*this) : WrParam(FLastRDWRIndex); }
bool THART_QorGeneric::RdVMTForBatch() { return FLastRDWRIndex == kNoIndex ? NothingToSend(*this) : RdVMTPair(FLastRDWRIndex); }
bool THART_QorGeneric::WrVMTForBatch() { return FLastRDWRIndex == kNoIndex ? NothingToSend(*this) : WrVMTPair(FLastRDWRIndex); }
bool THART_QorGeneric::RDCalTableItemForBatch() {
  return FLastRDWRIndex == kNoIndex ? NothingToSend(*this) : RdSensCalTableItem(FLastRDWRIndex);
}
// This one reads at FLastRDWRNewIndex, the position Process_WRSENSCALTABLE took from the
// instrument, so an item just written is read back from where it landed.
bool THART_QorGeneric::RDCalTableItemForBatchNewIndex() {
  return FLastRDWRNewIndex == kNoIndex ? NothingToSend(*this) : RdSensCalTableItem(FLastRDWRNewIndex);
}
bool THART_QorGeneric::WRCalTableItemForBatch() {
  return FLastRDWRIndex == kNoIndex ? NothingToSend(*this) : WrSensCalTableItem(FLastRDWRIndex, false);
}
bool THART_QorGeneric::WRCalTableItemForBathcLearn() {
  return FLastRDWRIndex == kNoIndex ? NothingToSend(*this) : WrSensCalTableItem(FLastRDWRIndex, true);
}
bool THART_QorGeneric::DelCalTableItemForBatch() {
  return FLastRDWRIndex == kNoIndex ? NothingToSend(*this) : DelSensCalTableItem(FLastRDWRIndex);
}

// ---------------------------------------------------------------------------------------------
// Answer handlers

THART_ERRSTAT THART_QorGeneric::ReadES(int offset) const {
  // Two big-endian 16-bit words, the error word first and the status word second. The offset is 0
  // for most answers and 2 for the password answer.
  return {GetBE16(Payload() + offset), GetBE16(Payload() + offset + 2)};
}

float THART_QorGeneric::PayloadFloat(int offset) const { return SwapFloat(Payload() + offset); }

// Four bytes are exactly the two words; DoChange is then raised with the given command number.
bool THART_QorGeneric::Process_ESOnly(std::uint16_t cmd) {
  if (PayloadCount() < 4) return false;
  FErrStat = ReadES();
  DoChange(cmd);
  return true;
}

// No length is checked here, so callers must have verified at least 9 bytes. Both current callers
// check 22 or more before calling.
void THART_QorGeneric::BeginProcessValues(THART_QorGenericMeasBlock& block) {
  FErrStat = ReadES();
  block.BeginUpdate();
  block.SetValidState(true);
  block.SetES(FErrStat);
  block.SetPVUnitANDUnitCode(GetDim(PayloadByte(4)), PayloadByte(4));
  block.SetPV(PayloadFloat(5));
}

// Payload layout: error and status words 0-3, PV unit 4, PV 5-8, level unit 9, level 10-13, level
// percent 14-17, current 18-21, which adds up to the 22 bytes required.
bool THART_QorGeneric::Process_RDDEVVAR_VOL() {
  if (PayloadCount() < 22) return false;
  THART_QorGenericMeasBlock& block = GetQorMeasBlock();
  BeginProcessValues(block);
  block.SetLEVUnitANDUnitCode(GetDim(PayloadByte(9)), PayloadByte(9));
  block.SetLEV(PayloadFloat(10));
  block.SetLEVPercent(PayloadFloat(14));
  block.SetCurrent(PayloadFloat(18));
  block.EndUpdate();
  DoChange(kCmdRdDevVarVol);
  return true;
}

// Same head as command 128, then level unit 9 and level 10-13, totaliser unit 14, TOT1 15-18 and
// TOT2 19-22, which makes 23 bytes.
bool THART_QorGeneric::Process_RDDEVVAR_FLOW() {
  if (PayloadCount() < 23) return false;
  THART_QorGenericMeasBlock& block = GetQorMeasBlock();
  BeginProcessValues(block);
  block.SetLEVUnitANDUnitCode(GetDim(PayloadByte(9)), PayloadByte(9));
  block.SetLEV(PayloadFloat(10));
  block.SetTOTUnitANDUnitCode(GetDim(PayloadByte(14)), PayloadByte(14));
  block.SetTOT1(PayloadFloat(15));
  block.SetTOT2(PayloadFloat(19));
  block.EndUpdate();
  DoChange(kCmdRdDevVarFlow);
  return true;
}

// The event fires for every mode, and only after the length check. Its success flag is read from
// the status word just stored, so it reflects the instrument's state after this answer.
bool THART_QorGeneric::Process_ENTEREXIT() {
  if (PayloadCount() < 4) return false;
  FErrStat = ReadES();
  DoChange(kCmdEnterExit);
  if (OnEnterSuccess) OnEnterSuccess(*this, !DeviceIsLocked());
  return true;
}

// The response text goes onto the requested entry before the length check, so even a short or
// mismatched answer leaves its status visible there. The answer layout is index 4, attribute 5,
// unit code 6 and value 7-10. An index of kParamCount or more, which RdParam does not refuse, is
// accepted but stored nowhere.
bool THART_QorGeneric::Process_RDWRPARAM() {
  const std::uint8_t asked = FLastRDWRIndex;
  if (asked < kParamCount) FParamTable[asked].Status = FHARTErrorStr;
  if (PayloadCount() < 11) return false;
  // The value belongs to the parameter the instrument names; an answer for another parameter
  // than the one asked for is refused rather than stored in the wrong place.
  const std::uint8_t answered = PayloadByte(4);
  if (answered != asked) return false;
  FErrStat = ReadES();
  if (answered < kParamCount) {
    THART_QorGenericParamItem& item = FParamTable[answered];
    item.Value = PayloadFloat(7);
    item.DimCode = PayloadByte(6);
    item.Dim = GetDim(item.DimCode);
    item.Attrib = PayloadByte(5);
  }
  DoChange(FCmdReceived);
  return true;
}

// The answer layout is reported count 4, input unit 6, input 7-10, output unit 11 and output
// 12-15. On a read, the size follows the count but is clipped to the limit: a limit of 32 and a
// count of 40 give 32, and a negative limit means no clipping. Index 0 (size only) never stores a
// pair. On a write, a pair is stored only while the table already holds at least the reported
// count.
bool THART_QorGeneric::Process_RDWRVMT(bool write) {
  if (PayloadCount() < 16) return false;
  FErrStat = ReadES();
  TVMTHolder& table = *FVMTTable;
  const int reported = PayloadByte(4);
  const int index = FLastRDWRIndex;
  table.SetValidState(true);
  if (!write) {
    // An instrument holding more pairs than this table may is read as far as the table goes,
    // never left at the size of an earlier read.
    const int limit = table.TableMaxSize();
    table.SetTableSize(limit >= 0 && reported > limit ? limit : reported);
  }
  if (index != 0 && (!write || table.GetTableSize() >= reported)) {
    // A pair outside the table (the limit may be below the instrument's size) is left alone.
    table.StoreDevicePair(table.GetTableSize(), index, FHARTErrorStr, GetDim(PayloadByte(6)), PayloadByte(6),
                          PayloadFloat(7), GetDim(PayloadByte(11)), PayloadByte(11), PayloadFloat(12));
  }
  DoChange(write ? kCmdWrVMT : kCmdRdVMT);
  return true;
}

bool THART_QorGeneric::Process_LDDEFAULT() { return Process_ESOnly(kCmdLdDefault); }
bool THART_QorGeneric::Process_CLEARSENSORINFO() { return Process_ESOnly(kCmdClearSensorInfo); }

// The echoed password is decoded from BCD bytes 0-1. A new password 1234 must come back as 0x12
// 0x34, with error word 0, before FPassword takes the new value.
bool THART_QorGeneric::Process_WRITEPASSWORD() {
  // The words follow two leading bytes: all six must be there.
  if (PayloadCount() < 6) return false;
  FErrStat = ReadES(2);
  // The instrument repeats the password it now holds: only that one is taken as the new one.
  const int reported = FromBCD16(static_cast<std::uint16_t>(PayloadByte(0) << 8 | PayloadByte(1)));
  FPasswordChangeAccepted = FErrStat.error == 0 && reported == FNewPassword;
  if (FPasswordChangeAccepted) FPassword = FNewPassword;
  DoChange(kCmdWritePassword);
  return true;
}

// The index is checked before the item is touched, and the status is set before the length check.
// The answer layout is total 4, index 5, unit 6, uncalibrated value 7-10, output 11-14, extra unit
// 15 and extra value 16-19.
bool THART_QorGeneric::Process_RDSENSCALTABLE() {
  const std::uint8_t index = FLastRDWRIndex;
  if (index >= TQOR_SENSOR_Block::kItemCount) return false;
  THART_QorGenSENSItem& item = FSensorTable.Items[index];
  item.Status = FHARTErrorStr;
  if (PayloadCount() < 20) return false;
  FErrStat = ReadES();
  FSensorTable.Total = PayloadByte(4);
  item.Index = PayloadByte(5);
  item.Dim = GetDim(PayloadByte(6));
  item.UnCal = PayloadFloat(7);
  item.Output = PayloadFloat(11);
  item.ExtraDim = GetDim(PayloadByte(15));
  item.Extra = PayloadFloat(16);
  DoChange(kCmdRdSensCal);
  return true;
}

// FLastRDWRIndex here is the index % 8 that WrSensCalTableItem stored. Only the total and the
// assigned position come back; the values sent stay as they were.
bool THART_QorGeneric::Process_WRSENSCALTABLE() {
  const std::uint8_t index = FLastRDWRIndex;
  if (index >= TQOR_SENSOR_Block::kItemCount) return false;
  THART_QorGenSENSItem& item = FSensorTable.Items[index];
  item.Status = FHARTErrorStr;
  if (PayloadCount() < 6) return false;
  // The position the instrument gives the item is read back later: it must lie in the table.
  const std::uint8_t position = PayloadByte(5);
  if (position >= TQOR_SENSOR_Block::kItemCount) return false;
  FErrStat = ReadES();
  FSensorTable.Total = PayloadByte(4);
  item.Index = position;
  FLastRDWRNewIndex = position;
  DoChange(kCmdWrSensCal);
  return true;
}

bool THART_QorGeneric::Process_DELSENSCALTABLE() {
  if (PayloadCount() < 5) return false;
  FErrStat = ReadES();
  FSensorTable.Total = PayloadByte(4);
  DoChange(kCmdDelSensCal);
  return true;
}

// Byte 4 is the security level; a successful answer makes GetFactoryResetState report it instead
// of 255.
bool THART_QorGeneric::Process_FACTORYRESET() {
  if (PayloadCount() < 5) return false;
  FErrStat = ReadES();
  FFactoryReset_SecurityLevel = PayloadByte(4);
  DoChange(kCmdFactoryReset);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Parameter table and sensor table access

THART_QorGenericParamItem THART_QorGeneric::GetParam(int i) const {
  return i >= 0 && i < kParamCount ? FParamTable[static_cast<std::size_t>(i)] : THART_QorGenericParamItem{};
}

void THART_QorGeneric::SetParam(int i, float value) {
  if (i >= 0 && i < kParamCount) FParamTable[static_cast<std::size_t>(i)].Value = value;
}

void THART_QorGeneric::SetParamStatus(int i, const std::string& text) {
  if (i >= 0 && i < kParamCount) FParamTable[static_cast<std::size_t>(i)].Status = text;
}

void THART_QorGeneric::SetParamChecked(int i, bool flag) {
  if (i >= 0 && i < kParamCount) FParamTable[static_cast<std::size_t>(i)].Checked = flag;
}

void THART_QorGeneric::ClearParamTableChecked() {
  for (auto& item : FParamTable) item.Checked = false;
}

int THART_QorGeneric::GetParamCheckedNum() const {
  int n = 0;
  for (const auto& item : FParamTable) n += item.Checked ? 1 : 0;
  return n;
}

// Passing a negative last starts the scan at 0. With P03 and P07 checked, the scan gives 3, then
// GetNextCheckedParam(3) gives 7, and GetNextCheckedParam(7) gives kNoIndex, which ends a batch
// iteration.
std::uint8_t THART_QorGeneric::GetNextCheckedParam(int last) const {
  for (int i = last < 0 ? 0 : last + 1; i < kParamCount; ++i)
    if (FParamTable[static_cast<std::size_t>(i)].Checked) return static_cast<std::uint8_t>(i);
  return kNoIndex;
}

THART_QorGenSENSItem THART_QorGeneric::GetSensorCalibItem(int i, std::uint8_t& total) const {
  // Total is filled in even when i is out of range and the returned item is empty.
  total = FSensorTable.Total;
  if (i < 0 || i >= TQOR_SENSOR_Block::kItemCount) return {};
  return FSensorTable.Items[static_cast<std::size_t>(i)];
}

bool THART_QorGeneric::SetSensorCalibItem(int i, float output, float uncal) {
  if (i < 0 || i >= 8) return false;
  FSensorTable.Items[static_cast<std::size_t>(i)].Output = output;
  FSensorTable.Items[static_cast<std::size_t>(i)].UnCal = uncal;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Command names

std::string THART_QorGeneric::GetCommandNameStr(std::uint16_t cmd) const {
  // Read once, up front, for the labels of commands 133 and 134.
  const int size = FVMTTable->GetTableSize();
  switch (cmd) {
    case 128: return "Read device variable (VOL)";
    case 129: return "Read device variable (Flow)";
    case 130:
      switch (FRemoteModeIndex) {
        case kModeEnterRemote: return "Enter remote programming mode...";
        case kModeFactCal:
        case kModeSensCal: return "Enter remote calibration mode...";
        case kModeCancelRemote: return "Exit remote programming mode...";
        case kModeExitRemote:
          return FRemoteModeIndexLast == kModeFactCal || FRemoteModeIndexLast == kModeSensCal
                     ? "Exit remote calibration mode..."
                     : "Exit remote programming mode...";
        default: return "Enter/Exit remote programming mode";
      }
    // The index is printed with two digits, so parameter 5 shows as P05.
    case 131: return Format("Read Parameter (P%0.2d)", {FLastRDWRIndex});
    case 132: return Format("Write Parameter (P%0.2d)", {FLastRDWRIndex});
    case 133:
      if (FLastRDWRIndex == 0) return "Read single data pair from VM table, read table size...";
      return Format("Read single data pair from VM table (%0.2d/%0.2d)", {size, FLastRDWRIndex});
    case 134:
      // Only WrVMTZeroItem writes past the current size, so an index above the size identifies the
      // closing item.
      if (FLastRDWRIndex > size) return "Write single data pair to VM table (Closing item)";
      return Format("Write single data pair to VM table (%0.2d/%0.2d)", {size, FLastRDWRIndex});
    case 135: return "Load default...";
    case 137: return "Clear TOT1";
    case 138: return "Clear TOT2";
    case 139: return "Set password";
    case 140: return "Write Final Assembly number";
    case 141: return "Read Device Variables";
    case 142: return "Read Extended Device Info";
    case 149: return "Read process value, optimized for FLOW, TOTs in LONG !!!";
    // The item is shown 1-based, so the first item appears as 01 of the reported total.
    case 150: return Format("Read Sensor Calibration Table (%0.2d/%0.2d)", {FSensorTable.Total, FLastRDWRIndex + 1});
    case 151: return Format("Write Sensor Calibration Table (%0.2d/%0.2d)", {FSensorTable.Total, FLastRDWRIndex + 1});
    case 152: return "Delete Sensor Calibration Table Item";
    case 153: return "Clear Sensor Info";
    case 154: return "Read/Write PWM Calibration";
    case 160: return "OPEN/CLOSE Logger";
    case 161: return "Read Logger Status";
    case 162: return "Clear All Logger record";
    case 163: return "Move Record pointer";
    case 164: return "Read Current Record";
    case 165: return "Read RTC";
    case 166: return "Write RTC";
    case 169: return "read X.Y fldata struct (debug only)";
    case 170: return "Set HW parameter";
    case 171: return "";
    case 181: return "Write Current Test Value (Remote mode only)";
    case 182: return "Write HART Test Signal";
    case 183: return "Relay test";
    case 184: return "Gain test";
    case 190: return "Write Security PSW";
    case 191: return "Perform a Factory Reset";
    // Numbers not listed here, both universal and maker ones, get the base class's name.
    default: return THART_Generic::GetCommandNameStr(cmd);
  }
}
