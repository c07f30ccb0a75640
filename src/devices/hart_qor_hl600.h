#pragma once
// The HL600: pressure and level with a temperature sensor, its own additional-status holder, two
// water-column units of its own and texts of its error word.
#include <cstdint>
#include <string>

#include "devices/hart_qor_generic.h"

class THART_QorHL600MeasBlock : public THART_QorGenericMeasBlock {
public:
  void ClearMeasValues() override;

  // The temperature doubles as SV (value, unit text, unit code).
  void SetTempSensorValue(float value);
  void SetTempSensorValueUnitStr(const std::string& unit);
  void SetTempSensorValueUnitCode(std::uint8_t code);
  float GetTempSensorValue() const { return FTempSensorValue; }
  std::uint8_t GetTempSensorValueUnitCode() const { return FTempSensorValueUnitCode; }
  // "°C" for code 32, "°F" for 33, else the unit text as received.
  std::string GetTempSensorValueUnitStr() const;

  std::string GetModeStateInStr() const override;
  std::string GetShortModeStateInStr() const override;
  std::string GetStatusStateInStr() const override;
  std::string GetShortStatusStateInStr() const override;

protected:
  float FTempSensorValue = 0;
  std::uint8_t FTempSensorValueUnitCode = 0;
  std::string FTempSensorValueUnitStr;
};

class THART_QorHL600 : public THART_QorGeneric {
public:
  THART_QorHL600();

  std::string GetClassName() const override { return "HART_QorHL600"; }
  // 240 "cmH2O", 241 "mH2O", the common texts otherwise.
  std::string GetDim(std::uint8_t code) const override;
  THART_QorHL600MeasBlock& GetHL600MeasBlock() { return static_cast<THART_QorHL600MeasBlock&>(GetMeasBlock()); }

  void PrepareMeasBatch() override;

protected:
  TComError DispatchCommand(std::uint16_t cmd) override;
  std::unique_ptr<THART_GenericMeasBlock> AllocMeasBlock() override;
  std::unique_ptr<TBaseStatusAndErrorHolder> AllocAdditionalTransmitterStatusHolder(std::int32_t revision) override;
  bool StatusHolderFitsRevision(const TBaseStatusAndErrorHolder& holder, std::int32_t revision) const override;
  bool Process_RDDEVVAR_VOL() override;
};
