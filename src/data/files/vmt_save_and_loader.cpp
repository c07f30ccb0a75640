/*
 * Saves and loads a linearisation table of input/output pairs in four forms: the own XML form with
 * the instrument block, plain XML, a semicolon CSV with a units heading, and an older
 * space-separated text form. A save walks the live table and writes only the selected pairs. A
 * load fills a temporary table, which copies the live table's settings but holds no pairs. Each
 * reader records the source line and text of every pair it appends, so a later refusal by the
 * table can be noted against that line. HandOver then assigns the temporary table to the live one,
 * so a failed or stopped load leaves the live table untouched.
 */
#include "data/files/vmt_save_and_loader.h"

#include "core/format.h"
#include "data/files/file_text_lines.h"
#include "data/files/file_values.h"
#include "data/parameters/param_number_format.h"
#include "data/parameters/parameter_item_xml.h"

#include <pugixml.hpp>

namespace {

// Roots and marks that LoadFormByContent recognises; the older root name is accepted when reading
// but never written.
constexpr const char* kRootName = "VMT_Settings_File";
constexpr const char* kOlderRootName = "Zelvo_VMT_Settings_File";
constexpr const char* kDataName = "VMT_Data";
constexpr std::string_view kOlderTextMark = ";Zelvo Linarisation table";

// The text between `open` and the next "]" (empty when there is none).
std::string Bracketed(std::string_view line, std::string_view open) {
  const size_t at = line.find(open);
  if (at == std::string_view::npos) return "";
  const size_t end = line.find(']', at + open.size());
  return end == std::string_view::npos ? "" : std::string(line.substr(at + open.size(), end - at - open.size()));
}

}  // namespace

// With save mode svmt_All every pair counts; otherwise only pairs whose value is flagged valid are
// written.
bool TVMTSaveAndLoader::IsSelected(const TVMTItem& item) const {
  return FVMTSaveLoadSettingsClass.SaveModeSettings() == svmt_All || item.ValueOkValid();
}

int TVMTSaveAndLoader::CountSelected() const {
  int count = 0;
  for (int i = 0; i < FMentendoVMTHolder->GetTableSize(); ++i)
    if (IsSelected(*FMentendoVMTHolder->Items(i))) ++count;
  return count;
}

// The CSV form has only the units heading and one line per selected pair, with no header, checksum
// or progress reports. Every other form is XML, and any form other than plain XML carries the
// instrument block. `selected` becomes the header's record number. The checksum adds each pair's
// input and then its output, the same order the reader uses. It is filled in only while the
// checksum setting is on.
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

// The root name is tested first; a head that also contains "DeviceDatas" is read as the own form,
// otherwise as plain XML. A CSV is recognised only when both "Source" and "Output" appear.
TSavedFajlTypes TVMTSaveAndLoader::LoadFormByContent(std::string_view head) const {
  if (head.find(kRootName) != std::string_view::npos || head.find(kOlderRootName) != std::string_view::npos)
    return head.find("DeviceDatas") != std::string_view::npos ? sft_SysDefFile : sft_XMLFile;
  if (head.find("Source") != std::string_view::npos && head.find("Output") != std::string_view::npos)
    return sft_CSVFile;
  if (head.find(kOlderTextMark) != std::string_view::npos) return sft_TEXTFile;
  return sft_NotDefined;
}

TSavedFajlTypes TVMTSaveAndLoader::LoadFormByExtension(const std::string& ext, std::string_view head) const {
  // ".LIN" is shared by the own form and the older text form: only content marked as the older
  // text is read as text, and anything else is read as the own form.
  if (ext == ".LIN") return LoadFormByContent(head) == sft_TEXTFile ? sft_TEXTFile : sft_SysDefFile;
  if (ext == ".XML") return sft_XMLFile;
  if (ext == ".CSV") return sft_CSVFile;
  return sft_NotDefined;
}

