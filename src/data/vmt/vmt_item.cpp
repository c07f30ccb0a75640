/*
 * Implements one pair: a setter given what is already stored returns at once; otherwise it stores
 * the value and calls Notify. Notify stamps the change time and either passes the change on at
 * once, to the holder and then to OnChanged, or, inside a BeginUpdate/EndUpdate bracket, holds it
 * until EndUpdate reports one vmcAll. In unit-code mode the unit texts are derived from the codes
 * through the holder's UnitTextOf; a detached pair gets empty texts.
 */
#include "data/vmt/vmt_item.h"

#include "core/format.h"
#include "data/vmt/vmt_holder.h"

int TVMTItem::Index() const { return FVMTHolder ? FVMTHolder->IndexOf(this) : -1; }

std::string TVMTItem::DisplayName() const {
  const int index = Index();
  return index < 0 ? std::string("VMT_Item_xx") : Format("VMT_Item_%0.2d", {index});
}

std::string TVMTItem::UnitTextOf(uint8_t code) const { return FVMTHolder ? FVMTHolder->UnitTextOf(code) : std::string(); }

void TVMTItem::SetNoIndex(int value) {
  if (FNoIndex == value) return;
  FNoIndex = value;
  Notify(vmcMyNoIndex);
}

// Any real change of a value marks the pair as holding data; setting the same value, e.g. 0 on a
// cleared pair, leaves it invalid.
void TVMTItem::SetInputValue(float value) {
  if (FInputValue == value) return;
  FInputValue = value;
  FValueOkValid = true;
  Notify(vmcInputValue);
}

void TVMTItem::SetOutputValue(float value) {
  if (FOutputValue == value) return;
  FOutputValue = value;
  FValueOkValid = true;
  Notify(vmcOutputValue);
}

void TVMTItem::SetInputDimStr(const std::string& text) {
  if (FAutoUnitByUnitCodeOn || FInputDimStr == text) return;
  FInputDimStr = text;
  Notify(vmcInputDim);
}

void TVMTItem::SetOutputDimStr(const std::string& text) {
  if (FAutoUnitByUnitCodeOn || FOutputDimStr == text) return;
  FOutputDimStr = text;
  Notify(vmcOutputDim);
}

void TVMTItem::SetInputDimCode(uint8_t code) {
  if (FInputDimCode == code) return;
  FInputDimCode = code;
  if (FAutoUnitByUnitCodeOn) FInputDimStr = UnitTextOf(code);
  Notify(vmcInputDim);
}

void TVMTItem::SetOutputDimCode(uint8_t code) {
  if (FOutputDimCode == code) return;
  FOutputDimCode = code;
  if (FAutoUnitByUnitCodeOn) FOutputDimStr = UnitTextOf(code);
  Notify(vmcOutputDim);
}

// The early return compares the passed text, so in unit-code mode a call with an unchanged code
// but another text still rewrites the derived text and notifies.
void TVMTItem::SetInputDimUnit(const std::string& text, uint8_t code) {
  if (FInputDimStr == text && FInputDimCode == code) return;
  FInputDimCode = code;
  FInputDimStr = FAutoUnitByUnitCodeOn ? UnitTextOf(code) : text;
  Notify(vmcInputDim);
}

void TVMTItem::SetOutputDimUnit(const std::string& text, uint8_t code) {
  if (FOutputDimStr == text && FOutputDimCode == code) return;
  FOutputDimCode = code;
  FOutputDimStr = FAutoUnitByUnitCodeOn ? UnitTextOf(code) : text;
  Notify(vmcOutputDim);
}

void TVMTItem::SetStatus(const std::string& text) {
  if (FStatus == text) return;
  FStatus = text;
  Notify(vmcStatus);
}

void TVMTItem::SetValueOkValid(bool valid) {
  if (FValueOkValid == valid) return;
  FValueOkValid = valid;
  Notify(vmcValidState);
}

void TVMTItem::SetSelected(bool selected) {
  if (FSelected == selected) return;
  FSelected = selected;
  Notify(vmcSelectedState);
}

void TVMTItem::SetAutoUnitByUnitCodeOn(bool on) {
  if (FAutoUnitByUnitCodeOn == on) return;
  FAutoUnitByUnitCodeOn = on;
  if (!on) return;
  // Entering the mode: texts of known codes follow them at once.
  if (FInputDimCode != 0 && FInputDimStr != UnitTextOf(FInputDimCode)) {
    FInputDimStr = UnitTextOf(FInputDimCode);
    Notify(vmcInputDim);
  }
  if (FOutputDimCode != 0 && FOutputDimStr != UnitTextOf(FOutputDimCode)) {
    FOutputDimStr = UnitTextOf(FOutputDimCode);
    Notify(vmcOutputDim);
  }
}

void TVMTItem::BeginUpdate() { FUpdate.Begin(); }

void TVMTItem::EndUpdate() {
  if (!FUpdate.IsUpdating()) return;
  if (FUpdate.End()) Notify(vmcAll);
}

void TVMTItem::Assign(const TVMTItem& source) {
  if (&source == this) return;
  FNoIndex = source.FNoIndex;
  FInputValue = source.FInputValue;
  FInputDimStr = source.FInputDimStr;
  FInputDimCode = source.FInputDimCode;
  FOutputValue = source.FOutputValue;
  FOutputDimStr = source.FOutputDimStr;
  FOutputDimCode = source.FOutputDimCode;
  FStatus = source.FStatus;
  FValueOkValid = source.FValueOkValid;
  FSelected = source.FSelected;
  // Notify stamps the current time, so the source's stamps must be copied after it; the holder,
  // told inside Notify, still sees the time of copying.
  Notify(vmcAll);
  // The copy keeps the source's times, not the moment of copying.
  FLastChangedTimeStamp = source.FLastChangedTimeStamp;
  FLastValueChangedTimeStamp = source.FLastValueChangedTimeStamp;
}

void TVMTItem::ClearValues() {
  BeginUpdate();
  // Fields are written without Notify, and FUpdate.Changed() marks the bracket so EndUpdate still
  // reports vmcAll; the value time is not stamped, as vmcAll lies outside the range tested in
  // Notify.
  FInputValue = FOutputValue = 0;
  FInputDimStr.clear();
  FOutputDimStr.clear();
  FInputDimCode = FOutputDimCode = 0;
  FStatus.clear();
  FValueOkValid = false;
  FUpdate.Changed();
  EndUpdate();
}

void TVMTItem::Notify(TVMTItemChangedList kind) {
  const bool now = FUpdate.Changed();
  FLastChangedTimeStamp = LocalNow();
  // The range relies on the enum order: vmcInputValue through vmcOutputDim cover values and units,
  // while status, selection, validity and number move only the change time.
  if (kind >= vmcInputValue && kind <= vmcOutputDim) FLastValueChangedTimeStamp = FLastChangedTimeStamp;
  if (!now) {
    // Inside the pair's own bracket only a selection reaches the table at once.
    if (kind == vmcSelectedState && FVMTHolder) FVMTHolder->ItemSelected(this);
    return;
  }
  // The holder is told before OnChanged, so a handler already sees the holder's updated units and
  // stamps.
  if (FVMTHolder) FVMTHolder->ItemChanged(this, kind);
  if (OnChanged) OnChanged(this, kind);
}
