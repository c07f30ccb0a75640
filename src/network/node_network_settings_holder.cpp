/*
 * Keeps one network's port, engine times and detection options, and reports changes through
 * OnBeginUpdate, OnChanged and OnEndUpdate around nested update brackets. Every setter goes
 * through Store, which calls DoChanged only when the value really differs. The port's name sets
 * the line kind, and while FTimesByLineKind is on, each change of kind reloads the cycle time, gap
 * time and scan tries from LineKindDefaults. ReadFromIni and WriteToIni move the settings through
 * one section of the settings file, and ReadFromIni corrects out-of-range values with notes.
 * ApplyToEngine hands the times and the kind's repeat steps to a TComEngine.
 */
#include "network/node_network_settings_holder.h"

#include "core/format.h"
#include "core/ini_file.h"
#include "link/com_engine.h"

#include <algorithm>
#include <climits>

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
// Written by WriteToIni; when the key is absent, ReadFromIni decides the mode from whether either
// time key exists.
constexpr const char* kKeyTimesByLineKind = "TimesByLineKind";
// Read only when the times do not follow the line kind.
constexpr const char* kKeyScanTries = "ScanTries";

// Returns `used` unchanged and only adds a note when it differs from what the file held. For
// example, SearchStartAddress=-3 clamped to 0 gives a note naming -3 and 0. A null `notes` skips
// the note.
long long Corrected(long long read, long long used, const char* key, std::vector<std::string>* notes) {
  if (notes && read != used)
    notes->push_back(Format("Settings file: %s=%d is out of range, %d is used", {key, read, used}));
  return used;
}

// A value the file holds inside [low, high], or else `fallback` with a note.
long long InRangeOr(const IniFile& ini, const char* section, const char* key, long long low, long long high,
                    long long fallback, const char* kindName, std::vector<std::string>* notes) {
  // A missing key is not a correction, so the fallback comes back without a note.
  if (!ini.ValueExists(section, key)) return fallback;
  // The raw text is kept only for the note, so an entry that is not a number is shown as written.
  const std::string text = ini.ReadString(section, key, "");
  // LLONG_MIN lies below every `low` used here (20, 0 and 1), so such an entry always takes the
  // fallback.
  const long long read = ini.ReadInteger(section, key, LLONG_MIN);  // LLONG_MIN: not a number
  if (read >= low && read <= high) return read;
  if (notes)
    notes->push_back(Format("Settings file: %s=%s is outside %d to %d; the default of this kind of line (%s), %d, is used",
                            {key, text, low, high, kindName, fallback}));
  return fallback;
}

}  // namespace

// Everything runs in one bracket, so listeners see a single begin/end pair. The empty port name
// also resets the line kind through LineKindOfPortName. Following is switched on before the
// defaults are taken, so the times end up as the kind's.
void TNodeNetworkSettingsHolder::Init() {
  BeginUpdate();
  SetSelectedComPort("");
  SetTimesByLineKind(true);
  TakeLineKindDefaults();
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
  // Cleared inside the bracket, before OnEndUpdate runs, since a fresh default needs no writing
  // back.
  ChangedSettings = false;
  EndUpdate();
}

void TNodeNetworkSettingsHolder::SetSelectedComPort(const std::string& value) {
  BeginUpdate();
  Store(FSelectedComPort, value);
  // The kind is derived again even when the name is unchanged; SetLineKind's own Store notifies
  // only if the kind differs.
  SetLineKind(LineKindOfPortName(value));
  EndUpdate();
}

void TNodeNetworkSettingsHolder::SetLineKind(TLineKind kind) {
  BeginUpdate();
  Store(FLineKind, kind);
  // Defaults are reloaded even for an unchanged kind; the Stores inside notify only for values
  // that really change.
  if (FTimesByLineKind) TakeLineKindDefaults();
  EndUpdate();
}

void TNodeNetworkSettingsHolder::SetTimesByLineKind(bool value) {
  BeginUpdate();
  Store(FTimesByLineKind, value);
  // Switching on reloads the kind's defaults at once; switching off keeps the current times as
  // they are.
  if (FTimesByLineKind) TakeLineKindDefaults();
  EndUpdate();
}

