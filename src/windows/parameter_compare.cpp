/*
 * Compares two parameter holders and copies single values between them, and loads a parameter file
 * without matching it to an instrument. CompareParameters merges both sides into maps keyed by
 * parameter number, giving one row per number in ascending order. Numeric values are compared as
 * floats and strings by their shown text. TakeParameterValue and LoadParameterFileAsIs work on
 * holders directly and report whether, or how much, they did.
 */
#include "windows/parameter_compare.h"

#include <map>

#include "data/files/parameter_save_and_loader.h"
#include "windows/parameter_rows.h"

std::vector<TParamComparison> CompareParameters(const TParameterHolder& left, const TParameterHolder& right,
                                                std::uint8_t level) {
  std::map<int, TParamComparison> rows;
  std::map<int, float> leftValue, rightValue;
  std::map<int, int> leftDecimals;
  // The left side must be collected first: the right side's reals take their decimals from
  // leftDecimals.
  auto collect = [&](const TParameterHolder& holder, bool isLeft) {
    const TParameterItems& items = holder.Parameters();
    for (int i = 0; i < items.Count(); ++i) {
      const TParameterItem& item = items[i];
      // Parameters hidden at this level are left out on both sides.
      if (!ParamRows::Shown(item, level)) continue;
      TParamComparison& row = rows[item.ParameterNumberID()];
      row.Number = item.ParameterNumberID();
      // A left item with a name replaces the caption; a right item only fills an empty one.
      if (row.Caption.empty() || (isLeft && !item.Name().empty())) row.Caption = ParamRows::Caption(item);
      if (row.Unit.empty()) row.Unit = item.ValueUnitDim();
      if (isLeft) leftDecimals[row.Number] = item.ValueDecimalNum();
      if (!isLeft && item.ValueType() == t_pvalue_single && leftDecimals.count(row.Number)) {
        // A real is shown with the left side's decimals, so equal values read the same.
        TParameterItem shown;
        shown.Assign(item);
        shown.SetValueDecimalNum(leftDecimals[row.Number]);
        row.Right = ParamRows::ValueText(shown);
      } else {
        (isLeft ? row.Left : row.Right) = ParamRows::ValueText(item);
      }
      // Numbers compare by value: a file may keep a whole number as a real.
      if (item.ValueType() != t_pvalue_string) (isLeft ? leftValue : rightValue)[row.Number] = item.Value();
      (isLeft ? row.OnlyLeft : row.OnlyRight) = true;
    }
  };
  // This order is required for the decimal rule in collect.
  collect(left, true);
  collect(right, false);
  std::vector<TParamComparison> result;
  for (auto& [number, row] : rows) {
    // A number seen on both sides has both flags set; they are cleared so the flags mean "on one
    // side only".
    const bool both = row.OnlyLeft && row.OnlyRight;
    if (both) row.OnlyLeft = row.OnlyRight = false;
    // For example, 5 kept as a whole number on the left and 5.0 as a real on the right compare
    // equal; if either side is a string, the texts are compared.
    const bool numbers = leftValue.count(number) && rightValue.count(number);
    // A row present on only one side is never marked as differing.
    row.Differs = both && (numbers ? leftValue[number] != rightValue[number] : row.Left != row.Right);
    result.push_back(row);
  }
  return result;
}

bool TakeParameterValue(const TParameterHolder& from, TParameterHolder& to, int number) {
  const TParameterItem* source = from.Parameters().GetItemByPID(number);
  TParameterItem* target = to.Parameters().GetItemByPID(number);
  if (!source || !target) return false;
  // A string value is copied as text; other values go through SetValue, whose refusal returns
  // false and leaves the target's status and check mark untouched.
  if (target->ValueType() == t_pvalue_string) {
    target->SetValueInStr(source->ValueInStr());
  } else if (!target->SetValue(source->Value())) {
    return false;
  }
  // Status index -1 and the check mark together mark the item as changed by the user.
  target->SetStatusIndex(-1);
  target->SetChecked(true);
  return true;
}

int LoadParameterFileAsIs(const std::string& fileName, TParameterHolder& into, int& code) {
  TParameterSaveAndLoader reader;
  // The reader loads into a scratch holder; the callback copies what it loaded into `into`.
  TParameterHolder scratch;
  reader.SetSaveLoadParameterHolder(&scratch);
  // Matching against the device info is switched off so the file is taken as it stands.
  reader.SetMonitoringDeviceInfoIsMatchOn(false);
  int read = 0;
  reader.OnCustomParameterMatchingAfterLoad = [&](TParameterSaveAndLoader&, TParameterHolder&, bool&, TParameterHolder& loaded) {
    into.SetParameters(loaded.Parameters());
    read = loaded.Parameters().Count();
  };
  reader.LoadFromFile(fileName);
  code = reader.LastErrorCodeATLoad();
  // Any parameters read count as success, whatever result code the reader left.
  if (read > 0) code = FileResult::Ok;
  return read;
}
