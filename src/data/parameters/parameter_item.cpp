/*
 * Holds one parameter: its description, limits, security level and a value. The value is kept in a
 * 32-bit real that stands for a number, a whole number or four packed characters; a free text is
 * kept in the value string instead. Each setter that changes a notified field calls Notify, which
 * stamps times and calls the special-change hook, the linked handlers and the item's own handlers;
 * between BeginUpdate and EndUpdate only the hook runs. Values follow a confirm cycle: SetValue
 * and related writers mark a change, ValueChangeOK makes the value the last OK one, and
 * ResetValueToLastOkValue returns to it.
 */
#include "data/parameters/parameter_item.h"

#include "core/format.h"
#include "data/parameters/param_number_format.h"
#include "data/parameters/parameter_items.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// Bitwise equality treats a repeated identical NaN as unchanged and tells 0.0 from -0.0, which
// plain == would not.
bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Positions (upper, lower) read by a digit code; false for an unknown code.
bool DigitCodePositions(int code, int& upper, int& lower) {
  switch (code) {
    // Positions count from the right, with 1 being the units digit; codes 0 and 1111 read the same
    // four digits.
    case 0: upper = 4, lower = 1; return true;
    case 1: case 2: case 3: case 4: upper = lower = code; return true;
    case 11: upper = 2, lower = 1; return true;
    case 110: upper = 3, lower = 2; return true;
    case 111: upper = 3, lower = 1; return true;
    case 1100: upper = 4, lower = 3; return true;
    case 1110: upper = 4, lower = 2; return true;
    case 1111: upper = 4, lower = 1; return true;
    default: return false;
  }
}

}  // namespace

TParameterItem::TParameterItem(TParameterItems* collection) : FCollection(collection) { Init(); }

void TParameterItem::Init() {
  FPName.clear();
  FPDescript.clear();
  FPValueUnitDim.clear();
  FPStatusStr.clear();
  FPValueType = t_pvalue_single;
  FPValueDecimalNum = 3;
  FPDefValue = 0;
  FPOldval = FPValue = FPLastValue = FPBeforeLastValue = 0;
  // The texts are built after the type and decimals are set, because NumericText reads both. Init
  // sends no notification and leaves the number, its text, the used flag and the user index as
  // they were.
  FPDefValueStr = NumericText(0);
  FPValueStr = NumericText(0);
  FPValueUnitDimCode = 0;
  FPValueUnitDimVisible = true;
  FPValueStrMaxLength = 0;
  FPValueChange = FPValueChangedAtLastAssignment = false;
  FPSecurityLevel = FPAttribute = 0;
  FPReadOnly = false;
  FPMaxValue = FPMinValue = 0;
  FPMaxValueCheck = FPMinValueCheck = false;
  FPChecked = FPCheckedForDwnUpL = false;
  FParamBesorolas = pt_Normal;
  FPDigitSegmentedTyp = pdst_single_not_segmented;
  FPStatusIndex = -1;
  FPChangedTimeStamp = FLastChangedTimeStamp = TDateTimeParts{0, 0, 0};
  FExcludedOnLastChangedTimeStamp = false;
}

