#pragma once
// What the linearisation table and the echo map have in common: an ordered list of owned items
// with an optional size limit, add/insert/delete/move/select operations, an update bracket and
// a list of listener links. Each holder derives from this with itself, its item and its link
// type, and adds what its items mean.
//
// The item type provides, for this class (which it befriends):
//   Item(Holder*)              created attached to the holder
//   void InitNew(int noIndex, bool autoUnit)   silent set-up of a new item
//   bool HoldsData() const     the item carries values (empty items are removed by DelEmptyItems)
//   bool Selected() const / void SetSelected(bool)
//   void ClearValues()         back to an empty item, as one change
//
// Limits: TableMaxSize < 0 means no limit, 0 means nothing may be added, n > 0 allows n items.
// Operations on an index outside the table do nothing; look-ups return null.
#include "core/clock.h"
#include "core/event_links.h"
#include "core/list_change_events.h"
#include "core/update_counter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

template <class Holder, class Item>
struct TItemTableEventsLink {
  void* Owner = nullptr;  // the listener that owns this link
  std::function<void(Holder* sender)> OnChanged;
  std::function<void(Holder* sender, int index, Item* item)> OnItemChanged;
  std::function<void(Holder* sender, int index, Item* item)> OnItemAdd;
  std::function<void(Holder* sender, int index, Item* item)> OnItemInsert;
  std::function<void(Holder* sender, int index)> OnItemDel;
  std::function<void(Holder* sender)> OnBeginUpdate;
  std::function<void(Holder* sender)> OnEndUpdate;
  std::function<void(Holder* sender, Item* item)> OnItemSelected;
  std::function<void(Holder* sender)> OnEnabledStateChanged;
};

template <class Holder, class Item, class Link>
class TItemTableHolder {
public:
  using TNotifyEvent = std::function<void(Holder* sender)>;
  using TItemEvent = std::function<void(Holder* sender, int index, Item* item)>;
  using TItemDelEvent = std::function<void(Holder* sender, int index)>;

  TItemTableHolder() = default;
  TItemTableHolder(const TItemTableHolder&) = delete;
  TItemTableHolder& operator=(const TItemTableHolder&) = delete;
  virtual ~TItemTableHolder() = default;

  // --- size ---
  int GetTableSize() const { return static_cast<int>(FItems.size()); }
  int TableMaxSize() const { return FTableMaxSize; }
  // A positive limit below the current size cuts the table to it.
  void SetTableMaxSize(int limit) {
    FTableMaxSize = limit;
    if (limit > 0 && GetTableSize() > limit) {
      BeginUpdate();
      while (GetTableSize() > limit) DelItem(GetTableSize() - 1);
      EndUpdate();
    }
  }
  bool TableIsFull() const { return FTableMaxSize == 0 || (FTableMaxSize > 0 && GetTableSize() >= FTableMaxSize); }
  bool TableIsEmpty() const { return FItems.empty(); }
  // Grows with empty items (numbered by position) or shrinks from the end, as one change.
  // Ignored for a negative size, the current size, or a size the limit does not allow.
  void SetTableSize(int size) {
    if (size < 0 || size == GetTableSize() || FTableMaxSize == 0 || (FTableMaxSize > 0 && size > FTableMaxSize)) return;
    BeginUpdate();
    while (GetTableSize() > size) DelItem(GetTableSize() - 1);
    while (GetTableSize() < size) AppendNew();
    EndUpdate();
  }

  // --- access ---
  Item* Items(int index) const { return IndexInRange(index) ? FItems[static_cast<size_t>(index)].get() : nullptr; }
  // Searched from the end: an item being appended (and notifying) is found at once.
  int IndexOf(const Item* item) const {
    for (size_t i = FItems.size(); i-- > 0;)
      if (FItems[i].get() == item) return static_cast<int>(i);
    return -1;
  }
  Item* GetFirstItem() const { return Items(0); }
  Item* GetLastItem() const { return Items(GetTableSize() - 1); }
  // The first item whose number (NoIndex) is `number`.
  Item* FoundItem(int number) const {
    for (const auto& item : FItems)
      if (item->NoIndex() == number) return item.get();
    return nullptr;
  }

