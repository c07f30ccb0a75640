/*
 * Adapts the echo-map instrument to the K210. Command 141 is registered at construction and fills
 * the whole K210 measured-value block in one answer. That command is the measurement, status and
 * start-info batch. Error texts come from a 16-entry table indexed by bit number, and the lowest
 * set bit wins. The background-image batch writes parameter 49, then repeats command 141 until the
 * status bit shows the wanted state or a poll counter runs out. Unknown commands are turned into
 * slave errors.
 */
#include "devices/hart_qor_k210.h"

namespace {

constexpr std::uint16_t kCmdRdDevVarExt = 141;
constexpr int kParamBkgImage = 49;

struct ErrorText {
  const char* Short;
  const char* Long;
};

// Entry n belongs to bit n of the error word; bit 10 has empty texts.
constexpr ErrorText kK210Errors[16] = {
    {"Err2", "No Echo"},
    {"Err3", "Hardware error (EEPROM communication error)"},
    {"Err16", "Parameter checksum error"},
    {"Err13", "Linearization table error: monotonicity error in the input (level) side of the table"},
    {"Err14", "Linearization table error: monotonicity error in the output (volume or mass) side of the table"},
    {"Err12", "Linearization error: Less than two items are in the table"},
    {"Err15", "Linearization table error: The measured level is greater than the highest level of the table's input side"},
    {"Err18", "Hardware error (Analogue card failure)"},
    {"Err7", "Sensor or calibration error (Measured value is in the far-blocking zone)"},
    {"Err5", "Sensor or calibration error (Measured value is in the close-end dead-zone)"},
    {"", ""},
    {"Temp. Error", "Temperature sensor error"},
    {"Err4", "Display overflow"},
    {"Relay Error", "Relay error (hardware error)"},
    {"Err17", "Incorrect parameter values. Stored parameters are damaged (Automatically corrected internal error)"},
    {"Calibration error", "Sensor calibration error"},
};

const ErrorText* FirstError(std::uint16_t error) {
  // Bits are tried from 0 upward, so error 0x0006 gives the bit-1 entry, "Err3". Zero gives
  // nullptr.
  for (int bit = 0; bit < 16; ++bit)
    if (error & (1u << bit)) return &kK210Errors[bit];
  return nullptr;
}

std::string TemperatureUnit(std::uint8_t code, const std::string& text) {
  // Codes 32 and 33 get fixed degree texts; any other code keeps the received text.
  if (code == 32) return "\u00B0C";
  if (code == 33) return "\u00B0F";
  return text;
}

}  // namespace

// ---- Measured-value block ----

void THART_QorK210MeasBlock::ClearMeasValues() {
  THART_QorGenericMeasBlock::ClearMeasValues();
  FWarningBits = 0;
  FBaseUnitCode = FSensorTempUnitCode = 0;
  FBaseUnit.clear();
  FSensorTempUnit.clear();
  FBaseValue = FSensorTemp = FSensorPercentRange = 0;
  FSensorPercentRangeExt = FOutputPercentRangeExt = 0;
}

void THART_QorK210MeasBlock::SetLEVDISTUnitANDUnitCode(const std::string& unit, std::uint8_t code) {
  BeginUpdate();
  // Through SetLEVUnitANDUnitCode the shared unit also becomes SV's unit.
  SetLEVUnitANDUnitCode(unit, code);
  SetDISTUnitANDUnitCode(unit, code);
  EndUpdate();
}

void THART_QorK210MeasBlock::SetBaseUnitANDUnitCode(const std::string& unit, std::uint8_t code) {
  BeginUpdate();
  Store(FBaseUnit, unit);
  Store(FBaseUnitCode, code);
  EndUpdate();
}

void THART_QorK210MeasBlock::SetSensorTempUnitANDUnitCode(const std::string& unit, std::uint8_t code) {
  BeginUpdate();
  Store(FSensorTempUnit, unit);
  Store(FSensorTempUnitCode, code);
  EndUpdate();
}

