#pragma once
// The ordered collection of a parameter list's items, with look-ups by parameter number, bulk
// operations on the flags the windows and batches use, and the change notifications of its
// listeners. Items are owned; a look-up by number is a linear search that takes the first match.
#include "core/clock.h"
#include "core/event_links.h"
#include "core/update_counter.h"
#include "data/parameters/parameter_item.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_node;
}
class TParameterHolder;

// Listener record of a collection, owned by the listener.
struct TParameterHolderEventLinks {
  std::function<void(TParameterItems& sender, int index, TParameterItem& item)> OnItemChanged;
  std::function<void(TParameterItems& sender, int index, TParameterItem& item)> OnAddItem;
  std::function<void(TParameterItems& sender, int index, TParameterItem& item)> OnInsertItem;
  std::function<void(TParameterItems& sender, int formerIndex)> OnDelItem;
  std::function<void(TParameterItems& sender)> OnChanged;
};

class TParameterItems {
public:
  explicit TParameterItems(TParameterHolder* owner = nullptr) : FOwner(owner) {}
  ~TParameterItems();
  TParameterItems(const TParameterItems&) = delete;
  TParameterItems& operator=(const TParameterItems&) = delete;

  TParameterHolder* Owner() const { return FOwner; }
  int Count() const { return static_cast<int>(FItems.size()); }
  // Item at `index`, or none outside 0..Count-1.
  TParameterItem* Items(int index) const;
  TParameterItem& operator[](int index) const { return *FItems.at(index); }
  int IndexOf(const TParameterItem* item) const;

  TParameterItem& Add();
  TParameterItem& AddUsed();
  // A new item moved to `index` (clamped to the list).
  TParameterItem& Insert(int index);
  // False for an index outside the list.
  bool Delete(int index);
  // Deletes every item inside one update bracket.
  void Clear();
  // Replaces the items by copies of `source`'s.
  void Assign(const TParameterItems& source);

  // ---- look-ups by parameter number (negative numbers never match) ----
  int GetItemIndexByPID(int number) const;
  bool GetItemIsExist(int number) const { return GetItemIndexByPID(number) >= 0; }
  TParameterItem* GetItemByPID(int number) const;
  bool GetPValue(int number, float& value) const;
  int SetPValue(int number, float value);
  int SetPStrValue(int number, std::string_view text);
  int SetPStatus(int number, std::string_view text);
  bool SetPCheckedState(int number, bool checked);
  bool GetPCheckedState(int number) const;
  bool GetPDwlUplCheckedState(int number) const;
  bool SetPDwlUplCheckedState(int number, bool checked);
  bool SetPChangedOK(int number);
  bool SetPChangedOKAndClearCheckedState(int number);
  bool SetPValueATDigit(int number, int digitCode, float value);
  bool GetPValueATDigit(int number, int digitCode, int& value) const;
  int GetPValueATDigitInteger(int number, int digitCode) const;
  float GetPValueATDigitSingle(int number) const;
  std::string GetPValueATString(int number) const;

  // ---- counts over used items ----
  int GetParamCheckedNum() const;            // -1 when the collection is empty
  int GetParamChangedNum() const;            // -1 when the collection is empty
  int GetDownloadUploadCheckedNum() const;   // -1 when the collection is empty
  int GetUsedParamNum() const;
  int GetNotReadOnlyItemNum() const;

  // ---- bulk operations over all items ----
  void ResetValueToDefault();
  void ResetValueToLastOkValue();
  void ValuesChangedOK();
  void AllCheckedStateClear();
  void AllValuesChangedOKAndClearCheckedState();
  void ClearAll_DownloadUploadCheckedState();
  void AllValuesChangedOKAndClearCheckedStateWhenDownloadUploadStateChecked();
  // ---- bulk operations over used items ----
  void ClearAllStatusStr();
  void ClearAllStatusIndex();
  void ClearAllStatusStrAndIndex();
  void ClearAllStatusStrWhenChecked();
  void ClearAllStatusIndexWhenChecked();
  void ClearAllStatusStrAndIndexWhenChecked();
  void CheckedAll();
  void UnCheckedAll();
  void CheckedAllNOTReadOnly();
  // Checked := the item's group is in `groups` (and, for the second, the item is writable).
  void CheckedAllByGroups(TParamGroupSet groups);
  void CheckedAllNotReadOnlyByGroups(TParamGroupSet groups);
  // The same for CheckedForDownloadUpload, without notification.
  void CheckAllDwlUplByGroups(TParamGroupSet groups);
  void CheckAllDwnlUplNotReadOnlyByGroups(TParamGroupSet groups);

  void BeginUpdate() { FUpdate.Begin(); }
  void EndUpdate();
  bool UpdateInProgress() const { return FUpdate.IsUpdating(); }
  void RegisterLink(TParameterHolderEventLinks* link) { FParameterHolderEventLinks.Add(link); }
  void UnRegisterLink(TParameterHolderEventLinks* link) { FParameterHolderEventLinks.Remove(link); }

  // The values of the used, writable items as a small document with root `rootName`.
  int SaveParametersToXML_STR(std::string& text, std::string_view rootName) const;
  // Applies such a document to the used, writable items and marks them for transfer.
  int LoadParametersFromXML_STR(std::string_view text, std::string_view rootName);

  const TDateTimeParts& LastChangedTimeStamp() const { return FChangedTimeStamp; }

  std::function<void(TParameterItems& sender, int index, TParameterItem& item)> OnItemChanged;
  std::function<void(TParameterItems& sender, int index, TParameterItem& item)> OnItemAdd;
  std::function<void(TParameterItems& sender, int index, TParameterItem& item)> OnItemInsert;
  std::function<void(TParameterItems& sender, int formerIndex)> OnItemDel;
  std::function<void(TParameterItems& sender)> OnChanged;

private:
  void ItemSpecChanged(TParameterItem& item, int index, bool itemUpdating, TParamChangedState kind);
  // Gives the items from `from` on their positions again (after an insert or a delete).
  void Renumber(int from);
  template <class F>
  void ForUsed(F&& f) {
    for (auto& item : FItems)
      if (item->Used()) f(*item);
  }
  template <class F>
  void ForAll(F&& f) {
    for (auto& item : FItems) f(*item);
  }

  TParameterHolder* FOwner;
  std::vector<std::unique_ptr<TParameterItem>> FItems;
  EventLinkList<TParameterHolderEventLinks> FParameterHolderEventLinks;
  UpdateCounter FUpdate;
  TDateTimeParts FChangedTimeStamp{0, 0, 0};
};