// Uses the plain setters, not SetUser*, so loading the defaults never clears FTimesByLineKind.
void TNodeNetworkSettingsHolder::TakeLineKindDefaults() {
  const TLineTiming& timing = LineKindDefaults(FLineKind);
  BeginUpdate();
  SetCycleTime(timing.FirstByteTimeout);
  SetGapTime(timing.GapTime);
  SetScanTries(timing.ScanTries);
  EndUpdate();
}

// Turning following on also reloads the defaults in SetTimesByLineKind, even if it was already on.
void TNodeNetworkSettingsHolder::RestoreLineKindDefaults() { SetTimesByLineKind(true); }

// StoreUsers returns early for an equal value, so entering the current time again leaves the times
// following the line kind.
void TNodeNetworkSettingsHolder::SetUserCycleTime(int32_t value) { StoreUsers(FCycleTime, value); }
void TNodeNetworkSettingsHolder::SetUserGapTime(int32_t value) { StoreUsers(FGapTime, value); }
void TNodeNetworkSettingsHolder::SetUserScanTries(uint8_t value) { StoreUsers(FScanTries, value); }

// OnBeginUpdate fires only for the outermost bracket, which is checked before FUpdate.Begin raises
// the depth.
void TNodeNetworkSettingsHolder::BeginUpdate() {
  const bool outermost = !FUpdate.IsUpdating();
  FUpdate.Begin();
  if (outermost && OnBeginUpdate) OnBeginUpdate(this);
}

void TNodeNetworkSettingsHolder::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored.
  if (!FUpdate.IsUpdating()) return;
  const bool changed = FUpdate.End();
  // Inner brackets end silently; only the outermost one reports.
  if (FUpdate.IsUpdating()) return;
  // `changed` comes from FUpdate.End(); DoChanged still needs FUpdate.Changed() before OnChanged
  // fires.
  if (changed) DoChanged();
  if (OnEndUpdate) OnEndUpdate(this);
}

void TNodeNetworkSettingsHolder::DoChanged() {
  // Called by Store after each real change and by EndUpdate at the outermost end;
  // FUpdate.Changed() decides whether listeners hear it.
  if (FUpdate.Changed() && OnChanged) OnChanged(this);
}