// FPairSources is cleared so that pair numbers restart at 1 for this load. The default branch
// reads sft_SysDefFile, and any other form, as the own XML form.
int TVMTSaveAndLoader::ReadForm(TSavedFajlTypes form, const std::string& content) {
  if (!FMentendoVMTHolder) return LoadFailed(FileResult::NoContainer);
  FPairSources.clear();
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

// `pairNumber` is 1-based and counts the pairs actually appended to the temporary table; a number
// outside that range is ignored.
void TVMTSaveAndLoader::NoteLoadedPairProblem(int pairNumber, std::string reason) {
  if (pairNumber < 1 || static_cast<size_t>(pairNumber) > FPairSources.size()) return;
  const TPairSource& source = FPairSources[static_cast<size_t>(pairNumber) - 1];
  NoteProblem(source.Line, source.Text, std::move(reason));
}

// A load that appended nothing fails even when its checks passed. For a nonzero code the owner
// decides through FileCheckAccepted. The live table's valid state is saved before Assign and
// restored afterwards, so taking over the pairs does not change it.
int TVMTSaveAndLoader::HandOver(int appended, int code, TVMTHolder& temp) {
  if (appended == 0) return LoadFailed(FileResult::NothingTakenOver);
  if (!FileCheckAccepted(code)) return LoadFailed(code);
  const bool valid = FMentendoVMTHolder->Valid();
  FMentendoVMTHolder->Assign(temp);
  FMentendoVMTHolder->SetValidState(valid);
  return LoadDone(appended, code);
}

// More than kMaxFileItems pairs read refuses the whole file. A full table only notes the problem
// and returns Ok, so later pairs are still parsed and counted in `read` but dropped. The source
// text is kept up to 64 characters.
int TVMTSaveAndLoader::AddPair(int line, std::string_view text, float input, float output, TVMTHolder& temp, int read) {
  if (read > kMaxFileItems)
    return RefuseLine(line, "",
                      Format("the file holds more than %d pairs, more than any instrument's table", {kMaxFileItems}));
  TVMTItem* pair = temp.AddNewItem(input, output, "");
  if (!pair) {
    NoteProblem(line, text, Format("is pair %d, and this table holds at most %d pairs", {read, temp.TableMaxSize()}));
    return FileResult::Ok;
  }
  FPairSources.push_back({line, std::string(text.substr(0, 64))});
  return FileResult::Ok;
}

// When OpenXmlData fails it has already ended the load, so 0 is returned directly. EndUpdate runs
// even when the pairs fail. The count check uses the pairs read, while HandOver gets the pairs
// actually appended.
int TVMTSaveAndLoader::ReadXml(const std::string& content, bool ownForm, TVMTHolder& temp) {
  pugi::xml_document document;
  pugi::xml_node data;
  if (!OpenXmlData(content, ownForm, kRootName, kOlderRootName, kDataName, document, data)) return 0;
  LoadProgress(FDeclaredCount, 0);
  TCrcAccumulator crc;
  int read = 0;
  temp.BeginUpdate();
  const int failure = ReadXmlPairs(content, data, temp, crc, read);
  temp.EndUpdate();
  if (failure != 0) return LoadFailed(failure);
  return HandOver(temp.GetTableSize(), FileCheckCode(read, crc), temp);
}

int TVMTSaveAndLoader::ReadXmlPairs(const std::string& content, const pugi::xml_node& data, TVMTHolder& temp,
                                    TCrcAccumulator& crc, int& read) {
  // Line numbers come from each item's byte offset in `content`, for the messages of RefuseLine
  // and NoteLoadedPairProblem.
  TLineCounter lines(content);
  std::string inputUnit = temp.InputDimStr(), outputUnit = temp.OutputDimStr();
  for (const pugi::xml_node item : data.children("Item")) {
    if (StopRequestedAt(static_cast<size_t>(read) + 1)) return FileResult::Stopped;
    const int line = lines.LineAt(item.offset_debug());
    long long id = 0;
    const std::string_view idText = item.attribute("ID").as_string();
    // The ID is only checked as an integer; its value is not used.
    if (IsBlankLine(idText)) return RefuseLine(line, "", "the pair's \"ID\" is missing or empty");
    if (!ParseParamInteger(idText, id)) return RefuseLine(line, idText, "is not a pair number");
    float values[2] = {0, 0};
    const char* const names[2] = {"InputValue", "OutputValue"};
    for (int i = 0; i < 2; ++i) {
      const pugi::xml_attribute attribute = item.attribute(names[i]);
      if (!attribute) return RefuseLine(line, "", Format("the pair's \"%s\" is missing", {names[i]}));
      if (std::string fault = ReadFileReal(attribute.as_string(), values[i]); !fault.empty())
        return RefuseLine(line, attribute.as_string(), fault);
    }
    ++read;
    // Each item names the table's units; the last one read is the table's.
    inputUnit = item.attribute("InputUnit").as_string();
    outputUnit = item.attribute("OutputUnit").as_string();
    const int pairs = temp.GetTableSize();
    const std::string text = Format("InputValue=\"%s\" OutputValue=\"%s\"",
                                    {item.attribute("InputValue").as_string(), item.attribute("OutputValue").as_string()});
    if (const int failure = AddPair(line, text, values[0], values[1], temp, read)) return failure;
    // Only pairs the table accepted enter the checksum.
    if (temp.GetTableSize() > pairs) {
      crc.AddFloat(values[0]);
      crc.AddFloat(values[1]);
    }
    LoadProgress(FDeclaredCount, read);
  }
  if (temp.InputDimStr() != inputUnit) temp.SetInputDimStr(inputUnit);
  if (temp.OutputDimStr() != outputUnit) temp.SetOutputDimStr(outputUnit);
  return FileResult::Ok;
}

// A file without a single pair line fails. Example: 10 pairs read into a table holding 8 gives 8
// pairs with FewerThanDeclared, and the owner decides whether they are used.
int TVMTSaveAndLoader::FinishLines(int read, TVMTHolder& temp) {
  if (read == 0) return LoadFailed(FileResult::NoItemNoCount);
  const int appended = temp.GetTableSize();
  return HandOver(appended, appended < read ? FileResult::FewerThanDeclared : FileResult::Ok, temp);
}

int TVMTSaveAndLoader::ReadLinePairs(TFileLines& lines, char separator, bool zerosMarkEmpty, TVMTHolder& temp,
                                     int& read) {
  const std::string pairForm = separator == ' ' ? "is not two numbers separated by a space"
                                                : Format("is not two numbers separated by \"%s\"",
                                                         {std::string(1, separator)});
  // Blank lines are skipped but still counted, so reported line numbers match the file. Stop
  // requests are checked by line number.
  for (std::string_view line; lines.Next(line);) {
    const int lineNumber = lines.Number();
    if (StopRequestedAt(static_cast<size_t>(lineNumber))) return FileResult::Stopped;
    if (IsBlankLine(line)) continue;
    // The split is at the first separator, so "1;2;3" leaves "2;3" as the second field for
    // ReadFileReal to judge.
    const size_t split = line.find(separator);
    if (split == std::string_view::npos) return RefuseLine(lineNumber, line, pairForm);
    const std::string_view fields[2] = {line.substr(0, split), line.substr(split + 1)};
    float values[2] = {0, 0};
    for (int f = 0; f < 2; ++f) {
      if (IsBlankLine(fields[f])) return RefuseLine(lineNumber, line, pairForm);
      if (std::string fault = ReadFileReal(fields[f], values[f]); !fault.empty())
        return RefuseLine(lineNumber, fields[f], fault);
    }
    ++read;
    const int pairs = temp.GetTableSize();
    if (const int failure = AddPair(lineNumber, line, values[0], values[1], temp, read)) return failure;
    // Only a pair just appended is marked; with a full table GetLastItem would be an earlier pair,
    // which the size comparison prevents.
    if (zerosMarkEmpty && temp.GetTableSize() > pairs && values[0] == 0 && values[1] == 0)
      temp.GetLastItem()->SetValueOkValid(false);  // two zeros mark an empty pair
  }
  return FileResult::Ok;
}

int TVMTSaveAndLoader::ReadCsv(const std::string& content, TVMTHolder& temp) {
  if (const int failure = CheckTextLines(content)) return LoadFailed(failure);
  TFileLines lines(content);
  std::string_view heading;
  lines.Next(heading);
  // The heading must name both columns; the units inside the brackets may be missing and then
  // become "".
  if (heading.find("Source") == std::string_view::npos || heading.find("Output") == std::string_view::npos)
    return LoadFailed(FileResult::HeadingNotRecognised);
  const std::string inputUnit = Bracketed(heading, "Source ["), outputUnit = Bracketed(heading, "Output [");
  // Line forms declare no count, so -1 keeps the last load's record number from leaking into this
  // one.
  FDeclaredCount = -1;
  int read = 0;
  temp.BeginUpdate();
  temp.SetInputAndOutputDimUnit(inputUnit, outputUnit);
  const int failure = ReadLinePairs(lines, ';', false, temp, read);
  temp.EndUpdate();
  if (failure != 0) return LoadFailed(failure);
  return FinishLines(read, temp);
}

int TVMTSaveAndLoader::ReadOlderText(const std::string& content, TVMTHolder& temp) {
  if (const int failure = CheckTextLines(content)) return LoadFailed(failure);
  TFileLines lines(content);
  std::string_view heading;
  lines.Next(heading);
  // The older text form's first line is taken as its heading without checking its content; only an
  // empty one is refused, and the table's units are cleared.
  if (heading.empty()) return LoadFailed(FileResult::HeadingNotRecognised);
  FDeclaredCount = -1;
  int read = 0;
  temp.BeginUpdate();
  temp.SetInputAndOutputDimUnit(std::string(), std::string());
  const int failure = ReadLinePairs(lines, ' ', true, temp, read);
  temp.EndUpdate();
  if (failure != 0) return LoadFailed(failure);
  return FinishLines(read, temp);
}