  // --- building ---
  // A new empty item at the end, numbered by its position; null when the table is full.
  Item* Add() {
    if (TableIsFull()) return nullptr;
    Item* item = AppendNew();
    if (Changed()) {
      const int index = GetTableSize() - 1;
      FEventLinks.ForEach([&](Link& l) { if (l.OnItemAdd) l.OnItemAdd(Self(), index, item); });
      if (OnItemAdd) OnItemAdd(Self(), index, item);
    }
    return item;
  }
  // A new empty item placed at `index` (0 … size); null when full or outside.
  Item* Insert(int index) {
    if (index < 0 || index > GetTableSize() || TableIsFull()) return nullptr;
    auto created = std::make_unique<Item>(Self());
    Item* item = created.get();
    item->InitNew(index + 1, FAutoUnitByUnitCodeOn);
    Rows.Insert(index, index, [&] { FItems.insert(FItems.begin() + index, std::move(created)); });
    if (Changed()) {
      FEventLinks.ForEach([&](Link& l) { if (l.OnItemInsert) l.OnItemInsert(Self(), index, item); });
      if (OnItemInsert) OnItemInsert(Self(), index, item);
    }
    return item;
  }

  // --- removing ---
  void DelItem(int index) {
    if (!IndexInRange(index)) return;
    Rows.Remove(index, index, [&] { FItems.erase(FItems.begin() + index); });
    if (Changed()) {
      FEventLinks.ForEach([&](Link& l) { if (l.OnItemDel) l.OnItemDel(Self(), index); });
      if (OnItemDel) OnItemDel(Self(), index);
    }
  }
  void DelAllItems() {
    BeginUpdate();
    while (!FItems.empty()) DelItem(GetTableSize() - 1);
    EndUpdate();
  }
  void DelAllSelectedItems() {
    DelWhere([](const Item& item) { return item.Selected(); });
  }
  void DelEmptyItems() {
    DelWhere([](const Item& item) { return !item.HoldsData(); });
  }
  void ClearAllItemsValue() {
    for (int i = 0; i < GetTableSize(); ++i) Items(i)->ClearValues();
  }
  void ClearAllSelectedItemsValue() {
    for (int i = 0; i < GetTableSize(); ++i)
      if (Items(i)->Selected()) Items(i)->ClearValues();
  }

  // --- order ---
  // Each item's number becomes its 1-based position.
  void ReNumbering() {
    for (int i = 0; i < GetTableSize(); ++i) Items(i)->SetNoIndex(i + 1);
  }
  // Moves stop at the first and the last position; true when the item moved.
  bool MoveItemUp(Item* item, int steps) { return MoveTo(item, IndexOf(item) - steps); }
  bool MoveItemDown(Item* item, int steps) { return MoveTo(item, IndexOf(item) + steps); }
  bool MoveItemUp(int number, int steps) { return MoveItemUp(FoundItem(number), steps); }
  bool MoveItemDown(int number, int steps) { return MoveItemDown(FoundItem(number), steps); }

  // --- selection (one change for the whole table) ---
  void SelectAll() { SelectWhere([](const Item&) { return true; }); }
  void DeSelectAll() { SelectWhere([](const Item&) { return false; }); }
  void SelectInvert() { SelectWhere([](const Item& item) { return !item.Selected(); }); }

  // --- state ---
  bool Valid() const { return FValid; }
  void SetValidState(bool valid) { FValid = valid; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled) {
    if (FEnabled == enabled) return;
    FEnabled = enabled;
    FEventLinks.ForEach([&](Link& l) { if (l.OnEnabledStateChanged) l.OnEnabledStateChanged(Self()); });
  }
  bool AutoUnitDimByUnitCode() const { return FAutoUnitByUnitCodeOn; }
  // Every item follows the holder's unit mode.
  void SetAutoUnitDimByUnitCode(bool on) {
    FAutoUnitByUnitCodeOn = on;
    for (auto& item : FItems) item->SetAutoUnitByUnitCodeOn(on);
  }
  const TDateTimeParts& LastChanged() const { return FChangedTimeStamp; }

  // Texts of unit codes for the unit-code mode; the instrument object installs its own
  // unit table. Without one a code has no text.
  void SetUnitTextProvider(std::function<std::string(uint8_t code)> provider) { FUnitTextProvider = std::move(provider); }
  std::string UnitTextOf(uint8_t code) const { return FUnitTextProvider ? FUnitTextProvider(code) : std::string(); }

  // --- update bracket and listeners ---
  void BeginUpdate() {
    const bool outermost = !FUpdate.IsUpdating();
    FUpdate.Begin();
    if (!outermost) return;
    BeginUpdateExtra();
    FEventLinks.ForEach([&](Link& l) { if (l.OnBeginUpdate) l.OnBeginUpdate(Self()); });
    if (OnBeginUpdate) OnBeginUpdate(Self());
  }
  void EndUpdate() {
    if (!FUpdate.IsUpdating()) return;
    const bool changed = FUpdate.End();
    if (FUpdate.IsUpdating()) return;
    if (changed) RaiseChanged();
    EndUpdateExtra();
    FEventLinks.ForEach([&](Link& l) { if (l.OnEndUpdate) l.OnEndUpdate(Self()); });
    if (OnEndUpdate) OnEndUpdate(Self());
  }
  bool UpdateInProgress() const { return FUpdate.IsUpdating(); }

