/*
 * Implements both holders' change signalling, setters, checks and copying. Each setter stores only
 * a value that differs and then calls Change, which sets FChanged and leaves it to the
 * UpdateCounter whether OnChanged fires at once or at the outermost EndUpdate. The configuration
 * holder also calls OnSetterCalled after every setter, and Assign holds that hook back until the
 * whole copy is done. The name and PIN checks are free functions, and SetBTModulAdditionalName
 * relies on the name check.
 */
#include "ports/lnk330_config_settings.h"

const char kBTNameRefusedText[] =
    "The Bluetooth name was refused: use at most 10 printable ASCII characters (letters, digits, "
    "blanks and punctuation).";
const char kBTPinRefusedText[] = "The PIN was refused: it must be exactly four digits (0-9).";

void TLNK330HolderEvents::BeginUpdate() {
  // Only the outermost BeginUpdate clears FChanged and fires OnBeginUpdate; nested calls just
  // deepen the counter.
  const bool outermost = !FUpdate.IsUpdating();
  FUpdate.Begin();
  if (outermost) {
    FChanged = false;
    if (OnBeginUpdate) OnBeginUpdate();
  }
}

void TLNK330HolderEvents::EndUpdate() {
  // An EndUpdate with no open bracket returns here, so the counter is never ended below zero.
  if (!FUpdate.IsUpdating()) return;
  const bool signal = FUpdate.End();
  // An inner EndUpdate stops here; only the closing one may signal and fire OnEndUpdate.
  if (FUpdate.IsUpdating()) return;
  if (signal && OnChanged) OnChanged();
  FChanged = false;
  if (OnEndUpdate) OnEndUpdate();
}

void TLNK330HolderEvents::Change() {
  FChanged = true;
  // FUpdate.Changed() decides whether OnChanged fires now; inside a bracket it is held for the
  // outermost EndUpdate.
  if (FUpdate.Changed() && OnChanged) OnChanged();
}

template <class T>
void TLNK330CmdEConfigSettings::Set(T& field, T value) {
  if (field != value) {
    field = value;
    Change();
  }
  // Fires even when the value was equal, so setting the current value again still runs the hook.
  if (OnSetterCalled) OnSetterCalled();
}

void TLNK330CmdEConfigSettings::SetOperatingMode(TLNK330ModemMode value) { Set(FOperatingMode, value); }
void TLNK330CmdEConfigSettings::SetServiceInterfaceBaudSettings(TLNK330SerIntfBaud value) {
  Set(FSerIntfBaudSettings, value);
}
void TLNK330CmdEConfigSettings::SetLPRSSettings(TLNK330LPRSMode value) { Set(FLPRSSettings, value); }
void TLNK330CmdEConfigSettings::SetBluetoothModuleMode(TLNK330BluetoothModulMode value) {
  Set(FBluetoothModulMode, value);
}

bool TLNK330CmdEConfigSettings::IsEqual(const TLNK330CmdEConfigSettings& other) const {
  return FOperatingMode == other.FOperatingMode && FSerIntfBaudSettings == other.FSerIntfBaudSettings &&
         FLPRSSettings == other.FLPRSSettings && FBluetoothModulMode == other.FBluetoothModulMode;
}

void TLNK330CmdEConfigSettings::Assign(const TLNK330CmdEConfigSettings& source) {
  // One configuration send at most: the setter hook is quiet inside the copy.
  auto hook = std::move(OnSetterCalled);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly before the
  // four setters run.
  OnSetterCalled = nullptr;
  BeginUpdate();
  SetOperatingMode(source.FOperatingMode);
  SetServiceInterfaceBaudSettings(source.FSerIntfBaudSettings);
  SetLPRSSettings(source.FLPRSSettings);
  SetBluetoothModuleMode(source.FBluetoothModulMode);
  EndUpdate();
  OnSetterCalled = std::move(hook);
  // Fires once after the copy, even when no value differed.
  if (OnSetterCalled) OnSetterCalled();
}

bool IsValidBTModulAdditionalName(const std::string& name) {
  if (name.size() > static_cast<std::size_t>(kBTModulAdditionalNameMax)) return false;
  // Unsigned char keeps bytes above 0x7F from turning negative, so any non-ASCII byte is refused;
  // "Lab 7" passes, and so does an empty name.
  for (unsigned char c : name)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

bool IsValidBTModulPIN(const std::string& pin) {
  // "0042" passes, while "42" or "12a4" are refused.
  if (pin.size() != 4) return false;
  for (char c : pin)
    if (c < '0' || c > '9') return false;
  return true;
}

TLNK330BTModulAdditionalSettings::TLNK330BTModulAdditionalSettings(int defaultPIN)
    : FBluetoothModulPINPSW(static_cast<std::uint16_t>(defaultPIN >= 0 && defaultPIN <= 9999 ? defaultPIN
                                                                                            : kBTModulDefaultPIN)) {}

bool TLNK330BTModulAdditionalSettings::SetBTModulAdditionalName(const std::string& value) {
  // A refused name leaves the stored one untouched and signals nothing.
  if (!IsValidBTModulAdditionalName(value)) return false;
  if (value != FBluetoothModulAdditionalName) {
    FBluetoothModulAdditionalName = value;
    Change();
  }
  return true;
}

bool TLNK330BTModulAdditionalSettings::SetPINCode(int value) {
  // 10000 is refused, while 0 is stored and later shows as the PIN 0.
  if (value < 0 || value > 9999) return false;
  if (value != FBluetoothModulPINPSW) {
    FBluetoothModulPINPSW = static_cast<std::uint16_t>(value);
    Change();
  }
  return true;
}

bool TLNK330BTModulAdditionalSettings::IsEqual(const TLNK330BTModulAdditionalSettings& other) const {
  return FBluetoothModulAdditionalName == other.FBluetoothModulAdditionalName &&
         FBluetoothModulPINPSW == other.FBluetoothModulPINPSW;
}

void TLNK330BTModulAdditionalSettings::Assign(const TLNK330BTModulAdditionalSettings& source) {
  // The bracket lets both setters signal at most once together.
  BeginUpdate();
  SetBTModulAdditionalName(source.FBluetoothModulAdditionalName);
  SetPINCode(source.FBluetoothModulPINPSW);
  EndUpdate();
}
