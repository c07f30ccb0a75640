/*
 * Keeps an ordered list of owned field items and passes their add, delete and change events on to
 * every registered link. AddItem wires each item's FOnChanged to ItemChanged, so any setter that
 * really changes a value reaches the links as FOnChangedItem.
 */
#include "record/data_fields_mapping.h"

TMappingDataFieldsItem& TDataFieldsMapping::AddItem() {
  FItems.push_back(std::make_unique<TMappingDataFieldsItem>());
  TMappingDataFieldsItem& item = *FItems.back();
  // Set after push_back, so the first item gets 1, the second 2, and so on.
  item.FIndex = GetCount();
  item.FOnChanged = [this](TMappingDataFieldsItem& sender, int) { ItemChanged(sender); };
  FEventLinks.ForEach([&](TDataFieldItemLinks& link) {
    if (link.FOnAddItem) link.FOnAddItem(*this, item);
  });
  return item;
}

bool TDataFieldsMapping::DelItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  // Index and name are copied first because erase destroys the item. Later items keep their FIndex
  // values and are not renumbered.
  const int itemIndex = FItems[index]->FIndex;
  const std::string name = FItems[index]->FFieldName;
  FItems.erase(FItems.begin() + index);
  FEventLinks.ForEach([&](TDataFieldItemLinks& link) {
    if (link.FOnDelItem) link.FOnDelItem(*this, itemIndex, name);
  });
  return true;
}

void TDataFieldsMapping::DelAllItem() {
  // Each pass removes the front item and notifies the links. The loop ends when DelItem reports an
  // empty list.
  while (DelItem(0)) {
  }
}

TMappingDataFieldsItem* TDataFieldsMapping::Item(int index) const {
  return index >= 0 && index < GetCount() ? FItems[index].get() : nullptr;
}

TMappingDataFieldsItem* TDataFieldsMapping::GetItemByFieldName(const std::string& name) const {
  // An empty name matches nothing, even an item whose name is empty.
  if (name.empty()) return nullptr;
  for (const auto& item : FItems)
    if (item->FFieldName == name) return item.get();
  return nullptr;
}

void TDataFieldsMapping::SetAllActive() {
  for (const auto& item : FItems) item->SetFieldActive(true);
}

void TDataFieldsMapping::SetAllInActive() {
  for (const auto& item : FItems) item->SetFieldActive(false);
}

void TDataFieldsMapping::SetAllInvert() {
  // Store raises a change only for a value that differs, so each flipped item raises exactly one
  // FOnChangedItem.
  for (const auto& item : FItems) item->SetFieldActive(!item->FieldActive());
}

void TDataFieldsMapping::ItemChanged(TMappingDataFieldsItem& item) {
  FEventLinks.ForEach([&](TDataFieldItemLinks& link) {
    if (link.FOnChangedItem) link.FOnChangedItem(*this, item);
  });
}
