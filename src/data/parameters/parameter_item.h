#pragma once
// One numbered instrument parameter: its description (number, name, type, limits, unit, group,
// access level) and its values (current, before the last assignment, last confirmed and the one
// confirmed before that) with the flags the read/write batches and the windows work on.
#include "core/clock.h"
#include "core/event_links.h"
#include "core/update_counter.h"
#include "data/parameters/param_types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TParameterItem;
class TParameterItems;

// Listener record of one item, owned by the listener (attach with RegisterLink, detach with
// UnRegisterLink before the listener goes).
struct TParamEventsLink {
  std::function<void(TParameterItem& item, int index)> OnChanged;
  std::function<void(TParameterItem& item, float newValue, float oldValue)> OnValueChange;
  std::function<void(TParameterItem& item, float refused, float maxValue)> OnValueTooBig;
  std::function<void(TParameterItem& item, float refused, float minValue)> OnValueTooSmall;
};

class TParameterItem {
public:
  // Hook of the owning collection: (item, index, item in update mode, kind of change).
  using TSpecChangeHook = std::function<void(TParameterItem&, int, bool, TParamChangedState)>;

  explicit TParameterItem(TParameterItems* collection = nullptr);
  TParameterItem(const TParameterItem&) = delete;
  TParameterItem& operator=(const TParameterItem&) = delete;

  // Back to the initial description and values; number, `Used` and user index stay.
  void Init();
  // Copies every description and value field (not links, events, hook or update state).
  void Assign(const TParameterItem& source);

  TParameterItems* Collection() const { return FCollection; }
  int Index() const;
  // `NumStr`, or "Pxx" for an item without a number.
  std::string DisplayName() const;

  int ParameterNumberID() const { return FPNum; }
  void SetParameterNumberID(int number);
  const std::string& NumStr() const { return FPNumStr; }
  // Accepts "" (no number) or "P"/"p" followed by a non-negative decimal number.
  void SetNumStr(std::string_view text);
  bool Used() const { return FPUsed; }
  void SetUsed(bool used);
  const std::string& Name() const { return FPName; }
  void SetName(std::string_view name);
  const std::string& Description() const { return FPDescript; }
  void SetDescription(std::string_view text);

  float DefaultValue() const { return FPDefValue; }
  void SetDefaultValue(float value);
  const std::string& DefaultValueInStr() const { return FPDefValueStr; }
  // Only on t_pvalue_string items.
  void SetDefaultValueInStr(std::string_view text);

  float Value() const { return FPValue; }
  // The numeric assignment: limits, value text, change notification. False when refused.
  bool SetValue(float value);
  float OldValue() const { return FPOldval; }
  float LastValue() const { return FPLastValue; }
  float BeforeLastValue() const { return FPBeforeLastValue; }
  const std::string& ValueInStr() const { return FPValueStr; }
  // Text types only: t_pvalue_string stores the text, t_pvalue_string4 packs it into the real.
  void SetValueInStr(std::string_view text);

  std::string ValueUnitDim() const { return FPValueUnitDimVisible ? FPValueUnitDim : std::string(); }
  void SetValueUnitDim(std::string_view unit);
  std::uint8_t ValueUnitDimCode() const { return FPValueUnitDimVisible ? FPValueUnitDimCode : 0; }
  void SetValueUnitDimCode(std::uint8_t code);
  bool ValueUnitDimVisible() const { return FPValueUnitDimVisible; }
  void SetValueUnitDimVisible(bool visible) { FPValueUnitDimVisible = visible; }
  int ValueDecimalNum() const { return FPValueDecimalNum; }
  void SetValueDecimalNum(int decimals);
  int ValueInStrMaxLength() const { return FPValueStrMaxLength; }
  void SetValueInStrMaxLength(int length);

  bool ValueChanged() const { return FPValueChange; }
  void SetValueChanged(bool changed) { FPValueChange = changed; }
  bool ValueChangedAtLastAssign() const { return FPValueChangedAtLastAssignment; }
  std::uint8_t Attrib() const { return FPAttribute; }
  void SetAttrib(std::uint8_t value) { FPAttribute = value; }
  std::uint8_t SecurityLevel() const { return FPSecurityLevel; }
  void SetSecurityLevel(std::uint8_t level);
  bool ReadOnlyParameter() const { return FPReadOnly; }
  void SetReadOnlyParameter(bool readOnly);

  float MaxValue() const { return FPMaxValue; }
  void SetMaxValue(float value);
  float MinValue() const { return FPMinValue; }
  void SetMinValue(float value);
  bool MaxValueCheck() const { return FPMaxValueCheck; }
  void SetMaxValueCheck(bool on) { FPMaxValueCheck = on; }
  bool MinValueCheck() const { return FPMinValueCheck; }
  void SetMinValueCheck(bool on) { FPMinValueCheck = on; }

  bool Checked() const { return FPChecked; }
  void SetChecked(bool checked);
  bool CheckedForDownloadUpload() const { return FPCheckedForDwnUpL; }
  void SetCheckedForDownloadUpload(bool checked) { FPCheckedForDwnUpL = checked; }
  const std::string& Status() const { return FPStatusStr; }
  void SetStatus(std::string_view text);
  int StatusIndex() const { return FPStatusIndex; }
  void SetStatusIndex(int index);

