#pragma once
// How a parameter item shows in the parameter tables and what the user may do with it: which
// items get a row, the texts of a row, its state image, its group and the marks the tables keep.
// Without Qt, so the table widgets only draw what these say.
#include <cstdint>
#include <string>

#include "data/parameters/parameter_item.h"

namespace ParamRows {

// The user level the tables use unless they are told another.
inline constexpr std::uint8_t kDefaultUserLevel = 17;

// Row groups, in display order.
enum Group { grp_Parameters, grp_Info, grp_Calibration, grp_Service, grp_Other, grp_Count };
const char* GroupCaption(int group);
Group GroupOf(const TParameterItem& item);

// An item gets a row: used, visible at `level` and not hidden.
bool Shown(const TParameterItem& item, std::uint8_t level);
// "P05 Name" (the number text, then the name when there is one).
std::string Caption(const TParameterItem& item);
// Whole numbers as "%0.4d", everything else as the item's value text.
std::string ValueText(const TParameterItem& item);
// The fixed text of a matching state 0-7, else the item's own status text.
std::string StatusText(const TParameterItem& item);
// State image by status index.
int StateImage(int statusIndex);
// "RDO" for an item the user may not change at `level`, else "".
std::string ReadOnlyMark(const TParameterItem& item, std::uint8_t level);
// A row may be checked or edited unless the instrument lacks the parameter.
bool MayCheckOrEdit(const TParameterItem& item);
// Why the user may not edit `item` at `level`: the read-only or the eligibility message with
// its number ("" when the item is editable).
std::string EditRefusal(const TParameterItem& item, std::uint8_t level);
// A status text that shows a problem (not empty and none of the OK texts).
bool StatusIsProblem(const std::string& status);

// Whether a value of `item` taken from a file may be written to an instrument: used, not
// read-only, visible and editable at `level`, not hidden, not a service parameter, no secret.
bool MayDownloadFromFile(const TParameterItem& item, std::uint8_t level);
// Whether a quick save writes `item`: used, visible at `level`, not hidden, no secret.
bool MayQuickSave(const TParameterItem& item, std::uint8_t level);

}  // namespace ParamRows
