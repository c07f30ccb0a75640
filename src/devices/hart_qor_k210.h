#pragma once
// The K210: echo map, an extended process-value read (command 141) that carries everything the
// measured-value windows show, a linearisation table of up to 99 pairs, and the background echo
// image kept in the instrument.
#include <cstdint>
#include <string>

#include "devices/hart_qor_gen_with_echo_map.h"

class THART_QorK210MeasBlock : public THART_QorGenericMeasBlock {
public:
  void ClearMeasValues() override;

  // Level and distance share one unit.
  void SetLEVDISTUnitANDUnitCode(const std::string& unit, std::uint8_t code);
  void SetWarningBits(std::uint16_t bits) { Store(FWarningBits, bits); }
  void SetBaseUnitANDUnitCode(const std::string& unit, std::uint8_t code);
  void SetBaseValue(float value) { Store(FBaseValue, value); }
  void SetSensorTempUnitANDUnitCode(const std::string& unit, std::uint8_t code);
  void SetSensorTemp(float value) { Store(FSensorTemp, value); }
  void SetSensorPercentRange(float value) { Store(FSensorPercentRange, value); }
  void SetSensorPercentRangeExt(std::uint8_t value) { Store(FSensorPercentRangeExt, value); }
  void SetOutputPercentRangeExt(std::uint8_t value) { Store(FOutputPercentRangeExt, value); }

  std::uint16_t GetWarningBits() const { return FWarningBits; }
  const std::string& GetBaseUnit() const { return FBaseUnit; }
  std::uint8_t GetBaseUnitCode() const { return FBaseUnitCode; }
  float GetBaseValue() const { return FBaseValue; }
  // "°C" for code 32, "°F" for 33, else the unit text as received.
  std::string GetSensorTempUnit() const;
  std::uint8_t GetSensorTempUnitCode() const { return FSensorTempUnitCode; }
  float GetSensorTemp() const { return FSensorTemp; }
  float GetSensorPercentRange() const { return FSensorPercentRange; }
  std::uint8_t GetSensorPercentRangeExt() const { return FSensorPercentRangeExt; }
  std::uint8_t GetOutputPercentRangeExt() const { return FOutputPercentRangeExt; }

  std::string GetStatusStateInStr() const override;
  std::string GetShortStatusStateInStr() const override;

protected:
  std::uint16_t FWarningBits = 0;
  std::uint8_t FBaseUnitCode = 0;
  std::string FBaseUnit;
  float FBaseValue = 0;
  std::uint8_t FSensorTempUnitCode = 0;
  std::string FSensorTempUnit;
  float FSensorTemp = 0;
  float FSensorPercentRange = 0;
  std::uint8_t FSensorPercentRangeExt = 0;
  std::uint8_t FOutputPercentRangeExt = 0;
};

class THART_QorK210 : public THART_QorGenWithEchoMap {
public:
  static constexpr int kVMTMaxSizeK210 = 99;
  static constexpr std::uint8_t kBkgImageTimeOut = 50;

  THART_QorK210();

  std::string GetClassName() const override { return "HART_QorK210"; }
  std::string GetCommandNameStr(std::uint16_t cmd) const override;

  bool RdDeviceVariablesExt_K210_CMD141();
  THART_QorK210MeasBlock& GetK210MeasBlock() { return static_cast<THART_QorK210MeasBlock&>(GetMeasBlock()); }
  bool IsBkgImagePresent() const { return StatusBit(QorStatus::kBkgImage); }
  std::uint8_t GetBkgImageTimeOutCounter() const { return FBkgImageTimeOutCounter; }

  void PrepareMeasBatch() override;
  void AddBatchTo_GetDeviceStatusBatch() override;
  void AddBatchTo_StartInfoBatch() override;
  void SelectEchoMapParameters() override;
  // P49 := 1 (save) or 2 (clear), then command 141 until the image is there (or gone), at most
  // kBkgImageTimeOut polls.
  void PrepareBkgImageSaveBatch() { PrepareBkgImageBatch(true); }
  void PrepareBkgImageClearBatch() { PrepareBkgImageBatch(false); }

protected:
  // Everything this object does not understand is an error of the instrument.
  TComError DispatchCommand(std::uint16_t cmd) override;
  std::unique_ptr<THART_GenericMeasBlock> AllocMeasBlock() override;
  bool Process_RDDEVVAR_VOL() override;
  bool Process_RDDEVVAR_FLOW() override;
  bool Process_RDDEVVAREXT();

  std::uint8_t FBkgImageTimeOutCounter = 0;

private:
  void PrepareBkgImageBatch(bool save);
};
