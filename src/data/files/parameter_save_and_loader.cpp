/*
 * Writes the holder's selected parameters as XML, CSV or key=value text, and reads those forms
 * back into the temporary holder. Each read clears that holder and adds every item through
 * AddLoaded; any item failure clears it again. FSources is filled at the same index as the items,
 * so NoteRefusal can name a refused value's line and text. MatchAndTakeOver then runs Matching,
 * followed by either ApplyParameter or the matching-error handler's answer. TakeOver changes
 * values only when every checked one fits.
 */
#include "data/files/parameter_save_and_loader.h"

#include "core/format.h"
#include "core/number_text.h"
#include "data/files/file_text_lines.h"
#include "data/files/file_values.h"
#include "data/parameters/param_number_format.h"
#include "data/parameters/parameter_item_xml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>

namespace {

// Files are written only under kRootName; the older root name is still recognised when a file is
// read.
constexpr const char* kRootName = "Parameter_Settings_File";
constexpr const char* kOlderRootName = "Zelvo_Parameter_Settings_File";
constexpr const char* kDataName = "Parameters_Data";
// This is the first heading field of a CSV file; LoadFormByContent recognises the CSV form by it.
constexpr std::string_view kCsvTitle = "Parameter Identification Number";
// These are the list separators a CSV heading may be written with.
constexpr std::string_view kListSeparators = ",.;\\/:";
constexpr const char* kNotAType = "is not a parameter type (0 real, 1 whole number, 2 short text, 3 text)";
constexpr const char* kNotANumberOfAParameter = "is not a parameter number (P and the number, as in P04)";

// Short texts and texts are the non-numeric types.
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
  // Example: " p12 " gives 12 and "P04" gives 4, while "P", "P1x" and numbers above 0x7FFFFFFF
  // give -1. The limit is tested after each digit, so the long long cannot overflow.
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
    // Reals are written with two decimals and the writer's decimal separator; whole numbers are
    // truncated.
    case t_pvalue_single: return FormatFixed(item.Value(), 2, decimalSeparator);
    case t_pvalue_integer: return std::to_string(TruncParamValue(item.Value()));
    default: return item.ValueInStr();
  }
}

// A text the target takes without cutting it.
bool TextFits(const TParameterItem& target, const std::string& text) {
  // A maximum length of 0 means no limit. With a maximum of 8, a 9-byte text does not fit.
  return target.ValueInStrMaxLength() == 0 || static_cast<int>(text.size()) <= target.ValueInStrMaxLength();
}

// These are the statuses that NoteRefusal puts into words.
bool IsValueRefusal(int status) { return status == pstTooHigh || status == pstTooLow || status == pstValueError; }

// Example: with the maximum check on and a maximum of 100, a value of 150 gives pstTooHigh. A
// value that no enabled limit explains gives pstValueError.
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
  // The last good value becomes the target's default value, not its current one.
  loaded.SetLastOkValue(target.DefaultValue());
}

}  // namespace

// Gives the number an item adds to the checksum, as a reader rebuilds it. Whole numbers are
// truncated, short texts are packed into a float, and longer texts add 0.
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
  // Empties the holder in use before the new one is set, so its items, sources and first lines do
  // not carry over.
  ClearTemporary();
  FTempAssigned = holder;
}

bool TParameterSaveAndLoader::IsSecretParameter(const TParameterItem& item) {
  // The match ignores case: any name containing "password" is never saved.
  return Lower(item.Name()).find("password") != std::string::npos;
}

bool TParameterSaveAndLoader::IsSelectedForSave(const TParameterItem& item) const {
  // Unused and secret parameters are left out whatever the mode; an unknown mode saves nothing.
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

// Needs FMentendoParametersHolder to be set. It counts with the same test the writers use for each
// item.
int TParameterSaveAndLoader::CountSelected() const {
  int count = 0;
  const TParameterItems& items = FMentendoParametersHolder->Parameters();
  for (int i = 0; i < items.Count(); ++i)
    if (IsSelectedForSave(items[i])) ++count;
  return count;
}

// ---------------------------------------------------------------- writing

int TParameterSaveAndLoader::WriteForm(TSavedFajlTypes form, int selected, std::string& text) {
  // Each writer returns how many items it wrote. Forms other than XML, CSV and text are written as
  // the program's own XML.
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
  // The header returns the node that receives the checksum once every item has been added.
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
      // Items without a number are left out of the checksum, just as ReadXmlItems leaves them out.
      crc.AddInt32(item.ParameterNumberID());
      crc.AddFloat(ParamFileChecksumValue(item));
    }
    SaveProgress(selected, ++written);
  }
  // The checksum element stays empty when CRC checking is off.
  if (FSettings.CRCCheckSumOn()) checksum.text() = crc.Hex().c_str();
  text = XmlText(document);
  return written;
}

