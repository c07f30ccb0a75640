#pragma once
// The device-variable slots of one instrument (commands 9 and 33 fill them): one item per slot,
// the list with its listener links, and the holder the instrument object writes through.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/event_links.h"
#include "core/list_change_events.h"
#include "core/update_counter.h"
#include "hart/dev_slot_items_holder.h"

class TDevSlotItems;

// One slot. Setters store only a different value; inside the item's update bracket the changes
// are collected and reported once, at the outermost EndUpdate, to the list the item belongs to.
// A change of the value (code, class, unit, value, status, time stamp) and a change of the
// validity (Enabled) are tracked and time-stamped separately.
class TDevSlotItem {
public:
  explicit TDevSlotItem(TDevSlotItems* owner = nullptr) : FOwner(owner) {}
  ~TDevSlotItem() { FDestroyingProgressing = true; }
  TDevSlotItem(const TDevSlotItem&) = delete;
  TDevSlotItem& operator=(const TDevSlotItem&) = delete;

  void BeginUpdate() { FUpdate.Begin(); }
  void EndUpdate();
  bool IsUpdatingProgress() const { return FUpdate.IsUpdating(); }

  void SetEnabled(bool v);
  void SetVariableCode(std::uint8_t v);
  void SetVariableClass(std::uint8_t v);
  void SetVariableUnitCode(std::uint8_t v);
  void SetVariableUnitStr(const std::string& v);
  void SetVariableValue(double v);
  void SetVariableStatus(std::uint8_t v);
  void SetTimeStamp(std::uint32_t v);
  void SetLastUpdateTime(const TDateTimeParts& v);
  // Every field of `values` through the setters, inside one bracket.
  void SetValues(const TDevSlotValues& values);
  // Copies the fields of another item (through the setters).
  void Assign(const TDevSlotItem& other);

  bool GetEnabled() const { return FEnabled; }
  std::uint8_t GetVariableCode() const { return FDevVariableCode; }
  std::uint8_t GetVariableClass() const { return FDevVariableClass; }
  std::uint8_t GetVariableUnitCode() const { return FDevUnitCode; }
  const std::string& GetVariableUnitStr() const { return FDevUnitStr; }
  double GetVariableValue() const { return FDevVariableValue; }
  std::uint8_t GetVariableStatus() const { return FDevVariableStatus; }
  std::uint32_t GetTimeStamp() const { return FDevTimeStamp; }
  const TDateTimeParts& GetLastUpdateTime() const { return FLastUpdateTime; }
  TDevSlotValues GetValues() const;
  bool GetDestroyingProgressing() const { return FDestroyingProgressing; }
  // Local time of the last change of any kind, of the value, and of the validity.
  const TDateTimeParts& GetLastChangeTime() const { return FLastChangeTime; }
  const TDateTimeParts& GetLastValueChangeTime() const { return FLastValueChangeTime; }
  const TDateTimeParts& GetLastValidityChangeTime() const { return FLastValidityChangeTime; }

private:
  enum TChangeKind { ck_Other, ck_Value, ck_Validity };
  template <class T>
  void Store(T& field, const T& value, TChangeKind kind) {
    if (field == value) return;
    field = value;
    Changed(kind);
  }
  void Changed(TChangeKind kind);
  void Report();

  TDevSlotItems* FOwner;
  bool FDestroyingProgressing = false;
  TDateTimeParts FLastUpdateTime;
  bool FEnabled = false;
  std::uint8_t FDevVariableCode = 0;
  std::uint8_t FDevVariableClass = 0;
  std::uint8_t FDevUnitCode = 0;
  std::string FDevUnitStr;
  double FDevVariableValue = 0;
  std::uint8_t FDevVariableStatus = 0;
  std::uint32_t FDevTimeStamp = 0;

  UpdateCounter FUpdate;
  bool FAnyChanged = false;
  bool FValueChanged = false;
  bool FValidityChanged = false;
  TDateTimeParts FLastChangeTime;
  TDateTimeParts FLastValueChangeTime;
  TDateTimeParts FLastValidityChangeTime;
};

