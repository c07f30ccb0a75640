#include "data/files/parameter_save_and_loader.h"

#include "core/format.h"
#include "data/files/file_text_lines.h"
#include "data/parameters/param_number_format.h"
#include "data/parameters/parameter_item_xml.h"

#include <pugixml.hpp>

#include <cctype>

namespace {

constexpr const char* kRootName = "Parameter_Settings_File";
constexpr const char* kOlderRootName = "Zelvo_Parameter_Settings_File";
constexpr const char* kDataName = "Parameters_Data";
constexpr std::string_view kCsvTitle = "Parameter Identification Number";
constexpr std::string_view kListSeparators = ",.;\\/:";

bool IsNumericType(TParamValueType type) { return type == t_pvalue_single || type == t_pvalue_integer; }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view t) {
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  return t;
}

// "P" followed by a decimal number (the number after it, or -1).
int ParameterNumberOf(std::string_view text) {
  text = Trim(text);
  if (text.size() < 2 || (text[0] != 'P' && text[0] != 'p')) return -1;
  long long number = 0;
  for (char c : text.substr(1)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    number = number * 10 + (c - '0');
    if (number > 0x7FFFFFFF) return -1;
  }
  return static_cast<int>(number);
}

// The value text of the CSV and text forms.
std::string LineValueText(const TParameterItem& item, char decimalSeparator) {
  switch (item.ValueType()) {
    case t_pvalue_single: return FormatFixed(item.Value(), 2, decimalSeparator);
    case t_pvalue_integer: return std::to_string(TruncParamValue(item.Value()));
    default: return item.ValueInStr();
  }
}

int RefusedStatus(const TParameterItem& target, float value) {
  if (target.MaxValueCheck() && value > target.MaxValue()) return pstTooHigh;
  if (target.MinValueCheck() && value < target.MinValue()) return pstTooLow;
  return pstValueError;
}

// The description of `target` on the loaded item, so the windows show it with the target's terms.
void CopyDescription(TParameterItem& loaded, const TParameterItem& target) {
  loaded.SetName(target.Name());
  loaded.SetDescription(target.Description());
  loaded.SetDefaultValue(target.DefaultValue());
  if (loaded.ValueType() == t_pvalue_string) loaded.SetDefaultValueInStr(target.DefaultValueInStr());
  loaded.SetValueUnitDimVisible(true);
  loaded.SetValueUnitDim(target.ValueUnitDim());
  loaded.SetValueUnitDimCode(target.ValueUnitDimCode());
  loaded.SetValueUnitDimVisible(target.ValueUnitDimVisible());
  loaded.SetValueDecimalNum(target.ValueDecimalNum());
  loaded.SetMaxValue(target.MaxValue());
  loaded.SetMaxValueCheck(target.MaxValueCheck());
  loaded.SetMinValue(target.MinValue());
  loaded.SetMinValueCheck(target.MinValueCheck());
  loaded.SetParamGroup(target.ParamGroup());
  loaded.SetSecurityLevel(target.SecurityLevel());
  loaded.SetLastOkValue(target.DefaultValue());
}

}  // namespace

float ParamFileChecksumValue(const TParameterItem& item) {
  switch (item.ValueType()) {
    case t_pvalue_single: return item.Value();
    case t_pvalue_integer: return static_cast<float>(TruncParamValue(item.Value()));
    case t_pvalue_string4: return TParameterItem::PackString4(item.ValueInStr());
    default: return 0;
  }
}

TParameterSaveAndLoader::TParameterSaveAndLoader() : TSaveAndLoader(FParamSaveLoadSettingsClass) {}

void TParameterSaveAndLoader::SetTemporaryParameterHolder(TParameterHolder* holder) {
  ClearTemporary();
  FTempAssigned = holder;
}

bool TParameterSaveAndLoader::IsSecretParameter(const TParameterItem& item) {
  return Lower(item.Name()).find("password") != std::string::npos;
}

