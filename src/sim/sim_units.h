#pragma once
// Engineering units the simulated instruments know, grouped in families that convert into each
// other (length, volume, pressure, temperature, ...). A value in unit u is base = u * Scale +
// Offset in the family's base unit.
#include <cstdint>

enum class TSimUnitFamily { None, Length, Volume, Pressure, Temperature, Percent, Current, Time };

TSimUnitFamily SimUnitFamily(std::uint8_t unitCode);
// Converts between two units of one family; false (and `out` untouched) otherwise.
bool SimConvertUnit(double value, std::uint8_t from, std::uint8_t to, double& out);
double SimToBase(double value, std::uint8_t unit);
double SimFromBase(double base, std::uint8_t unit);

// Unit codes used by the simulator.
enum : std::uint8_t {
  kUnitPsi = 6, kUnitBar = 7, kUnitMbar = 8, kUnitPa = 11, kUnitKPa = 12,
  kUnitDegC = 32, kUnitDegF = 33, kUnitKelvin = 35, kUnitMa = 39,
  kUnitGallon = 40, kUnitLiter = 41, kUnitCubicMeter = 43, kUnitFeet = 44, kUnitMeter = 45,
  kUnitInch = 47, kUnitCm = 48, kUnitMm = 49, kUnitSecond = 51, kUnitPercent = 57, kUnitCubicFeet = 112,
};
