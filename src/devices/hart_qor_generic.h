#pragma once
// The maker's instrument object: the device-specific commands 128..191 on top of the universal
// ones. It reads process values and status, switches remote programming and calibration modes
// (the password travels as BCD), reads and writes the parameters P00..P99, the linearisation
// table and the sensor calibration table, loads defaults, changes the password, resets the
// instrument, and offers the batches the windows run. Every maker answer starts with the
// instrument's error and status words, kept in FErrStat.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "data/vmt/vmt_holder.h"
#include "devices/hart_qor_generic_meas_block.h"
#include "hart/hart_generic.h"

struct THART_QorGenericParamItem {
  float Value = 0;
  std::string Dim;
  std::uint8_t Attrib = 0;
  bool Checked = false;  // selected for the next read or write batch
  std::string Status;    // response text of the last transfer
  bool SpecSingleValueISASCII_STR = false;
  std::uint8_t DimCode = 0;
};

struct THART_QorGenSENSItem {
  std::uint8_t Index = 0;  // position the instrument gave the item
  std::string Dim;
  float UnCal = 0;
  float Output = 0;
  std::string ExtraDim;
  float Extra = 0;
  std::string Status;
};

struct TQOR_SENSOR_Block {
  static constexpr int kItemCount = 11;
  std::uint8_t Total = 0;  // items the instrument reports
  std::array<THART_QorGenSENSItem, kItemCount> Items{};
};

class THART_QorGeneric : public THART_Generic {
public:
  static constexpr int kParamCount = 100;
  static constexpr std::uint8_t kNoIndex = 255;
  static constexpr int kVMTMaxSize = 32;
  // Modes of command 130.
  static constexpr std::uint8_t kModeExitRemote = 0, kModeEnterRemote = 1, kModeCancelRemote = 2,
                                kModeFactCal = 85, kModeSensCal = 170;

  using TEnterSuccessEvent = std::function<void(THART_QorGeneric& Sender, bool SuccesOk)>;

  THART_QorGeneric();
  ~THART_QorGeneric() override;

  // Raised after every accepted answer to command 130.
  TEnterSuccessEvent OnEnterSuccess;

  void Init() override;
  std::string GetClassName() const override { return "HART_QorGeneric"; }
  std::string GetCommandNameStr(std::uint16_t cmd) const override;

  // ---- Request builders ----
  bool RdDevVar_Vol();                                            // 128
  bool RdDevVar_Flow();                                           // 129
  bool EnterExit(std::uint16_t password, std::uint8_t mode);      // 130
  bool RdParam(std::uint8_t index);                               // 131
  bool WrParam(std::uint8_t index);                               // 132
  bool RdVMTPair(std::uint8_t index);                             // 133 (0 = size only)
  bool WrVMTPair(std::uint8_t index);                             // 134 (1-based)
  bool WrVMTZeroItem();                                           // 134, the closing item
  bool LdDefault(std::uint8_t mode);                              // 135
  bool WritePassword();                                           // 139
  virtual bool RdSensCalTableItem(std::uint8_t index);            // 150
  virtual bool WrSensCalTableItem(std::uint8_t index, bool learn);  // 151
  virtual bool DelSensCalTableItem(std::uint8_t index);           // 152 (255 = restore)
  bool ClearSensorInfo(std::uint8_t mode);                        // 153
  bool FactoryReset(std::uint16_t password, std::uint8_t mode);   // 191

  // ---- Named entry points for batches ----
  bool EnterRemote() { return EnterExit(FPassword, kModeEnterRemote); }
  bool ExitRemote() { return EnterExit(FPassword, kModeExitRemote); }
  bool CancelRemote() { return EnterExit(FPassword, kModeCancelRemote); }
  bool EnterFactCalMode() { return EnterExit(FPassword, kModeFactCal); }
  bool EnterSensCalMode() { return EnterExit(FPassword, kModeSensCal); }
  bool LoadDefaultForBatch() { return LdDefault(FLDefault); }
  bool RdParamForBatch();
  bool WrParamForBatch();
  bool RdVMTForBatch();
  bool WrVMTForBatch();
  bool RDCalTableItemForBatch();
  bool RDCalTableItemForBatchNewIndex();
  bool WRCalTableItemForBatch();
  bool WRCalTableItemForBathcLearn();
  bool DelCalTableItemForBatch();
  bool RestoreCalTableForBatch() { return DelSensCalTableItem(255); }
  bool ClearSensorInfo_ClearOnly() { return ClearSensorInfo(0); }
  bool ClearSensorInfo_FirstCalib() { return ClearSensorInfo(1); }
  // Fault current: P12 := 2.0 and written.
  virtual bool SetHibaAram22mA();

