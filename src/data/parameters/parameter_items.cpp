/*
 * Implements the owned, ordered parameter collection. Each item stores its own position in
 * FCollectionIndex and holds a change hook that points back to this collection. Add is the one
 * place in this code where items are created, so AddUsed, Insert and Assign all get items that are
 * hooked, positioned and given a number equal to their position at the time of adding. Item
 * changes pass through ItemSpecChanged to the registered links first and then to the collection's
 * own handler. Only the outermost EndUpdate sends OnChanged. Look-ups by number scan from the
 * front and take the first match.
 */
#include "data/parameters/parameter_items.h"

#include <algorithm>

// The hooks capture this, so each one is cleared before the vector destroys the items.
TParameterItems::~TParameterItems() {
  for (auto& item : FItems) item->SetSpecChangeHook(nullptr);
}

TParameterItem* TParameterItems::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[index].get();
}

// Reads the stored position instead of searching, so the cost does not grow with the list. It
// returns -1 when that slot holds a different object, for example an item from another collection
// whose stored index falls inside this one's range.
int TParameterItems::IndexOf(const TParameterItem* item) const {
  if (!item || item->FCollectionIndex < 0 || item->FCollectionIndex >= Count()) return -1;
  return FItems[static_cast<size_t>(item->FCollectionIndex)].get() == item ? item->FCollectionIndex : -1;
}

// Restores FCollectionIndex == i for every slot from `from` to the end; a negative `from` starts
// at 0.
void TParameterItems::Renumber(int from) {
  for (size_t i = static_cast<size_t>(std::max(from, 0)); i < FItems.size(); ++i)
    FItems[i]->FCollectionIndex = static_cast<int>(i);
}

// The timestamp is updated before the suppression check, so LastChangedTimeStamp also follows
// changes made inside a collection or item bracket, even though no listener is told about them.
void TParameterItems::ItemSpecChanged(TParameterItem& item, int index, bool itemUpdating, TParamChangedState) {
  FChangedTimeStamp = item.LastChanged();
  if (FUpdate.IsUpdating() || itemUpdating) return;
  FParameterHolderEventLinks.ForEach([&](TParameterHolderEventLinks& link) {
    if (link.OnItemChanged) link.OnItemChanged(*this, index, item);
  });
  if (OnItemChanged) OnItemChanged(*this, index, item);
}

// Position and hook are set before any listener runs, so handlers already see a valid IndexOf. The
// number defaults to the position: the third item added gets 2. These notifications are sent even
// while a bracket is open.
TParameterItem& TParameterItems::Add() {
  FItems.push_back(std::make_unique<TParameterItem>(this));
  TParameterItem& item = *FItems.back();
  const int index = Count() - 1;
  item.FCollectionIndex = index;
  item.SetIndexID_SetByUser(index);
  item.SetSpecChangeHook([this](TParameterItem& changed, int at, bool updating, TParamChangedState kind) {
    ItemSpecChanged(changed, at, updating, kind);
  });
  FParameterHolderEventLinks.ForEach([&](TParameterHolderEventLinks& link) {
    if (link.OnAddItem) link.OnAddItem(*this, index, item);
  });
  if (OnItemAdd) OnItemAdd(*this, index, item);
  return item;
}

TParameterItem& TParameterItems::AddUsed() {
  TParameterItem& item = Add();
  item.SetUsed(true);
  return item;
}

// Add runs first, so listeners get OnAddItem at the end position and then OnInsertItem. The clamp
// runs after Add has grown the list, so with 3 items Insert(10) gives index 3, which is the end,
// and Insert(-2) gives 0.
TParameterItem& TParameterItems::Insert(int index) {
  TParameterItem& item = Add();
  index = std::clamp(index, 0, Count() - 1);
  auto owned = std::move(FItems.back());
  FItems.pop_back();
  FItems.insert(FItems.begin() + index, std::move(owned));
  Renumber(index);
  FParameterHolderEventLinks.ForEach([&](TParameterHolderEventLinks& link) {
    if (link.OnInsertItem) link.OnInsertItem(*this, index, item);
  });
  if (OnItemInsert) OnItemInsert(*this, index, item);
  return item;
}

// The hook is cleared before erase. Renumber then moves every later item down one place. Listeners
// receive the position the item had.
bool TParameterItems::Delete(int index) {
  if (index < 0 || index >= Count()) return false;
  FItems[index]->SetSpecChangeHook(nullptr);
  FItems.erase(FItems.begin() + index);
  Renumber(index);
  FParameterHolderEventLinks.ForEach([&](TParameterHolderEventLinks& link) {
    if (link.OnDelItem) link.OnDelItem(*this, index);
  });
  if (OnItemDel) OnItemDel(*this, index);
  return true;
}

// Deleting from the end means Renumber has nothing left to shift. Each Delete still sends
// OnDelItem, but the bracket reduces OnChanged to one call.
void TParameterItems::Clear() {
  BeginUpdate();
  while (Count() > 0) Delete(Count() - 1);
  EndUpdate();
}

