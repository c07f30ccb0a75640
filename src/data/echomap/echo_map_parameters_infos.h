#pragma once
// The instrument parameters an echo map is drawn with (measuring distance, blocking distances,
// the values of 4 mA and 20 mA, measuring-window figures). Each value is tied to the number of
// the instrument parameter it comes from.
#include "core/update_counter.h"

#include <cstdint>
#include <functional>
#include <string>

class TEchoMapHolder;

class TEchoMapParametersInfos {
public:
  explicit TEchoMapParametersInfos(TEchoMapHolder* owner = nullptr) : FOwner(owner) {}
  TEchoMapParametersInfos(const TEchoMapParametersInfos&) = delete;
  TEchoMapParametersInfos& operator=(const TEchoMapParametersInfos&) = delete;

  double MaxDistance() const { return FMaxMeresiTav; }
  const std::string& DistanceUnit() const { return FDistanceUnitStr; }
  uint8_t DistanceUnitCode() const { return FDistanceUnitCode; }
  double BlockingValue1() const { return FBlokkolasValue1; }
  double BlockingValue2() const { return FBlokkolasValue2; }
  double Assigned4mAValue() const { return FAssigned4mAValue; }
  double Assigned20mAValue() const { return FAssigned20mAValue; }
  const std::string& Assigned4And20mAValueUnit() const { return FAssigned4And20mAValueUnitStr; }
  uint8_t Assigned4And20mAValueUnitCode() const { return FAssigned4And20mAValueUnitCode; }
  double TresholdValue() const { return FTresholdValue; }
  int EchoNumber() const { return FEchoNumber; }
  int MeasureWindowPlace() const { return FMeresiAblakHelye; }
  int EchoSizeInWindow() const { return FEchoSizeInWindow; }
  int EchoPlaceInWindow() const { return FEchoPlaceInWindow; }
  double SignalNosieRatio() const { return FSignalNoiseRatio; }
  double BlockingValueP75() const { return FBlokkolasValueP75; }

  void SetMaxDistance(double value) { Store(FMaxMeresiTav, value, ParamID_MaxDistance); }
  void SetBlockingValue1(double value) { Store(FBlokkolasValue1, value, ParamID_BlockingValue1); }
  void SetBlockingValue2(double value) { Store(FBlokkolasValue2, value, ParamID_BlockingValue2); }
  void SetAssigned4mAValue(double value) { Store(FAssigned4mAValue, value, ParamID_Assigned4mAValue); }
  void SetAssigned20mAValue(double value) { Store(FAssigned20mAValue, value, ParamID_Assigned20mAValue); }
  void SetTresholdValue(double value) { Store(FTresholdValue, value, ParamID_TresholdValue); }
  void SetEchoNumber(int value) { Store(FEchoNumber, value, ParamID_EchoNumber); }
  void SetMeasureWindowPlace(int value) { Store(FMeresiAblakHelye, value, ParamID_MeasureWindowPlace); }
  void SetEchoSizeInWindow(int value) { Store(FEchoSizeInWindow, value, ParamID_EchoSizeInWindow); }
  void SetEchoPlaceInWindow(int value) { Store(FEchoPlaceInWindow, value, ParamID_EchoPlaceInWindow); }
  void SetSignalNosieRatio(double value) { Store(FSignalNoiseRatio, value, ParamID_SignalNosieRatio); }
  void SetBlockingValueP75(double value) { Store(FBlokkolasValueP75, value, ParamID_BlockingValueP75); }

  // The unit of the distances (reported as a change of the maximum distance).
  void SetDistanceUnit(uint8_t code, const std::string& text);
  // The unit of the 4 mA and 20 mA values (reported as a change of both).
  void SetAssigned4And20mAValueUnit(uint8_t code, const std::string& text);

  // Sets the value tied to parameter `number`; the whole-number values take `value` truncated.
  // An unknown number changes nothing.
  void SetValueByParamID(int number, double value);

  void BeginUpdate() { FUpdate.Begin(); }
  void EndUpdate();
  bool UpdateInProgress() const { return FUpdate.IsUpdating(); }

  // Copies the values, units and parameter numbers; one report of several changes (-1).
  void Assign(const TEchoMapParametersInfos& source);

  // The parameter numbers the values come from.
  int ParamID_MaxDistance = 4;
  int ParamID_BlockingValue1 = 5;
  int ParamID_BlockingValue2 = 6;
  int ParamID_Assigned4mAValue = 10;
  int ParamID_Assigned20mAValue = 11;
  int ParamID_TresholdValue = 29;
  int ParamID_EchoNumber = 70;
  int ParamID_MeasureWindowPlace = 71;
  int ParamID_EchoSizeInWindow = 72;
  int ParamID_EchoPlaceInWindow = 73;
  int ParamID_SignalNosieRatio = 74;
  int ParamID_BlockingValueP75 = 75;

  // A value changed (outside a bracket of the infos); fired once at the end of a bracket.
  std::function<void(TEchoMapParametersInfos* sender)> OnChanged;

private:
  template <class T>
  void Store(T& field, T value, int number) {
    if (field == value) return;
    field = value;
    Report(number);
  }
  void Report(int number);

  TEchoMapHolder* FOwner;
  UpdateCounter FUpdate;
  double FMaxMeresiTav = 0;
  std::string FDistanceUnitStr;
  uint8_t FDistanceUnitCode = 0;
  double FBlokkolasValue1 = 0;
  double FBlokkolasValue2 = 0;
  double FAssigned4mAValue = 0;
  double FAssigned20mAValue = 0;
  std::string FAssigned4And20mAValueUnitStr;
  uint8_t FAssigned4And20mAValueUnitCode = 0;
  double FTresholdValue = 0;
  int FEchoNumber = 0;
  int FMeresiAblakHelye = 0;
  int FEchoSizeInWindow = 0;
  int FEchoPlaceInWindow = 0;
  double FSignalNoiseRatio = 0;
  double FBlokkolasValueP75 = 0;
};
