/*
 * Plain records holding the decoded fields of answers to the universal and common-practice
 * commands, one struct per command or command pair. They have no methods and no invariants: every
 * number starts at zero and every text starts empty, so a record that has not been filled reads as
 * all zeros.
 */
#pragma once
// Results of the universal and common-practice commands kept by the instrument object.
#include <cstdint>
#include <string>

// Command 14.
struct TPASCAL_RdPVSensorInfo {
  std::uint32_t SerNum = 0;
  std::string UnitLimitSpan;  // unit text
  float UpperSensorLimit = 0;
  float LowerSensorLimit = 0;
  float Minimumspan = 0;
};

// Command 15.
struct TPASCAL_RdPVOutputInfo {
  std::uint8_t AlarmSelectCode = 0;
  std::uint8_t TransferFuntionCode = 0;
  std::string PVrangeUnit;
  // The range unit is kept both as text and as its numeric code.
  std::uint8_t PVrangeUnitCode = 0;
  float UpperRangeValue = 0;
  float LowerRangeValue = 0;
  float Damping = 0;
  std::uint8_t WriteProtectCode = 0;
  std::uint8_t PrivateLabelCode = 0;
  std::uint8_t PVAnalogChannelFlags = 0;
};

// Command 35.
struct THART_RdWrPVRangeValue {
  std::uint8_t RangeUnitCode = 0;
  float Upper = 0;
  float Lower = 0;
};

// Command 8.
struct THART_DynamicVariableClassifications {
  // One classification code per dynamic variable, PV through QV.
  std::uint8_t PV_VarClass = 0, SV_VarClass = 0, TV_VarClass = 0, QV_VarClass = 0;
};

// Commands 50 and 51.
struct THART_DynamicVariableAssigments {
  std::uint8_t PV_VarCode = 0, SV_VarCode = 0, TV_VarCode = 0, TH_VarCode = 0;
};

// Command 54.
struct THART_RdTransmitterVarInfoRec {
  std::uint8_t TransVarCode = 0;
  std::uint32_t TransSerNum = 0;
  std::uint8_t TransVarLimitUnits = 0;
  float TransVarUpperLimit = 0;
  float TransVarLowerLimit = 0;
  float TransVarDampingVal = 0;
  float TransVarMinSpanVal = 0;
  std::uint8_t DeviceVariableClassificationCode = 0;
  std::uint8_t DeviceVariableFamilyCode = 0;
  std::uint32_t DeviceVariableAcquisitionPeriod = 0;
  std::uint8_t DeviceVariableProperties = 0;
};