int TParameterSaveAndLoader::WriteCsv(std::string& text) {
  // The heading carries the writer's list separator, which ReadCsv detects.
  const std::string list(1, WriterListSeparator());
  const char sep = WriterDecimalSeparator();
  text = std::string(kCsvTitle) + list + "Parameter Type" + list + "Parameter Value\r\n";
  int written = 0;
  const TParameterItems& items = FMentendoParametersHolder->Parameters();
  for (int i = 0; i < items.Count(); ++i) {
    const TParameterItem& item = items[i];
    if (!IsSelectedForSave(item)) continue;
    // Numbers have at least two digits: 4 gives "P04" and 123 gives "P123". Lines end in CRLF.
    text += Format("P%0.2d", {item.ParameterNumberID()}) + list + std::to_string(item.ValueType()) + list +
            LineValueText(item, sep) + "\r\n";
    ++written;
  }
  return written;
}

int TParameterSaveAndLoader::WriteText(int selected, std::string& text) {
  TDeviceIdentData& device = DeviceInfo();
  // Four key lines follow the bracket line, in this order. ReadText looks for the keys in lines
  // two to six.
  text = Format("[TypeID=%d]\r\n", {device.GetTypeID()});
  text += "TAG=" + device.GetTag() + "\r\n";
  text += "DESCRIPTOR=" + device.GetDescriptor() + "\r\n";
  text += "MESSAGE=" + device.GetMessages() + "\r\n";
  // RECORD_NUMBER is the caller's count of selected items; ReadText compares it with the items it
  // reads.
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
  // The root names are tested first, then the CSV heading, then the text form's brackets and TAG=
  // key. "DeviceDatas" marks the system definition form.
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
    // Any other form is read as the program's own XML.
    default: return ReadXml(content, true);
  }
}

void TParameterSaveAndLoader::ClearTemporary() {
  // The sources and first lines are emptied together with the items, so their indexes and numbers
  // stay in step.
  FSources.clear();
  FFirstLineOfNumber.clear();
  TemporaryParameterHolder().Parameters().Clear();
}

int TParameterSaveAndLoader::AddLoaded(int line, std::string_view numberText, int number, TParamValueType type,
                                       std::string_view valueText, TParamItemBesorolasType group,
                                       std::uint8_t level) {
  TParameterItems& temp = TemporaryParameterHolder().Parameters();
  // The count limit is tested before anything else, so a file with too many items fails on the
  // first item over the limit.
  if (temp.Count() >= kMaxFileItems)
    return RefuseLine(line, "", Format("the file holds more than %d parameters, more than any instrument has",
                                       {kMaxFileItems}));
  if (number >= 0) {
    const auto [first, added] = FFirstLineOfNumber.emplace(number, line);
    if (!added)
      return RefuseLine(line, numberText, Format("is given a second time (first on line %d)", {first->second}));
  }
  // An empty value is refused for a number, but an empty text is a valid text.
  if (IsNumericType(type) && Trim(valueText).empty()) return RefuseLine(line, numberText, "has no value");
  float value = 0;
  std::string fault;
  // A short text is measured in bytes, so "abcde" is refused.
  if (type == t_pvalue_single) fault = ReadFileReal(valueText, value);
  else if (type == t_pvalue_integer) fault = ReadFileWhole(valueText, value);
  else if (type == t_pvalue_string4 && valueText.size() > 4)
    fault = "is longer than the 4 characters of a short text (type 2)";
  if (!fault.empty()) return RefuseLine(line, valueText, fault);

  // The item is added only after every check has passed, so a refused line adds nothing.
  TParameterItem& item = temp.AddUsed();
  item.BeginUpdate();
  item.SetParameterNumberID(number);
  item.SetParamGroup(group);
  item.SetSecurityLevel(level);
  item.SetValueType(type);
  if (IsNumericType(type)) item.SetValue(value);
  else item.SetValueInStr(valueText);
  item.ValueChangeOK();
  item.EndUpdate();
  // The line and text are kept at the item's index for NoteRefusal, with the value text cut to 64
  // bytes.
  FSources.push_back({line, std::string(valueText.substr(0, 64))});
  return FileResult::Ok;
}

