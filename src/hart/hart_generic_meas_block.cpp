/*
 * Keeps an instrument's latest PV, SV, TV and QV with their units, unit codes and classes, plus
 * loop current and percent of range. Each setter goes through Store, which signals only when the
 * value actually differs. BeginUpdate and EndUpdate nest through a counter, so a batch of setters
 * gives a single OnChanged at the outermost EndUpdate. Registered links are notified before the
 * owner's own callbacks. The XML form writes six elements and loads them back in order, and the
 * block counts as valid only when all six were read.
 */
#include "hart/hart_generic_meas_block.h"

#include <cerrno>
#include <cstdlib>

// The qualified call runs this class's ClearMeasValues.
THART_GenericMeasBlock::THART_GenericMeasBlock() { THART_GenericMeasBlock::ClearMeasValues(); }

// Fields are assigned directly, so clearing sends no notification. Resetting FUpdateCount also
// drops any open bracket without the EndUpdate callbacks.
void THART_GenericMeasBlock::ClearMeasValues() {
  FPV = FSV = FTV = FQV = FCurrent = FPercent = 0;
  FPVUnit.clear();
  FSVUnit.clear();
  FTVUnit.clear();
  FQVUnit.clear();
  FPVUnitCode = FSVUnitCode = FTVUnitCode = FQVUnitCode = 0;
  FPVClass = FSVClass = FTVClass = FQVClass = 0;
  FValid = false;
  FChanged = false;
  FUpdateCount = 0;
}

void THART_GenericMeasBlock::BeginUpdate() {
  // Only the outermost BeginUpdate clears the pending change and notifies listeners; nested calls
  // only raise the count.
  if (FUpdateCount == 0) {
    FChanged = false;
    FEventLinks.ForEach([this](TMeasBlockEventsLink& l) {
      if (l.OnBeginUpdate) l.OnBeginUpdate(*this);
    });
    if (OnBeginUpdate) OnBeginUpdate(*this);
  }
  ++FUpdateCount;
}

void THART_GenericMeasBlock::EndUpdate() {
  // An EndUpdate with no open bracket is ignored. For example, the sequence Begin, Begin, SetPV,
  // End, End leaves the count at 1 after the first End, and only the second End sets the time and
  // fires OnEndUpdate, then OnChanged.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount > 0) return;
  FLastUpdateTime = LocalNow();
  FEventLinks.ForEach([this](TMeasBlockEventsLink& l) {
    if (l.OnEndUpdate) l.OnEndUpdate(*this);
  });
  if (OnEndUpdate) OnEndUpdate(*this);
  if (FChanged) {
    // The flag is cleared before notifying, so a change made inside OnChanged is signalled again
    // on its own.
    FChanged = false;
    RaiseChanged();
  }
}

void THART_GenericMeasBlock::RaiseChanged() {
  FEventLinks.ForEach([this](TMeasBlockEventsLink& l) {
    if (l.OnChanged) l.OnChanged(*this);
  });
  if (OnChanged) OnChanged(*this);
}

void THART_GenericMeasBlock::Changed() {
  FChanged = true;
  // Outside a bracket the change is signalled at once; inside one it waits for the outermost
  // EndUpdate.
  if (FUpdateCount == 0) {
    FChanged = false;
    RaiseChanged();
  }
}

void THART_GenericMeasBlock::SetPV(float value) { Store(FPV, value); }

void THART_GenericMeasBlock::SetPVUnitANDUnitCode(const std::string& unit, std::uint8_t code) {
  // Setting the unit text and code in one bracket yields a single change notice even when both
  // differ.
  BeginUpdate();
  Store(FPVUnit, unit);
  SetPVUnitCode(code);
  EndUpdate();
}

void THART_GenericMeasBlock::SetSVUnitANDUnitCode(const std::string& unit, std::uint8_t code) {
  BeginUpdate();
  Store(FSVUnit, unit);
  SetSVUnitCode(code);
  EndUpdate();
}

void THART_GenericMeasBlock::SetTVUnitANDUnitCode(const std::string& unit, std::uint8_t code) {
  BeginUpdate();
  Store(FTVUnit, unit);
  SetTVUnitCode(code);
  EndUpdate();
}

void THART_GenericMeasBlock::SetQVUnitANDUnitCode(const std::string& unit, std::uint8_t code) {
  BeginUpdate();
  Store(FQVUnit, unit);
  SetQVUnitCode(code);
  EndUpdate();
}

