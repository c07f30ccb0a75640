/*
 * Converts both output values to mbar using the instrument's unit code, then grades them against
 * the sensor limits, the minimum span and the warning span, and returns a verdict with its
 * message. The limit test comes first and returns at once; the span tests run only on values that
 * lie inside the limits.
 */
#include "windows/hl600_output_range_check.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"

namespace {
constexpr double kMbarPerMmH2O = 0.0980665;
}  // namespace

double HL600PressureToMbar(double value, int unitCode) {
  switch (unitCode) {
    case 1: return value * 68.9475728001037;
    // The mmH2O factor is the base; codes 4 and 5 scale it by 10 and by 1000.
    case 2: return value * kMbarPerMmH2O;
    case 3: return value * 29.89066900004261;
    case 4: return value * 10 * kMbarPerMmH2O;
    case 5: return value * 1000 * kMbarPerMmH2O;
    default: return value;
  }
}

THL600RangeCheck CheckHL600OutputRange(const THL600OutputRange& range) {
  const double v4 = HL600PressureToMbar(range.Value4mA, range.UnitCode);
  const double v20 = HL600PressureToMbar(range.Value20mA, range.UnitCode);
  THL600RangeCheck check;
  // The test is written as a negated conjunction, so a NaN value, which fails every comparison,
  // also counts as out of range.
  if (!(range.Lower <= std::min(v4, v20) && std::max(v4, v20) <= range.Upper)) {
    check.Verdict = hrv_OutOfRange;
    check.Message = "The entered output current values are wrong, outside of the possible measuring range!";
    return check;
  }
  const double span = std::fabs(v20 - v4);
  const double fullScale = std::fabs(range.Upper - range.Lower);
  // For example, limits -1000 and 1000 give a full scale of 2000; with MinSpan 0.05, any span
  // under 100 mbar is refused.
  if (fullScale * range.MinSpan > span) {
    check.Verdict = hrv_SpanTooSmall;
    check.Message = Format(
        "The entered output current values are wrong, the span value is too small!\r\nThe possible minimum span value of full "
        "scale is %0.2f %%.",
        {range.MinSpan});
  } else if (fullScale * range.WarnSpan > span) {
    check.Verdict = hrv_SpanCloseToMinimum;
    check.Message = Format(
        "Attention to the specified output current values is close to the minimum possible span value!\r\nThe possible "
        "minimum span value of full scale is %0.2f %%.",
        {range.MinSpan});
  }
  // Inside the limits and with a span at or above the warning share, the default hrv_Ok is
  // returned with an empty message.
  return check;
}