bool TParameterSaveAndLoader::IsSelectedForSave(const TParameterItem& item) const {
  if (!item.Used() || IsSecretParameter(item)) return false;
  switch (FParamSaveLoadSettingsClass.SavedModeSettings()) {
    case SL_All_param: return true;
    case SL_All_NotReadOnly_param: return !item.ReadOnlyParameter();
    case SL_Checked_param: return item.Checked();
    case SL_Changed_param: return item.ValueChanged();
    case SL_DownloadUploadSelected_param: return item.CheckedForDownloadUpload();
    case SL_SortedParamByGroupType_param:
      return ParamGroupSetContains(FParamSaveLoadSettingsClass.SortedParamByGroupSettings(), item.ParamGroup());
  }
  return false;
}

bool TParameterSaveAndLoader::ContainerIsEmpty() const {
  return !FMentendoParametersHolder || FMentendoParametersHolder->Parameters().GetUsedParamNum() == 0;
}

int TParameterSaveAndLoader::CountSelected() const {
  int count = 0;
  const TParameterItems& items = FMentendoParametersHolder->Parameters();
  for (int i = 0; i < items.Count(); ++i)
    if (IsSelectedForSave(items[i])) ++count;
  return count;
}

// ---------------------------------------------------------------- writing

int TParameterSaveAndLoader::WriteForm(TSavedFajlTypes form, int selected, std::string& text) {
  switch (form) {
    case sft_XMLFile: return WriteXml(false, selected, text);
    case sft_CSVFile: return WriteCsv(text);
    case sft_TEXTFile: return WriteText(selected, text);
    default: return WriteXml(true, selected, text);
  }
}

int TParameterSaveAndLoader::WriteXml(bool ownForm, int selected, std::string& text) {
  pugi::xml_document document;
  pugi::xml_node root = StartXml(document, kRootName);
  pugi::xml_node checksum = WriteHeader(root, ownForm, selected);
  pugi::xml_node data = root.append_child(kDataName);
  const TFieldTypes extra = FParamSaveLoadSettingsClass.SaveExtraFields();
  const char sep = WriterDecimalSeparator();
  TCrcAccumulator crc;
  int written = 0;
  const TParameterItems& items = FMentendoParametersHolder->Parameters();
  for (int i = 0; i < items.Count(); ++i) {
    const TParameterItem& item = items[i];
    if (!IsSelectedForSave(item)) continue;
    pugi::xml_node element = data.append_child("Item");
    element.append_attribute("ID") = item.ParameterNumberID();
    if (extra & FieldBit(ftParameterNames)) element.append_attribute("Name") = item.Name().c_str();
    if (extra & FieldBit(ftParameterDescriptor)) element.append_attribute("Description") = item.Description().c_str();
    element.append_attribute("Type") = static_cast<int>(item.ValueType());
    element.append_attribute("Value") = ParamValueXmlText(item, sep).c_str();
    if (extra & FieldBit(ftParameterUnit)) element.append_attribute("Unit") = item.ValueUnitDim().c_str();
    if (extra & FieldBit(ftParameterUnitCode))
      element.append_attribute("UnitCode") = static_cast<int>(item.ValueUnitDimCode());
    // The checksum covers what a reader rebuilds, so a file passes its own check.
    if (item.ParameterNumberID() >= 0) {
      crc.AddInt32(item.ParameterNumberID());
      crc.AddFloat(ParamFileChecksumValue(item));
    }
    SaveProgress(selected, ++written);
  }
  if (FSettings.CRCCheckSumOn()) checksum.text() = crc.Hex().c_str();
  text = XmlText(document);
  return written;
}

int TParameterSaveAndLoader::WriteCsv(std::string& text) {
  const std::string list(1, WriterListSeparator());
  const char sep = WriterDecimalSeparator();
  text = std::string(kCsvTitle) + list + "Parameter Type" + list + "Parameter Value\r\n";
  int written = 0;
  const TParameterItems& items = FMentendoParametersHolder->Parameters();
  for (int i = 0; i < items.Count(); ++i) {
    const TParameterItem& item = items[i];
    if (!IsSelectedForSave(item)) continue;
    text += Format("P%0.2d", {item.ParameterNumberID()}) + list + std::to_string(item.ValueType()) + list +
            LineValueText(item, sep) + "\r\n";
    ++written;
  }
  return written;
}

