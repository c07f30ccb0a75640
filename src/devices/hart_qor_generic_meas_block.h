#pragma once
// Measured-value block of the maker's instruments: besides the generic dynamic variables it keeps
// the instrument's error and status words, level, level percent, distance, totalisers and the
// relay. Level, its unit text and its unit code double as SV so generic displays show the level.
#include <cstdint>
#include <string>

#include "hart/hart_generic_meas_block.h"

// The maker's 16-bit error word and 16-bit status word, as every maker answer starts.
struct THART_ERRSTAT {
  std::uint16_t error = 0;
  std::uint16_t status = 0;
  bool operator==(const THART_ERRSTAT&) const = default;
};

// Bits of the status word.
namespace QorStatus {
constexpr std::uint16_t kModeMask = 0x0007;  // 0 distance, 1 level, 2 level %, 3 volume, 4 volume %, 5 flow, 6 mass
constexpr std::uint16_t kManualMode = 1u << 3;
constexpr std::uint16_t kRemoteMode = 1u << 4;
constexpr std::uint16_t kSimulation = 1u << 5;
constexpr std::uint16_t kUserPassword = 1u << 6;
constexpr std::uint16_t kRelay = 1u << 7;
constexpr std::uint16_t kUserLock = 1u << 8;
constexpr std::uint16_t kFactoryLock = 1u << 9;
constexpr std::uint16_t kHold = 1u << 12;
constexpr std::uint16_t kCalMode = 1u << 13;
constexpr std::uint16_t kBkgImage = 1u << 15;
}  // namespace QorStatus

// Bits of the error word.
namespace QorError {
constexpr std::uint16_t kPVNotValid = 1u << 0;
}  // namespace QorError

class THART_QorGenericMeasBlock : public THART_GenericMeasBlock {
public:
  THART_QorGenericMeasBlock();

  void ClearMeasValues() override;
  void SetPV(float value) override;

  // Stores the pair; PV validity is recomputed when either word changed.
  void SetES(const THART_ERRSTAT& es);
  const THART_ERRSTAT& GetES() const { return Fes; }

  void SetLEV(float value);
  void SetLEVUnit(const std::string& unit);
  virtual void SetLEVUnitCode(std::uint8_t code);
  void SetLEVUnitANDUnitCode(const std::string& unit, std::uint8_t code);
  void SetLEVPercent(float value) { Store(FLEVPercent, value); }
  void SetDIST(float value) { Store(FDIST, value); }
  virtual void SetDISTUnitCode(std::uint8_t code) { Store(FDISTUnitCode, code); }
  void SetDISTUnitANDUnitCode(const std::string& unit, std::uint8_t code);
  void SetTOT1(float value) { Store(FTOT1, value); }
  void SetTOT2(float value) { Store(FTOT2, value); }
  virtual void SetTOTUnitCode(std::uint8_t code) { Store(FTOTUnitCode, code); }
  void SetTOTUnitANDUnitCode(const std::string& unit, std::uint8_t code);

  virtual bool PVIsValid() const { return FPVValid; }
  virtual bool GetRelayState() const { return (Fes.status & QorStatus::kRelay) != 0; }
  int GetModeState() const { return Fes.status & QorStatus::kModeMask; }
  bool GetRelayPresent() const { return FRelayPresent; }

  float GetLEV() const { return FLEV; }
  const std::string& GetLEVUnit() const { return FLEVUnit; }
  std::uint8_t GetLEVUnitCode() const { return FLEVUnitCode; }
  float GetLEVPercent() const { return FLEVPercent; }
  const std::string& GetLEVPercentUnit() const { return FLEVPercentUnit; }
  float GetDIST() const { return FDIST; }
  const std::string& GetDISTUnit() const { return FDISTUnit; }
  std::uint8_t GetDISTUnitCode() const { return FDISTUnitCode; }
  float GetTOT1() const { return FTOT1; }
  float GetTOT2() const { return FTOT2; }
  const std::string& GetTOTUnit() const { return FTOTUnit; }
  std::uint8_t GetTOTUnitCode() const { return FTOTUnitCode; }

  std::string GetModeStateInStr() const override;
  std::string GetShortModeStateInStr() const override;
  // "Error: <error>, Status: <status>" with both words unsigned.
  std::string GetStatusStateInStr() const override;
  std::string GetShortStatusStateInStr() const override;
  std::string GetRelayStateInStr() const;

protected:
  void RecomputePVValid();

  bool FPVValid = false;
  THART_ERRSTAT Fes;
  float FLEV = 0;
  std::string FLEVUnit;
  std::uint8_t FLEVUnitCode = 0;
  float FLEVPercent = 0;
  std::string FLEVPercentUnit = "%";
  float FDIST = 0;
  std::string FDISTUnit;
  std::uint8_t FDISTUnitCode = 0;
  float FTOT1 = 0, FTOT2 = 0;
  std::string FTOTUnit;
  std::uint8_t FTOTUnitCode = 0;
  bool FRelayPresent = false;
};