int TParameterSaveAndLoader::ReadXml(const std::string& content, bool ownForm) {
  pugi::xml_document document;
  pugi::xml_node data;
  // When the document or its data node cannot be opened, the function returns 0 and the temporary
  // items are left untouched.
  if (!OpenXmlData(content, ownForm, kRootName, kOlderRootName, kDataName, document, data)) return 0;

  TParameterItems& temp = TemporaryParameterHolder().Parameters();
  // BeginUpdate comes before ClearTemporary, so the clear and all the additions fall within one
  // update.
  temp.BeginUpdate();
  ClearTemporary();
  LoadProgress(FDeclaredCount, 0);
  TCrcAccumulator crc;
  int read = 0;
  const int failure = ReadXmlItems(content, data, crc, read);
  temp.EndUpdate();
  if (failure != 0) {
    ClearTemporary();
    return LoadFailed(failure);
  }
  // The check code is derived before the empty test, and an empty file fails as NothingTakenOver
  // whatever the code. An accepted code that is not Ok is passed on as the load result.
  const int code = FileCheckCode(read, crc);
  if (read == 0) return LoadFailed(FileResult::NothingTakenOver);
  if (!FileCheckAccepted(code)) {
    ClearTemporary();
    return LoadFailed(code);
  }
  return MatchAndTakeOver(code);
}

int TParameterSaveAndLoader::ReadXmlItems(const std::string& content, const pugi::xml_node& data, TCrcAccumulator& crc,
                                          int& read) {
  // Line numbers come from each element's byte offset in `content`, so messages name lines of the
  // file.
  TLineCounter lines(content);
  int position = 0;
  for (const pugi::xml_node element : data.children("Item")) {
    // A stop request is checked before each item. A stop leaves the partial items for ReadXml to
    // clear.
    if (StopRequestedAt(++position)) return FileResult::Stopped;
    LoadProgress(FDeclaredCount, position);
    const int line = lines.LineAt(element.offset_debug());
    const pugi::xml_attribute typeAttribute = element.attribute("Type"), valueAttribute = element.attribute("Value");
    const std::string_view typeText = typeAttribute.as_string();
    if (Trim(typeText).empty()) return RefuseLine(line, "", "the parameter's \"Type\" is missing or empty");
    // Value must exist but may be empty: AddLoaded refuses an empty number and accepts an empty
    // text.
    if (!valueAttribute) return RefuseLine(line, "", "the parameter's \"Value\" is missing");
    // A missing number is -1 (the item matches no parameter); a number must be one.
    long long number = -1, whole = 0;
    const std::string_view idText = element.attribute("ID").as_string();
    // An ID that is present must be a whole number from 0 to 0x7FFFFFFF.
    if (!Trim(idText).empty() && (!ParseParamInteger(idText, number) || number < 0 || number > 0x7FFFFFFF))
      return RefuseLine(line, idText, "is not a parameter number");
    TParamItemBesorolasType group = pt_NotDefined;
    const std::string_view groupText = element.attribute("Group").as_string();
    // Group is either a number within the enum's range or a name; anything else leaves
    // pt_NotDefined.
    if (ParseParamInteger(groupText, whole) && whole >= pt_NotDefined && whole <= pt_Hidden)
      group = static_cast<TParamItemBesorolasType>(whole);
    else
      ParamGroupFromName(groupText, group);
    std::uint8_t level = 0;
    if (ParseParamInteger(element.attribute("SLCode").as_string(), whole) && whole >= 0 && whole <= 255)
      level = static_cast<std::uint8_t>(whole);
    // Info items without a level get 0x80.
    if (group == pt_Info && level == 0) level = 0x80;
    // Types 1 to 3 are what they say; 0 and any other number are reals.
    if (!ParseParamInteger(typeText, whole)) return RefuseLine(line, typeText, kNotAType);
    const TParamValueType type =
        whole >= t_pvalue_single && whole <= t_pvalue_string ? static_cast<TParamValueType>(whole) : t_pvalue_single;
    const int failure =
        AddLoaded(line, idText, static_cast<int>(number), type, valueAttribute.as_string(), group, level);
    if (failure != 0) return failure;
    // The checksum uses the item just added at index `read`, with the value as AddLoaded stored
    // it, so it matches what the writer summed.
    if (number >= 0) {
      crc.AddInt32(static_cast<int>(number));
      crc.AddFloat(ParamFileChecksumValue(TemporaryParameterHolder().Parameters()[read]));
    }
    ++read;
  }
  return FileResult::Ok;
}