  const TDateTimeParts& ValueChangedTime() const { return FPChangedTimeStamp; }
  const TDateTimeParts& LastChanged() const { return FLastChangedTimeStamp; }
  bool LastChangedExcludedOn() const { return FExcludedOnLastChangedTimeStamp; }
  void SetLastChangedExcludedOn(bool on) { FExcludedOnLastChangedTimeStamp = on; }

  TParamValueType ValueType() const { return FPValueType; }
  void SetValueType(TParamValueType type);
  TParamItemBesorolasType ParamGroup() const { return FParamBesorolas; }
  void SetParamGroup(TParamItemBesorolasType group) { FParamBesorolas = group; }
  TParamDigitSegmentedType DigitSegmentedType() const { return FPDigitSegmentedTyp; }
  void SetDigitSegmentedType(TParamDigitSegmentedType type);
  int IndexID_SetByUser() const { return FUserIndexID; }
  void SetIndexID_SetByUser(int index) { FUserIndexID = index; }

  void ResetValueDefault();
  void ResetValueToLastOkValue();
  // The current value becomes the confirmed one.
  void ValueChangeOK();
  void ValueChangeOKAndClearCheckedState();
  void SetLastOkValue(float value) { FPLastValue = value; }

  // Digit access (positions count from the right, 1 = units): see the digit codes in the .cpp.
  bool SetValueATDigit(int digitCode, float value);
  // Writes one digit (0–9) at `position` 1–4, or two digits (10–99, or 0–9 with `twoDigits`) at
  // `position` and the one below it; a two-digit field is addressed by its upper position.
  bool SetValueATDigit(int digit, int position, bool twoDigits);
  bool GetValueATDigit(int digitCode, int& value) const;

  bool IsVisibleMe(std::uint8_t userLevel) const;
  bool IsEditableMe(std::uint8_t userLevel) const;
  // The limit test of an assignment, without side effects.
  bool ThisValueIsPossibleAssignIn(float value) const;

  void BeginUpdate();
  void EndUpdate();
  bool UpdateModeOn() const { return FUpdateCount.IsUpdating(); }
  void RegisterLink(TParamEventsLink* link) { FParamEventsLinks.Add(link); }
  void UnRegisterLink(TParamEventsLink* link) { FParamEventsLinks.Remove(link); }
  void SetSpecChangeHook(TSpecChangeHook hook) { FOnSpecChange = std::move(hook); }

  std::function<void(TParameterItem& item, int index)> OnItemChanged;
  std::function<void(TParameterItem& item, float newValue, float oldValue)> OnItemValueChange;
  std::function<void(TParameterItem& item, float refused, float maxValue)> OnItemValueTooBig;
  std::function<void(TParameterItem& item, float refused, float minValue)> OnItemValueTooSmall;

  // The text of a packed 4-character real: "" for 0, else its bytes from the least significant
  // up, ending at the first zero byte.
  static std::string UnpackString4(float packed);
  static float PackString4(std::string_view text);

private:
  void Notify(TParamChangedState kind);
  std::string NumericText(float value) const;
  void RebuildValueText();
  // The numeric write of a packed text: no limits, the item becomes t_pvalue_string4.
  bool WriteString4(float packed);
  bool RefuseByLimits(float value);

  friend class TParameterItems;
  TParameterItems* FCollection;
  int FCollectionIndex = -1;  // kept by the collection, so Index() costs no search
  UpdateCounter FUpdateCount;
  EventLinkList<TParamEventsLink> FParamEventsLinks;
  TSpecChangeHook FOnSpecChange;

  std::string FPNumStr;
  int FPNum = -1;
  bool FPUsed = false;
  std::string FPName;
  std::string FPDescript;
  float FPDefValue = 0;
  std::string FPDefValueStr;
  float FPOldval = 0;
  float FPValue = 0;
  float FPLastValue = 0;
  float FPBeforeLastValue = 0;
  std::string FPValueStr;
  std::string FPValueUnitDim;
  std::uint8_t FPValueUnitDimCode = 0;
  bool FPValueUnitDimVisible = true;
  int FPValueDecimalNum = 3;
  int FPValueStrMaxLength = 0;
  bool FPValueChange = false;
  bool FPValueChangedAtLastAssignment = false;
  std::uint8_t FPAttribute = 0;
  std::uint8_t FPSecurityLevel = 0;
  bool FPReadOnly = false;
  float FPMaxValue = 0;
  float FPMinValue = 0;
  bool FPMaxValueCheck = false;
  bool FPMinValueCheck = false;
  bool FPChecked = false;
  bool FPCheckedForDwnUpL = false;
  std::string FPStatusStr;
  int FPStatusIndex = -1;
  TDateTimeParts FPChangedTimeStamp{0, 0, 0};
  TDateTimeParts FLastChangedTimeStamp{0, 0, 0};
  bool FExcludedOnLastChangedTimeStamp = false;
  TParamValueType FPValueType = t_pvalue_single;
  TParamItemBesorolasType FParamBesorolas = pt_Normal;
  TParamDigitSegmentedType FPDigitSegmentedTyp = pdst_single_not_segmented;
  int FUserIndexID = -1;
};