void TParameterItem::Assign(const TParameterItem& s) {
  FPNumStr = s.FPNumStr;
  FPNum = s.FPNum;
  FPUsed = s.FPUsed;
  FPName = s.FPName;
  FPDescript = s.FPDescript;
  FPDefValue = s.FPDefValue;
  FPDefValueStr = s.FPDefValueStr;
  FPOldval = s.FPOldval;
  FPValue = s.FPValue;
  FPLastValue = s.FPLastValue;
  FPBeforeLastValue = s.FPBeforeLastValue;
  FPValueStr = s.FPValueStr;
  FPValueUnitDim = s.FPValueUnitDim;
  FPValueUnitDimCode = s.FPValueUnitDimCode;
  FPValueUnitDimVisible = s.FPValueUnitDimVisible;
  FPValueDecimalNum = s.FPValueDecimalNum;
  FPValueStrMaxLength = s.FPValueStrMaxLength;
  FPValueChange = s.FPValueChange;
  FPValueChangedAtLastAssignment = s.FPValueChangedAtLastAssignment;
  FPAttribute = s.FPAttribute;
  FPSecurityLevel = s.FPSecurityLevel;
  FPReadOnly = s.FPReadOnly;
  FPMaxValue = s.FPMaxValue;
  FPMinValue = s.FPMinValue;
  FPMaxValueCheck = s.FPMaxValueCheck;
  FPMinValueCheck = s.FPMinValueCheck;
  FPChecked = s.FPChecked;
  FPCheckedForDwnUpL = s.FPCheckedForDwnUpL;
  FPStatusStr = s.FPStatusStr;
  FPStatusIndex = s.FPStatusIndex;
  FPChangedTimeStamp = s.FPChangedTimeStamp;
  FLastChangedTimeStamp = s.FLastChangedTimeStamp;
  FExcludedOnLastChangedTimeStamp = s.FExcludedOnLastChangedTimeStamp;
  FPValueType = s.FPValueType;
  FParamBesorolas = s.FParamBesorolas;
  FPDigitSegmentedTyp = s.FPDigitSegmentedTyp;
  FUserIndexID = s.FUserIndexID;
  // Everything except the collection link, the update count and the event handlers is copied, and
  // one pChangedAll is sent for the whole copy.
  Notify(pChangedAll);
}

int TParameterItem::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

std::string TParameterItem::DisplayName() const { return FPNumStr.empty() ? std::string("Pxx") : FPNumStr; }

// ---- notifications -------------------------------------------------------------------------

void TParameterItem::Notify(TParamChangedState kind) {
  // Every kind stamps the last-change time. Only a value change also stamps the value time and
  // sets the changed flag that ValueChangeOK clears.
  const TDateTimeParts now = LocalNow();
  FLastChangedTimeStamp = now;
  if (kind == pChangedValue) {
    FPValueChange = true;
    FPChangedTimeStamp = now;
  }
  const int index = Index();
  const bool updating = FUpdateCount.IsUpdating();
  // The special-change hook runs even inside an update, and its third argument tells it so; the
  // link handlers and the item's own handlers run only outside one.
  if (FOnSpecChange) FOnSpecChange(*this, index, updating, kind);
  if (updating) return;
  // pChangedAll counts as a value change here, so the closing notice of EndUpdate or Assign also
  // reaches the value handlers, with the current and previous values.
  const bool valueKind = kind == pChangedAll || kind == pChangedValue;
  FParamEventsLinks.ForEach([&](TParamEventsLink& link) {
    if (link.OnChanged) link.OnChanged(*this, index);
    if (valueKind && link.OnValueChange) link.OnValueChange(*this, FPValue, FPOldval);
  });
  if (OnItemChanged) OnItemChanged(*this, index);
  if (valueKind && OnItemValueChange) OnItemValueChange(*this, FPValue, FPOldval);
}

void TParameterItem::BeginUpdate() { FUpdateCount.Begin(); }

void TParameterItem::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, and only the outermost one sends
  // pChangedAll.
  if (!FUpdateCount.IsUpdating()) return;
  FUpdateCount.End();
  if (!FUpdateCount.IsUpdating()) Notify(pChangedAll);
}

// ---- description ---------------------------------------------------------------------------

void TParameterItem::SetParameterNumberID(int number) {
  if (number < 0) number = -1;
  if (number == FPNum) return;
  FPNum = number;
  // The number is printed with at least two digits, so 7 gives "P07", while SetNumStr("p7") keeps
  // "P7".
  FPNumStr = number == -1 ? std::string() : Format("P%0.2d", {number});
  Notify(pChangeAny);
}

