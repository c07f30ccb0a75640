/*
 * Implements one echo of the map. Each setter returns early when the value is unchanged and
 * otherwise calls Notify. Notify stamps the time, tells the owning holder at once, and fires
 * OnDataChanged unless the item's own bracket is open, in which case EndUpdate fires it once. With
 * auto unit on, the code setters rewrite the unit text through the holder's UnitTextOf, and the
 * text setters do nothing.
 */
#include "data/echomap/echo_map_item.h"

#include "data/echomap/echo_map_holder.h"

int TEchoMapItem::Index() const { return FEchoMapHolder ? FEchoMapHolder->IndexOf(this) : -1; }

std::string TEchoMapItem::UnitTextOf(uint8_t code) const {
  return FEchoMapHolder ? FEchoMapHolder->UnitTextOf(code) : std::string();
}

void TEchoMapItem::SetNoIndex(int value) {
  if (FNoIndex == value) return;
  FNoIndex = value;
  Notify();
}

void TEchoMapItem::SetDistValue(float value) {
  if (FDistValue == value) return;
  FDistValue = value;
  // Setting a value marks the echo valid without a separate SetValueValidOk call.
  FValidValue = true;
  Notify();
}

void TEchoMapItem::SetAmplValue(float value) {
  if (FAmplValue == value) return;
  FAmplValue = value;
  FValidValue = true;
  Notify();
}

void TEchoMapItem::SetDistUnitStr(const std::string& text) {
  // In auto unit mode the text belongs to the code, so an explicit text is dropped.
  if (FAutoUnitByUnitCodeOn || FDistUnitStr == text) return;
  FDistUnitStr = text;
  Notify();
}

void TEchoMapItem::SetAmplUnitStr(const std::string& text) {
  if (FAutoUnitByUnitCodeOn || FAmplUnitStr == text) return;
  FAmplUnitStr = text;
  Notify();
}

void TEchoMapItem::SetDistUnitCode(uint8_t code) {
  if (FDistUnitCode == code) return;
  FDistUnitCode = code;
  if (FAutoUnitByUnitCodeOn) FDistUnitStr = UnitTextOf(code);
  Notify();
}

void TEchoMapItem::SetAmplUnitCode(uint8_t code) {
  if (FAmplUnitCode == code) return;
  FAmplUnitCode = code;
  if (FAutoUnitByUnitCodeOn) FAmplUnitStr = UnitTextOf(code);
  Notify();
}

// With the code first and one bracket, auto mode gets the code's text and manual mode stores both,
// with one notice either way.
void TEchoMapItem::SetDistUnit(const std::string& text, uint8_t code) {
  BeginUpdate();
  SetDistUnitCode(code);
  SetDistUnitStr(text);
  EndUpdate();
}

void TEchoMapItem::SetAmplUnit(const std::string& text, uint8_t code) {
  BeginUpdate();
  SetAmplUnitCode(code);
  SetAmplUnitStr(text);
  EndUpdate();
}

void TEchoMapItem::SetIndexSPeak(int value) {
  if (FIndexSPeak == value) return;
  FIndexSPeak = value;
  Notify();
}

// The -1 test keeps a detached item, whose Index is also -1, from counting as the peak. For
// example, the item at position 2 with IndexSPeak 2 is the peak.
bool TEchoMapItem::IsSelectedPeak() const { return FIndexSPeak != -1 && FIndexSPeak == Index(); }

// On a detached item, selecting stores -1, which is the same as deselecting.
void TEchoMapItem::SetSelectedPeak(bool selected) { SetIndexSPeak(selected ? Index() : -1); }

void TEchoMapItem::SetStatus(const std::string& text) {
  if (FStatus == text) return;
  FStatus = text;
  Notify();
}

void TEchoMapItem::SetValueValidOk(bool valid) {
  if (FValidValue == valid) return;
  FValidValue = valid;
  Notify();
}

void TEchoMapItem::SetSelected(bool selected) {
  if (FSelected == selected) return;
  FSelected = selected;
  Notify(true);
}

// Turning auto off leaves the texts as they are. Turning it on rewrites each text that differs
// from its code's text, skipping code 0, with one notice at most.
void TEchoMapItem::SetAutoUnitByUnitCodeOn(bool on) {
  if (FAutoUnitByUnitCodeOn == on) return;
  FAutoUnitByUnitCodeOn = on;
  if (!on) return;
  BeginUpdate();
  if (FDistUnitCode != 0 && FDistUnitStr != UnitTextOf(FDistUnitCode)) {
    FDistUnitStr = UnitTextOf(FDistUnitCode);
    Notify();
  }
  if (FAmplUnitCode != 0 && FAmplUnitStr != UnitTextOf(FAmplUnitCode)) {
    FAmplUnitStr = UnitTextOf(FAmplUnitCode);
    Notify();
  }
  EndUpdate();
}

void TEchoMapItem::BeginUpdate() { FUpdate.Begin(); }

void TEchoMapItem::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate does nothing.
  if (!FUpdate.IsUpdating()) return;
  if (FUpdate.End()) Notify();
}

void TEchoMapItem::Assign(const TEchoMapItem& source) {
  if (&source == this) return;
  FNoIndex = source.FNoIndex;
  FDistValue = source.FDistValue;
  FDistUnitStr = source.FDistUnitStr;
  FDistUnitCode = source.FDistUnitCode;
  FAmplValue = source.FAmplValue;
  FAmplUnitStr = source.FAmplUnitStr;
  FAmplUnitCode = source.FAmplUnitCode;
  FIndexSPeak = source.FIndexSPeak;
  FStatus = source.FStatus;
  FValidValue = source.FValidValue;
  FSelected = source.FSelected;
  // Notify stamps the current time, and the next line then restores the source's stamp. The
  // holder, however, has already taken the current time.
  Notify();
  FLastChangedTimeStamp = source.FLastChangedTimeStamp;
}

void TEchoMapItem::ClearValues() {
  const bool wasSelected = FSelected;
  BeginUpdate();
  FDistValue = FAmplValue = 0;
  FDistUnitStr.clear();
  FDistUnitCode = 0;
  FAmplUnitStr = kDefaultAmplUnit;
  FAmplUnitCode = kDefaultAmplUnitCode;
  FIndexSPeak = -1;
  FStatus.clear();
  FValidValue = false;
  FSelected = false;
  // The selection notice reaches the holder at once, while OnDataChanged waits for the bracket.
  if (wasSelected) Notify(true);
  // The fields above were written directly, so this marks the bracket as changed and makes
  // EndUpdate send its single notice.
  FUpdate.Changed();
  EndUpdate();
}

void TEchoMapItem::Notify(bool selectionChange) {
  // Asked before the holder is told, so a bracket open at this moment defers only OnDataChanged.
  const bool now = FUpdate.Changed();
  FLastChangedTimeStamp = LocalNow();
  // The map hears of every change, also inside the item's own bracket.
  if (FEchoMapHolder) FEchoMapHolder->ItemChanged(this, selectionChange);
  if (now && OnDataChanged) OnDataChanged(this, Index());
}
