/*
 * Builds the HL600 application frame on top of the generic field frame. The unit field's items are
 * not fixed: they come from the current unit table, which is indexed by operating mode (the
 * pressure or the level lists) and by calculation system. When the instrument's P10 code arrives,
 * ShowValue finds the mode and system that hold it and sets them quietly before filling the unit
 * list. When the user changes mode or system, the list is refilled and the resulting unit code is
 * reported together with the change.
 */
#include "windows/hl600_application_frame.h"

namespace {
const QString kMode = "OperatingMode_ItemIndex";
const QString kSystem = "CalculationSystem_ItemIndex";
const QString kUnit = "P10Value";

std::vector<TQorFieldDesc> Fields() {
  return {
      {kMode, "Operating mode:", TQorFieldKind::Choice,
       {"Pressure measurement", "Level measurement (Hydrostatic pressure)"}},
      {kSystem, "Calculation system:", TQorFieldKind::Choice, {}},
      {kUnit, "Engineering unit:", TQorFieldKind::CodedChoice, {}},
      {"DampingTime", "Damping time:", TQorFieldKind::Real, {}, TQorUnitRole::Fixed, "sec", 1,
       THL600ApplicationFrame::kDampingGroup},
  };
}

// Takes the text after the last '=', so "bar=3" gives 3. An item without '=' is read whole.
int CodeOf(const QString& item) { return item.mid(item.lastIndexOf('=') + 1).toInt(); }
}  // namespace

THL600ApplicationFrame::THL600ApplicationFrame(QWidget* parent)
    : TQorFieldFrame("TApplication_Frame_HL600", Fields(), parent) {
  // FTable starts at 0, so this first call passes the early return and loads table 1.
  SetUnitTable(1);
}

// Pressure lists are searched before level lists, and systems in order, so a code held in several
// lists resolves to the first match.
bool THL600ApplicationFrame::Locate(int code, int& mode, int& system) const {
  for (int m = 0; m < 2; ++m)
    for (int s = 0; s < FUnits.Systems.size(); ++s)
      for (const QString& item : (m == 0 ? FUnits.PressureUnits : FUnits.LevelUnits)[s])
        if (CodeOf(item) == code) {
          mode = m;
          system = s;
          return true;
        }
  return false;
}

void THL600ApplicationFrame::FillUnits(int code) {
  // A negative mode falls back to 0; any other nonzero mode picks the level lists.
  const int mode = qMax(0, static_cast<int>(Value(kMode)));
  // Clamps the shown system into the table; for example an index of 5 with three systems becomes
  // 2.
  const int system = qBound(0, static_cast<int>(Value(kSystem)), static_cast<int>(FUnits.Systems.size()) - 1);
  const QStringList& units = (mode == 0 ? FUnits.PressureUnits : FUnits.LevelUnits)[system];
  SetItems(kUnit, units);
  bool found = false;
  for (const QString& item : units) found = found || CodeOf(item) == code;
  // Keeps `code` when the new list has it, otherwise selects the list's first unit, or -1 when the
  // list is empty.
  SetQuietly(kUnit, found ? code : (units.isEmpty() ? -1 : CodeOf(units.first())));
}

void THL600ApplicationFrame::SetUnitTable(int table) {
  if (table == FTable) return;
  // The code is read before the table changes, so it can be shown again under the new table.
  const int code = UnitCode();
  FTable = table;
  FUnits = HL600UnitTable(table);
  SetItems(kSystem, FUnits.Systems);
  // Re-locates the old code in the new table's lists; a unit the new table lacks is shown as none.
  ShowValue(kUnit, code);
}

void THL600ApplicationFrame::ShowValue(const QString& property, double value) {
  // Only the unit is handled here; mode and system are derived from it.
  if (property != kUnit) return TQorFieldFrame::ShowValue(property, value);
  int mode = 0, system = 0;
  const int code = static_cast<int>(value);
  if (Locate(code, mode, system)) {
    SetQuietly(kMode, mode);
    SetQuietly(kSystem, system);
    FillUnits(code);
  } else {
    // A unit this firmware's table does not offer: shown as none rather than as another unit.
    SetItems(kUnit, {});
    SetQuietly(kUnit, -1);
  }
}

void THL600ApplicationFrame::UserChanged(const QString& property, double value) {
  if (property == kMode || property == kSystem) {
    // The refill keeps the current unit if the new list has it; otherwise the list's first unit is
    // taken, and that code is the one reported.
    FillUnits(UnitCode());
    TQorFieldChanges changes;
    // A system change is reported only through the unit code it leads to, while a mode change is
    // reported as well.
    if (property == kMode) changes.append({kMode, value});
    changes.append({kUnit, static_cast<double>(UnitCode())});
    return Report(changes);
  }
  TQorFieldFrame::UserChanged(property, value);
}