void TParameterItem::SetNumStr(std::string_view text) {
  if (text.empty()) {
    SetParameterNumberID(-1);
    return;
  }
  if (text[0] != 'P' && text[0] != 'p') return;
  const std::string_view digits = text.substr(1);
  // At most nine digits keeps stoi inside the int range. Any text not of the form P or p followed
  // by digits is ignored without notice.
  if (digits.empty() || digits.size() > 9) return;
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return;
  std::string upper(text);
  upper[0] = 'P';
  const int number = std::stoi(std::string(digits));
  if (upper == FPNumStr && number == FPNum) return;
  FPNumStr = upper;  // kept as written ("P7" stays "P7")
  FPNum = number;
  Notify(pChangeAny);
}

void TParameterItem::SetUsed(bool used) {
  if (used == FPUsed) return;
  FPUsed = used;
  Notify(pChangeAny);
}

void TParameterItem::SetName(std::string_view name) {
  if (name == FPName) return;
  FPName = name;
  Notify(pChangedName);
}

void TParameterItem::SetDescription(std::string_view text) {
  if (text == FPDescript) return;
  FPDescript = text;
  Notify(pChangedDescriptor);
}

void TParameterItem::SetDefaultValue(float value) {
  if (SameBits(value, FPDefValue)) return;
  FPDefValue = value;
  if (FPValueType != t_pvalue_string) FPDefValueStr = NumericText(value);
  Notify(pChangedDefaultValue);
}

void TParameterItem::SetDefaultValueInStr(std::string_view text) {
  if (FPValueType != t_pvalue_string || text == FPDefValueStr) return;
  FPDefValueStr = text;
  Notify(pChangedDefaultValue);
}

void TParameterItem::SetValueUnitDim(std::string_view unit) {
  // While the unit is hidden, its text and code are not changed; neither setter notifies.
  if (FPValueUnitDimVisible) FPValueUnitDim = unit;
}

void TParameterItem::SetValueUnitDimCode(std::uint8_t code) {
  if (FPValueUnitDimVisible) FPValueUnitDimCode = code;
}

void TParameterItem::SetValueDecimalNum(int decimals) {
  // The value is clamped to 0..4, so 7 gives 4 and -1 gives 0. Integer texts ignore it, because
  // NumericText prints them truncated without decimals.
  decimals = decimals < 0 ? 0 : (decimals > 4 ? 4 : decimals);
  if (decimals == FPValueDecimalNum) return;
  FPValueDecimalNum = decimals;
  // The texts follow the new precision at once (silently, like the field itself).
  if (FPValueType == t_pvalue_single) {
    FPValueStr = NumericText(FPValue);
    FPDefValueStr = NumericText(FPDefValue);
  }
}

void TParameterItem::SetValueInStrMaxLength(int length) {
  // Zero means no limit. A free text longer than a new positive limit is cut, and the cut is
  // reported as a value change.
  if (length < 0) length = 0;
  if (length > 0xFFFF) length = 0xFFFF;
  FPValueStrMaxLength = length;
  if (length > 0 && FPValueType == t_pvalue_string && static_cast<int>(FPValueStr.size()) > length) {
    FPValueStr.resize(length);
    Notify(pChangedValue);
  }
}

void TParameterItem::SetSecurityLevel(std::uint8_t level) {
  FPSecurityLevel = level;
  // Both setters keep the read-only flag and bit 0x80 of the level in step, and neither notifies.
  FPReadOnly = (level & ParamSecurity::ReadOnly) != 0;
}

void TParameterItem::SetReadOnlyParameter(bool readOnly) {
  FPReadOnly = readOnly;
  if (readOnly)
    FPSecurityLevel |= ParamSecurity::ReadOnly;
  else
    FPSecurityLevel &= static_cast<std::uint8_t>(~ParamSecurity::ReadOnly);
}

void TParameterItem::SetMaxValue(float value) {
  if (SameBits(value, FPMaxValue)) return;
  FPMaxValue = value;
  Notify(pChangedMaxValue);
}

void TParameterItem::SetMinValue(float value) {
  if (SameBits(value, FPMinValue)) return;
  FPMinValue = value;
  Notify(pChangedMinValue);
}

