/*
 * Implements the maker's measured-value block. Clearing resets the maker fields to zero or empty,
 * except the level-percent unit, which is reset to "%". Level and its unit text and code are
 * written through to SV. PV validity follows bit 0 of the error word whenever PV or the
 * error/status pair is set. Setters that touch several fields bracket them in
 * BeginUpdate/EndUpdate, and the composite setters nest those brackets. The text getters turn the
 * mode bits and both words into display strings.
 */
#include "devices/hart_qor_generic_meas_block.h"

#include "core/format.h"

// Inside a constructor a virtual call reaches only this class's version anyway; the qualified name
// makes that explicit.
THART_QorGenericMeasBlock::THART_QorGenericMeasBlock() { THART_QorGenericMeasBlock::ClearMeasValues(); }

void THART_QorGenericMeasBlock::ClearMeasValues() {
  // The base part is cleared first so the generic dynamic variables are reset too.
  THART_GenericMeasBlock::ClearMeasValues();
  FPVValid = false;
  Fes = {};
  FLEV = FLEVPercent = FDIST = FTOT1 = FTOT2 = 0;
  FLEVUnit.clear();
  FDISTUnit.clear();
  FTOTUnit.clear();
  FLEVPercentUnit = "%";
  FLEVUnitCode = FDISTUnitCode = FTOTUnitCode = 0;
}

// FPVValid is true only when bit 0 of the error word is clear. Error 0x0002 gives true; 0x0003
// gives false.
void THART_QorGenericMeasBlock::RecomputePVValid() { Store(FPVValid, (Fes.error & QorError::kPVNotValid) == 0); }

void THART_QorGenericMeasBlock::SetPV(float value) {
  BeginUpdate();
  THART_GenericMeasBlock::SetPV(value);
  RecomputePVValid();
  EndUpdate();
}

void THART_QorGenericMeasBlock::SetES(const THART_ERRSTAT& es) {
  // An unchanged pair returns at once, before Changed() is raised.
  if (es == Fes) return;
  BeginUpdate();
  Fes = es;
  Changed();
  RecomputePVValid();
  EndUpdate();
}

void THART_QorGenericMeasBlock::SetLEV(float value) {
  BeginUpdate();
  Store(FLEV, value);
  SetSV(value);
  EndUpdate();
}

void THART_QorGenericMeasBlock::SetLEVUnit(const std::string& unit) {
  BeginUpdate();
  Store(FLEVUnit, unit);
  // The unit text is mirrored into FSVUnit directly, while the code goes through SetSVUnitCode
  // (279).
  Store(FSVUnit, unit);
  EndUpdate();
}

void THART_QorGenericMeasBlock::SetLEVUnitCode(std::uint8_t code) {
  BeginUpdate();
  Store(FLEVUnitCode, code);
  SetSVUnitCode(code);
  EndUpdate();
}

void THART_QorGenericMeasBlock::SetLEVUnitANDUnitCode(const std::string& unit, std::uint8_t code) {
  BeginUpdate();
  // Going through the single setters makes SV's unit text and code follow as well.
  SetLEVUnit(unit);
  SetLEVUnitCode(code);
  EndUpdate();
}

void THART_QorGenericMeasBlock::SetDISTUnitANDUnitCode(const std::string& unit, std::uint8_t code) {
  BeginUpdate();
  Store(FDISTUnit, unit);
  // SetDISTUnitCode is virtual, so a derived block's override takes the code.
  SetDISTUnitCode(code);
  EndUpdate();
}

void THART_QorGenericMeasBlock::SetTOTUnitANDUnitCode(const std::string& unit, std::uint8_t code) {
  BeginUpdate();
  Store(FTOTUnit, unit);
  SetTOTUnitCode(code);
  EndUpdate();
}

std::string THART_QorGenericMeasBlock::GetModeStateInStr() const {
  static const char* const kTexts[] = {"Distance", "Level", "Level %", "Volume", "Volume %", "Flow", "Mass"};
  const int mode = GetModeState();
  // The mode is the low three status bits (0..7). Only 0..6 have texts, so 7 gives "". Status
  // 0x0013 gives mode 3, "Volume".
  return mode < 7 ? kTexts[mode] : "";
}

std::string THART_QorGenericMeasBlock::GetShortModeStateInStr() const {
  static const char* const kTexts[] = {"Dist", "Lev", "Lev%", "Vol", "Vol%", "Flow", "Mass"};
  const int mode = GetModeState();
  return mode < 7 ? kTexts[mode] : "";
}

std::string THART_QorGenericMeasBlock::GetStatusStateInStr() const {
  // Error 5 with status 18 gives "Error: 5, Status: 18".
  return "Error:" + Format(" %d, ", {static_cast<unsigned>(Fes.error)}) + "Status:" +
         Format(" %d", {static_cast<unsigned>(Fes.status)});
}

std::string THART_QorGenericMeasBlock::GetShortStatusStateInStr() const { return GetStatusStateInStr(); }

std::string THART_QorGenericMeasBlock::GetRelayStateInStr() const {
  // Bit 7 of the status word (0x0080) selects the text.
  return GetRelayState() ? "Relay energised" : "Relay de-energised";
}