int TParameterSaveAndLoader::ReadCsv(const std::string& content) {
  // The line checks on the whole content run before any line is split.
  if (const int failure = CheckTextLines(content)) return LoadFailed(failure);
  TFileLines lines(content);
  std::string_view first;
  lines.Next(first);
  // The heading names the list separator the file was written with: the reader's own first,
  // then the others a file may carry, so a file written under another locale still reads.
  const auto heading = [](char l) {
    return std::string(kCsvTitle) + l + "Parameter Type" + l + "Parameter Value";
  };
  char list = LocalSettings().ListItemSeparator();
  if (Trim(first) != heading(list)) {
    list = '\0';
    for (char candidate : kListSeparators)
      if (Trim(first) == heading(candidate)) list = candidate;
    if (list == '\0') return LoadFailed(FileResult::HeadingNotRecognised);
  }
  // CSV files declare no count.
  FDeclaredCount = -1;
  TParameterItems& temp = TemporaryParameterHolder().Parameters();
  temp.BeginUpdate();
  ClearTemporary();
  const int failure = ReadCsvItems(lines, list);
  temp.EndUpdate();
  if (failure != 0) {
    ClearTemporary();
    return LoadFailed(failure);
  }
  // An empty CSV file fails with NoItemNoCount. A CSV file that was read is passed on with the Ok
  // code.
  if (temp.Count() == 0) return LoadFailed(FileResult::NoItemNoCount);
  return MatchAndTakeOver(FileResult::Ok);
}

int TParameterSaveAndLoader::ReadCsvItems(TFileLines& lines, char list) {
  for (std::string_view line; lines.Next(line);) {
    const int lineNumber = lines.Number();
    if (StopRequestedAt(static_cast<size_t>(lineNumber))) return FileResult::Stopped;
    if (IsBlankLine(line)) continue;
    // Only the first two separators split the line; the value is the rest. So "P04,0,3,5" read
    // with ',' has the value "3,5".
    const size_t first = line.find(list);
    const size_t second = first == std::string_view::npos ? first : line.find(list, first + 1);
    if (second == std::string_view::npos)
      return RefuseLine(lineNumber, line, "does not hold the three fields number, type and value");
    const std::string_view numberText = line.substr(0, first);
    const int number = ParameterNumberOf(numberText);
    if (number < 0) return RefuseLine(lineNumber, numberText, kNotANumberOfAParameter);
    // An empty type, or one that is no number, is a real; a number must name a type.
    const std::string_view typeText = line.substr(first + 1, second - first - 1);
    long long typeNumber = 0;
    TParamValueType type = t_pvalue_single;
    if (ParseParamInteger(typeText, typeNumber)) {
      if (typeNumber < t_pvalue_single || typeNumber > t_pvalue_string) return RefuseLine(lineNumber, typeText, kNotAType);
      type = static_cast<TParamValueType>(typeNumber);
    }
    const std::string_view value = line.substr(second + 1);
    if (Trim(value).empty()) return RefuseLine(lineNumber, numberText, "has no value");
    // Numeric values are trimmed; texts keep their spaces as written.
    if (const int failure = AddLoaded(lineNumber, numberText, number, type, IsNumericType(type) ? Trim(value) : value))
      return failure;
  }
  return FileResult::Ok;
}