int TParameterSaveAndLoader::WriteText(int selected, std::string& text) {
  TDeviceIdentData& device = DeviceInfo();
  text = Format("[TypeID=%d]\r\n", {device.GetTypeID()});
  text += "TAG=" + device.GetTag() + "\r\n";
  text += "DESCRIPTOR=" + device.GetDescriptor() + "\r\n";
  text += "MESSAGE=" + device.GetMessages() + "\r\n";
  text += Format("RECORD_NUMBER=%d\r\n", {selected});
  const char sep = WriterDecimalSeparator();
  int written = 0;
  const TParameterItems& items = FMentendoParametersHolder->Parameters();
  for (int i = 0; i < items.Count(); ++i) {
    const TParameterItem& item = items[i];
    if (!IsSelectedForSave(item)) continue;
    text += Format("P%0.2d_VALUE=", {item.ParameterNumberID()}) + LineValueText(item, sep) + "\r\n";
    ++written;
  }
  return written;
}

// ---------------------------------------------------------------- reading

TSavedFajlTypes TParameterSaveAndLoader::LoadFormByContent(std::string_view head) const {
  if (head.find(kRootName) != std::string_view::npos || head.find(kOlderRootName) != std::string_view::npos)
    return head.find("DeviceDatas") != std::string_view::npos ? sft_SysDefFile : sft_XMLFile;
  if (head.find(kCsvTitle) != std::string_view::npos) return sft_CSVFile;
  if (head.find('[') != std::string_view::npos && head.find(']') != std::string_view::npos &&
      head.find("TAG=") != std::string_view::npos)
    return sft_TEXTFile;
  return sft_NotDefined;
}

int TParameterSaveAndLoader::ReadForm(TSavedFajlTypes form, const std::string& content) {
  switch (form) {
    case sft_CSVFile: return ReadCsv(content);
    case sft_TEXTFile: return ReadText(content);
    case sft_XMLFile: return ReadXml(content, false);
    default: return ReadXml(content, true);
  }
}

void TParameterSaveAndLoader::ClearTemporary() {
  FValueErrors.clear();
  TemporaryParameterHolder().Parameters().Clear();
}

TParameterItem& TParameterSaveAndLoader::AddLoaded(int number, TParamValueType type, std::string_view valueText,
                                                   bool numberExpected, TParamItemBesorolasType group,
                                                   std::uint8_t level) {
  TParameterItem& item = TemporaryParameterHolder().Parameters().AddUsed();
  item.BeginUpdate();
  item.SetParameterNumberID(number);
  item.SetParamGroup(group);
  item.SetSecurityLevel(level);
  item.SetValueType(type);
  if (IsNumericType(type)) {
    double value = 0;
    if (ParseParamReal(valueText, value)) {
      item.SetValue(static_cast<float>(type == t_pvalue_integer ? static_cast<double>(TruncParamValue(value)) : value));
    } else {
      // A text where a number is expected is a value error, never a 0.
      if (numberExpected) FValueErrors.insert(&item);
      item.SetValue(0);
    }
  } else {
    item.SetValueInStr(valueText);
  }
  item.ValueChangeOK();
  item.EndUpdate();
  return item;
}

int TParameterSaveAndLoader::ReadXml(const std::string& content, bool ownForm) {
  pugi::xml_document document;
  pugi::xml_node data;
  if (!OpenXmlData(content, ownForm, kRootName, kOlderRootName, kDataName, document, data)) return 0;

  TParameterItems& temp = TemporaryParameterHolder().Parameters();
  temp.BeginUpdate();
  ClearTemporary();
  LoadProgress(FDeclaredCount, 0);
  TCrcAccumulator crc;
  int read = 0, position = 0;
  for (const pugi::xml_node element : data.children("Item")) {
    LoadProgress(FDeclaredCount, ++position);
    const std::string_view typeText = element.attribute("Type").as_string();
    if (typeText.empty() || !element.attribute("Value")) continue;
    long long number = -1, whole = 0;
    const pugi::xml_attribute id = element.attribute("ID");
    if (id && *id.as_string() && !ParseParamInteger(id.as_string(), number)) continue;
    if (number < -1 || number > 0x7FFFFFFF) continue;
    TParamItemBesorolasType group = pt_NotDefined;
    const std::string_view groupText = element.attribute("Group").as_string();
    if (ParseParamInteger(groupText, whole) && whole >= pt_NotDefined && whole <= pt_Hidden)
      group = static_cast<TParamItemBesorolasType>(whole);
    else
      ParamGroupFromName(groupText, group);
    std::uint8_t level = 0;
    if (ParseParamInteger(element.attribute("SLCode").as_string(), whole) && whole >= 0 && whole <= 255)
      level = static_cast<std::uint8_t>(whole);
    if (group == pt_Info && level == 0) level = 0x80;
    TParamValueType type = t_pvalue_single;
    if (ParseParamInteger(typeText, whole) && whole >= t_pvalue_single && whole <= t_pvalue_string)
      type = static_cast<TParamValueType>(whole);
    TParameterItem& item =
        AddLoaded(static_cast<int>(number), type, element.attribute("Value").as_string(), true, group, level);
    if (number >= 0) {
      crc.AddInt32(static_cast<int>(number));
      crc.AddFloat(ParamFileChecksumValue(item));
    }
    ++read;
  }
  temp.EndUpdate();
  const int code = FileCheckCode(read, crc);
  if (read == 0) return LoadFailed(FileResult::NothingTakenOver);
  if (!FileCheckAccepted(code)) {
    ClearTemporary();
    return LoadFailed(code);
  }
  return MatchAndTakeOver(code);
}

