/*
 * Maps parameter groups to their XML names and back through one table indexed by the enum value.
 */
#include "data/parameters/param_types.h"

namespace {
constexpr std::string_view kGroupNames[] = {"",     "Normal",     "Information",      "Calibration", "Service",
                                            "Test", "Simulation", "User_Calibration", "Hidden"};
}

std::string_view ParamGroupName(int group) {
  // Values outside the table give an empty view instead of reading past its end.
  if (group < 0 || group >= static_cast<int>(std::size(kGroupNames))) return {};
  return kGroupNames[group];
}

bool ParamGroupFromName(std::string_view name, TParamItemBesorolasType& group) {
  for (size_t i = 0; i < std::size(kGroupNames); ++i)
    if (kGroupNames[i] == name) {
      group = static_cast<TParamItemBesorolasType>(i);
      return true;
    }
  return false;
}