void TNodeNetworkSettingsHolder::Assign(const TNodeNetworkSettingsHolder& source) {
  // Assigning to itself returns before any bracket opens, so no notification is raised.
  if (&source == this) return;
  BeginUpdate();
  // The kind and the following first, so the times copied after them stay as they are.
  SetTimesByLineKind(false);
  SetSelectedComPort(source.FSelectedComPort);
  SetLineKind(source.FLineKind);
  // Turning following back on reloads the kind's defaults; the three setters after it then
  // overwrite them with the source's own values.
  SetTimesByLineKind(source.FTimesByLineKind);
  // Plain setters, so the copied FTimesByLineKind is not cleared again.
  SetCycleTime(source.FCycleTime);
  SetGapTime(source.FGapTime);
  SetScanTries(source.FScanTries);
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

// For example, with FSDEndAddress 10 the result is 15, and with 40 it is 40. With the full range
// on and special detection off, it is FMaxPossibleSAddress, 63 by default.
uint8_t TNodeNetworkSettingsHolder::GetAktMaxSAddressBy() const {
  if (FFullAddressRangeOn && !FSpecialDetectOn) return FMaxPossibleSAddress;
  return std::max<uint8_t>(FSDEndAddress, kDefaultSDEndAddress);
}

void TNodeNetworkSettingsHolder::ReadFromIni(const IniFile& ini, std::vector<std::string>* notes) {
  const char* s = kSectionName;
  BeginUpdate();
  // The port comes first, so FLineKind, and with it the defaults used below, match the file's
  // port.
  SetSelectedComPort(ini.ReadString(s, kKeyComPort, ""));

  // Times and tries: the user's as the file holds them, unless the file says they follow the
  // line's kind (or holds no times at all, as before they were kept).
  const bool anyTime = ini.ValueExists(s, kKeyFirstByteTimeout) || ini.ValueExists(s, kKeyGapTime);
  // For example, a file with CycleTime but no TimesByLineKind reads false and keeps its times,
  // while a file with neither reads true.
  SetTimesByLineKind(ini.ReadBool(s, kKeyTimesByLineKind, !anyTime));
  // When following, SetTimesByLineKind has already loaded the kind's defaults, so the file's time
  // keys are not read.
  if (!FTimesByLineKind) {
    const TLineTiming& kind = LineKindDefaults(FLineKind);
    const char* name = LineKindName(FLineKind);
    // The casts are lossless, since InRangeOr returns either a value inside the limits or the
    // kind's default.
    SetCycleTime(static_cast<int32_t>(
        InRangeOr(ini, s, kKeyFirstByteTimeout, kMinCycleTime, kMaxCycleTime, kind.FirstByteTimeout, name, notes)));
    SetGapTime(static_cast<int32_t>(InRangeOr(ini, s, kKeyGapTime, kMinGapTime, kMaxGapTime, kind.GapTime, name, notes)));
    SetScanTries(static_cast<uint8_t>(InRangeOr(ini, s, kKeyScanTries, kMinScanTries, kMaxScanTries, kind.ScanTries, name, notes)));
  }

  SetSpecialDetectOn(ini.ReadBool(s, kKeySpecialDetect, false));

  // Addresses: start within 0..highest, end within start..highest.
  const long long highest = FMaxPossibleSAddress;
  const long long start = ini.ReadInteger(s, kKeyStartAddress, 0);
  // With highest 63, a start of 70 becomes 63, and an end of 15 then becomes 63 too, each with a
  // note. A start of 5 with an end of 3 gives an end of 5.
  const long long usedStart = Corrected(start, std::clamp<long long>(start, 0, highest), kKeyStartAddress, notes);
  const long long end = ini.ReadInteger(s, kKeyEndAddress, kDefaultSDEndAddress);
  const long long usedEnd = Corrected(end, std::clamp<long long>(end, usedStart, highest), kKeyEndAddress, notes);
  SetSDStartAddress(static_cast<uint8_t>(usedStart));
  SetSDEndAddress(static_cast<uint8_t>(usedEnd));

  // Repeats: the dialog takes 0..5; a negative count leaves the default.
  const long long retries = ini.ReadInteger(s, kKeyMaxRetryCount, kDefaultMaxRetryCount);
  // For example, -2 keeps 1 and 9 becomes 5, each with a note, while 3 stays 3.
  SetMaxRetryCount(static_cast<uint8_t>(Corrected(
      retries, retries < 0 ? kDefaultMaxRetryCount : std::min<long long>(retries, kMaxRetryCountLimit), kKeyMaxRetryCount, notes)));

  SetOnlyFirstDetect(ini.ReadBool(s, kKeyOnlyFirstDetect, false));
  SetFullAddressRangeOn(ini.ReadBool(s, kKeyFullRange, false));
  SetEndAnswerAtLastByte(ini.ReadBool(s, kKeyEndAnswerAtLastByte, true));
  EndUpdate();
}

// The times are written even while they follow the kind, beside TimesByLineKind, so ReadFromIni
// can tell both cases apart. FLineKind, MaxPossibleSAddress, MoreModeOn and the list and caption
// options are not written.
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
  ini.WriteBool(s, kKeyTimesByLineKind, FTimesByLineKind);
  ini.WriteInteger(s, kKeyScanTries, FScanTries);
  // A plain field, so clearing it raises no notification.
  ChangedSettings = false;
}

// FCycleTime becomes the engine's wait timeout. The repeat steps always come from the line kind's
// defaults, whether or not the times follow it.
void TNodeNetworkSettingsHolder::ApplyToEngine(TComEngine& engine) const {
  engine.SetWaitTimeout(FCycleTime);
  engine.SetGapTime(FGapTime);
  const TLineTiming& kind = LineKindDefaults(FLineKind);
  engine.SetRepeatSteps(kind.RepeatWaitStepMs, kind.RepeatGapStepMs);
  engine.SetEndAnswerAtLastByte(FEndAnswerAtLastByte);
}
