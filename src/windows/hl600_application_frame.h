#pragma once
// The HL600's application frame: the operating mode (pressure or hydrostatic level), the
// calculation system and the unit, which together give the engineering-unit code (P10), and
// the damping of newer firmware. Which units exist depends on the firmware's unit table.
#include "windows/qor_basic_layout.h"
#include "windows/qor_field_frame.h"

class THL600ApplicationFrame : public TQorFieldFrame {
  Q_OBJECT
public:
  static constexpr const char* kDampingGroup = "Damping";
  explicit THL600ApplicationFrame(QWidget* parent = nullptr);

  // Unit table 1, 2 or 3; the unit shown stays when the new table has it.
  void SetUnitTable(int table);
  int UnitTable() const { return FTable; }
  // The engineering-unit code chosen (-1 when none).
  int UnitCode() const { return static_cast<int>(Value("P10Value")); }
  bool Metric() const { return Value("CalculationSystem_ItemIndex") != 1; }
  void ShowValue(const QString& property, double value) override;

protected:
  void UserChanged(const QString& property, double value) override;

private:
  // Fills the unit list for the mode and system shown and selects `code` (or the first unit).
  void FillUnits(int code);
  // Mode and system whose unit list holds `code`; false when this table has no such unit.
  bool Locate(int code, int& mode, int& system) const;

  THL600UnitTable FUnits;
  int FTable = 0;
};