std::string THART_QorK210MeasBlock::GetSensorTempUnit() const {
  return TemperatureUnit(FSensorTempUnitCode, FSensorTempUnit);
}

std::string THART_QorK210MeasBlock::GetShortStatusStateInStr() const {
  const ErrorText* e = FirstError(Fes.error);
  // Bit 10 alone gives "", since its short text is empty.
  return e ? e->Short : "";
}

std::string THART_QorK210MeasBlock::GetStatusStateInStr() const {
  const ErrorText* e = FirstError(Fes.error);
  // With no error bit set, status bit 12 (kHold) turns "Ok" into "Ok-Hold".
  if (!e) return (Fes.status & QorStatus::kHold) ? "Ok-Hold" : "Ok";
  if (*e->Long == '\0') return e->Short;
  // Bit 0 gives "Err2 -> No Echo".
  return std::string(e->Short) + " -> " + e->Long;
}

// ---- Instrument ----

THART_QorK210::THART_QorK210() {
  FDeviceIdentData->SetTypeID(12);
  // Limits the linearisation table to kVMTMaxSizeK210 (99) items.
  ResizeVMTLimit(kVMTMaxSizeK210);
  // Command 141 answers reach Process_RDDEVVAREXT through this handler.
  SetMakerCommandHandler(kCmdRdDevVarExt, [this] { return Process_RDDEVVAREXT(); });
}

std::unique_ptr<THART_GenericMeasBlock> THART_QorK210::AllocMeasBlock() {
  return std::make_unique<THART_QorK210MeasBlock>();
}

TComError THART_QorK210::DispatchCommand(std::uint16_t cmd) {
  const TComError result = THART_QorGenWithEchoMap::DispatchCommand(cmd);
  // An unknown command is reported as a slave error; other results pass through.
  return result == cerr_UNKOWNCMD ? cerr_SLAVEERROR : result;
}

bool THART_QorK210::RdDeviceVariablesExt_K210_CMD141() { return SimpleLongRequest(kCmdRdDevVarExt); }

bool THART_QorK210::Process_RDDEVVAR_VOL() {
  // The float at offset 18 ends at byte 21, so 22 bytes are needed.
  if (PayloadCount() < 22) return false;
  THART_QorK210MeasBlock& block = GetK210MeasBlock();
  BeginProcessValues(block);
  block.SetSensorTempUnitANDUnitCode(GetDim(PayloadByte(9)), PayloadByte(9));
  block.SetSensorTemp(PayloadFloat(10));
  block.SetSensorPercentRange(PayloadFloat(14));
  block.SetCurrent(PayloadFloat(18));
  block.EndUpdate();
  DoChange(128);
  return true;
}

bool THART_QorK210::Process_RDDEVVAR_FLOW() {
  if (PayloadCount() < 23) return false;
  THART_QorK210MeasBlock& block = GetK210MeasBlock();
  BeginProcessValues(block);
  block.SetSensorTempUnitANDUnitCode(GetDim(PayloadByte(9)), PayloadByte(9));
  block.SetSensorTemp(PayloadFloat(10));
  block.EndUpdate();
  DoChange(129);
  return true;
}