  // Attaching twice has no further effect; links are called in registration order.
  void RegisterLink(Link* link) { FEventLinks.Add(link); }
  void UnRegisterLink(Link* link) { FEventLinks.Remove(link); }

  TItemEvent OnItemChanged;
  TItemEvent OnItemAdd;
  TItemEvent OnItemInsert;
  TItemDelEvent OnItemDel;
  TNotifyEvent OnChanged;
  TNotifyEvent OnBeginUpdate;
  TNotifyEvent OnEndUpdate;
  // Row announcements, before and after each item is added, inserted, removed or moved.
  ListChangeEvents Rows;

protected:
  Holder* Self() { return static_cast<Holder*>(this); }
  bool IndexInRange(int index) const { return index >= 0 && index < GetTableSize(); }

  // Records a change of the table; true when it is to be signalled now (no bracket open).
  bool Changed() { return FUpdate.Changed(); }
  void RaiseChanged() {
    FEventLinks.ForEach([&](Link& l) { if (l.OnChanged) l.OnChanged(Self()); });
    if (OnChanged) OnChanged(Self());
  }
  void RaiseItemSelected(Item* item) {
    FEventLinks.ForEach([&](Link& l) { if (l.OnItemSelected) l.OnItemSelected(Self(), item); });
  }
  // The common tail of an item change: the table changed, and outside a bracket the listeners
  // learn which item.
  void RaiseItemChanged(Item* item) {
    if (!Changed()) return;
    const int index = IndexOf(item);
    FEventLinks.ForEach([&](Link& l) { if (l.OnItemChanged) l.OnItemChanged(Self(), index, item); });
    if (OnItemChanged) OnItemChanged(Self(), index, item);
  }

  // Hooks of the derived holders at the outermost bracket.
  virtual void BeginUpdateExtra() {}
  virtual void EndUpdateExtra() {}

  // Replaces the table (limit, unit mode and every item) with a copy of `source`'s; the caller
  // holds the update bracket open and copies what its own holder adds.
  void AssignTable(const TItemTableHolder& source) {
    DelAllItems();
    FTableMaxSize = source.FTableMaxSize;
    FAutoUnitByUnitCodeOn = source.FAutoUnitByUnitCodeOn;
    for (const auto& from : source.FItems) {
      Item* item = AppendNew();
      item->FAutoUnitByUnitCodeOn = from->FAutoUnitByUnitCodeOn;
      item->Assign(*from);
    }
  }

  // A new item at the end, without the limit check and without a notification of its own.
  Item* AppendNew() {
    const int row = GetTableSize();
    Rows.Insert(row, row, [&] { FItems.push_back(std::make_unique<Item>(Self())); });
    Item* item = FItems.back().get();
    item->InitNew(GetTableSize(), FAutoUnitByUnitCodeOn);
    Changed();
    return item;
  }

  EventLinkList<Link> FEventLinks;
  std::vector<std::unique_ptr<Item>> FItems;
  int FTableMaxSize = -1;
  bool FValid = false;
  bool FEnabled = true;
  bool FAutoUnitByUnitCodeOn = false;
  TDateTimeParts FChangedTimeStamp;

private:
  template <class Pred>
  void DelWhere(Pred pred) {
    for (int i = 0; i < GetTableSize();) {
      if (pred(*Items(i)))
        DelItem(i);
      else
        ++i;
    }
  }
  template <class Pred>
  void SelectWhere(Pred pred) {
    BeginUpdate();
    for (auto& item : FItems) item->SetSelected(pred(*item));
    EndUpdate();
  }
  bool MoveTo(Item* item, int target) {
    const int from = IndexOf(item);
    if (from < 0 || FItems.empty()) return false;
    if (target < 0) target = 0;
    if (target > GetTableSize() - 1) target = GetTableSize() - 1;
    if (target == from) return false;
    Rows.Move(from, target, [&] {
      auto moving = std::move(FItems[static_cast<size_t>(from)]);
      FItems.erase(FItems.begin() + from);
      FItems.insert(FItems.begin() + target, std::move(moving));
    });
    if (Changed()) RaiseChanged();
    return true;
  }

  UpdateCounter FUpdate;
  std::function<std::string(uint8_t)> FUnitTextProvider;
};
