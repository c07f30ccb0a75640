#pragma once
// The settings of one network: the port, the two engine times and the detection options. The
// main window keeps one holder as the program-wide default (kept in the settings file), the
// add-network dialog edits a working copy, and each device list keeps the copy its network was
// created or last reconfigured with.
//
// The times and the tries at a silent address start as the defaults of the line's kind (known
// from the port's name, or told by the port list) and follow the kind while the port changes,
// until the user sets a value of their own; RestoreLineKindDefaults goes back to following.
#include "core/update_counter.h"
#include "link/line_kind.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IniFile;
class TComEngine;

class TNodeNetworkSettingsHolder {
public:
  using TNotifyEvent = std::function<void(TNodeNetworkSettingsHolder* sender)>;

  // The limits the node-settings dialog, hartctl and the settings file accept (the defaults
  // come from the line's kind).
  static constexpr int32_t kMinCycleTime = 20;
  static constexpr int32_t kMaxCycleTime = 5000;
  static constexpr int32_t kMinGapTime = 0;
  static constexpr int32_t kMaxGapTime = 2000;
  static constexpr uint8_t kMinScanTries = 1;
  static constexpr uint8_t kMaxScanTries = 6;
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
  // Tries at an address that does not answer during a plain scan.
  uint8_t ScanTries() const { return FScanTries; }
  // What the line is, and whether the times and tries are its defaults (not the user's own).
  TLineKind LineKind() const { return FLineKind; }
  bool TimesByLineKind() const { return FTimesByLineKind; }

  // The port's name also gives the line's kind, as far as a name tells it.
  void SetSelectedComPort(const std::string& value);
  // The kind as the port list knows it; times that follow the kind change with it.
  void SetLineKind(TLineKind kind);
  // The user's own times and tries: they no longer follow the line's kind.
  void SetUserCycleTime(int32_t value);
  void SetUserGapTime(int32_t value);
  void SetUserScanTries(uint8_t value);
  // Times and tries back to the defaults of the line's kind, and following it again.
  void RestoreLineKindDefaults();
  void SetTimesByLineKind(bool value);
  void SetScanTries(uint8_t value) { Store(FScanTries, value); }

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

  // The engine's times, what its repeats add (the line kind's) and answer ending from these
  // settings (a new or reconfigured network).
  void ApplyToEngine(TComEngine& engine) const;

  // The defaults must be written back to the settings file. Set directly, never notified, never
  // copied by Assign.
  bool ChangedSettings = false;

  void SetEndAddressToMaxPossible() { SetSDEndAddress(FMaxPossibleSAddress); }
  // The last address a plain detection scans: the highest possible address when the full range
  // is on and special detection is off; otherwise the special end address, but at least 15.
  uint8_t GetAktMaxSAddressBy() const;

  // Reads the section inside one update bracket. A time or a number of tries outside its range
  // becomes the line kind's default, other values the node-settings dialog would not accept are
  // brought into its ranges; each correction is described in `notes` (for the log). A file
  // without "TimesByLineKind" keeps the times it holds as the user's; one without times at all
  // follows the line's kind.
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
  // A value the user set: the times and tries no longer follow the line's kind.
  template <class T>
  void StoreUsers(T& field, const T& value) {
    if (field == value) return;
    BeginUpdate();
    SetTimesByLineKind(false);
    Store(field, value);
    EndUpdate();
  }
  void DoChanged();
  void TakeLineKindDefaults();

  UpdateCounter FUpdate;
  std::string FSelectedComPort;
  int32_t FCycleTime = LineKindDefaults(lk_SerialPort).FirstByteTimeout;
  int32_t FGapTime = LineKindDefaults(lk_SerialPort).GapTime;
  uint8_t FScanTries = LineKindDefaults(lk_SerialPort).ScanTries;
  TLineKind FLineKind = lk_SerialPort;
  bool FTimesByLineKind = true;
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
