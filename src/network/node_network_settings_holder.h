#pragma once
// The settings of one network: the port, the two engine times and the detection options. The
// main window keeps one holder as the program-wide default (kept in the settings file), the
// add-network dialog edits a working copy, and each device list keeps the copy its network was
// created or last reconfigured with.
#include "core/update_counter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IniFile;
class TComEngine;

class TNodeNetworkSettingsHolder {
public:
  using TNotifyEvent = std::function<void(TNodeNetworkSettingsHolder* sender)>;

  // Defaults, and the limits the node-settings dialog accepts.
  static constexpr int32_t kDefaultCycleTime = 800;
  static constexpr int32_t kDefaultGapTime = 800;
  static constexpr int32_t kMaxCycleTime = 5000;
  static constexpr int32_t kMinGapTime = 300;
  static constexpr int32_t kMaxGapTime = 2000;
  static constexpr uint8_t kDefaultSDEndAddress = 15;
  static constexpr uint8_t kDefaultMaxRetryCount = 1;
  static constexpr uint8_t kMaxRetryCountLimit = 5;
  static constexpr uint8_t kDefaultMaxPossibleSAddress = 63;

  // The settings file section of the program-wide default.
  static constexpr const char* kSectionName = "DefaultNetworkSettings";

  TNodeNetworkSettingsHolder() { Init(); }
  TNodeNetworkSettingsHolder(const TNodeNetworkSettingsHolder&) = delete;
  TNodeNetworkSettingsHolder& operator=(const TNodeNetworkSettingsHolder&) = delete;

  // Every setting back to its default, as one change.
  void Init();

  void BeginUpdate();
  void EndUpdate();
  bool UpdateInProgress() const { return FUpdate.IsUpdating(); }

  // Copies every setting but ChangedSettings; one change notification.
  void Assign(const TNodeNetworkSettingsHolder& source);

  const std::string& SelectedComPort() const { return FSelectedComPort; }
  int32_t CycleTime() const { return FCycleTime; }
  int32_t GapTime() const { return FGapTime; }
  bool SpecialDetectOn() const { return FSpecialDetectOn; }
  uint8_t SDStartAddress() const { return FSDStartAddress; }
  uint8_t SDEndAddress() const { return FSDEndAddress; }
  uint8_t MaxRetryCount() const { return FMaxRetryCount; }
  uint8_t MaxPossibleSAddress() const { return FMaxPossibleSAddress; }
  bool OnlyFirstDetect() const { return FOnlyFirstDetect; }
  bool FullAddressRangeOn() const { return FFullAddressRangeOn; }
  bool MoreModeOn() const { return FMoreModeOn; }
  bool AutoRefreshComportList() const { return FAutoRefreshComportList; }
  bool ShowOnlyCompatible() const { return FShowOnlyCompatible; }
  bool ShowOnlyQorCompatible() const { return FShowOnlyQorCompatible; }
  bool UsedAndVisibleShortCaption() const { return FUsedAndVisibleShortCaption; }
  // "End an answer at its last byte": the engine ends an answer at its check byte instead of
  // waiting the gap time after it (on by default, and for files without the key).
  bool EndAnswerAtLastByte() const { return FEndAnswerAtLastByte; }

  void SetSelectedComPort(const std::string& value) { Store(FSelectedComPort, value); }
  void SetCycleTime(int32_t value) { Store(FCycleTime, value); }
  void SetGapTime(int32_t value) { Store(FGapTime, value); }
  void SetSpecialDetectOn(bool value) { Store(FSpecialDetectOn, value); }
  void SetSDStartAddress(uint8_t value) { Store(FSDStartAddress, value); }
  void SetSDEndAddress(uint8_t value) { Store(FSDEndAddress, value); }
  void SetMaxRetryCount(uint8_t value) { Store(FMaxRetryCount, value); }
  void SetMaxPossibleSAddress(uint8_t value) { Store(FMaxPossibleSAddress, value); }
  void SetOnlyFirstDetect(bool value) { Store(FOnlyFirstDetect, value); }
  void SetFullAddressRangeOn(bool value) { Store(FFullAddressRangeOn, value); }
  void SetMoreModeOn(bool value) { Store(FMoreModeOn, value); }
  void SetAutoRefreshComportList(bool value) { Store(FAutoRefreshComportList, value); }
  void SetShowOnlyCompatible(bool value) { Store(FShowOnlyCompatible, value); }
  void SetShowOnlyQorCompatible(bool value) { Store(FShowOnlyQorCompatible, value); }
  void SetUsedAndVisibleShortCaption(bool value) { Store(FUsedAndVisibleShortCaption, value); }
  void SetEndAnswerAtLastByte(bool value) { Store(FEndAnswerAtLastByte, value); }

  // The engine's times and answer ending from these settings (a new or reconfigured network).
  void ApplyToEngine(TComEngine& engine) const;

  // The defaults must be written back to the settings file. Set directly, never notified, never
  // copied by Assign.
  bool ChangedSettings = false;

  void SetEndAddressToMaxPossible() { SetSDEndAddress(FMaxPossibleSAddress); }
  // The last address a plain detection scans: the highest possible address when the full range
  // is on and special detection is off; otherwise the special end address, but at least 15.
  uint8_t GetAktMaxSAddressBy() const;

  // Reads the section inside one update bracket. Values the node-settings dialog would not
  // accept are brought into its ranges; each correction is described in `notes` (for the log).
  void ReadFromIni(const IniFile& ini, std::vector<std::string>* notes = nullptr);
  // Writes the section and clears ChangedSettings.
  void WriteToIni(IniFile& ini);

  TNotifyEvent OnChanged;
  TNotifyEvent OnBeginUpdate;
  TNotifyEvent OnEndUpdate;

private:
  template <class T>
  void Store(T& field, const T& value) {
    if (field == value) return;
    field = value;
    DoChanged();
  }
  void DoChanged();

  UpdateCounter FUpdate;
  std::string FSelectedComPort;
  int32_t FCycleTime = kDefaultCycleTime;
  int32_t FGapTime = kDefaultGapTime;
  bool FSpecialDetectOn = false;
  uint8_t FSDStartAddress = 0;
  uint8_t FSDEndAddress = kDefaultSDEndAddress;
  uint8_t FMaxRetryCount = kDefaultMaxRetryCount;
  uint8_t FMaxPossibleSAddress = kDefaultMaxPossibleSAddress;
  bool FOnlyFirstDetect = false;
  bool FFullAddressRangeOn = false;
  bool FMoreModeOn = false;
  bool FAutoRefreshComportList = true;
  bool FShowOnlyCompatible = false;
  bool FShowOnlyQorCompatible = false;
  bool FUsedAndVisibleShortCaption = false;
  bool FEndAnswerAtLastByte = true;
};