int TParameterSaveAndLoader::ReadCsv(const std::string& content) {
  const std::vector<std::string_view> lines = SplitFileLines(content);
  if (lines.empty()) return LoadFailed(FileResult::NoFile);
  // The heading names the list separator the file was written with: the reader's own first,
  // then the others a file may carry, so a file written under another locale still reads.
  const auto heading = [](char l) {
    return std::string(kCsvTitle) + l + "Parameter Type" + l + "Parameter Value";
  };
  char list = LocalSettings().ListItemSeparator();
  if (Trim(lines[0]) != heading(list)) {
    list = '\0';
    for (char candidate : kListSeparators)
      if (Trim(lines[0]) == heading(candidate)) list = candidate;
    if (list == '\0') return LoadFailed(FileResult::HeadingNotRecognised);
  }
  FDeclaredCount = -1;
  TParameterItems& temp = TemporaryParameterHolder().Parameters();
  temp.BeginUpdate();
  ClearTemporary();
  int read = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const size_t first = line.find(list);
    const size_t second = first == std::string_view::npos ? first : line.find(list, first + 1);
    if (second == std::string_view::npos) continue;
    const int number = ParameterNumberOf(line.substr(0, first));
    const std::string_view value = line.substr(second + 1);
    if (number < 0 || Trim(value).empty()) continue;
    long long typeNumber = 0;
    TParamValueType type = t_pvalue_single;
    if (ParseParamInteger(line.substr(first + 1, second - first - 1), typeNumber) && typeNumber >= 0 &&
        typeNumber <= t_pvalue_string)
      type = static_cast<TParamValueType>(typeNumber);
    AddLoaded(number, type, IsNumericType(type) ? Trim(value) : value, true);
    ++read;
  }
  temp.EndUpdate();
  if (read == 0) return LoadFailed(FileResult::NoItemNoCount);
  return MatchAndTakeOver(FileResult::Ok);
}

