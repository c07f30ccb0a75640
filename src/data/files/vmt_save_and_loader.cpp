#include "data/files/vmt_save_and_loader.h"

#include "core/format.h"
#include "data/files/file_text_lines.h"
#include "data/parameters/param_number_format.h"
#include "data/parameters/parameter_item_xml.h"

#include <pugixml.hpp>

namespace {

constexpr const char* kRootName = "VMT_Settings_File";
constexpr const char* kOlderRootName = "Zelvo_VMT_Settings_File";
constexpr const char* kDataName = "VMT_Data";
constexpr std::string_view kOlderTextMark = ";Zelvo Linarisation table";

bool ToReal(std::string_view text, float& value) {
  double real = 0;
  if (!ParseParamReal(text, real)) return false;
  value = static_cast<float>(real);
  return true;
}

// The text between `open` and the next "]" (empty when there is none).
std::string Bracketed(std::string_view line, std::string_view open) {
  const size_t at = line.find(open);
  if (at == std::string_view::npos) return "";
  const size_t end = line.find(']', at + open.size());
  return end == std::string_view::npos ? "" : std::string(line.substr(at + open.size(), end - at - open.size()));
}

}  // namespace

bool TVMTSaveAndLoader::IsSelected(const TVMTItem& item) const {
  return FVMTSaveLoadSettingsClass.SaveModeSettings() == svmt_All || item.ValueOkValid();
}

int TVMTSaveAndLoader::CountSelected() const {
  int count = 0;
  for (int i = 0; i < FMentendoVMTHolder->GetTableSize(); ++i)
    if (IsSelected(*FMentendoVMTHolder->Items(i))) ++count;
  return count;
}

int TVMTSaveAndLoader::WriteForm(TSavedFajlTypes form, int selected, std::string& text) {
  const TVMTHolder& table = *FMentendoVMTHolder;
  const char sep = WriterDecimalSeparator();
  int written = 0;
  if (form == sft_CSVFile) {
    text = Format("Source [%s];Output [%s]\r\n", {table.InputDimStr(), table.OutputDimStr()});
    for (int i = 0; i < table.GetTableSize(); ++i) {
      const TVMTItem& pair = *table.Items(i);
      if (!IsSelected(pair)) continue;
      text += Format("%f;%f\r\n", {pair.InputValue(), pair.OutputValue()}, sep);
      ++written;
    }
    return written;
  }
  pugi::xml_document document;
  pugi::xml_node root = StartXml(document, kRootName);
  pugi::xml_node checksum = WriteHeader(root, form != sft_XMLFile, selected);
  pugi::xml_node data = root.append_child(kDataName);
  TCrcAccumulator crc;
  for (int i = 0; i < table.GetTableSize(); ++i) {
    const TVMTItem& pair = *table.Items(i);
    if (!IsSelected(pair)) continue;
    pugi::xml_node item = data.append_child("Item");
    item.append_attribute("ID") = pair.NoIndex();
    item.append_attribute("InputValue") = ParamRealXmlText(pair.InputValue(), sep).c_str();
    item.append_attribute("InputUnit") = pair.InputDimStr().c_str();
    item.append_attribute("InputUnitCode") = static_cast<int>(pair.InputDimCode());
    item.append_attribute("OutputValue") = ParamRealXmlText(pair.OutputValue(), sep).c_str();
    item.append_attribute("OutputUnit") = pair.OutputDimStr().c_str();
    item.append_attribute("OutputUnitCode") = static_cast<int>(pair.OutputDimCode());
    crc.AddFloat(pair.InputValue());
    crc.AddFloat(pair.OutputValue());
    SaveProgress(selected, ++written);
  }
  if (FSettings.CRCCheckSumOn()) checksum.text() = crc.Hex().c_str();
  text = XmlText(document);
  return written;
}

TSavedFajlTypes TVMTSaveAndLoader::LoadFormByContent(std::string_view head) const {
  if (head.find(kRootName) != std::string_view::npos || head.find(kOlderRootName) != std::string_view::npos)
    return head.find("DeviceDatas") != std::string_view::npos ? sft_SysDefFile : sft_XMLFile;
  if (head.find("Source") != std::string_view::npos && head.find("Output") != std::string_view::npos)
    return sft_CSVFile;
  if (head.find(kOlderTextMark) != std::string_view::npos) return sft_TEXTFile;
  return sft_NotDefined;
}

TSavedFajlTypes TVMTSaveAndLoader::LoadFormByExtension(const std::string& ext, std::string_view head) const {
  if (ext == ".LIN") return LoadFormByContent(head) == sft_TEXTFile ? sft_TEXTFile : sft_SysDefFile;
  if (ext == ".XML") return sft_XMLFile;
  if (ext == ".CSV") return sft_CSVFile;
  return sft_NotDefined;
}

