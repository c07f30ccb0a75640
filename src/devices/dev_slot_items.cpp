/*
 * Implements the slot items and their list. Each item's setters store a value only when it differs
 * and note whether it was a value or a validity change. The item then reports to its owning list,
 * which raises OnEnabledChanged or OnItemValueChanged and then a list-level Changed. The list
 * keeps its own update counter, and OnBeginUpdate and OnEndUpdate fire only around the outermost
 * bracket. The list owns its items through unique_ptr, and each item holds a raw pointer back to
 * it. The holder writes slots and the extended status through both brackets.
 */
#include "devices/dev_slot_items.h"

#include <algorithm>

// ---- TDevSlotItem ----

void TDevSlotItem::Changed(TChangeKind kind) {
  // One clock reading stamps every time field this call touches, so the any-change time equals the
  // value or validity time set in the same call.
  const TDateTimeParts now = LocalNow();
  FLastChangeTime = now;
  FAnyChanged = true;
  // ck_Other (the update time) sets only the any-change stamp and flag, so a new update time alone
  // reports with both kind flags false.
  if (kind == ck_Value) {
    FValueChanged = true;
    FLastValueChangeTime = now;
  } else if (kind == ck_Validity) {
    FValidityChanged = true;
    FLastValidityChangeTime = now;
  }
  // Whether this change is reported now or left collected for EndUpdate is decided by
  // FUpdate.Changed().
  if (FUpdate.Changed()) Report();
}

void TDevSlotItem::EndUpdate() {
  if (FUpdate.End()) Report();
}

void TDevSlotItem::Report() {
  // The flags are copied and cleared before the owner is called, so a listener that changes this
  // item again starts a fresh set of flags.
  const bool value = FValueChanged, validity = FValidityChanged, any = FAnyChanged;
  FAnyChanged = FValueChanged = FValidityChanged = false;
  // Nothing goes out when no flag was set, when the item has no owner, or once its destructor has
  // run.
  if (any && FOwner && !FDestroyingProgressing) FOwner->ItemChanged(*this, value, validity);
}

// Enabled counts as validity; the device fields below count as value, and the update time as
// neither.
void TDevSlotItem::SetEnabled(bool v) { Store(FEnabled, v, ck_Validity); }
void TDevSlotItem::SetVariableCode(std::uint8_t v) { Store(FDevVariableCode, v, ck_Value); }
void TDevSlotItem::SetVariableClass(std::uint8_t v) { Store(FDevVariableClass, v, ck_Value); }
void TDevSlotItem::SetVariableUnitCode(std::uint8_t v) { Store(FDevUnitCode, v, ck_Value); }
void TDevSlotItem::SetVariableUnitStr(const std::string& v) { Store(FDevUnitStr, v, ck_Value); }
void TDevSlotItem::SetVariableValue(double v) { Store(FDevVariableValue, v, ck_Value); }
void TDevSlotItem::SetVariableStatus(std::uint8_t v) { Store(FDevVariableStatus, v, ck_Value); }
void TDevSlotItem::SetTimeStamp(std::uint32_t v) { Store(FDevTimeStamp, v, ck_Value); }
void TDevSlotItem::SetLastUpdateTime(const TDateTimeParts& v) { Store(FLastUpdateTime, v, ck_Other); }

// The bracket folds up to eight setter changes into one report: a new value plus a new status give
// a single ItemChanged with valueChanged true.
void TDevSlotItem::SetValues(const TDevSlotValues& values) {
  BeginUpdate();
  SetEnabled(values.Enabled);
  SetVariableCode(values.DevVariableCode);
  SetVariableClass(values.DevVariableClass);
  SetVariableUnitCode(values.DevUnitCode);
  SetVariableUnitStr(values.DevUnitStr);
  SetVariableValue(values.DevVariableValue);
  SetVariableStatus(values.DevVariableStatus);
  SetTimeStamp(values.DevTimeStamp);
  EndUpdate();
}