// Without the self check, Clear would delete the source's own items before they could be copied.
// Clear's inner bracket is nested, so only the outer EndUpdate sends OnChanged.
void TParameterItems::Assign(const TParameterItems& source) {
  if (&source == this) return;
  BeginUpdate();
  Clear();
  for (const auto& from : source.FItems) Add().Assign(*from);
  EndUpdate();
}

// An unmatched call does nothing. The outermost call sends OnChanged whether or not anything
// changed inside the bracket.
void TParameterItems::EndUpdate() {
  if (!FUpdate.IsUpdating()) return;
  FUpdate.End();
  if (FUpdate.IsUpdating()) return;
  FParameterHolderEventLinks.ForEach([&](TParameterHolderEventLinks& link) {
    if (link.OnChanged) link.OnChanged(*this);
  });
  if (OnChanged) OnChanged(*this);
}

// ---- look-ups ------------------------------------------------------------------------------

int TParameterItems::GetItemIndexByPID(int number) const {
  // Negative numbers are rejected before the scan, so they never match an item.
  if (number < 0) return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->ParameterNumberID() == number) return static_cast<int>(i);
  return -1;
}

// A miss gives -1, and Items(-1) returns null, so no separate check is needed.
TParameterItem* TParameterItems::GetItemByPID(int number) const { return Items(GetItemIndexByPID(number)); }

bool TParameterItems::GetPValue(int number, float& value) const {
  const TParameterItem* item = GetItemByPID(number);
  if (item) value = item->Value();
  return item != nullptr;
}

// Returns the item's position, or -1 when no item has the number; the same holds for SetPStrValue
// and SetPStatus.
int TParameterItems::SetPValue(int number, float value) {
  const int index = GetItemIndexByPID(number);
  if (index >= 0) FItems[index]->SetValue(value);
  return index;
}

int TParameterItems::SetPStrValue(int number, std::string_view text) {
  const int index = GetItemIndexByPID(number);
  if (index >= 0) FItems[index]->SetValueInStr(text);
  return index;
}

int TParameterItems::SetPStatus(int number, std::string_view text) {
  const int index = GetItemIndexByPID(number);
  if (index >= 0) FItems[index]->SetStatus(text);
  return index;
}

bool TParameterItems::SetPCheckedState(int number, bool checked) {
  TParameterItem* item = GetItemByPID(number);
  if (item) item->SetChecked(checked);
  return item != nullptr;
}

bool TParameterItems::GetPCheckedState(int number) const {
  const TParameterItem* item = GetItemByPID(number);
  return item && item->Checked();
}

bool TParameterItems::GetPDwlUplCheckedState(int number) const {
  const TParameterItem* item = GetItemByPID(number);
  return item && item->CheckedForDownloadUpload();
}

bool TParameterItems::SetPDwlUplCheckedState(int number, bool checked) {
  TParameterItem* item = GetItemByPID(number);
  if (item) item->SetCheckedForDownloadUpload(checked);
  return item != nullptr;
}

bool TParameterItems::SetPChangedOK(int number) {
  TParameterItem* item = GetItemByPID(number);
  if (item) item->ValueChangeOK();
  return item != nullptr;
}

bool TParameterItems::SetPChangedOKAndClearCheckedState(int number) {
  TParameterItem* item = GetItemByPID(number);
  if (item) item->ValueChangeOKAndClearCheckedState();
  return item != nullptr;
}

bool TParameterItems::SetPValueATDigit(int number, int digitCode, float value) {
  TParameterItem* item = GetItemByPID(number);
  return item && item->SetValueATDigit(digitCode, value);
}

// On a miss the output is -1. Otherwise the output is whatever GetValueATDigit leaves in it.
bool TParameterItems::GetPValueATDigit(int number, int digitCode, int& value) const {
  const TParameterItem* item = GetItemByPID(number);
  if (!item) {
    value = -1;
    return false;
  }
  return item->GetValueATDigit(digitCode, value);
}

int TParameterItems::GetPValueATDigitInteger(int number, int digitCode) const {
  int value = -1;
  return GetPValueATDigit(number, digitCode, value) ? value : -1;
}

// Returns the item's whole Value and takes no digit code; 0 when the number is absent.
float TParameterItems::GetPValueATDigitSingle(int number) const {
  const TParameterItem* item = GetItemByPID(number);
  return item ? item->Value() : 0.0f;
}

std::string TParameterItems::GetPValueATString(int number) const {
  const TParameterItem* item = GetItemByPID(number);
  return item ? item->ValueInStr() : std::string();
}

// ---- counts --------------------------------------------------------------------------------

int TParameterItems::GetParamCheckedNum() const {
  // -1 for an empty collection keeps that case apart from a non-empty one with no matches, which
  // gives 0. Items that are not used are never counted.
  if (FItems.empty()) return -1;
  return static_cast<int>(std::count_if(FItems.begin(), FItems.end(),
                                        [](const auto& i) { return i->Used() && i->Checked(); }));
}

int TParameterItems::GetParamChangedNum() const {
  if (FItems.empty()) return -1;
  return static_cast<int>(std::count_if(FItems.begin(), FItems.end(),
                                        [](const auto& i) { return i->Used() && i->ValueChanged(); }));
}

