#pragma once
// The maker's four models as simulated instruments. Besides the universal commands they answer
// the maker's device-specific commands from their own state:
//  - the parameters P00.. of the model, loaded from the same embedded list the program uses, so
//    numbers, limits and read-only parameters agree;
//  - remote mode, entered and left with command 130, without which nothing is written;
//  - a device password: while it is set and not given, writes are refused with response code 7;
//    giving it with command 130 unlocks the instrument until remote mode is left;
//  - the local menu, which keeps remote mode out (status bit 3);
//  - the linearisation table (32 pairs, 99 on the K210), the sensor calibration table, an echo
//    map that changes from read to read, load defaults and factory reset;
//  - error and status words a test can set.
// The same models exist under the customer edition's device types.
#include "sim/sim_instrument.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

enum class SimMakerModel { UE500, UP500, K210, HL600 };

// The maker's manufacturer ID and the one of the customer edition.
constexpr std::uint16_t kSimMakerManufacturer = 151;
constexpr std::uint16_t kSimCustomerManufacturer = 211;
// Device type of a model: the maker's own (3, 4, 12, 30) or the customer edition's (113, 114, 112, 115).
std::uint16_t SimMakerDeviceType(SimMakerModel model, bool customerEdition = false);
// The model behind a device type of either edition; false for another type.
bool SimMakerModelOfType(std::uint16_t deviceType, SimMakerModel& model);

struct SimMakerParam {
  float Value = 0;
  float Default = 0;
  float Min = 0, Max = 0;
  bool MinCheck = false, MaxCheck = false;
  bool ReadOnly = false;
  std::uint8_t UnitCode = 0;
  std::uint8_t Attrib = 0;
};

struct SimLinPair {
  float Input = 0;
  float Output = 0;
};

struct SimSensorItem {
  std::uint8_t Index = 0;  // the position the instrument reports for the item
  std::uint8_t UnitCode = kUnitMm;
  float UnCal = 0;
  float Output = 0;
  std::uint8_t ExtraUnitCode = kUnitDegC;
  float Extra = 0;
};

class SimMakerInstrument : public SimInstrument {
public:
  SimMakerInstrument(SimMakerModel model, const SimIdentity& identity);

  SimMakerModel Model() const { return model_; }
  bool HasEchoMap() const { return model_ != SimMakerModel::HL600; }

  // ---- State a test reads or sets ----
  std::uint16_t ErrorWord = 0;
  std::uint16_t ExtraStatus = 0;  // status bits forced on (measurement mode, relay, hold, ...)
  std::uint16_t WarningBits = 0;  // K210 command 141
  bool ManualMenu = false;        // the local menu is in use
  std::uint16_t Password = 0;     // 0: none
  std::uint8_t FactoryResetLevel = 2;
  std::vector<SimLinPair> LinTable;
  std::uint8_t LinInputUnit = kUnitMeter, LinOutputUnit = kUnitCubicMeter;
  std::vector<SimSensorItem> SensorTable;
  int EchoCount = 6;
  // Polls of command 141 before a background-image command takes effect; -1: never.
  int BkgImageDelayPolls = 2;

  int LinMaxSize() const { return model_ == SimMakerModel::K210 ? 99 : 32; }
  bool RemoteMode() const { return remote_; }
  bool CalibrationMode() const { return calibration_; }
  bool Locked() const { return Password != 0 && !unlocked_; }
  bool BkgImagePresent() const { return bkgImage_; }
  std::uint16_t StatusWord() const;
  // Parameters of the model's list; null for a number the model does not have.
  SimMakerParam* Param(int number);
  const std::map<int, SimMakerParam>& Params() const { return params_; }
  // Echo map reads begun (record 0 requests).
  int EchoMapReads() const { return echoReads_; }
  float Tot1() const;
  float Tot2() const;
  // Parameters back to their defaults.
  void LoadDefaults();

private:
  void LoadParameterList();
  void RegisterMakerCommands();
  void RegisterModelCommands();
  // es: the error and status words in front of every maker answer.
  SimBytes ES() const;
  // A reply with the words in front of `rest`.
  SimReply WithES(const SimBytes& rest = {}) const;
  // Refusal of a write: locked (7) or outside remote mode (16); nullopt when allowed.
  std::optional<SimReply> WriteRefusal(bool calibrationNeeded = false) const;
  SimReply ParamAnswer(int number) const;
  SimReply LinAnswer(int index) const;
  SimBytes EchoRecord(int record) const;
  float Level() const;
  float Volume() const;
  float Temperature() const;
  void AfterBkgImageCommand(float value);

  SimMakerModel model_;
  std::map<int, SimMakerParam> params_;
  std::vector<SimSensorItem> factorySensorTable_;
  bool remote_ = false;
  bool calibration_ = false;
  bool unlocked_ = false;
  int echoReads_ = 0;
  double tot1Offset_ = 0, tot2Offset_ = 0;
  bool bkgImage_ = false;
  int bkgPending_ = -1;
  bool bkgTarget_ = false;
};

// A maker's instrument of the model behind `identity.DeviceType` (either edition); a plain
// simulated instrument for another type.
std::unique_ptr<SimInstrument> MakeSimMakerInstrument(const SimIdentity& identity);