  // ---- Status ----
  const THART_ERRSTAT& GetErrStat() const { return FErrStat; }
  bool DeviceIsManualMode() const { return StatusBit(QorStatus::kManualMode); }
  bool DeviceIsRemoteMode() const { return StatusBit(QorStatus::kRemoteMode); }
  bool SimulationIsActive() const { return StatusBit(QorStatus::kSimulation); }
  bool UserPSWIsPresent() const { return StatusBit(QorStatus::kUserPassword); }
  virtual bool DeviceIsLocked() const { return UserPSWIsPresent(); }
  bool DeviceIsUserLocked() const { return StatusBit(QorStatus::kUserLock); }
  bool DeviceIsFactLocked() const { return StatusBit(QorStatus::kFactoryLock); }
  bool DeviceIsCalMode() const { return StatusBit(QorStatus::kCalMode); }
  bool DeviceCalibratingStatetOK() const { return static_cast<std::int16_t>(FErrStat.error) >= 0; }

  // ---- Parameter table ----
  THART_QorGenericParamItem GetParam(int i) const;
  std::array<THART_QorGenericParamItem, kParamCount> GetAllParameters() const { return FParamTable; }
  void SetParam(int i, float value);
  void SetParamStatus(int i, const std::string& text);
  void SetParamChecked(int i, bool flag);
  void ClearParamTableChecked();
  int GetParamCheckedNum() const;
  std::uint8_t GetFirstCheckedParam() const { return GetNextCheckedParam(-1); }
  std::uint8_t GetNextCheckedParam(int last) const;

  // ---- Password and state ----
  void SetPassword(std::uint16_t v) { FPassword = v; }
  std::uint16_t GetPassword() const { return FPassword; }
  void SetNewPassword(std::uint16_t v) { FNewPassword = v; }
  std::uint16_t GetNewPassword() const { return FNewPassword; }
  // The last password write was answered without error and the instrument repeated the new
  // password; otherwise the old password is still the one in force.
  bool PasswordChangeAccepted() const { return FPasswordChangeAccepted; }
  std::uint8_t GetAktRemoteModeIndex() const { return FRemoteModeIndex; }
  std::uint8_t GetLDefault() const { return FLDefault; }
  // 255 while the instrument has not answered command 191, else the security level.
  int GetFactoryResetState() const { return FFactoryReset_SecurityLevel < 0 ? 255 : FFactoryReset_SecurityLevel; }
  void SetSensorCalibAutoExitOn(bool on) { FSensorCalibAutoExitOn = on; }
  // Total and item i (an empty item outside the table).
  THART_QorGenSENSItem GetSensorCalibItem(int i, std::uint8_t& total) const;
  // Items 0..7 only.
  bool SetSensorCalibItem(int i, float output, float uncal);
  const TQOR_SENSOR_Block& GetSensorTable() const { return FSensorTable; }
  TVMTHolder& GetVMTTable() { return *FVMTTable; }
  THART_QorGenericMeasBlock& GetQorMeasBlock() { return static_cast<THART_QorGenericMeasBlock&>(GetMeasBlock()); }
  void SetLastRDWRIndex(std::uint8_t index) { FLastRDWRIndex = index; }
  std::uint8_t GetLastRDWRNewIndex() const { return FLastRDWRNewIndex; }

