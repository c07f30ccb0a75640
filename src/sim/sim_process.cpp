/*
 * Device variables are found by code and given values in their family's base unit. BaseValue uses
 * a forced value, a followed variable times a factor, or a sine around a base, and adds the zero
 * offset in each case. Jitter gives repeatable noise from the seed, the variable code and the 250
 * ms step. Value converts into the variable's own unit. PercentOfRange, LoopCurrent and
 * OutOfLimits compare the PV's base value with the output range and the sensor limits.
 */
#include "sim/sim_process.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A repeatable number in -1..1 from a seed, a variable and a 250 ms time step.
double Jitter(std::uint32_t seed, int code, std::int64_t nowMs) {
  // Within one 250 ms step the same seed and code give the same number.
  std::uint64_t x = (static_cast<std::uint64_t>(seed) << 32) ^ (static_cast<std::uint64_t>(code) << 24) ^
                    static_cast<std::uint64_t>(nowMs / 250);
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  // The remainder 0..20000 maps to -1..1; for example 15000 gives 0.5.
  return static_cast<double>(x % 20001) / 10000.0 - 1.0;
}

}  // namespace

SimDeviceVariable* SimProcess::Variable(int code) {
  // With duplicate codes, the first match wins.
  for (SimDeviceVariable& v : Variables)
    if (v.Code == code) return &v;
  return nullptr;
}

const SimDeviceVariable* SimProcess::Variable(int code) const {
  return const_cast<SimProcess*>(this)->Variable(code);
}

SimDeviceVariable& SimProcess::Pv() {
  // When the PV mapping names no variable, the first variable is used, or spare_ if there are
  // none.
  if (SimDeviceVariable* pv = Variable(Assignment[0])) return *pv;
  return Variables.empty() ? spare_ : Variables.front();
}

int SimProcess::DynamicCount() const {
  // An instrument without variables still reports one dynamic variable.
  return std::clamp(static_cast<int>(Variables.size()), 1, 4);
}

double SimProcess::BaseValue(int code, std::int64_t nowMs) const {
  const SimDeviceVariable* v = Variable(code);
  if (!v) return 0.0;
  double value;
  if (v->Forced) {
    value = *v->Forced;
  } else if (v->Follows >= 0 && v->Follows != code) {
    const SimDeviceVariable* source = Variable(v->Follows);
    // Following is one level deep: a missing source, or a source that itself follows another,
    // counts as 0. Base and Swing are not used here.
    value = (source && source->Follows < 0 ? BaseValue(v->Follows, nowMs) : 0.0) * v->Factor;
    value += v->Noise * Jitter(Seed, code, nowMs);
  } else {
    // The 1 ms floor keeps a zero or negative period from dividing by zero.
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(nowMs) / std::max(1.0, v->PeriodMs) + v->Phase;
    value = v->Base + v->Swing * std::sin(angle) + v->Noise * Jitter(Seed, code, nowMs);
  }
  // The zero offset applies to forced values as well.
  return value + v->ZeroOffset;
}

double SimProcess::Value(int code, std::int64_t nowMs) const {
  const SimDeviceVariable* v = Variable(code);
  return v ? SimFromBase(BaseValue(code, nowMs), v->UnitCode) : 0.0;
}

double SimProcess::PercentOfRange(std::int64_t nowMs) const {
  const double span = Output.UpperRange - Output.LowerRange;
  if (span == 0.0) return 0.0;
  // For example a range of 0..10 with a base value of 2.5 gives 25 %.
  return (BaseValue(Assignment[0], nowMs) - Output.LowerRange) / span * 100.0;
}

double SimProcess::LoopCurrent(std::int64_t nowMs, bool multidrop, bool* saturated) const {
  if (saturated) *saturated = false;
  // The order of precedence is fixed current, multidrop (4 mA), alarm (3.6 or 21 mA), then the PV.
  if (Output.FixedCurrent) return *Output.FixedCurrent;
  if (multidrop) return 4.0;
  if (Alarm) return Output.AlarmSelect == 1 ? 3.6 : 21.0;
  double fraction = PercentOfRange(nowMs) / 100.0;
  // For example 25 % becomes 0.5, which gives 12 mA.
  if (Output.TransferFunction == 1) fraction = fraction > 0.0 ? std::sqrt(fraction) : 0.0;
  const double current = 4.0 + 16.0 * fraction;
  // For example 110 % gives 21.6 mA, which is clipped to 20.5 and reported as saturated.
  const double clipped = std::clamp(current, 3.8, 20.5);
  if (saturated) *saturated = clipped != current;
  return clipped;
}

bool SimProcess::OutOfLimits(int code, std::int64_t nowMs) const {
  const SimDeviceVariable* v = Variable(code);
  if (!v) return false;
  const double value = BaseValue(code, nowMs);
  // Limits are compared in the base unit; a NaN value is never out of limits.
  return value > v->UpperLimit || value < v->LowerLimit;
}