void TParameterItem::SetChecked(bool checked) {
  if (checked == FPChecked) return;
  FPChecked = checked;
  Notify(pChangedCheckedState);
}

void TParameterItem::SetStatus(std::string_view text) {
  if (text == FPStatusStr) return;
  FPStatusStr = text;
  Notify(pChangedStatusStr);
}

void TParameterItem::SetStatusIndex(int index) {
  if (index == FPStatusIndex) return;
  FPStatusIndex = index;
  Notify(pChangedStatusStateIndex);
}

void TParameterItem::SetValueType(TParamValueType type) {
  if (type < t_pvalue_single || type > t_pvalue_string) return;
  FPValueType = type;
  // A packed text holds at most four characters and a real value is never digit-segmented. A free
  // text keeps its current string as its value, and the type change itself is not notified.
  if (type == t_pvalue_string4) FPValueStrMaxLength = 4;
  if (type == t_pvalue_single) FPDigitSegmentedTyp = pdst_single_not_segmented;
  if (type != t_pvalue_string) RebuildValueText();
}

void TParameterItem::SetDigitSegmentedType(TParamDigitSegmentedType type) {
  if (type < 0 || type >= kParamDigitSegmentedTypeCount) return;
  // A real item always stores the not-segmented kind, whatever kind is asked for.
  FPDigitSegmentedTyp = FPValueType == t_pvalue_single ? pdst_single_not_segmented : type;
}

// ---- values --------------------------------------------------------------------------------

std::string TParameterItem::NumericText(float value) const {
  // Integers are truncated first, so 7.9 prints as 7, and ignore the decimal count and digit
  // grouping.
  if (FPValueType == t_pvalue_integer) return Format("%0.4d", {TruncParamValue(value)});
  return FormatParamDisplayNumber(value, FPValueDecimalNum, ParamNumberFormat());
}

void TParameterItem::RebuildValueText() {
  switch (FPValueType) {
    case t_pvalue_string: return;  // the text is the value
    case t_pvalue_string4: FPValueStr = UnpackString4(FPValue); return;
    default: FPValueStr = NumericText(FPValue); return;
  }
}

std::string TParameterItem::UnpackString4(float packed) {
  // Positive zero stands for no text. Otherwise bytes are read from the lowest up to the first
  // zero byte, so "AB", packed as 0x4241, reads back as "AB".
  if (packed == 0 && !std::signbit(packed)) return {};
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(packed);
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((bits >> (8 * i)) & 0xFF);
    if (c == 0) break;
    text += c;
  }
  return text;
}

float TParameterItem::PackString4(std::string_view text) {
  std::uint32_t bits = 0;
  // The first character goes in the lowest byte. Characters after the fourth are dropped, and a
  // shorter text leaves the high bytes zero.
  for (size_t i = 0; i < text.size() && i < 4; ++i)
    bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  return std::bit_cast<float>(bits);
}

bool TParameterItem::ThisValueIsPossibleAssignIn(float value) const {
  if (FPValueType == t_pvalue_string) return false;
  // This is the same limit test as SetValue but without events; a NaN passes both tests, since its
  // comparisons are false.
  return !(FPMaxValueCheck && value > FPMaxValue) && !(FPMinValueCheck && value < FPMinValue);
}

// Both limits are tested, so one refused value can raise both events.
bool TParameterItem::RefuseByLimits(float value) {
  bool refused = false;
  if (FPMaxValueCheck && value > FPMaxValue) {
    refused = true;
    FParamEventsLinks.ForEach([&](TParamEventsLink& link) {
      if (link.OnValueTooBig) link.OnValueTooBig(*this, value, FPMaxValue);
    });
    if (OnItemValueTooBig) OnItemValueTooBig(*this, value, FPMaxValue);
  }
  if (FPMinValueCheck && value < FPMinValue) {
    refused = true;
    FParamEventsLinks.ForEach([&](TParamEventsLink& link) {
      if (link.OnValueTooSmall) link.OnValueTooSmall(*this, value, FPMinValue);
    });
    if (OnItemValueTooSmall) OnItemValueTooSmall(*this, value, FPMinValue);
  }
  return refused;
}