// Holds the fields SetValues writes; the update time and the change times are not part of it.
TDevSlotValues TDevSlotItem::GetValues() const {
  TDevSlotValues v;
  v.Enabled = FEnabled;
  v.DevVariableCode = FDevVariableCode;
  v.DevVariableClass = FDevVariableClass;
  v.DevUnitCode = FDevUnitCode;
  v.DevUnitStr = FDevUnitStr;
  v.DevVariableValue = FDevVariableValue;
  v.DevVariableStatus = FDevVariableStatus;
  v.DevTimeStamp = FDevTimeStamp;
  return v;
}

// The outer bracket keeps the nested SetValues bracket from reporting, so the values and the
// update time go out together.
void TDevSlotItem::Assign(const TDevSlotItem& other) {
  BeginUpdate();
  SetValues(other.GetValues());
  SetLastUpdateTime(other.FLastUpdateTime);
  EndUpdate();
}

// ---- TDevSlotItems ----

TDevSlotItems::~TDevSlotItems() {
  // Set first so Changed and ItemChanged ignore whatever listeners do in OnBeforeDestroy.
  FDestroying = true;
  Notify([this](TDevSlotItemsEventLinks& l) {
    if (l.OnBeforeDestroy) l.OnBeforeDestroy(*this);
  });
  // Links are dropped in the body, before FItems frees the items, so no listener is reached during
  // that.
  FEventLinks.Clear();
}

void TDevSlotItems::BeginUpdate() {
  // Read before Begin so that only the outermost BeginUpdate raises OnBeginUpdate.
  const bool outermost = !FUpdate.IsUpdating();
  FUpdate.Begin();
  if (outermost)
    Notify([this](TDevSlotItemsEventLinks& l) {
      if (l.OnBeginUpdate) l.OnBeginUpdate(*this);
    });
}

void TDevSlotItems::EndUpdate() {
  // An EndUpdate with no open bracket is ignored.
  if (!FUpdate.IsUpdating()) return;
  const bool changed = FUpdate.End();
  // Inner ends return here; only the outermost raises OnEndUpdate and, if End reported a change,
  // one OnChanged.
  if (FUpdate.IsUpdating()) return;
  Notify([this](TDevSlotItemsEventLinks& l) {
    if (l.OnEndUpdate) l.OnEndUpdate(*this);
  });
  if (changed)
    Notify([this](TDevSlotItemsEventLinks& l) {
      if (l.OnChanged) l.OnChanged(*this);
    });
}

void TDevSlotItems::Changed() {
  // During destruction nothing is signalled.
  if (FDestroying || !FUpdate.Changed()) return;
  Notify([this](TDevSlotItemsEventLinks& l) {
    if (l.OnChanged) l.OnChanged(*this);
  });
}

void TDevSlotItems::ItemChanged(TDevSlotItem& item, bool valueChanged, bool validityChanged) {
  if (FDestroying) return;
  // The position is looked up at report time, so listeners get the item's current index after
  // earlier inserts or deletes.
  const int index = IndexOf(&item);
  if (index < 0) return;  // an item that is being added reports through OnItemAdded
  // When both changed, validity is announced before value, and both before the list-level Changed.
  if (validityChanged)
    Notify([&](TDevSlotItemsEventLinks& l) {
      if (l.OnEnabledChanged) l.OnEnabledChanged(*this, index, item);
    });
  if (valueChanged)
    Notify([&](TDevSlotItemsEventLinks& l) {
      if (l.OnItemValueChanged) l.OnItemValueChanged(*this, index, item);
    });
  Changed();
}

TDevSlotItem* TDevSlotItems::Items(int index) const {
  // Also covers an empty list: FirstItem and LastItem (index -1) then give nullptr.
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[static_cast<std::size_t>(index)].get();
}

