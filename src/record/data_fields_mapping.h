#pragma once
// The data fields of a trend: one field per chart series, one column per active field in the
// record file. Field i belongs to series i; its name and column title are the series title, and
// its unit follows the instrument.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/event_links.h"

class TDataFieldsMapping;
class TMappingDataFieldsItem;

// A listener of a mapping (owned by the listener).
class TDataFieldItemLinks {
public:
  std::function<void(TDataFieldsMapping& Sender, TMappingDataFieldsItem& Item)> FOnChangedItem;
  std::function<void(TDataFieldsMapping& Sender, TMappingDataFieldsItem& Item)> FOnAddItem;
  std::function<void(TDataFieldsMapping& Sender, int Index, const std::string& FieldName)> FOnDelItem;
};

class TMappingDataFieldsItem {
public:
  using TChangedEvent = std::function<void(TMappingDataFieldsItem& Sender, int Index)>;

  const std::string& FieldName() const { return FFieldName; }
  const std::string& FieldValue() const { return FFieldValue; }
  const std::string& FieldMUnit() const { return FFieldMUnit; }
  bool FieldActive() const { return FFieldActive; }
  // 1-based position given when the item was added.
  int Index() const { return FIndex; }

  // Each setter stores only a changed value and then raises FOnChanged.
  void SetFieldName(const std::string& name) { Store(FFieldName, name); }
  void SetFieldValue(const std::string& value) { Store(FFieldValue, value); }
  void SetFieldMUnit(const std::string& unit) { Store(FFieldMUnit, unit); }
  void SetFieldActive(bool active) { Store(FFieldActive, active); }

  TChangedEvent FOnChanged;

private:
  friend class TDataFieldsMapping;
  template <class T>
  void Store(T& field, const T& value) {
    if (field == value) return;
    field = value;
    if (FOnChanged) FOnChanged(*this, FIndex);
  }

  std::string FFieldName;
  std::string FFieldValue;
  std::string FFieldMUnit;
  bool FFieldActive = true;
  int FIndex = -1;
};

class TDataFieldsMapping {
public:
  TDataFieldsMapping() = default;
  TDataFieldsMapping(const TDataFieldsMapping&) = delete;
  TDataFieldsMapping& operator=(const TDataFieldsMapping&) = delete;

  // Appends a new item (its index = the new count) and tells every link.
  TMappingDataFieldsItem& AddItem();
  // False when `index` (0-based) is out of range.
  bool DelItem(int index);
  void DelAllItem();

  int GetCount() const { return static_cast<int>(FItems.size()); }
  // None when out of range.
  TMappingDataFieldsItem* Item(int index) const;
  // The first item with that field name; none for an empty name.
  TMappingDataFieldsItem* GetItemByFieldName(const std::string& name) const;
  void SetAllActive();
  void SetAllInActive();
  void SetAllInvert();

  void RegisterLink(TDataFieldItemLinks* links) { FEventLinks.Add(links); }
  void UnRegisterLink(TDataFieldItemLinks* links) { FEventLinks.Remove(links); }

private:
  void ItemChanged(TMappingDataFieldsItem& item);

  std::vector<std::unique_ptr<TMappingDataFieldsItem>> FItems;
  EventLinkList<TDataFieldItemLinks> FEventLinks;
};