// Listener record of a slot list, owned by the listener. Every notification is optional.
struct TDevSlotItemsEventLinks {
  void* FOwner = nullptr;  // the listener, for its own use
  std::function<void(TDevSlotItems& Sender)> OnBeforeDestroy;
  // The list changed: its size, the extended device status, or an item (once per bracket).
  std::function<void(TDevSlotItems& Sender)> OnChanged;
  std::function<void(TDevSlotItems& Sender)> OnBeginUpdate;
  std::function<void(TDevSlotItems& Sender)> OnEndUpdate;
  // An item became valid or invalid.
  std::function<void(TDevSlotItems& Sender, int Index, TDevSlotItem& Item)> OnEnabledChanged;
  // An item's value fields changed.
  std::function<void(TDevSlotItems& Sender, int Index, TDevSlotItem& Item)> OnItemValueChanged;
  std::function<void(TDevSlotItems& Sender, int Index, TDevSlotItem& Item)> OnItemAdded;
  // Called before the item at Index is removed.
  std::function<void(TDevSlotItems& Sender, int Index, TDevSlotItem& Item)> OnItemRemoved;
};

class TDevSlotItems {
public:
  TDevSlotItems() = default;
  ~TDevSlotItems();
  TDevSlotItems(const TDevSlotItems&) = delete;
  TDevSlotItems& operator=(const TDevSlotItems&) = delete;

  // Listeners are called in registration order (a link is added once).
  void RegisterLink(TDevSlotItemsEventLinks* link) { FEventLinks.Add(link); }
  void UnRegisterLink(TDevSlotItemsEventLinks* link) { FEventLinks.Remove(link); }

  void BeginUpdate();
  void EndUpdate();
  bool IsUpdatingProgress() const { return FUpdate.IsUpdating(); }

  int Count() const { return static_cast<int>(FItems.size()); }
  // Item at `index`, or none outside 0..Count-1.
  TDevSlotItem* Items(int index) const;
  TDevSlotItem* FirstItem() const { return Items(0); }
  TDevSlotItem* LastItem() const { return Items(Count() - 1); }
  int IndexOf(const TDevSlotItem* item) const;

  TDevSlotItem& Add();
  // A new item at `index` (clamped to 0..Count).
  TDevSlotItem& Insert(int index);
  // False for an index outside the list.
  bool Delete(int index);
  // Deletes from the end or appends empty items, inside one bracket; a change is signalled only
  // when the size changed.
  void SetItemsSize(int count);
  int GetItemsSize() const { return Count(); }
  // Same size and item values as `other`, inside one bracket.
  void Assign(const TDevSlotItems& other);

  // Signals a change of the list (once per bracket).
  void Changed();

  // Row announcements, before and after each item is inserted or removed.
  ListChangeEvents Rows;

private:
  friend class TDevSlotItem;
  void ItemChanged(TDevSlotItem& item, bool valueChanged, bool validityChanged);
  template <class F>
  void Notify(F&& call) {
    FEventLinks.ForEach(call);
  }

  std::vector<std::unique_ptr<TDevSlotItem>> FItems;
  EventLinkList<TDevSlotItemsEventLinks> FEventLinks;
  UpdateCounter FUpdate;
  bool FDestroying = false;
};

// The slot list the instrument object writes into (commands 9 and 33), with the extended device
// status of the last command 9 answer.
class TDevSlotItemsHolder : public TCustomDevSlotItemsHolder {
public:
  void BeginUpdate() override { FItems.BeginUpdate(); }
  void EndUpdate() override { FItems.EndUpdate(); }
  void SetItemsSize(int count) override { FItems.SetItemsSize(count); }
  int GetItemsSize() const override { return FItems.GetItemsSize(); }
  // A different value is stored and signalled as a change of the list.
  void SetExtendedDeviceStatus(std::uint8_t status) override;
  std::uint8_t GetExtendedDeviceStatus() const { return FExtendedDeviceStatus; }
  void SetSlotEnabled(int index, bool enabled) override;
  // Enables the slot, stores the values and the local time of this reading.
  void FillSlot(int index, const TDevSlotValues& values) override;

  // Copies the extended status and the items.
  void Assign(const TDevSlotItemsHolder& other);
  void RegisterLink(TDevSlotItemsEventLinks* link) { FItems.RegisterLink(link); }
  void UnRegisterLink(TDevSlotItemsEventLinks* link) { FItems.UnRegisterLink(link); }

  TDevSlotItems& Items() { return FItems; }
  const TDevSlotItems& Items() const { return FItems; }

private:
  std::uint8_t FExtendedDeviceStatus = 0;
  TDevSlotItems FItems;
};
