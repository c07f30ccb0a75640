/*
 * Adapts the maker's generic instrument to the HL600. Its measured-value block carries a sensor
 * temperature that is written through to SV. The block gives pressure/level/temperature mode texts
 * and error texts taken from single bits of the error word. The instrument sets type ID 30 and
 * adds two unit codes. It creates that block and its own additional-status holder, and turns
 * unknown commands into slave errors. Its measurement batch is reduced to the volume read, which
 * fills temperature and current.
 */
#include "devices/hart_qor_hl600.h"

// ---- Measured-value block ----

void THART_QorHL600MeasBlock::ClearMeasValues() {
  THART_QorGenericMeasBlock::ClearMeasValues();
  // The base class is cleared first, then the temperature fields it does not know.
  FTempSensorValue = 0;
  FTempSensorValueUnitCode = 0;
  FTempSensorValueUnitStr.clear();
}

void THART_QorHL600MeasBlock::SetTempSensorValue(float value) {
  BeginUpdate();
  Store(FTempSensorValue, value);
  SetSV(value);
  EndUpdate();
}

void THART_QorHL600MeasBlock::SetTempSensorValueUnitStr(const std::string& unit) {
  BeginUpdate();
  Store(FTempSensorValueUnitStr, unit);
  Store(FSVUnit, unit);
  EndUpdate();
}

void THART_QorHL600MeasBlock::SetTempSensorValueUnitCode(std::uint8_t code) {
  BeginUpdate();
  Store(FTempSensorValueUnitCode, code);
  SetSVUnitCode(code);
  EndUpdate();
}

std::string THART_QorHL600MeasBlock::GetTempSensorValueUnitStr() const {
  // Codes 32 and 33 get fixed degree texts; any other code keeps the text stored from GetDim.
  if (FTempSensorValueUnitCode == 32) return "\u00B0C";
  if (FTempSensorValueUnitCode == 33) return "\u00B0F";
  return FTempSensorValueUnitStr;
}

std::string THART_QorHL600MeasBlock::GetModeStateInStr() const {
  // Only modes 0..2 have texts here; modes 3..7 give "".
  switch (GetModeState()) {
    case 0: return "Pressure";
    case 1: return "Level";
    case 2: return "Temperature";
    default: return "";
  }
}

std::string THART_QorHL600MeasBlock::GetShortModeStateInStr() const {
  switch (GetModeState()) {
    case 0: return "Pres.";
    case 1: return "Lev";
    case 2: return "Temp.";
    default: return "";
  }
}

std::string THART_QorHL600MeasBlock::GetShortStatusStateInStr() const {
  const std::uint16_t e = Fes.error;
  // The lowest set bit is checked first. Error 0x1008 gives "Value out of range", not "Parameter
  // Error".
  if (e & 0x0001) return "Sensor Error";
  if (e & 0x0002) return "Memory Error";
  if (e & 0x0004) return "Programming Error";
  if (e & 0x0008) return "Value out of range";
  // Any bit in 0x0FF0 returns "" before bits 12..14 are looked at, so error 0x1010 gives "".
  if (e & 0x0FF0) return "";
  if (e & 0x1000) return "Parameter Error";
  if (e & 0x2000) return "Current Test Error";
  if (e & 0x4000) return "Value Error";
  return "";
}

std::string THART_QorHL600MeasBlock::GetStatusStateInStr() const {
  // A zero error word gives "Ok". A nonzero word whose bits have no text, such as 0x8000, gives
  // "".
  return Fes.error == 0 ? "Ok" : GetShortStatusStateInStr();
}

// ---- Instrument ----

THART_QorHL600::THART_QorHL600() { FDeviceIdentData->SetTypeID(30); }

std::string THART_QorHL600::GetDim(std::uint8_t code) const {
  // The HL600's own codes are checked before the common table.
  if (code == 240) return "cmH2O";
  if (code == 241) return "mH2O";
  return THART_QorGeneric::GetDim(code);
}

std::unique_ptr<THART_GenericMeasBlock> THART_QorHL600::AllocMeasBlock() {
  // GetHL600MeasBlock's static_cast depends on this override creating the HL600 block.
  return std::make_unique<THART_QorHL600MeasBlock>();
}

std::unique_ptr<TBaseStatusAndErrorHolder> THART_QorHL600::AllocAdditionalTransmitterStatusHolder(std::int32_t) {
  return std::make_unique<TAdditionalTransmitterStatusAndErrorHL600>();
}

bool THART_QorHL600::StatusHolderFitsRevision(const TBaseStatusAndErrorHolder& holder, std::int32_t) const {
  // The revision is ignored. Any holder of the HL600 type fits.
  return dynamic_cast<const TAdditionalTransmitterStatusAndErrorHL600*>(&holder) != nullptr;
}

TComError THART_QorHL600::DispatchCommand(std::uint16_t cmd) {
  const TComError result = THART_QorGeneric::DispatchCommand(cmd);
  // An unknown command is reported as a slave error; every other result passes through unchanged.
  return result == cerr_UNKOWNCMD ? cerr_SLAVEERROR : result;
}

bool THART_QorHL600::Process_RDDEVVAR_VOL() {
  // The last value read is the float at offset 18, bytes 18..21, so fewer than 22 bytes is
  // rejected.
  if (PayloadCount() < 22) return false;
  THART_QorHL600MeasBlock& block = GetHL600MeasBlock();
  // Closed by block.EndUpdate below. The unit text is set before its code, both from byte 9.
  BeginProcessValues(block);
  block.SetTempSensorValueUnitStr(GetDim(PayloadByte(9)));
  block.SetTempSensorValueUnitCode(PayloadByte(9));
  block.SetTempSensorValue(PayloadFloat(10));
  block.SetCurrent(PayloadFloat(18));
  block.EndUpdate();
  DoChange(128);
  return true;
}

void THART_QorHL600::PrepareMeasBatch() {
  ClearBatchList();
  // Replaces the generic five-read batch with the volume read alone.
  AddBatchItem([this] { return RdDevVar_Vol(); });
}