bool THART_QorK210::Process_RDDEVVAREXT() {
  // The last byte read is byte 44: the answer must hold 45 bytes.
  if (PayloadCount() < 45) return false;
  // The error/status pair is kept on the device in FErrStat as well as in the block.
  FErrStat = ReadES();
  THART_QorK210MeasBlock& block = GetK210MeasBlock();
  block.BeginUpdate();
  block.SetValidState(true);
  block.SetES(FErrStat);
  // Bytes 4 and 5 form the warning word, high byte first: 0x01, 0x02 gives 0x0102.
  block.SetWarningBits(static_cast<std::uint16_t>(PayloadByte(4) << 8 | PayloadByte(5)));
  // Each group is a unit byte followed by 4-byte floats. PV uses 6/7, base 11/12, level and
  // distance 16/17/21, totalisers 25/26/30, temperature 34/35, and current is at 39.
  block.SetPVUnitANDUnitCode(GetDim(PayloadByte(6)), PayloadByte(6));
  block.SetPV(PayloadFloat(7));
  block.SetBaseUnitANDUnitCode(GetDim(PayloadByte(11)), PayloadByte(11));
  block.SetBaseValue(PayloadFloat(12));
  // One unit byte serves level and distance. Through SetLEV the level also becomes SV.
  block.SetLEVDISTUnitANDUnitCode(GetDim(PayloadByte(16)), PayloadByte(16));
  block.SetLEV(PayloadFloat(17));
  block.SetDIST(PayloadFloat(21));
  block.SetTOTUnitANDUnitCode(GetDim(PayloadByte(25)), PayloadByte(25));
  block.SetTOT1(PayloadFloat(26));
  block.SetTOT2(PayloadFloat(30));
  block.SetSensorTempUnitANDUnitCode(GetDim(PayloadByte(34)), PayloadByte(34));
  block.SetSensorTemp(PayloadFloat(35));
  block.SetCurrent(PayloadFloat(39));
  block.SetSensorPercentRangeExt(PayloadByte(43));
  block.SetOutputPercentRangeExt(PayloadByte(44));
  block.EndUpdate();
  DoChange(kCmdRdDevVarExt);
  return true;
}

void THART_QorK210::PrepareMeasBatch() {
  ClearBatchList();
  // Command 141 alone replaces the generic reads, since it carries all measured values.
  AddBatchItem([this] { return RdDeviceVariablesExt_K210_CMD141(); });
}

void THART_QorK210::AddBatchTo_GetDeviceStatusBatch() {
  AddBatchItem([this] { return RdDeviceVariablesExt_K210_CMD141(); });
}

void THART_QorK210::AddBatchTo_StartInfoBatch() {
  AddBatchItem([this] { return RdDeviceVariablesExt_K210_CMD141(); });
}

void THART_QorK210::SelectEchoMapParameters() {
  THART_QorGenWithEchoMap::SelectEchoMapParameters();
  // Parameter 29 is checked in addition to the echo-map selection.
  SetParamChecked(29, true);
}

void THART_QorK210::PrepareBkgImageBatch(bool save) {
  ClearBatchList();
  // The counter is refilled on every prepare, so each save or clear gets the full poll count.
  FBkgImageTimeOutCounter = kBkgImageTimeOut;
  AddBatchItem([this] { return RdDeviceVariablesExt_K210_CMD141(); });
  AddBatchItem([this] { return EnterRemote(); });
  AddBatchItem([this, save] {
    // P49 gets 1 for save and 2 for clear. It is marked checked and then written.
    SetParam(kParamBkgImage, save ? 1.0f : 2.0f);
    SetParamChecked(kParamBkgImage, true);
    return WrParam(kParamBkgImage);
  });
  AddBatchItem([this] { return ExitRemote(); });
  AddBatchItem([this] { return RdDeviceVariablesExt_K210_CMD141(); },
               [this, save]() -> std::uint8_t {
                 // Reading stops once the status bit matches the request: present for save, absent
                 // for clear.
                 if (IsBkgImagePresent() == save) return kNoIndex;
                 // Starting from 50, each unmatched poll counts down; the poll that brings it to 0
                 // stops. That is at most 50 reads. A counter already at 0 stops without wrapping.
                 if (FBkgImageTimeOutCounter == 0 || --FBkgImageTimeOutCounter == 0) return kNoIndex;
                 // Any value other than kNoIndex repeats the command 141 read.
                 return FBkgImageTimeOutCounter;
               });
}

std::string THART_QorK210::GetCommandNameStr(std::uint16_t cmd) const {
  // Command 141 has its own name; other commands keep the echo-map names.
  if (cmd == kCmdRdDevVarExt) return "Read Device variables (EXT)";
  return THART_QorGenWithEchoMap::GetCommandNameStr(cmd);
}
