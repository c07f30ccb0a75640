#include "network/node_network_settings_holder.h"

#include "core/format.h"
#include "core/ini_file.h"
#include "link/com_engine.h"

#include <algorithm>

namespace {

// Key names of the settings file. "CycleTime" holds the first-byte timeout and "TimeOutTime"
// the gap time: files in the field were written with this pairing, so it stays.
constexpr const char* kKeyComPort = "COM_port";
constexpr const char* kKeyFirstByteTimeout = "CycleTime";
constexpr const char* kKeyGapTime = "TimeOutTime";
constexpr const char* kKeySpecialDetect = "SpecialDetectMode";
constexpr const char* kKeyStartAddress = "SearchStartAddress";
constexpr const char* kKeyEndAddress = "SearchEndAddress";
constexpr const char* kKeyMaxRetryCount = "MaxRetryCount";
constexpr const char* kKeyOnlyFirstDetect = "OnlyFirstDetectOn";
constexpr const char* kKeyFullRange = "ScanFullAddressRangeOn";
constexpr const char* kKeyEndAnswerAtLastByte = "EndAnswerAtLastByte";

long long Corrected(long long read, long long used, const char* key, std::vector<std::string>* notes) {
  if (notes && read != used)
    notes->push_back(Format("Settings file: %s=%d is out of range, %d is used", {key, read, used}));
  return used;
}

}  // namespace

void TNodeNetworkSettingsHolder::Init() {
  BeginUpdate();
  SetSelectedComPort("");
  SetCycleTime(kDefaultCycleTime);
  SetGapTime(kDefaultGapTime);
  SetSpecialDetectOn(false);
  SetSDStartAddress(0);
  SetSDEndAddress(kDefaultSDEndAddress);
  SetMaxRetryCount(kDefaultMaxRetryCount);
  SetMaxPossibleSAddress(kDefaultMaxPossibleSAddress);
  SetOnlyFirstDetect(false);
  SetFullAddressRangeOn(false);
  SetMoreModeOn(false);
  SetAutoRefreshComportList(true);
  SetShowOnlyCompatible(false);
  SetShowOnlyQorCompatible(false);
  SetUsedAndVisibleShortCaption(false);
  SetEndAnswerAtLastByte(true);
  ChangedSettings = false;
  EndUpdate();
}

void TNodeNetworkSettingsHolder::BeginUpdate() {
  const bool outermost = !FUpdate.IsUpdating();
  FUpdate.Begin();
  if (outermost && OnBeginUpdate) OnBeginUpdate(this);
}

void TNodeNetworkSettingsHolder::EndUpdate() {
  if (!FUpdate.IsUpdating()) return;
  const bool changed = FUpdate.End();
  if (FUpdate.IsUpdating()) return;
  if (changed) DoChanged();
  if (OnEndUpdate) OnEndUpdate(this);
}

void TNodeNetworkSettingsHolder::DoChanged() {
  if (FUpdate.Changed() && OnChanged) OnChanged(this);
}

void TNodeNetworkSettingsHolder::Assign(const TNodeNetworkSettingsHolder& source) {
  if (&source == this) return;
  BeginUpdate();
  SetSelectedComPort(source.FSelectedComPort);
  SetCycleTime(source.FCycleTime);
  SetGapTime(source.FGapTime);
  SetSpecialDetectOn(source.FSpecialDetectOn);
  SetSDStartAddress(source.FSDStartAddress);
  SetSDEndAddress(source.FSDEndAddress);
  SetMaxRetryCount(source.FMaxRetryCount);
  SetMaxPossibleSAddress(source.FMaxPossibleSAddress);
  SetOnlyFirstDetect(source.FOnlyFirstDetect);
  SetFullAddressRangeOn(source.FFullAddressRangeOn);
  SetMoreModeOn(source.FMoreModeOn);
  SetAutoRefreshComportList(source.FAutoRefreshComportList);
  SetShowOnlyCompatible(source.FShowOnlyCompatible);
  SetShowOnlyQorCompatible(source.FShowOnlyQorCompatible);
  SetUsedAndVisibleShortCaption(source.FUsedAndVisibleShortCaption);
  SetEndAnswerAtLastByte(source.FEndAnswerAtLastByte);
  EndUpdate();
}