int TParameterItems::GetDownloadUploadCheckedNum() const {
  if (FItems.empty()) return -1;
  return static_cast<int>(std::count_if(
      FItems.begin(), FItems.end(), [](const auto& i) { return i->Used() && i->CheckedForDownloadUpload(); }));
}

// Unlike the three counts above, an empty collection gives 0 here.
int TParameterItems::GetUsedParamNum() const {
  return static_cast<int>(std::count_if(FItems.begin(), FItems.end(), [](const auto& i) { return i->Used(); }));
}

int TParameterItems::GetNotReadOnlyItemNum() const {
  return static_cast<int>(std::count_if(FItems.begin(), FItems.end(),
                                        [](const auto& i) { return i->Used() && !i->ReadOnlyParameter(); }));
}

// ---- bulk operations -----------------------------------------------------------------------

void TParameterItems::ResetValueToDefault() { ForAll([](TParameterItem& i) { i.ResetValueDefault(); }); }
// This group of operations also reaches items that are not used.
void TParameterItems::ResetValueToLastOkValue() { ForAll([](TParameterItem& i) { i.ResetValueToLastOkValue(); }); }
void TParameterItems::ValuesChangedOK() { ForAll([](TParameterItem& i) { i.ValueChangeOK(); }); }
void TParameterItems::AllCheckedStateClear() { ForAll([](TParameterItem& i) { i.SetChecked(false); }); }
void TParameterItems::AllValuesChangedOKAndClearCheckedState() {
  ForAll([](TParameterItem& i) { i.ValueChangeOKAndClearCheckedState(); });
}
void TParameterItems::ClearAll_DownloadUploadCheckedState() {
  ForAll([](TParameterItem& i) { i.SetCheckedForDownloadUpload(false); });
}
void TParameterItems::AllValuesChangedOKAndClearCheckedStateWhenDownloadUploadStateChecked() {
  ForAll([](TParameterItem& i) {
    if (i.CheckedForDownloadUpload()) i.ValueChangeOKAndClearCheckedState();
  });
}

// From here on, only used items are affected.
void TParameterItems::ClearAllStatusStr() { ForUsed([](TParameterItem& i) { i.SetStatus(""); }); }
void TParameterItems::ClearAllStatusIndex() { ForUsed([](TParameterItem& i) { i.SetStatusIndex(-1); }); }
// Each item is bracketed so that clearing the status text and the status index counts as one item
// update instead of two.
void TParameterItems::ClearAllStatusStrAndIndex() {
  ForUsed([](TParameterItem& i) {
    i.BeginUpdate();
    i.SetStatus("");
    i.SetStatusIndex(-1);
    i.EndUpdate();
  });
}
void TParameterItems::ClearAllStatusStrWhenChecked() {
  ForUsed([](TParameterItem& i) {
    if (i.Checked()) i.SetStatus("");
  });
}
void TParameterItems::ClearAllStatusIndexWhenChecked() {
  ForUsed([](TParameterItem& i) {
    if (i.Checked()) i.SetStatusIndex(-1);
  });
}
void TParameterItems::ClearAllStatusStrAndIndexWhenChecked() {
  ForUsed([](TParameterItem& i) {
    if (!i.Checked()) return;
    i.BeginUpdate();
    i.SetStatus("");
    i.SetStatusIndex(-1);
    i.EndUpdate();
  });
}
void TParameterItems::CheckedAll() { ForUsed([](TParameterItem& i) { i.SetChecked(true); }); }
void TParameterItems::UnCheckedAll() { ForUsed([](TParameterItem& i) { i.SetChecked(false); }); }
// Read-only items are set to unchecked rather than left as they were.
void TParameterItems::CheckedAllNOTReadOnly() {
  ForUsed([](TParameterItem& i) { i.SetChecked(!i.ReadOnlyParameter()); });
}
// Used items outside `groups` are unchecked. This replaces the previous checks and does not add to
// them.
void TParameterItems::CheckedAllByGroups(TParamGroupSet groups) {
  ForUsed([groups](TParameterItem& i) { i.SetChecked(ParamGroupSetContains(groups, i.ParamGroup())); });
}
void TParameterItems::CheckedAllNotReadOnlyByGroups(TParamGroupSet groups) {
  ForUsed([groups](TParameterItem& i) {
    i.SetChecked(!i.ReadOnlyParameter() && ParamGroupSetContains(groups, i.ParamGroup()));
  });
}
void TParameterItems::CheckAllDwlUplByGroups(TParamGroupSet groups) {
  ForUsed([groups](TParameterItem& i) {
    i.SetCheckedForDownloadUpload(ParamGroupSetContains(groups, i.ParamGroup()));
  });
}
void TParameterItems::CheckAllDwnlUplNotReadOnlyByGroups(TParamGroupSet groups) {
  ForUsed([groups](TParameterItem& i) {
    i.SetCheckedForDownloadUpload(!i.ReadOnlyParameter() && ParamGroupSetContains(groups, i.ParamGroup()));
  });
}