int TParameterSaveAndLoader::ReadText(const std::string& content) {
  if (const int failure = CheckTextLines(content)) return LoadFailed(failure);
  // The header: the first line and the five after it (the last of those is also an item line).
  TFileLines cursor(content);
  std::vector<std::string_view> lines;
  for (std::string_view line; lines.size() < 6 && cursor.Next(line);) lines.push_back(line);
  // A file of fewer than five lines has no header. A file of exactly five lines has a header and
  // no items.
  if (lines.size() <= 4) return LoadFailed(FileResult::HeadingNotRecognised);
  std::string typeName;
  long long typeID = 0;
  const size_t open = lines[0].find('['), close = lines[0].find(']');
  // Example: "[TypeID=12]" gives the type name "TypeID=12" and the ID 12. An ID that does not
  // parse, or lies outside 0..0xFFFF, becomes 0.
  if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
    typeName = lines[0].substr(open + 1, close - open - 1);
    const size_t at = typeName.find("TypeID=");
    if (at == std::string::npos || !ParseParamInteger(typeName.substr(at + 7), typeID) || typeID < 0 || typeID > 0xFFFF)
      typeID = 0;
  }
  std::string tag, descriptor, message;
  bool found = false;
  FDeclaredCount = -1;
  // The keys may come in any order among lines two to six. The header counts as found when at
  // least one key matches. A RECORD_NUMBER outside 0..0x7FFFFFFF leaves the count undeclared (-1).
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
  // A known type ID replaces the bracket text with the looked-up type name.
  if (typeID != 0) {
    const std::string known = DefaultIdentNameLookup().GetTypeName(TDeviceIdentData::kOwnFactoryID,
                                                                   static_cast<std::uint16_t>(typeID));
    if (!known.empty()) typeName = known;
  }
  FLoadedFileInfo.InitValues();
  SetLoadedDeviceFromText(static_cast<std::uint16_t>(typeID), typeName, tag, descriptor, message);
  // A file for another device is refused before any item is read.
  if (!DeviceInfoAccepted()) return LoadFailed(FileResult::DeviceMismatch);

  TParameterItems& temp = TemporaryParameterHolder().Parameters();
  temp.BeginUpdate();
  ClearTemporary();
  const int failure = ReadTextItems(lines, cursor);
  temp.EndUpdate();
  if (failure != 0) {
    ClearTemporary();
    return LoadFailed(failure);
  }
  const int read = temp.Count();
  // The items read are compared with the declared count. An empty file fails with that code and is
  // not cleared, since it holds no items.
  const int code = CountCheckCode(read, FDeclaredCount);
  if (read == 0) return LoadFailed(code);
  if (!FileCheckAccepted(code)) {
    ClearTemporary();
    return LoadFailed(code);
  }
  return MatchAndTakeOver(code);
}

int TParameterSaveAndLoader::ReadTextItems(const std::vector<std::string_view>& head, TFileLines& rest) {
  // Item lines follow the five header lines.
  std::string_view line = head.size() > 5 ? head[5] : std::string_view();
  // `rest` has already read the sixth header line, so the first pass uses it and rest.Number() is
  // that line's number; later passes read on.
  for (bool more = head.size() > 5; more; more = rest.Next(line)) {
    const int lineNumber = rest.Number();
    if (StopRequestedAt(static_cast<size_t>(lineNumber))) return FileResult::Stopped;
    if (IsBlankLine(line)) continue;
    const size_t key = line.find("_VALUE=");
    if (key == std::string_view::npos)
      return RefuseLine(lineNumber, line, "is not a parameter line (P, the number, \"_VALUE=\" and the value)");
    const std::string_view numberText = line.substr(0, key);
    const int number = ParameterNumberOf(numberText);
    if (number < 0) return RefuseLine(lineNumber, numberText, kNotANumberOfAParameter);
    // The form has no type: a real is a real, anything else a text (short texts of up to four
    // characters, longer ones free); matching tells a text where a number belongs.
    const std::string_view value = line.substr(key + 7);
    double real = 0;
    // A value that ParseParamReal reads is a real. Otherwise, "abcd" (four bytes) is a short text
    // and "hello" (five bytes) is a text.
    const TParamValueType type =
        ParseParamReal(value, real) ? t_pvalue_single : value.size() < 5 ? t_pvalue_string4 : t_pvalue_string;
    if (const int failure = AddLoaded(lineNumber, numberText, number, type, value)) return failure;
  }
  return FileResult::Ok;
}

