#pragma once
// One level/volume pair of a linearisation table.
#include "core/clock.h"
#include "core/update_counter.h"
#include "data/vmt/item_table_holder.h"

#include <cstdint>
#include <functional>
#include <string>

class TVMTHolder;
struct TVMTHolderEventsLink;
class TVMTItem;

// What changed in a pair (stored by position: keep the order).
enum TVMTItemChangedList {
  vmcAll,
  vmcInputValue,
  vmcInputDim,
  vmcOutputValue,
  vmcOutputDim,
  vmcStatus,
  vmcSelectedState,
  vmcValidState,
  vmcMyNoIndex
};

using TVMTDataChangedEvent = std::function<void(TVMTItem* sender, TVMTItemChangedList kind)>;

class TVMTItem {
public:
  // A pair made by a holder belongs to it; one made without a holder stays detached.
  explicit TVMTItem(TVMTHolder* holder = nullptr) : FVMTHolder(holder) {}
  TVMTItem(const TVMTItem&) = delete;
  TVMTItem& operator=(const TVMTItem&) = delete;

  TVMTHolder* VMTHolder() const { return FVMTHolder; }
  // Position in the holder's list, -1 when detached.
  int Index() const;
  // "VMT_Item_" and the position with at least two digits; "VMT_Item_xx" when detached.
  std::string DisplayName() const;

  int NoIndex() const { return FNoIndex; }
  void SetNoIndex(int value);

  float InputValue() const { return FInputValue; }
  void SetInputValue(float value);
  const std::string& InputDimStr() const { return FInputDimStr; }
  void SetInputDimStr(const std::string& text);
  uint8_t InputDimCode() const { return FInputDimCode; }
  void SetInputDimCode(uint8_t code);
  void SetInputDimUnit(const std::string& text, uint8_t code);
  void SetInputDimUnit(const std::string& text) { SetInputDimStr(text); }
  void SetInputDimUnit(uint8_t code) { SetInputDimCode(code); }

  float OutputValue() const { return FOutputValue; }
  void SetOutputValue(float value);
  const std::string& OutputDimStr() const { return FOutputDimStr; }
  void SetOutputDimStr(const std::string& text);
  uint8_t OutputDimCode() const { return FOutputDimCode; }
  void SetOutputDimCode(uint8_t code);
  void SetOutputDimUnit(const std::string& text, uint8_t code);
  void SetOutputDimUnit(const std::string& text) { SetOutputDimStr(text); }
  void SetOutputDimUnit(uint8_t code) { SetOutputDimCode(code); }

  const std::string& Status() const { return FStatus; }
  void SetStatus(const std::string& text);
  // The pair holds data; false marks an empty pair.
  bool ValueOkValid() const { return FValueOkValid; }
  void SetValueOkValid(bool valid);
  bool Selected() const { return FSelected; }
  void SetSelected(bool selected);

  const TDateTimeParts& LastChangedTime() const { return FLastChangedTimeStamp; }
  const TDateTimeParts& LastValueChangedTime() const { return FLastValueChangedTimeStamp; }

  // In unit-code mode the unit texts follow the codes and cannot be set directly.
  bool AutoUnitByUnitCodeOn() const { return FAutoUnitByUnitCodeOn; }
  void SetAutoUnitByUnitCodeOn(bool on);

  void BeginUpdate();
  void EndUpdate();
  bool UpdateInProgress() const { return FUpdate.IsUpdating(); }

  // Copies number, values, units, status, valid and selected flags and time stamps; one vmcAll.
  void Assign(const TVMTItem& source);

  // Back to an empty pair (values 0, no units, no status, not valid), as one vmcAll.
  void ClearValues();
  bool HoldsData() const { return FValueOkValid; }

  TVMTDataChangedEvent OnChanged;

private:
  friend class TItemTableHolder<TVMTHolder, TVMTItem, TVMTHolderEventsLink>;
  friend class TVMTHolder;

  void InitNew(int noIndex, bool autoUnit) {
    FNoIndex = noIndex;
    FAutoUnitByUnitCodeOn = autoUnit;
  }
  void Notify(TVMTItemChangedList kind);
  std::string UnitTextOf(uint8_t code) const;

  TVMTHolder* FVMTHolder = nullptr;
  UpdateCounter FUpdate;
  int FNoIndex = -1;
  float FInputValue = 0;
  std::string FInputDimStr;
  uint8_t FInputDimCode = 0;
  float FOutputValue = 0;
  std::string FOutputDimStr;
  uint8_t FOutputDimCode = 0;
  std::string FStatus;
  bool FValueOkValid = false;
  bool FSelected = false;
  TDateTimeParts FLastChangedTimeStamp;
  TDateTimeParts FLastValueChangedTimeStamp;
  bool FAutoUnitByUnitCodeOn = false;
};