namespace {

struct XmlValue {
  float value = 0;
  std::string unit;
  int unitCode = 0;
  int classCode = 0;
};

bool WriteValue(pugi::xml_node node, const char* name, float value, const std::string& unit, int unitCode,
                int classCode) {
  pugi::xml_node e = node.append_child(name);
  if (!e) return false;
  bool ok = e.append_attribute("Value").set_value(value);
  ok = e.append_attribute("Unit").set_value(unit.c_str()) && ok;
  ok = e.append_attribute("UnitCode").set_value(unitCode) && ok;
  // ClassCode is left out when it is 0, and ReadValue reads a missing ClassCode back as 0. Each
  // attribute is still attempted after a failure, and ok keeps the failure.
  if (classCode != 0) ok = e.append_attribute("ClassCode").set_value(classCode) && ok;
  return ok;
}

bool ParseFloat(const char* text, float& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  // The whole text must be consumed, so "1.5x" fails. Values out of double range fail too, which
  // is why errno is reset first.
  if (*end != '\0' || errno == ERANGE) return false;
  out = static_cast<float>(v);
  return true;
}

bool ParseInt(const char* text, int& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // Only 0..255 is accepted, so the later cast to uint8_t cannot wrap. For example, "256" and "-1"
  // both fail.
  if (*end != '\0' || v < 0 || v > 255) return false;
  out = static_cast<int>(v);
  return true;
}

bool ReadValue(pugi::xml_node node, const char* name, XmlValue& out) {
  pugi::xml_node e = node.child(name);
  if (!e) return false;
  if (!ParseFloat(e.attribute("Value").value(), out.value)) return false;
  if (!ParseInt(e.attribute("UnitCode").value(), out.unitCode)) return false;
  // A missing Unit attribute reads as an empty string and is not an error.
  out.unit = e.attribute("Unit").value();
  pugi::xml_attribute cls = e.attribute("ClassCode");
  // The reset keeps a class read for an earlier variable from carrying over into this one.
  out.classCode = 0;
  if (cls && !ParseInt(cls.value(), out.classCode)) return false;
  return true;
}

}  // namespace

bool THART_GenericMeasBlock::GetMeasValuesInXmlNode(pugi::xml_node node) const {
  if (!node) return false;
  bool ok = WriteValue(node, "PV", FPV, FPVUnit, FPVUnitCode, FPVClass);
  ok = WriteValue(node, "SV", FSV, FSVUnit, FSVUnitCode, FSVClass) && ok;
  ok = WriteValue(node, "TV", FTV, FTVUnit, FTVUnitCode, FTVClass) && ok;
  ok = WriteValue(node, "QV", FQV, FQVUnit, FQVUnitCode, FQVClass) && ok;
  // Current and Percent are always written with fixed unit texts and codes, because the block
  // stores no unit for them.
  ok = WriteValue(node, "Current", FCurrent, "mA", 39, 0) && ok;
  ok = WriteValue(node, "Percent", FPercent, "%", 57, 0) && ok;
  return ok;
}

bool THART_GenericMeasBlock::LoadMeasValuesFromXmlNode(pugi::xml_node node) {
  // The block becomes invalid before any check, so a null node also leaves it invalid.
  FValid = false;
  if (!node) return false;
  BeginUpdate();
  int read = 0;
  XmlValue v;
  struct Var {
    const char* name;
    void (THART_GenericMeasBlock::*setValue)(float);
    void (THART_GenericMeasBlock::*setUnit)(const std::string&, std::uint8_t);
    void (THART_GenericMeasBlock::*setClass)(std::uint8_t);
  };
  static const Var vars[] = {
      {"PV", &THART_GenericMeasBlock::SetPV, &THART_GenericMeasBlock::SetPVUnitANDUnitCode,
       &THART_GenericMeasBlock::SetPVClass},
      {"SV", &THART_GenericMeasBlock::SetSV, &THART_GenericMeasBlock::SetSVUnitANDUnitCode,
       &THART_GenericMeasBlock::SetSVClass},
      {"TV", &THART_GenericMeasBlock::SetTV, &THART_GenericMeasBlock::SetTVUnitANDUnitCode,
       &THART_GenericMeasBlock::SetTVClass},
      {"QV", &THART_GenericMeasBlock::SetQV, &THART_GenericMeasBlock::SetQVUnitANDUnitCode,
       &THART_GenericMeasBlock::SetQVClass},
  };
  for (const Var& var : vars) {
    // Reading stops at the first missing or malformed variable. Variables already stored stay, but
    // the block stays invalid.
    if (!ReadValue(node, var.name, v)) break;
    (this->*var.setValue)(v.value);
    (this->*var.setUnit)(v.unit, static_cast<std::uint8_t>(v.unitCode));
    (this->*var.setClass)(static_cast<std::uint8_t>(v.classCode));
    ++read;
  }
  // Current is read only after all four variables, and Percent only after Current. Their unit
  // texts and codes are ignored.
  if (read == 4 && ReadValue(node, "Current", v)) {
    SetCurrent(v.value);
    ++read;
    if (ReadValue(node, "Percent", v)) {
      SetPercent(v.value);
      ++read;
    }
  }
  // FValid is set before EndUpdate, so listeners notified there already see the final validity.
  FValid = read == 6;
  EndUpdate();
  return FValid;
}