int TDevSlotItems::IndexOf(const TDevSlotItem* item) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<std::size_t>(i)].get() == item) return i;
  return -1;
}

TDevSlotItem& TDevSlotItems::Add() { return Insert(Count()); }

TDevSlotItem& TDevSlotItems::Insert(int index) {
  // Out-of-range positions are clamped: on a list of 3, Insert(-5) inserts at 0 and Insert(9) at
  // 3.
  index = std::clamp(index, 0, Count());
  TDevSlotItem* created = nullptr;
  // The vector insert runs inside Rows.Insert so row listeners are told around it; the new item
  // gets this list as its owner.
  Rows.Insert(index, index, [&] {
    created = FItems.insert(FItems.begin() + index, std::make_unique<TDevSlotItem>(this))->get();
  });
  TDevSlotItem& item = *created;
  Notify([&](TDevSlotItemsEventLinks& l) {
    if (l.OnItemAdded) l.OnItemAdded(*this, index, item);
  });
  Changed();
  return item;
}

bool TDevSlotItems::Delete(int index) {
  // Items does the range check, so a bad index returns false without any notification.
  TDevSlotItem* item = Items(index);
  if (!item) return false;
  Notify([&](TDevSlotItemsEventLinks& l) {
    if (l.OnItemRemoved) l.OnItemRemoved(*this, index, *item);
  });
  // The listener may have changed the list; remove the item wherever it is now.
  const int at = IndexOf(item);
  // If a listener already removed the item, only Changed follows.
  if (at >= 0) Rows.Remove(at, at, [&] { FItems.erase(FItems.begin() + at); });
  Changed();
  return true;
}

void TDevSlotItems::SetItemsSize(int count) {
  if (count < 0) count = 0;
  if (count == Count()) return;
  // Each Delete and Add signals Changed inside the bracket; the bracket folds them into one
  // OnChanged.
  BeginUpdate();
  while (Count() > count) Delete(Count() - 1);
  while (Count() < count) Add();
  EndUpdate();
}

void TDevSlotItems::Assign(const TDevSlotItems& other) {
  if (&other == this) return;
  BeginUpdate();
  // Sizing first pairs the items by index; items already holding the same values produce no change
  // because the setters compare.
  SetItemsSize(other.Count());
  for (int i = 0; i < Count(); ++i) Items(i)->Assign(*other.Items(i));
  EndUpdate();
}

// ---- TDevSlotItemsHolder ----

void TDevSlotItemsHolder::SetExtendedDeviceStatus(std::uint8_t status) {
  if (status == FExtendedDeviceStatus) return;
  FExtendedDeviceStatus = status;
  // The status has no notification of its own and goes out as a change of the whole list.
  FItems.Changed();
}

void TDevSlotItemsHolder::SetSlotEnabled(int index, bool enabled) {
  // Indices outside the list are ignored.
  if (TDevSlotItem* item = FItems.Items(index)) item->SetEnabled(enabled);
}

void TDevSlotItemsHolder::FillSlot(int index, const TDevSlotValues& values) {
  TDevSlotItem* item = FItems.Items(index);
  if (!item) return;
  // Copied so Enabled can be forced true without touching the caller's values.
  TDevSlotValues v = values;
  v.Enabled = true;
  // The item bracket makes values and reading time one report; a new time alone still reports,
  // with both kind flags false, reaching listeners only as Changed.
  item->BeginUpdate();
  item->SetValues(v);
  item->SetLastUpdateTime(LocalNow());
  item->EndUpdate();
}

void TDevSlotItemsHolder::Assign(const TDevSlotItemsHolder& other) {
  if (&other == this) return;
  // One list bracket covers status and items, so listeners get one OnEndUpdate and at most one
  // OnChanged.
  FItems.BeginUpdate();
  SetExtendedDeviceStatus(other.FExtendedDeviceStatus);
  FItems.Assign(other.FItems);
  FItems.EndUpdate();
}