bool TParameterItem::SetValue(float value) {
  if (FPValueType == t_pvalue_string) return false;
  // The previous value is recorded even when the new one is refused, so after a refusal the old
  // and current values are equal.
  FPOldval = FPValue;
  FPValueChangedAtLastAssignment = false;
  const bool accepted = !RefuseByLimits(value);
  if (accepted) {
    FPValue = value;
    // An accepted number ends packed-text mode, and the text is rebuilt whether or not the value
    // was accepted.
    if (FPValueType == t_pvalue_string4) FPValueType = t_pvalue_single;
  }
  RebuildValueText();
  if (accepted) {
    if (!SameBits(value, FPOldval)) {
      Notify(pChangedValue);
      FPValueChangedAtLastAssignment = true;
    } else if (!FPValueChange) {
      Notify(pChangedValue);  // re-reading an unchanged value marks it assigned
    }
  }
  return accepted;
}

bool TParameterItem::WriteString4(float packed) {
  if (FPValueType == t_pvalue_string) return false;
  FPOldval = FPValue;
  FPValue = packed;
  // There is no limit check here because the packed bits are not a number. A notice goes out when
  // the bits change or when the item turns into packed-text mode.
  FPValueChangedAtLastAssignment = !SameBits(packed, FPOldval);
  const bool wasString4 = FPValueType == t_pvalue_string4;
  FPValueType = t_pvalue_string4;
  FPValueStrMaxLength = 4;
  RebuildValueText();
  if (!wasString4 || FPValueChangedAtLastAssignment) Notify(pChangedValue);
  return true;
}

void TParameterItem::SetValueInStr(std::string_view text) {
  // For packed text, an empty text is ignored, only the first four characters are packed, and a
  // notice is sent even when the bits do not change. Numeric types ignore text entirely.
  if (FPValueType == t_pvalue_string4) {
    if (text.empty()) return;
    FPOldval = FPValue;
    FPValue = PackString4(text.substr(0, 4));
    RebuildValueText();
    FPValueStrMaxLength = 4;
    Notify(pChangedValue);
  } else if (FPValueType == t_pvalue_string) {
    std::string value(text);
    // The maximum length cuts the text before the comparison, so a long text whose cut form equals
    // the current text changes nothing.
    if (FPValueStrMaxLength > 0 && static_cast<int>(value.size()) > FPValueStrMaxLength)
      value.resize(FPValueStrMaxLength);
    if (value == FPValueStr) return;
    FPValueStr = value;
    Notify(pChangedValue);
  }
}

void TParameterItem::ResetValueDefault() {
  SetStatus("");
  // A numeric default goes through SetValue, so the limits can refuse it.
  if (FPValueType == t_pvalue_string)
    SetValueInStr(FPDefValueStr);
  else if (FPValueType == t_pvalue_string4)
    WriteString4(FPDefValue);
  else
    SetValue(FPDefValue);
}

void TParameterItem::ResetValueToLastOkValue() {
  SetStatus("");
  if (FPValueType == t_pvalue_string4)
    WriteString4(FPLastValue);
  else if (FPValueType != t_pvalue_string)
    SetValue(FPLastValue);
  // The flag is cleared after the write because SetValue and WriteString4 set it through Notify. A
  // free text is left as it is.
  FPValueChange = false;
}

void TParameterItem::ValueChangeOK() {
  FPValueChange = false;
  // The last OK value moves to before-last and the current value becomes last OK; pChangeAny does
  // not reach the value handlers.
  FPBeforeLastValue = FPLastValue;
  FPLastValue = FPValue;
  Notify(pChangeAny);
}

void TParameterItem::ValueChangeOKAndClearCheckedState() {
  ValueChangeOK();
  SetChecked(false);
}