int TVMTSaveAndLoader::ReadForm(TSavedFajlTypes form, const std::string& content) {
  if (!FMentendoVMTHolder) return LoadFailed(FileResult::NoContainer);
  // The temporary table: the live one's limit, units and unit mode, without pairs.
  TVMTHolder temp;
  temp.Assign(*FMentendoVMTHolder);
  temp.DelAllItems();
  switch (form) {
    case sft_CSVFile: return ReadCsv(content, temp);
    case sft_TEXTFile: return ReadOlderText(content, temp);
    case sft_XMLFile: return ReadXml(content, false, temp);
    default: return ReadXml(content, true, temp);
  }
}

int TVMTSaveAndLoader::HandOver(int appended, int code, TVMTHolder& temp) {
  if (appended == 0) return LoadFailed(FileResult::NothingTakenOver);
  if (!FileCheckAccepted(code)) return LoadFailed(code);
  const bool valid = FMentendoVMTHolder->Valid();
  FMentendoVMTHolder->Assign(temp);
  FMentendoVMTHolder->SetValidState(valid);
  return LoadDone(appended, code);
}

int TVMTSaveAndLoader::ReadXml(const std::string& content, bool ownForm, TVMTHolder& temp) {
  pugi::xml_document document;
  pugi::xml_node data;
  if (!OpenXmlData(content, ownForm, kRootName, kOlderRootName, kDataName, document, data)) return 0;
  LoadProgress(FDeclaredCount, 0);
  TCrcAccumulator crc;
  int read = 0, appended = 0;
  temp.BeginUpdate();
  for (const pugi::xml_node item : data.children("Item")) {
    long long id = 0;
    float input = 0, output = 0;
    if (!ParseParamInteger(item.attribute("ID").as_string(), id) ||
        !ToReal(item.attribute("InputValue").as_string(), input) ||
        !ToReal(item.attribute("OutputValue").as_string(), output))
      continue;
    ++read;
    const std::string inputUnit = item.attribute("InputUnit").as_string();
    const std::string outputUnit = item.attribute("OutputUnit").as_string();
    if (temp.InputDimStr() != inputUnit) temp.SetInputDimStr(inputUnit);
    if (temp.OutputDimStr() != outputUnit) temp.SetOutputDimStr(outputUnit);
    if (temp.AddNewItem(input, output, "")) {
      crc.AddFloat(input);
      crc.AddFloat(output);
      ++appended;
    }
    LoadProgress(FDeclaredCount, read);
  }
  temp.EndUpdate();
  return HandOver(appended, FileCheckCode(read, crc), temp);
}

int TVMTSaveAndLoader::FinishLines(int read, TVMTHolder& temp) {
  if (read == 0) return LoadFailed(FileResult::NoItemNoCount);
  const int appended = temp.GetTableSize();
  return HandOver(appended, appended < read ? FileResult::FewerThanDeclared : FileResult::Ok, temp);
}

int TVMTSaveAndLoader::ReadCsv(const std::string& content, TVMTHolder& temp) {
  const std::vector<std::string_view> lines = SplitFileLines(content);
  if (lines.empty()) return LoadFailed(FileResult::NoFile);
  if (lines[0].find("Source") == std::string_view::npos || lines[0].find("Output") == std::string_view::npos)
    return LoadFailed(FileResult::HeadingNotRecognised);
  const std::string inputUnit = Bracketed(lines[0], "Source ["), outputUnit = Bracketed(lines[0], "Output [");
  FDeclaredCount = -1;
  int read = 0;
  temp.BeginUpdate();
  temp.SetInputAndOutputDimUnit(inputUnit, outputUnit);
  for (size_t i = 1; i < lines.size(); ++i) {
    const size_t split = lines[i].find(';');
    float input = 0, output = 0;
    if (split == std::string_view::npos || !ToReal(lines[i].substr(0, split), input) ||
        !ToReal(lines[i].substr(split + 1), output))
      continue;
    ++read;
    temp.AddNewItem(input, output, "");
  }
  temp.EndUpdate();
  return FinishLines(read, temp);
}

int TVMTSaveAndLoader::ReadOlderText(const std::string& content, TVMTHolder& temp) {
  const std::vector<std::string_view> lines = SplitFileLines(content);
  if (lines.empty()) return LoadFailed(FileResult::NoFile);
  if (lines[0].empty()) return LoadFailed(FileResult::HeadingNotRecognised);
  FDeclaredCount = -1;
  int read = 0;
  temp.BeginUpdate();
  temp.SetInputAndOutputDimUnit(std::string(), std::string());
  for (size_t i = 1; i < lines.size(); ++i) {
    const size_t split = lines[i].find(' ');
    float input = 0, output = 0;
    if (split == std::string_view::npos || !ToReal(lines[i].substr(0, split), input) ||
        !ToReal(lines[i].substr(split + 1), output))
      continue;
    ++read;
    if (TVMTItem* pair = temp.AddNewItem(input, output, ""); pair && input == 0 && output == 0)
      pair->SetValueOkValid(false);  // two zeros mark an empty pair
  }
  temp.EndUpdate();
  return FinishLines(read, temp);
}