uint8_t TNodeNetworkSettingsHolder::GetAktMaxSAddressBy() const {
  if (FFullAddressRangeOn && !FSpecialDetectOn) return FMaxPossibleSAddress;
  return std::max<uint8_t>(FSDEndAddress, kDefaultSDEndAddress);
}

void TNodeNetworkSettingsHolder::ReadFromIni(const IniFile& ini, std::vector<std::string>* notes) {
  const char* s = kSectionName;
  BeginUpdate();
  SetSelectedComPort(ini.ReadString(s, kKeyComPort, ""));

  // Times: the dialog takes only values above 0 (a 0 leaves the default), the timeout up to
  // 5000 ms and the gap time between 300 and 2000 ms.
  const long long timeout = ini.ReadInteger(s, kKeyFirstByteTimeout, kDefaultCycleTime);
  SetCycleTime(static_cast<int32_t>(Corrected(
      timeout, timeout <= 0 ? kDefaultCycleTime : std::min<long long>(timeout, kMaxCycleTime), kKeyFirstByteTimeout, notes)));
  const long long gap = ini.ReadInteger(s, kKeyGapTime, kDefaultGapTime);
  SetGapTime(static_cast<int32_t>(
      Corrected(gap, gap <= 0 ? kDefaultGapTime : std::clamp<long long>(gap, kMinGapTime, kMaxGapTime), kKeyGapTime, notes)));

  SetSpecialDetectOn(ini.ReadBool(s, kKeySpecialDetect, false));

  // Addresses: start within 0..highest, end within start..highest.
  const long long highest = FMaxPossibleSAddress;
  const long long start = ini.ReadInteger(s, kKeyStartAddress, 0);
  const long long usedStart = Corrected(start, std::clamp<long long>(start, 0, highest), kKeyStartAddress, notes);
  const long long end = ini.ReadInteger(s, kKeyEndAddress, kDefaultSDEndAddress);
  const long long usedEnd = Corrected(end, std::clamp<long long>(end, usedStart, highest), kKeyEndAddress, notes);
  SetSDStartAddress(static_cast<uint8_t>(usedStart));
  SetSDEndAddress(static_cast<uint8_t>(usedEnd));

  // Repeats: the dialog takes 0..5; a negative count leaves the default.
  const long long retries = ini.ReadInteger(s, kKeyMaxRetryCount, kDefaultMaxRetryCount);
  SetMaxRetryCount(static_cast<uint8_t>(Corrected(
      retries, retries < 0 ? kDefaultMaxRetryCount : std::min<long long>(retries, kMaxRetryCountLimit), kKeyMaxRetryCount, notes)));

  SetOnlyFirstDetect(ini.ReadBool(s, kKeyOnlyFirstDetect, false));
  SetFullAddressRangeOn(ini.ReadBool(s, kKeyFullRange, false));
  SetEndAnswerAtLastByte(ini.ReadBool(s, kKeyEndAnswerAtLastByte, true));
  EndUpdate();
}

void TNodeNetworkSettingsHolder::WriteToIni(IniFile& ini) {
  const char* s = kSectionName;
  ini.WriteString(s, kKeyComPort, FSelectedComPort);
  ini.WriteInteger(s, kKeyFirstByteTimeout, FCycleTime);
  ini.WriteInteger(s, kKeyGapTime, FGapTime);
  ini.WriteBool(s, kKeySpecialDetect, FSpecialDetectOn);
  ini.WriteInteger(s, kKeyStartAddress, FSDStartAddress);
  ini.WriteInteger(s, kKeyEndAddress, FSDEndAddress);
  ini.WriteInteger(s, kKeyMaxRetryCount, FMaxRetryCount);
  ini.WriteBool(s, kKeyOnlyFirstDetect, FOnlyFirstDetect);
  ini.WriteBool(s, kKeyFullRange, FFullAddressRangeOn);
  ini.WriteBool(s, kKeyEndAnswerAtLastByte, FEndAnswerAtLastByte);
  ChangedSettings = false;
}

void TNodeNetworkSettingsHolder::ApplyToEngine(TComEngine& engine) const {
  engine.SetWaitTimeout(FCycleTime);
  engine.SetGapTime(FGapTime);
  engine.SetEndAnswerAtLastByte(FEndAnswerAtLastByte);
}