// ---------------------------------------------------------------- matching and take-over

void TParameterSaveAndLoader::IndexTargets() {
  // The index is rebuilt at each pass because the holder's items may change between matching and
  // take-over; the map holds pointers into them.
  FTargets.clear();
  if (!FMentendoParametersHolder) return;
  const TParameterItems& items = FMentendoParametersHolder->Parameters();
  for (int i = 0; i < items.Count(); ++i)
    if (items[i].ParameterNumberID() >= 0) FTargets.emplace(items[i].ParameterNumberID(), &items[i]);  // the first keeps it
}

TParameterItem* TParameterSaveAndLoader::TargetOf(int number) {
  const auto found = FTargets.find(number);
  return found == FTargets.end() ? nullptr : found->second;
}

void TParameterSaveAndLoader::NoteRefusal(int index, const TParameterItem& loaded, int status,
                                          const TParameterItem* target) {
  // Only the first problem of a load is noted.
  if (!LoadProblem().Empty()) return;
  const bool known = index >= 0 && static_cast<size_t>(index) < FSources.size();
  const int line = known ? FSources[static_cast<size_t>(index)].Line : 0;
  const std::string text = known ? FSources[static_cast<size_t>(index)].Text : loaded.ValueInStr();
  const std::string name = target ? target->DisplayName() : loaded.DisplayName();
  const TParameterItem& limits = target ? *target : loaded;
  // Limits as the parameter list shows them: whole numbers, or reals with two decimals unless
  // those would not show the limit.
  const auto limit = [&](float value) {
    // Example: a limit of 100.5 shows as "100.50". A limit of 0.001 would show as "0.00", which
    // reads back as 0, so it is written in full with '.'.
    if (limits.ValueType() == t_pvalue_integer) return std::to_string(TruncParamValue(value));
    const std::string fixed = FormatFixed(value, 2);
    double shown = 0;
    return ParseParamReal(fixed, shown) && static_cast<float>(shown) == value ? fixed : FloatToStr(value, '.');
  };
  std::string reason;
  if (status == pstTooHigh) {
    reason = Format("is above the maximum %s of %s", {limit(limits.MaxValue()), name});
  } else if (status == pstTooLow) {
    reason = Format("is below the minimum %s of %s", {limit(limits.MinValue()), name});
  } else if (!IsNumericType(loaded.ValueType()) && target && IsNumericType(target->ValueType())) {
    // An empty text for a number is reported without a value text.
    if (Trim(text).empty()) return NoteProblem(line, "", name + " has no value");
    double real = 0;
    switch (ReadRealText(text, real)) {
      case TNumberTextFault::NotANumber: reason = "is not a number, and " + name + " takes numbers"; break;
      case TNumberTextFault::OutOfRange: reason = "is out of range for " + name; break;
      case TNumberTextFault::None:
        reason = Format("is given as a text (type %d), and %s takes numbers", {int(loaded.ValueType()), name});
        break;
    }
  } else if (target && target->ValueType() == t_pvalue_integer && IsNumericType(loaded.ValueType()) &&
             !WholeNumberFault(loaded.Value()).empty()) {
    reason = WholeNumberFault(loaded.Value()) + ", and " + name + " takes whole numbers";
  } else if (target && target->ValueInStrMaxLength() > 0 &&
             static_cast<int>(loaded.ValueInStr().size()) > target->ValueInStrMaxLength()) {
    reason = Format("is longer than the %d characters %s takes", {target->ValueInStrMaxLength(), name});
  } else {
    reason = "is not a value " + name + " takes";
  }
  NoteProblem(line, text, reason);
}