  // ---- Batches ----
  void PrepareMeasBatch() override;
  void AddBatchTo_GetDeviceStatusBatch() override;
  void AddBatchTo_StartInfoBatch() override {}
  void AddBatchTo_SetHibaAram22mABatch() override;
  void PrepareLoadDefaultBatch(std::uint8_t mode);
  void PrepareParamReadBatch();
  virtual void AddBatchTo_ParamsRDBatch();
  void PrepareParamWriteBatch();
  void AddBatchTo_ParamsWRBatch();
  void PrepareVMTReadBatch();
  void AddBatchTo_VMTRDBatch();
  void PrepareVMTWriteBatch();
  void AddBatchTo_VMTWRBatch();
  void PreparePasswordWriteBatch();
  void AddBatchTo_EnterFactCalMode();
  void AddBatchTo_EnterSensCalMode();
  void AddBatchTo_ExitRemoteMode();
  void AddBatchTo_ExitRemoteModeWithCancel();
  void PrepareCalTableReadBatch();
  void AddBatchTo_CalTableReadBatch();
  void PrepareCalTableWriteBatch();
  void AddBatchTo_CalTableWriteBatch();
  void PrepareCalTableOneItemWriteBatch(std::uint8_t index, bool learn, bool firstCalibration);
  void PrepareCalTableOneItemDelBatch(std::uint8_t index);
  void PrepareCalTableRestoreBatch();
  void PrepareClearSensorInfoClearOnlyBatch();
  void PrepareClearSensorInfoFirstCalibBatch();

  // Iteration functions of the repeating items.
  std::uint8_t NextParamIndexForBatch();
  std::uint8_t NextVMTIndexForReadBatch();
  std::uint8_t NextVMTIndexForWriteBatch();
  std::uint8_t NextCalTableItemIndexForReadBatch();
  std::uint8_t NextCalTableItemIndexForWriteBatch();

protected:
  // Maker commands run after the universal ones: an accepted answer gives cerr_OK, a refused
  // one and an unknown command cerr_UNKOWNCMD.
  TComError DispatchCommand(std::uint16_t cmd) override;
  void SetMakerCommandHandler(std::uint16_t cmd, TCommandHandler handler) { FMakerHandlers[cmd] = std::move(handler); }

  std::unique_ptr<THART_GenericMeasBlock> AllocMeasBlock() override;
  // The linearisation table, created with the model's limit.
  void ResizeVMTLimit(int maxSize) { FVMTTable->SetTableMaxSize(maxSize); }

  bool StatusBit(std::uint16_t mask) const { return (FErrStat.status & mask) != 0; }
  // Reads the error and status words from payload bytes `offset`.. (4 bytes, checked by caller).
  THART_ERRSTAT ReadES(int offset = 0) const;
  // The head of every process-value answer (commands 128 and 129): takes the error and status
  // words, opens the block's update bracket (the caller closes it), marks it valid and stores the
  // PV's unit (payload byte 4) and value (bytes 5-8).
  void BeginProcessValues(THART_QorGenericMeasBlock& block);
  float PayloadFloat(int offset) const;
  // The next control items of the calibration batches.
  void AddEnterFactCalUnlessCalMode();
  void AddExitRemoteWhenAutoExit();

  virtual bool Process_RDDEVVAR_VOL();
  virtual bool Process_RDDEVVAR_FLOW();
  bool Process_ENTEREXIT();
  bool Process_RDWRPARAM();
  bool Process_RDWRVMT(bool write);
  bool Process_LDDEFAULT();
  bool Process_WRITEPASSWORD();
  virtual bool Process_RDSENSCALTABLE();
  virtual bool Process_WRSENSCALTABLE();
  virtual bool Process_DELSENSCALTABLE();
  bool Process_CLEARSENSORINFO();
  bool Process_FACTORYRESET();
  // Answers that carry only the error and status words.
  bool Process_ESOnly(std::uint16_t cmd);

  std::uint16_t FNewPassword = 0;
  std::uint16_t FPassword = 0;
  bool FPasswordChangeAccepted = false;
  std::uint8_t FLDefault = 0;
  THART_ERRSTAT FErrStat;
  std::uint8_t FRemoteModeIndex = 0, FRemoteModeIndexLast = 0;
  std::array<THART_QorGenericParamItem, kParamCount> FParamTable{};
  std::unique_ptr<TVMTHolder> FVMTTable;
  std::int32_t FFactoryReset_SecurityLevel = -1;
  TQOR_SENSOR_Block FSensorTable;
  bool FSensorCalibAutoExitOn = false;
  bool FP00VanKell = false;
  std::uint8_t FLastRDWRNewIndex = 0;

private:
  void RegisterMakerHandlers();
  std::map<std::uint16_t, TCommandHandler> FMakerHandlers;
};
