#pragma once
// The check the HL600 programming window makes before "Send" in its new-firmware mode: the 4 mA
// and 20 mA values of the outputs, converted to mbar, must lie inside the sensor's limits and
// span at least the sensor's minimum share of its full scale. Without Qt.
#include <string>

// `value` in the instrument's own pressure unit `unitCode` (its P10) in mbar: 1 psi, 2 mmH2O,
// 3 ftH2O, 4 cmH2O, 5 mH2O; every other code is taken as mbar already.
double HL600PressureToMbar(double value, int unitCode);

enum THL600RangeVerdict {
  hrv_Ok,
  hrv_OutOfRange,          // error: the Send stops
  hrv_SpanTooSmall,        // error: the Send stops
  hrv_SpanCloseToMinimum,  // warning: the Send goes on
};

struct THL600RangeCheck {
  THL600RangeVerdict Verdict = hrv_Ok;
  std::string Message;  // empty for hrv_Ok
  bool StopsSend() const { return Verdict == hrv_OutOfRange || Verdict == hrv_SpanTooSmall; }
};

struct THL600OutputRange {
  double Value4mA = 0, Value20mA = 0;  // the outputs frame's values, in the unit below
  int UnitCode = 0;                    // P10
  double Lower = 0, Upper = 0;         // the sensor's limits in mbar (P20, P21)
  double MinSpan = 0;                  // the smallest span, share of full scale (P22)
  double WarnSpan = 0;                 // a span below this share earns a warning (P23)
};

// Both values must lie within [Lower, Upper] (either may be the larger: an inverted output is a
// range too); the span |v20 - v4| must not be below |Upper - Lower| x MinSpan, and a span below
// |Upper - Lower| x WarnSpan is warned about.
THL600RangeCheck CheckHL600OutputRange(const THL600OutputRange& range);
