/*
 * Keeps the echo map's instrument parameters. The instrument sets values by parameter number
 * through SetValueByParamID. Each change goes through Report, which tells the owning holder the
 * number and fires OnChanged either at once or, inside a bracket, once at EndUpdate. Unit changes
 * are reported under the numbers of the values they apply to.
 */
#include "data/echomap/echo_map_parameters_infos.h"

#include "data/echomap/echo_map_holder.h"

#include <cmath>
#include <limits>

namespace {

// Truncation toward zero that cannot overflow: a value outside int's range is held at its end,
// a value that is not a number gives 0.
int Truncated(double value) {
  if (std::isnan(value)) return 0;
  // int's limits convert exactly to double, so for example 1e12 gives the int maximum.
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  // For example, 3.9 gives 3 and -3.9 gives -3.
  return static_cast<int>(value);
}

}  // namespace

// Code and text change together, and they are reported under the maximum distance's number.
void TEchoMapParametersInfos::SetDistanceUnit(uint8_t code, const std::string& text) {
  if (FDistanceUnitCode == code && FDistanceUnitStr == text) return;
  FDistanceUnitCode = code;
  FDistanceUnitStr = text;
  Report(ParamID_MaxDistance);
}

// One unit covers both current values, so it is reported twice; with no bracket open, OnChanged
// also fires twice.
void TEchoMapParametersInfos::SetAssigned4And20mAValueUnit(uint8_t code, const std::string& text) {
  if (FAssigned4And20mAValueUnitCode == code && FAssigned4And20mAValueUnitStr == text) return;
  FAssigned4And20mAValueUnitCode = code;
  FAssigned4And20mAValueUnitStr = text;
  Report(ParamID_Assigned4mAValue);
  Report(ParamID_Assigned20mAValue);
}

// The numbers are fields that Assign copies, so two parameters may share one, and the earlier test
// wins. A number that matches nothing changes nothing. Count and place parameters go through
// Truncated.
void TEchoMapParametersInfos::SetValueByParamID(int number, double value) {
  // The first value whose number matches, in this order.
  if (number == ParamID_MaxDistance) return SetMaxDistance(value);
  if (number == ParamID_BlockingValue1) return SetBlockingValue1(value);
  if (number == ParamID_BlockingValue2) return SetBlockingValue2(value);
  if (number == ParamID_Assigned4mAValue) return SetAssigned4mAValue(value);
  if (number == ParamID_Assigned20mAValue) return SetAssigned20mAValue(value);
  if (number == ParamID_TresholdValue) return SetTresholdValue(value);
  if (number == ParamID_EchoNumber) return SetEchoNumber(Truncated(value));
  if (number == ParamID_MeasureWindowPlace) return SetMeasureWindowPlace(Truncated(value));
  if (number == ParamID_EchoSizeInWindow) return SetEchoSizeInWindow(Truncated(value));
  if (number == ParamID_EchoPlaceInWindow) return SetEchoPlaceInWindow(Truncated(value));
  if (number == ParamID_SignalNosieRatio) return SetSignalNosieRatio(value);
  if (number == ParamID_BlockingValueP75) return SetBlockingValueP75(value);
}

void TEchoMapParametersInfos::EndUpdate() {
  if (!FUpdate.IsUpdating()) return;
  // Fires OnChanged only when the outermost bracket closes after a change inside it.
  if (FUpdate.End() && OnChanged) OnChanged(this);
}

void TEchoMapParametersInfos::Report(int number) {
  const bool now = FUpdate.Changed();
  // The holder hears every number, even inside this object's own bracket.
  if (FOwner) FOwner->ParamInfoChanged(number);
  if (now && OnChanged) OnChanged(this);
}

// Copies the parameter numbers as well as the values, then reports the whole copy as a single -1
// change.
void TEchoMapParametersInfos::Assign(const TEchoMapParametersInfos& source) {
  if (&source == this) return;
  ParamID_MaxDistance = source.ParamID_MaxDistance;
  ParamID_BlockingValue1 = source.ParamID_BlockingValue1;
  ParamID_BlockingValue2 = source.ParamID_BlockingValue2;
  ParamID_Assigned4mAValue = source.ParamID_Assigned4mAValue;
  ParamID_Assigned20mAValue = source.ParamID_Assigned20mAValue;
  ParamID_TresholdValue = source.ParamID_TresholdValue;
  ParamID_EchoNumber = source.ParamID_EchoNumber;
  ParamID_MeasureWindowPlace = source.ParamID_MeasureWindowPlace;
  ParamID_EchoSizeInWindow = source.ParamID_EchoSizeInWindow;
  ParamID_EchoPlaceInWindow = source.ParamID_EchoPlaceInWindow;
  ParamID_SignalNosieRatio = source.ParamID_SignalNosieRatio;
  ParamID_BlockingValueP75 = source.ParamID_BlockingValueP75;
  FMaxMeresiTav = source.FMaxMeresiTav;
  FDistanceUnitStr = source.FDistanceUnitStr;
  FDistanceUnitCode = source.FDistanceUnitCode;
  FBlokkolasValue1 = source.FBlokkolasValue1;
  FBlokkolasValue2 = source.FBlokkolasValue2;
  FAssigned4mAValue = source.FAssigned4mAValue;
  FAssigned20mAValue = source.FAssigned20mAValue;
  FAssigned4And20mAValueUnitStr = source.FAssigned4And20mAValueUnitStr;
  FAssigned4And20mAValueUnitCode = source.FAssigned4And20mAValueUnitCode;
  FTresholdValue = source.FTresholdValue;
  FEchoNumber = source.FEchoNumber;
  FMeresiAblakHelye = source.FMeresiAblakHelye;
  FEchoSizeInWindow = source.FEchoSizeInWindow;
  FEchoPlaceInWindow = source.FEchoPlaceInWindow;
  FSignalNoiseRatio = source.FSignalNoiseRatio;
  FBlokkolasValueP75 = source.FBlokkolasValueP75;
  Report(-1);
}
