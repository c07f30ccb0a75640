#pragma once
// The measuring side of a simulated instrument: its device variables, which of them are the
// dynamic variables (PV, SV, TV, QV), the PV's range and the analog output. Values move over
// time in a believable and repeatable way: a slow sine around a base value plus small noise
// that depends only on the clock and a seed, so a test on virtual time sees the same values on
// every run.
#include "sim/sim_units.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct SimDeviceVariable {
  std::uint8_t Code = 0;
  std::uint8_t Classification = 0;  // 64 temperature, 65 pressure, 68 volume, 69 length, 0 none
  std::uint8_t Family = 250;        // 250: not used
  std::uint8_t UnitCode = kUnitMeter;
  // The value in the base unit of its family (metre, cubic metre, kPa, degC, percent):
  // Base + Swing * sin(2 pi t / PeriodMs + Phase) + Noise * (a repeatable random number in -1..1),
  // or Factor times the value of the variable `Follows` (a volume that follows a level).
  double Base = 0.0;
  double Swing = 0.0;
  double PeriodMs = 600000.0;
  double Phase = 0.0;
  double Noise = 0.0;
  int Follows = -1;
  double Factor = 1.0;
  std::optional<double> Forced;  // a fixed value (base unit) instead of the moving one
  double ZeroOffset = 0.0;       // added by the zero trim
  // Sensor information, base unit.
  double UpperLimit = 10.0;
  double LowerLimit = 0.0;
  double MinSpan = 0.1;
  std::uint32_t SensorSerial = 0;
  float Damping = 1.0f;                    // seconds
  std::uint32_t AcquisitionPeriod = 32000;  // 1/32 ms
  std::uint8_t Properties = 0;
};

struct SimOutput {
  double UpperRange = 10.0;  // base unit of the PV
  double LowerRange = 0.0;
  std::uint8_t AlarmSelect = 0;  // 0 high, 1 low
  std::uint8_t TransferFunction = 0;  // 0 linear, 1 square root
  std::uint8_t WriteProtect = 0;      // 1 protected
  std::uint8_t AnalogChannelFlags = 0;
  std::optional<float> FixedCurrent;  // mA, while in fixed-current mode
  float DacZeroTrim = 0.0f;
  float DacGainTrim = 0.0f;
};

class SimProcess {
public:
  std::vector<SimDeviceVariable> Variables;
  std::array<std::uint8_t, 4> Assignment{0, 1, 2, 3};  // device variable codes of PV, SV, TV, QV
  SimOutput Output;
  std::uint32_t Seed = 1;
  bool Alarm = false;  // the output goes to its alarm current

  SimDeviceVariable* Variable(int code);
  const SimDeviceVariable* Variable(int code) const;
  // How many dynamic variables the instrument has (1..4).
  int DynamicCount() const;
  // The variable mapped to the PV (a spare one when the mapping names no variable).
  SimDeviceVariable& Pv();
  const SimDeviceVariable& Pv() const { return const_cast<SimProcess*>(this)->Pv(); }

  // Value of a device variable at `nowMs`, in the base unit or in its own unit.
  double BaseValue(int code, std::int64_t nowMs) const;
  double Value(int code, std::int64_t nowMs) const;

  double PercentOfRange(std::int64_t nowMs) const;
  // The loop current the output drives (fixed, alarm, or following the PV between 3.8 and
  // 20.5 mA); `saturated` tells whether it was clipped.
  double LoopCurrent(std::int64_t nowMs, bool multidrop, bool* saturated = nullptr) const;
  bool OutOfLimits(int code, std::int64_t nowMs) const;

private:
  SimDeviceVariable spare_;
};
