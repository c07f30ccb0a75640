/*
 * A table gives each unit code a family, a scale and an offset into the family's base unit, and
 * Find searches it in order. SimToBase and SimFromBase pass values of unknown codes through
 * unchanged. SimConvertUnit goes through the base unit and refuses codes that are unknown or from
 * different families.
 */
#include "sim/sim_units.h"

namespace {

struct UnitInfo {
  std::uint8_t Code;
  TSimUnitFamily Family;
  double Scale;
  double Offset;
};

// For example 212 degF gives 212·5/9 − 32·5/9 = 100 degC, and 300 in the Kelvin row gives 26.85.
constexpr UnitInfo kUnits[] = {
    {kUnitMeter, TSimUnitFamily::Length, 1.0, 0.0},
    {kUnitFeet, TSimUnitFamily::Length, 0.3048, 0.0},
    {kUnitInch, TSimUnitFamily::Length, 0.0254, 0.0},
    {kUnitCm, TSimUnitFamily::Length, 0.01, 0.0},
    {kUnitMm, TSimUnitFamily::Length, 0.001, 0.0},
    {kUnitCubicMeter, TSimUnitFamily::Volume, 1.0, 0.0},
    {kUnitLiter, TSimUnitFamily::Volume, 0.001, 0.0},
    {kUnitGallon, TSimUnitFamily::Volume, 0.003785411784, 0.0},
    {kUnitCubicFeet, TSimUnitFamily::Volume, 0.028316846592, 0.0},
    {kUnitKPa, TSimUnitFamily::Pressure, 1.0, 0.0},
    {kUnitPa, TSimUnitFamily::Pressure, 0.001, 0.0},
    {kUnitBar, TSimUnitFamily::Pressure, 100.0, 0.0},
    {kUnitMbar, TSimUnitFamily::Pressure, 0.1, 0.0},
    {kUnitPsi, TSimUnitFamily::Pressure, 6.894757293168, 0.0},
    {kUnitDegC, TSimUnitFamily::Temperature, 1.0, 0.0},
    {kUnitDegF, TSimUnitFamily::Temperature, 5.0 / 9.0, -32.0 * 5.0 / 9.0},
    {kUnitKelvin, TSimUnitFamily::Temperature, 1.0, -273.15},
    {kUnitPercent, TSimUnitFamily::Percent, 1.0, 0.0},
    {kUnitMa, TSimUnitFamily::Current, 1.0, 0.0},
    {kUnitSecond, TSimUnitFamily::Time, 1.0, 0.0},
};

const UnitInfo* Find(std::uint8_t code) {
  for (const UnitInfo& u : kUnits)
    if (u.Code == code) return &u;
  return nullptr;
}

}  // namespace

TSimUnitFamily SimUnitFamily(std::uint8_t unitCode) {
  const UnitInfo* u = Find(unitCode);
  return u ? u->Family : TSimUnitFamily::None;
}

double SimToBase(double value, std::uint8_t unit) {
  const UnitInfo* u = Find(unit);
  return u ? value * u->Scale + u->Offset : value;
}

double SimFromBase(double base, std::uint8_t unit) {
  const UnitInfo* u = Find(unit);
  // This is the inverse of SimToBase; for example 100 degC gives (100 + 17.78) / 0.5556 = 212
  // degF.
  return u ? (base - u->Offset) / u->Scale : base;
}

bool SimConvertUnit(double value, std::uint8_t from, std::uint8_t to, double& out) {
  const UnitInfo* a = Find(from);
  const UnitInfo* b = Find(to);
  // On refusal, `out` keeps its old value.
  if (!a || !b || a->Family != b->Family) return false;
  // For example 1 bar gives 100 kPa, which gives 1000 mbar.
  out = SimFromBase(SimToBase(value, from), to);
  return true;
}
