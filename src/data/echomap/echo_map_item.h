#pragma once
// One echo of an echo map: its distance and amplitude, and which echo the instrument took as
// the level echo.
#include "core/clock.h"
#include "core/update_counter.h"
#include "data/vmt/item_table_holder.h"

#include <cstdint>
#include <functional>
#include <string>

class TEchoMapHolder;
struct TEchomapEventsLink;
class TEchoMapItem;

using TEchoMapDataChangedEvent = std::function<void(TEchoMapItem* sender, int index)>;

class TEchoMapItem {
public:
  static constexpr const char* kDefaultAmplUnit = "dB";
  static constexpr uint8_t kDefaultAmplUnitCode = 244;

  explicit TEchoMapItem(TEchoMapHolder* holder = nullptr) : FEchoMapHolder(holder) {}
  TEchoMapItem(const TEchoMapItem&) = delete;
  TEchoMapItem& operator=(const TEchoMapItem&) = delete;

  TEchoMapHolder* EchoMapHolder() const { return FEchoMapHolder; }
  // Position in the holder's list, -1 when detached.
  int Index() const;

  // The record number the instrument gave the echo (a new item: its 1-based position).
  int NoIndex() const { return FNoIndex; }
  void SetNoIndex(int value);

  float DistValue() const { return FDistValue; }
  void SetDistValue(float value);
  const std::string& DistUnitStr() const { return FDistUnitStr; }
  void SetDistUnitStr(const std::string& text);
  uint8_t DistUnitCode() const { return FDistUnitCode; }
  void SetDistUnitCode(uint8_t code);
  void SetDistUnit(const std::string& text, uint8_t code);

  float AmplValue() const { return FAmplValue; }
  void SetAmplValue(float value);
  const std::string& AmplUnitStr() const { return FAmplUnitStr; }
  void SetAmplUnitStr(const std::string& text);
  uint8_t AmplUnitCode() const { return FAmplUnitCode; }
  void SetAmplUnitCode(uint8_t code);
  void SetAmplUnit(const std::string& text, uint8_t code);

  // Position of the selected (level) echo as reported with this record; -1 for none.
  int IndexSPeak() const { return FIndexSPeak; }
  void SetIndexSPeak(int value);
  // This item is the level echo: the reported position is its own.
  bool IsSelectedPeak() const;
  void SetSelectedPeak(bool selected);

  const std::string& Status() const { return FStatus; }
  void SetStatus(const std::string& text);
  bool ValueValidOk() const { return FValidValue; }
  void SetValueValidOk(bool valid);
  bool Selected() const { return FSelected; }
  void SetSelected(bool selected);
  const TDateTimeParts& LastChangedTime() const { return FLastChangedTimeStamp; }

  bool AutoUnitByUnitCodeOn() const { return FAutoUnitByUnitCodeOn; }
  void SetAutoUnitByUnitCodeOn(bool on);

  void BeginUpdate();
  void EndUpdate();
  bool UpdateInProgress() const { return FUpdate.IsUpdating(); }

  // Copies every value, unit, flag and the time stamp; one change.
  void Assign(const TEchoMapItem& source);
  // Distance and amplitude 0, no distance unit, "dB"/244, no peak, no status, not selected,
  // not valid; one change.
  void ClearValues();
  bool HoldsData() const { return FValidValue; }

  TEchoMapDataChangedEvent OnDataChanged;

private:
  friend class TItemTableHolder<TEchoMapHolder, TEchoMapItem, TEchomapEventsLink>;
  friend class TEchoMapHolder;

  void InitNew(int noIndex, bool autoUnit) {
    FNoIndex = noIndex;
    FAutoUnitByUnitCodeOn = autoUnit;
  }
  void Notify(bool selectionChange = false);
  std::string UnitTextOf(uint8_t code) const;

  TEchoMapHolder* FEchoMapHolder = nullptr;
  UpdateCounter FUpdate;
  int FNoIndex = -1;
  float FDistValue = 0;
  std::string FDistUnitStr;
  uint8_t FDistUnitCode = 0;
  float FAmplValue = 0;
  std::string FAmplUnitStr = kDefaultAmplUnit;
  uint8_t FAmplUnitCode = kDefaultAmplUnitCode;
  int FIndexSPeak = -1;
  std::string FStatus;
  bool FValidValue = false;
  bool FSelected = false;
  TDateTimeParts FLastChangedTimeStamp;
  bool FAutoUnitByUnitCodeOn = false;
};