int TParameterSaveAndLoader::MatchAndTakeOver(int code) {
  // Matching succeeds only when every item fits. ApplyParameter then checks again and takes the
  // values over.
  if (Matching()) {
    const int taken = ApplyParameter();
    return LoadDone(taken, LastErrorCodeATLoad() == FileResult::ApplyCheckFailed ? FileResult::ApplyCheckFailed : code);
  }
  // Without a handler, the default answer applies the checked items.
  TApplyParameters answer = mApplyParameter;
  if (FReportParameterMatching && OnParameterMatchingError && FMentendoParametersHolder)
    OnParameterMatchingError(*this, *FMentendoParametersHolder, answer, TemporaryParameterHolder());
  switch (answer) {
    case mCancelParameter: return LoadDone(0, code);  // the loaded items stay for the editor
    case mEmptyParameter: ClearTemporary(); return LoadDone(0, code);
    case mApplyParameter: break;
  }
  // TakeOver takes only checked items, and tests that each one fits before any is taken.
  const int taken = TakeOver();
  return LoadDone(taken, FTakeOverRefused ? FileResult::ApplyCheckFailed : code);
}

bool TParameterSaveAndLoader::Matching() {
  TParameterItems& loaded = TemporaryParameterHolder().Parameters();
  // A custom matching handler replaces all of the checks below and decides the result.
  if (OnCustomParameterMatchingAfterLoad && FMentendoParametersHolder) {
    bool result = false;
    OnCustomParameterMatchingAfterLoad(*this, *FMentendoParametersHolder, result, TemporaryParameterHolder());
    return result;
  }
  if (OnStartCheckParametersMatching) OnStartCheckParametersMatching(*this, loaded.Count());
  IndexTargets();
  bool overall = true;
  for (int i = 0; i < loaded.Count(); ++i) {
    TParameterItem& item = loaded[i];
    // Each item starts unchecked; only the branches below that accept it check it again.
    item.SetChecked(false);
    TParameterItem* target = TargetOf(item.ParameterNumberID());
    int status = pstOk;
    if (!target) {
      status = pstNotFound;
      overall = false;
    } else {
      CopyDescription(item, *target);
      // A text where the target takes a number is refused before the hidden and read-only tests,
      // so even a hidden parameter refuses it.
      const bool textForNumber = !IsNumericType(item.ValueType()) && IsNumericType(target->ValueType());
      const bool sameType = item.ValueType() == target->ValueType();
      if (textForNumber) {
        status = pstValueError;
        overall = false;
      } else if (target->ParamGroup() == pt_Hidden) {
        item.SetChecked(true);
      } else if (target->ReadOnlyParameter()) {
        status = pstReadOnly;
        overall = false;
      } else if (sameType && item.ValueType() == t_pvalue_string) {
        // A text longer than the parameter takes is refused, never cut.
        status = TextFits(*target, item.ValueInStr()) ? pstOk : pstValueError;
        item.SetChecked(status == pstOk);
        overall = overall && status == pstOk;
      } else if (sameType && target->ThisValueIsPossibleAssignIn(item.Value())) {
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
    // The handler may change the status. Ok or Validated checks the item, and a value refusal
    // unchecks it. Any other status leaves the check as matching set it.
    if (OnParameterMatchingCheck) {
      OnParameterMatchingCheck(*this, item, status, target);
      if (status == pstOk || status == pstValidated) {
        item.SetChecked(true);
        overall = true;
      } else if (IsValueRefusal(status)) {
        item.SetChecked(false);
        overall = false;
      }
    }
    if (IsValueRefusal(status)) NoteRefusal(i, item, status, target);
    item.SetStatusIndex(status);
    if (OnProgressParametersMatching) OnProgressParametersMatching(*this, loaded.Count(), i + 1);
  }
  if (OnEndCheckParametersMatching) OnEndCheckParametersMatching(*this, overall);
  return overall;
}

bool TParameterSaveAndLoader::CheckBeforeApply() {
  TParameterItems& loaded = TemporaryParameterHolder().Parameters();
  // There is nothing to apply when either side is empty or no loaded item is checked.
  if (!FMentendoParametersHolder || FMentendoParametersHolder->Parameters().Count() == 0 || loaded.Count() == 0 ||
      loaded.GetParamCheckedNum() <= 0)
    return false;
  if (OnCustomParameterMatchingBeforeApply) {
    bool result = false;
    OnCustomParameterMatchingBeforeApply(*this, *FMentendoParametersHolder, result, TemporaryParameterHolder());
    return result;
  }
  if (OnStartParamCheckingATApply) OnStartParamCheckingATApply(*this, loaded.Count());
  IndexTargets();
  // Only checked items are tested again, against the targets as they are now.
  bool result = true;
  for (int i = 0; i < loaded.Count(); ++i) {
    TParameterItem& item = loaded[i];
    if (!item.Checked()) continue;
    const TParameterItem* target = TargetOf(item.ParameterNumberID());
    int status = pstOk;
    if (!target) {
      status = pstNotFound;
    } else if (target->ParamGroup() == pt_Hidden) {
      status = item.StatusIndex();  // accepted as it is; the take-over still checks its value
    } else if (target->ReadOnlyParameter()) {
      status = pstReadOnly;
    } else if (target->ValueType() == t_pvalue_string) {
      if (!TextFits(*target, item.ValueInStr())) status = pstValueError;
    } else if (!target->ThisValueIsPossibleAssignIn(item.Value())) {
      status = RefusedStatus(*target, item.Value());
    }
    if (status != item.StatusIndex()) item.SetStatusIndex(status);
    // Ok and pstTypeNotMatch pass, and items of hidden parameters pass whatever their status.
    if (status != pstOk && status != pstTypeNotMatch && !(target && target->ParamGroup() == pt_Hidden)) result = false;
    if (IsValueRefusal(status)) NoteRefusal(i, item, status, target);
    if (OnProgressParamCheckingATApply) OnProgressParamCheckingATApply(*this, loaded.Count(), i + 1);
  }
  if (OnEndParamCheckingATApply) OnEndParamCheckingATApply(*this, result);
  return result;
}

int TParameterSaveAndLoader::ApplyParameter() {
  // A failed check takes nothing over and records ApplyCheckFailed.
  if (!CheckBeforeApply()) {
    SetLoadError(FileResult::ApplyCheckFailed);
    return 0;
  }
  const int taken = TakeOver();
  if (FTakeOverRefused) SetLoadError(FileResult::ApplyCheckFailed);
  return taken;
}

int TParameterSaveAndLoader::TakeOver() {
  TParameterItems& loaded = TemporaryParameterHolder().Parameters();
  FTakeOverRefused = false;
  int taken = 0;
  if (FMentendoParametersHolder) {
    IndexTargets();
    // Every value must fit before any is taken: a refused one is marked and nothing changes.
    for (int i = 0; i < loaded.Count(); ++i) {
      TParameterItem& item = loaded[i];
      TParameterItem* target = TargetOf(item.ParameterNumberID());
      // Unchecked items and items with no target are skipped in both passes.
      if (!item.Checked() || !target) continue;
      // Types other than numbers and texts, such as short texts, always fit.
      const bool fits = IsNumericType(target->ValueType()) ? target->ThisValueIsPossibleAssignIn(item.Value())
                        : target->ValueType() == t_pvalue_string ? TextFits(*target, item.ValueInStr())
                                                                 : true;
      if (fits) continue;
      const int status = IsNumericType(target->ValueType()) ? RefusedStatus(*target, item.Value()) : pstValueError;
      item.SetStatusIndex(status);
      target->SetStatusIndex(status);
      NoteRefusal(i, item, status, target);
      FTakeOverRefused = true;
    }
    if (!FTakeOverRefused) {
      TParameterItems& targets = FMentendoParametersHolder->Parameters();
      targets.BeginUpdate();
      // Every target's checked state and status are cleared first. Afterwards, only the targets
      // just taken over are checked and validated.
      targets.AllCheckedStateClear();
      targets.ClearAllStatusStrAndIndex();
      for (int i = 0; i < loaded.Count(); ++i) {
        TParameterItem& item = loaded[i];
        TParameterItem* target = TargetOf(item.ParameterNumberID());
        if (!item.Checked() || !target) continue;
        if (IsNumericType(target->ValueType())) target->SetValue(item.Value());
        else target->SetValueInStr(item.ValueInStr());
        item.SetStatusIndex(pstValidated);
        target->SetChecked(true);
        target->SetStatusIndex(pstValidated);
        target->SetStatus("");
        ++taken;
      }
      targets.EndUpdate();
    }
  }
  // The loaded items are cleared even when the take-over is refused, after NoteRefusal has used
  // their sources.
  ClearTemporary();
  return taken;
}

void TParameterSaveAndLoader::EmptyParameter() {
  ClearTemporary();
  // Discards the loaded items and resets the load error to Ok.
  SetLoadError(FileResult::Ok);
}