// ---- digit access --------------------------------------------------------------------------
//
// Code   read               write
// 0      positions 4–1      the whole value
// 1..4   that position      one digit at that position
// 11     positions 2–1      two digits at 2–1
// 110    positions 3–2      refused
// 111    positions 3–1      refused
// 1100   positions 4–3      two digits at 4–3
// 1110   positions 4–2      refused
// 1111   positions 4–1      the truncated value
// 9999   refused            the packed 4-character real

bool TParameterItem::GetValueATDigit(int digitCode, int& value) const {
  int upper = 0, lower = 0;
  if (!DigitCodePositions(digitCode, upper, lower)) {
    value = -1;
    return false;
  }
  const std::string text = Format("%0.4d", {TruncParamValue(FPValue)});
  // Digits are taken from the right of the zero-padded whole value: 1234 with code 110 (positions
  // 3–2) gives "23", which is 23.
  const std::string digits = text.substr(text.size() - upper, upper - lower + 1);
  value = std::stoi(digits);
  return true;
}

bool TParameterItem::SetValueATDigit(int digitCode, float value) {
  if (digitCode == 9999) return WriteString4(value);  // a packed text, not a number
  // Only code 0 may write a negative value. The cap at 1000 keeps the int cast in range, and the
  // inner writer refuses anything above 99.
  if (digitCode != 0 && value < 0) return false;
  const long long whole = TruncParamValue(value);
  const int digit = whole > 1000 ? 1000 : static_cast<int>(whole);  // anything above 99 is refused
  switch (digitCode) {
    case 0: return SetValue(value);
    case 1: case 2: case 3: case 4: return SetValueATDigit(digit, digitCode, false);
    case 11: return SetValueATDigit(digit, 2, true);
    case 1100: return SetValueATDigit(digit, 4, true);
    case 1111: return SetValue(static_cast<float>(whole));
    default: return false;
  }
}

bool TParameterItem::SetValueATDigit(int digit, int position, bool twoDigits) {
  if (FPValue < 0 || position < 1 || position > 4 || digit < 0 || digit > 99) return false;
  // A two-digit field needs the position below its upper one.
  if ((twoDigits || digit >= 10) && position < 2) return false;
  // The current whole value is taken modulo 65536 and printed as five digits, then digits are
  // replaced counting from the right. For 1234, code 11 with 7 gives "01207", which is 1207, and
  // code 2 with 42 gives 1242.
  std::string text = Format("%0.5d", {TruncParamValue(FPValue) % 65536});
  auto at = [&](int pos) -> char& { return text[text.size() - pos]; };
  if (digit <= 9) {
    if (twoDigits) {
      at(position) = '0';
      at(position - 1) = static_cast<char>('0' + digit);
    } else {
      at(position) = static_cast<char>('0' + digit);
    }
  } else {
    at(position) = static_cast<char>('0' + digit / 10);
    at(position - 1) = static_cast<char>('0' + digit % 10);
  }
  // The result wraps at 65536 again: 65535 with 9 written at position 4 gives 69535, which is
  // stored as 3999.
  return SetValue(static_cast<float>(std::stoll(text) % 65536));
}

// ---- access --------------------------------------------------------------------------------

bool TParameterItem::IsVisibleMe(std::uint8_t userLevel) const {
  // Level 0 is seen by everyone; otherwise any shared see bit is enough, so an ordinary user
  // (0x11) does not see an item at 0x04.
  return FPSecurityLevel == 0 || (userLevel & FPSecurityLevel & ParamSecurity::SeeMask) != 0;
}

bool TParameterItem::IsEditableMe(std::uint8_t userLevel) const {
  if (FPSecurityLevel == 0) return true;
  // The read-only bit refuses every user; after that, any shared edit bit allows editing. So an
  // item at 0x11 is editable by the ordinary user, and an item at 0x91 by nobody.
  return (FPSecurityLevel & ParamSecurity::ReadOnly) == 0 &&
         (userLevel & FPSecurityLevel & ParamSecurity::EditMask) != 0;
}
