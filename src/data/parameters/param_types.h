#pragma once
// Enumerations and small value helpers shared by the parameter model. The numeric values of the
// enumerations are stored in files and in the embedded parameter lists: never reorder them.
#include <cstdint>
#include <initializer_list>
#include <string_view>

enum TParamValueType {
  t_pvalue_single,   // real value
  t_pvalue_integer,  // whole number held in the real
  t_pvalue_string4,  // at most 4 characters packed into the 4 bytes of the real
  t_pvalue_string    // free text
};

// Parameter group.
enum TParamItemBesorolasType {
  pt_NotDefined,
  pt_Normal,
  pt_Info,
  pt_Calibrate,
  pt_Service,
  pt_Test,
  pt_Szimulacios,
  pt_UserCalibrate,
  pt_Hidden
};

// Kind of change an item reports.
enum TParamChangedState {
  pChangedAll,
  pChangeAny,
  pChangedValue,
  pChangedName,
  pChangedDescriptor,
  pChangedDefaultValue,
  pChangedMaxValue,
  pChangedMinValue,
  pChangedStatusStr,
  pChangedStatusStateIndex,
  pChangedCheckedState
};

enum TParamDigitSegmentedType {
  pdst_single_not_segmented,
  pdst_integer_not_segmented,
  pdst_string4_not_segmented,
  pdst_digit_A,
  pdst_digit_B,
  pdst_digit_C,
  pdst_digit_D,
  pdst_digit4,
  pdst_digit2Lower,
  pdst_digit2LowerUSegmented,
  pdst_digit2Lower2Upper,
  pdst_digit2Center,
  pdst_digit2Upper,
  pdst_digit2UpperUSegmented,
  pdst_digit3Lower,
  pdst_digit3LowerUSegmented,
  pdst_digit3Upper,
  pdst_digit3UpperUSegmented
};
constexpr int kParamDigitSegmentedTypeCount = 18;

// A set of groups: bit g stands for group g (only groups up to 15 fit).
using TParamGroupSet = std::uint16_t;
constexpr TParamGroupSet ParamGroupSet(std::initializer_list<TParamItemBesorolasType> groups) {
  TParamGroupSet set = 0;
  for (auto g : groups)
    if (g >= 0 && g <= 15) set = static_cast<TParamGroupSet>(set | (1u << g));
  return set;
}
constexpr bool ParamGroupSetContains(TParamGroupSet set, int group) {
  return group >= 0 && group <= 15 && (set & (1u << group)) != 0;
}

// Group names as they appear in XML ("" for pt_NotDefined).
std::string_view ParamGroupName(int group);
// The group whose name is exactly `name` (case-sensitive); false when none matches.
bool ParamGroupFromName(std::string_view name, TParamItemBesorolasType& group);

// Security level bits, the same for an item's level and for a user's level.
namespace ParamSecurity {
constexpr std::uint8_t ReadOnly = 0x80;
constexpr std::uint8_t CalibrationEdit = 0x40;
constexpr std::uint8_t SuperEdit = 0x20;
constexpr std::uint8_t NormalEdit = 0x10;
constexpr std::uint8_t Service = 0x08;  // service user sees and edits
constexpr std::uint8_t CalibrationSee = 0x04;
constexpr std::uint8_t SuperSee = 0x02;
constexpr std::uint8_t NormalSee = 0x01;
constexpr std::uint8_t SeeMask = 0x0F;
constexpr std::uint8_t EditMask = 0x78;
constexpr std::uint8_t OrdinaryUser = NormalEdit | NormalSee;  // 17
}  // namespace ParamSecurity
