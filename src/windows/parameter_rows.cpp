/*
 * Maps a parameter item's group, status, flags and the user level to row captions, texts, marks
 * and permissions. The tables call these per row, so display and permission rules stay in one
 * place.
 */
#include "windows/parameter_rows.h"

#include "core/format.h"
#include "data/files/parameter_save_and_loader.h"

namespace ParamRows {

const char* GroupCaption(int group) {
  switch (group) {
    case grp_Parameters: return "Parameters";
    case grp_Info: return "Info parameters (Read only!)";
    case grp_Calibration: return "Calibration parameters";
    case grp_Service: return "Service parameters";
    default: return "Other...";
  }
}

Group GroupOf(const TParameterItem& item) {
  switch (item.ParamGroup()) {
    case pt_Normal: return grp_Parameters;
    case pt_Info: return grp_Info;
    case pt_Calibrate: return grp_Calibration;
    case pt_Service: return grp_Service;
    default: return grp_Other;
  }
}

// pt_Hidden items get no row even when used and visible.
bool Shown(const TParameterItem& item, std::uint8_t level) {
  return item.Used() && item.IsVisibleMe(level) && item.ParamGroup() != pt_Hidden;
}

// With number text "P05" and name "Span" the caption is "P05 Span"; with an empty name it is just
// "P05".
std::string Caption(const TParameterItem& item) {
  return item.Name().empty() ? item.NumStr() : item.NumStr() + " " + item.Name();
}

std::string ValueText(const TParameterItem& item) {
  // Integer values are cast to int before formatting.
  if (item.ValueType() == t_pvalue_integer) return Format("%0.4d", {static_cast<int>(item.Value())});
  return item.ValueInStr();
}

std::string StatusText(const TParameterItem& item) {
  static const char* const kFixed[] = {
      "Ok",
      "This type of device does not have this parameter",
      "The parameter is outside the allowable range, the value is too small",
      "The parameter is outside the allowable range, the value is too large",
      "The parameter is incorrect",
      "The parameter type is not correct",
      "The parameter class classification is incorrect",
      "The parameter is read only",
  };
  const int index = item.StatusIndex();
  // Indices 0-7 use the fixed texts, and -1, 8, 9 or any other index fall back to Status(). Index
  // 0 thus shows "Ok", which StatusIsProblem accepts.
  if (index >= 0 && index <= 7) return kFixed[index];
  return item.Status();
}

int StateImage(int statusIndex) {
  switch (statusIndex) {
    case -1: return 0;
    case 0: return 2;
    case 1: return 3;
    case 2: case 3: case 4: case 5: case 6: return 5;
    case 7: return 7;
    case 8: return 1;
    case 9: return 8;
    default: return 0;
  }
}

std::string ReadOnlyMark(const TParameterItem& item, std::uint8_t level) {
  // Security level 0 is checked first, so such an item shows no mark even when flagged read-only.
  if (item.SecurityLevel() == 0) return "";
  if (item.ReadOnlyParameter()) return "RDO";
  return item.IsEditableMe(level) ? "" : "RDO";
}

// Only pstNotFound blocks; items with an out-of-range status may still be checked and edited.
bool MayCheckOrEdit(const TParameterItem& item) { return item.StatusIndex() != pstNotFound; }

bool StatusIsProblem(const std::string& status) {
  // An empty status counts as no problem, and the three accepted texts must match exactly, case
  // included.
  return !status.empty() && status != "OK!" && status != "Ok" && status != "Ok - saved";
}

// Stricter than Shown: the item must also be editable at `level` and must not be read-only, a
// service parameter or a secret.
bool MayDownloadFromFile(const TParameterItem& item, std::uint8_t level) {
  return item.Used() && !item.ReadOnlyParameter() && item.IsVisibleMe(level) && item.IsEditableMe(level) &&
         item.ParamGroup() != pt_Hidden && item.ParamGroup() != pt_Service &&
         !TParameterSaveAndLoader::IsSecretParameter(item);
}

bool MayQuickSave(const TParameterItem& item, std::uint8_t level) {
  return Shown(item, level) && !TParameterSaveAndLoader::IsSecretParameter(item);
}

std::string EditRefusal(const TParameterItem& item, std::uint8_t level) {
  // An empty result means editable; the read-only message takes precedence over the eligibility
  // message.
  if (item.IsEditableMe(level)) return {};
  const int number = item.ParameterNumberID();
  return item.ReadOnlyParameter()
             ? Format("The selected parameter (P%0.2d) is read only!", {number})
             : Format("The selected parameters (P%0.2d) can not be edited!\r\nCheck your eligibility level!", {number});
}

}  // namespace ParamRows