int TParameterSaveAndLoader::ReadText(const std::string& content) {
  const std::vector<std::string_view> lines = SplitFileLines(content);
  if (lines.empty()) return LoadFailed(FileResult::NoFile);
  if (lines.size() <= 4) return LoadFailed(FileResult::HeadingNotRecognised);
  std::string typeName;
  long long typeID = 0;
  const size_t open = lines[0].find('['), close = lines[0].find(']');
  if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
    typeName = lines[0].substr(open + 1, close - open - 1);
    const size_t at = typeName.find("TypeID=");
    if (at == std::string::npos || !ParseParamInteger(typeName.substr(at + 7), typeID) || typeID < 0 || typeID > 0xFFFF)
      typeID = 0;
  }
  std::string tag, descriptor, message;
  bool found = false;
  FDeclaredCount = -1;
  for (size_t i = 1; i <= 5 && i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const auto take = [&](std::string_view key, std::string& out) {
      if (line.substr(0, key.size()) != key) return false;
      out = line.substr(key.size());
      return found = true;
    };
    std::string count;
    if (take("TAG=", tag) || take("DESCRIPTOR=", descriptor) || take("MESSAGE=", message)) continue;
    if (take("RECORD_NUMBER=", count)) {
      long long n = 0;
      if (ParseParamInteger(count, n) && n >= 0 && n <= 0x7FFFFFFF) FDeclaredCount = static_cast<int>(n);
    }
  }
  if (!found) return LoadFailed(FileResult::HeadingNotRecognised);
  if (typeID != 0) {
    const std::string known = DefaultIdentNameLookup().GetTypeName(TDeviceIdentData::kOwnFactoryID,
                                                                   static_cast<std::uint16_t>(typeID));
    if (!known.empty()) typeName = known;
  }
  FLoadedFileInfo.InitValues();
  SetLoadedDeviceFromText(static_cast<std::uint16_t>(typeID), typeName, tag, descriptor, message);
  if (!DeviceInfoAccepted()) return LoadFailed(FileResult::DeviceMismatch);

  TParameterItems& temp = TemporaryParameterHolder().Parameters();
  temp.BeginUpdate();
  ClearTemporary();
  int read = 0;
  for (size_t i = 5; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const size_t key = line.find("_VALUE=");
    if (key == std::string_view::npos) continue;
    const int number = ParameterNumberOf(line.substr(0, key));
    if (number < 0) continue;
    const std::string_view value = line.substr(key + 7);
    double real = 0;
    if (ParseParamReal(value, real))
      AddLoaded(number, t_pvalue_single, value, true);
    else
      AddLoaded(number, value.size() < 5 ? t_pvalue_string4 : t_pvalue_string, value, false);
    ++read;
  }
  temp.EndUpdate();
  const int code = CountCheckCode(read, FDeclaredCount);
  if (read == 0) return LoadFailed(code);
  if (!FileCheckAccepted(code)) {
    ClearTemporary();
    return LoadFailed(code);
  }
  return MatchAndTakeOver(code);
}

// ---------------------------------------------------------------- matching and take-over

int TParameterSaveAndLoader::MatchAndTakeOver(int code) {
  if (Matching()) {
    const int taken = ApplyParameter();
    return LoadDone(taken, LastErrorCodeATLoad() == FileResult::ApplyCheckFailed ? FileResult::ApplyCheckFailed : code);
  }
  TApplyParameters answer = mApplyParameter;
  if (FReportParameterMatching && OnParameterMatchingError && FMentendoParametersHolder)
    OnParameterMatchingError(*this, *FMentendoParametersHolder, answer, TemporaryParameterHolder());
  switch (answer) {
    case mCancelParameter: return LoadDone(0, code);  // the loaded items stay for the editor
    case mEmptyParameter: ClearTemporary(); return LoadDone(0, code);
    case mApplyParameter: break;
  }
  return LoadDone(TakeOver(), code);
}

bool TParameterSaveAndLoader::Matching() {
  TParameterItems& loaded = TemporaryParameterHolder().Parameters();
  if (OnCustomParameterMatchingAfterLoad && FMentendoParametersHolder) {
    bool result = false;
    OnCustomParameterMatchingAfterLoad(*this, *FMentendoParametersHolder, result, TemporaryParameterHolder());
    return result;
  }
  if (OnStartCheckParametersMatching) OnStartCheckParametersMatching(*this, loaded.Count());
  bool overall = true;
  for (int i = 0; i < loaded.Count(); ++i) {
    TParameterItem& item = loaded[i];
    item.SetChecked(false);
    TParameterItem* target =
        FMentendoParametersHolder ? FMentendoParametersHolder->Parameters().GetItemByPID(item.ParameterNumberID()) : nullptr;
    int status = pstOk;
    if (!target) {
      status = pstNotFound;
      overall = false;
    } else {
      CopyDescription(item, *target);
      const bool textForNumber =
          FValueErrors.count(&item) != 0 || (!IsNumericType(item.ValueType()) && IsNumericType(target->ValueType()));
      const bool sameType = item.ValueType() == target->ValueType();
      if (textForNumber) {
        status = pstValueError;
        overall = false;
      } else if (target->ParamGroup() == pt_Hidden) {
        item.SetChecked(true);
      } else if (target->ReadOnlyParameter()) {
        status = pstReadOnly;
        overall = false;
      } else if (sameType && (item.ValueType() == t_pvalue_string || target->ThisValueIsPossibleAssignIn(item.Value()))) {
        item.SetChecked(true);
      } else if (sameType) {
        status = RefusedStatus(*target, item.Value());
        overall = false;
      } else if (target->ThisValueIsPossibleAssignIn(item.Value())) {
        status = pstTypeNotMatch;
        item.SetValueType(target->ValueType());
        item.SetChecked(true);
      } else {
        status = RefusedStatus(*target, item.Value());
        overall = false;
      }
    }
    if (OnParameterMatchingCheck) {
      OnParameterMatchingCheck(*this, item, status, target);
      if (status == pstOk || status == pstValidated) {
        item.SetChecked(true);
        overall = true;
      }
    }
    item.SetStatusIndex(status);
    if (OnProgressParametersMatching) OnProgressParametersMatching(*this, loaded.Count(), i + 1);
  }
  if (OnEndCheckParametersMatching) OnEndCheckParametersMatching(*this, overall);
  return overall;
}

bool TParameterSaveAndLoader::CheckBeforeApply() {
  TParameterItems& loaded = TemporaryParameterHolder().Parameters();
  if (!FMentendoParametersHolder || FMentendoParametersHolder->Parameters().Count() == 0 || loaded.Count() == 0 ||
      loaded.GetParamCheckedNum() <= 0)
    return false;
  if (OnCustomParameterMatchingBeforeApply) {
    bool result = false;
    OnCustomParameterMatchingBeforeApply(*this, *FMentendoParametersHolder, result, TemporaryParameterHolder());
    return result;
  }
  if (OnStartParamCheckingATApply) OnStartParamCheckingATApply(*this, loaded.Count());
  bool result = true;
  for (int i = 0; i < loaded.Count(); ++i) {
    TParameterItem& item = loaded[i];
    if (!item.Checked()) continue;
    const TParameterItem* target = FMentendoParametersHolder->Parameters().GetItemByPID(item.ParameterNumberID());
    if (!target) {
      item.SetStatusIndex(pstNotFound);
      result = false;
    } else if (target->ParamGroup() == pt_Hidden) {
    } else if (target->ReadOnlyParameter()) {
      item.SetStatusIndex(pstReadOnly);
      result = false;
    } else if (target->ValueType() == t_pvalue_string || target->ThisValueIsPossibleAssignIn(item.Value())) {
      item.SetStatusIndex(pstOk);
    } else {
      item.SetStatusIndex(RefusedStatus(*target, item.Value()));
      result = false;
    }
    if (OnProgressParamCheckingATApply) OnProgressParamCheckingATApply(*this, loaded.Count(), i + 1);
  }
  if (OnEndParamCheckingATApply) OnEndParamCheckingATApply(*this, result);
  return result;
}

int TParameterSaveAndLoader::ApplyParameter() {
  if (!CheckBeforeApply()) {
    SetLoadError(FileResult::ApplyCheckFailed);
    return 0;
  }
  return TakeOver();
}

int TParameterSaveAndLoader::TakeOver() {
  TParameterItems& loaded = TemporaryParameterHolder().Parameters();
  int taken = 0;
  if (FMentendoParametersHolder) {
    TParameterItems& targets = FMentendoParametersHolder->Parameters();
    targets.BeginUpdate();
    targets.AllCheckedStateClear();
    targets.ClearAllStatusStrAndIndex();
    for (int i = 0; i < loaded.Count(); ++i) {
      TParameterItem& item = loaded[i];
      TParameterItem* target = targets.GetItemByPID(item.ParameterNumberID());
      if (!item.Checked() || !target) continue;
      bool accepted = true;
      if (IsNumericType(target->ValueType())) accepted = target->SetValue(item.Value());
      else target->SetValueInStr(item.ValueInStr());
      if (!accepted) {
        // A value the target's limits refuse is marked, left unselected and not validated.
        const int status = RefusedStatus(*target, item.Value());
        item.SetStatusIndex(status);
        target->SetStatusIndex(status);
        continue;
      }
      item.SetStatusIndex(pstValidated);
      target->SetChecked(true);
      target->SetStatusIndex(pstValidated);
      target->SetStatus("");
      ++taken;
    }
    targets.EndUpdate();
  }
  ClearTemporary();
  return taken;
}

void TParameterSaveAndLoader::EmptyParameter() {
  ClearTemporary();
  SetLoadError(FileResult::Ok);
}
