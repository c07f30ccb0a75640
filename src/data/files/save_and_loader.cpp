/*
 * Saves and loads a container's items as device files. A save picks the form from the settings or
 * the file's extension, lets the derived class fill a text buffer through WriteForm, and writes
 * the file in one atomic step only when the written count equals the selected count. A load resets
 * the error state and reads the whole file under a size limit. It picks the form by extension,
 * then by the first 1024 bytes, and hands the text to ReadForm. The XML helpers parse the text,
 * find the root, read and check the header and device block, and compare item counts and checksum.
 * Problems along the way are kept in FLoadProblem, where a refusal replaces an earlier mere note.
 */
#include "data/files/save_and_loader.h"

#include "core/atomic_file.h"
#include "core/format.h"
#include "data/files/file_text_lines.h"
#include "data/files/file_values.h"
#include "data/parameters/param_number_format.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uppercases byte by byte; the cast to unsigned char keeps bytes above 127 from reaching toupper
// as negative values.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Both bounds are inclusive, and text that does not parse fails as well: with 0..0xFFFF, "65535"
// passes and "65536" fails.
bool ToInt(std::string_view text, long long low, long long high, long long& value) {
  return ParseParamInteger(text, value) && value >= low && value <= high;
}

enum class TFileRead { Ok, Unreadable, TooLarge };

// What an XML file of the most items may hold: an element (opened and closed) and some seven
// attributes per item, and a header.
constexpr long long kMaxXmlNodes = 2LL * kMaxFileItems + 1024;
constexpr long long kMaxXmlAttributes = 16LL * kMaxFileItems + 1024;

// The document's tree costs some 64 bytes a node and 40 an attribute, however few bytes of the
// file make them: a file with more of them than a file of the most items can have is refused
// before it is parsed.
bool XmlTreeIsSmall(const std::string& content) {
  // Counts the marks in the whole text without parsing it. Every opening and closing tag has a '<'
  // and every attribute an '=', so the counts are an upper bound on the tree the parse would
  // build; this is why the node limit allows two marks per item.
  const auto marks = [&](char c) { return static_cast<long long>(std::count(content.begin(), content.end(), c)); };
  return marks('<') <= kMaxXmlNodes && marks('=') <= kMaxXmlAttributes;
}

// The whole file, when it is no larger than `limit`: a larger one is refused by its size before
// it is read, and one that grows while it is read is refused at the first byte beyond the limit.
TFileRead ReadFileUpTo(const std::string& path, long long limit, std::string& contents, long long& size) {
  // O_CLOEXEC keeps the descriptor from leaking into a child process started while the file is
  // open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return TFileRead::Unreadable;
  struct stat info {};
  TFileRead result = TFileRead::Ok;
  if (::fstat(fd, &info) != 0) {
    result = TFileRead::Unreadable;
  } else if (size = info.st_size; size > limit) {
    result = TFileRead::TooLarge;
  } else {
    std::string data;
    data.reserve(static_cast<size_t>(size));
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      // A read interrupted by a signal is retried; any other error makes the file unreadable.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        result = TFileRead::Unreadable;
        break;
      }
      if (got == 0) break;
      data.append(buffer, static_cast<size_t>(got));
      // The check runs after each append, so a file that grew past its stat size stops at the
      // first buffer beyond the limit, and `size` then holds the bytes read so far.
      if (static_cast<long long>(data.size()) > limit) {
        size = static_cast<long long>(data.size());
        result = TFileRead::TooLarge;
        break;
      }
    }
    // `contents` is replaced only on success; on every failure the caller's string keeps its
    // previous value.
    if (result == TFileRead::Ok) contents = std::move(data);
  }
  ::close(fd);
  return result;
}

}  // namespace

// The extension keeps its dot, so "a.xml" gives ".XML", and a name without an extension gives "".
std::string FileExtensionUpper(const std::string& fileName) {
  return Upper(std::filesystem::path(fileName).extension().string());
}

TSaveAndLoader::TSaveAndLoader(TDeviceFajlSaveLoadSettings& settings) : FSettings(settings) {}

// ---------------------------------------------------------------- saving

TSavedFajlTypes TSaveAndLoader::SaveFormFor(const std::string& fileName) const {
  // An explicit default type always wins; only dsft_AutoByExt falls through to the extension.
  switch (FSettings.DefaultSaveFileType()) {
    case dsft_SysDefFile: return sft_SysDefFile;
    case dsft_XMLFile: return sft_XMLFile;
    case dsft_CSVFile: return sft_CSVFile;
    case dsft_TEXTFile: return sft_TEXTFile;
    case dsft_AutoByExt: break;
  }
  const std::string ext = FileExtensionUpper(fileName);
  // Any extension that is not recognised also saves in the own form, and ".TXT" does so too when
  // the text form is not supported.
  if (ext.empty() || ext == Upper(FSettings.DefaultFileExt())) return sft_SysDefFile;
  if (ext == ".XML") return sft_XMLFile;
  if (ext == ".CSV") return sft_CSVFile;
  if (ext == ".TXT" && FSettings.TextFormSupported()) return sft_TEXTFile;
  return sft_SysDefFile;
}

// Adds an extension only when the name has none: "setup" saved as CSV becomes "setup.csv", while
// "setup.dat" stays as given.
std::string TSaveAndLoader::SaveTargetFor(const std::string& fileName, TSavedFajlTypes form) const {
  if (!FileExtensionUpper(fileName).empty()) return fileName;
  switch (form) {
    case sft_XMLFile: return fileName + ".xml";
    case sft_CSVFile: return fileName + ".csv";
    case sft_TEXTFile: return fileName + ".txt";
    default: return fileName + FSettings.DefaultFileExt();
  }
}

// Records the code, notifies, and returns 0 as the written count, so every failing save returns 0.
int TSaveAndLoader::SaveFailed(int code) {
  FLastErrCode_AT_Save = code;
  if (OnSaveError) OnSaveError(*this, code);
  return 0;
}

int TSaveAndLoader::SaveToFile(const std::string& fileName, bool overwrite) {
  FLastErrCode_AT_Save = 0;
  FLastSaveErrorText.clear();
  if (fileName.empty()) return SaveFailed(FileResult::NoFileName);
  if (!HasContainer()) return SaveFailed(FileResult::NoContainer);
  const TSavedFajlTypes form = SaveFormFor(fileName);
  const std::string target = SaveTargetFor(fileName, form);
  std::error_code error;
  if (std::filesystem::exists(target, error) && !overwrite) return SaveFailed(FileResult::FileExists);
  // Cleared before writing, so any failure from here on leaves the current save type undefined.
  FSettings.SetAktSaveFileType(sft_NotDefined);

  // Nothing is touched before we know there is something to write.
  const int selected = CountSelected();
  // With nothing to write, OnSaveCompleted still fires with 0 items before the failure is
  // reported, and no file is created or touched.
  if (selected <= 0) {
    const int code = ContainerIsEmpty() ? FileResult::ContainerEmpty : FileResult::NothingSelected;
    if (OnSaveCompleted) OnSaveCompleted(*this, 0, code);
    return SaveFailed(code);
  }
  SaveProgress(selected, 0);
  std::string text;
  const int written = WriteForm(form, selected, text);
  // For example, selected 10 and written 9 gives FewerWritten, and the text is then discarded
  // without being written.
  const int code = written == selected ? 0 : written < selected ? FileResult::FewerWritten : FileResult::MoreWritten;
  if (OnSaveCompleted) OnSaveCompleted(*this, written, code);
  if (code != 0) return SaveFailed(code);
  // Whether the target existed decides which code a failed write reports, CannotWrite or
  // CannotCreate.
  const bool existed = std::filesystem::exists(target, error);
  if (!WriteFileAtomically(target, text, &FLastSaveErrorText))
    return SaveFailed(existed ? FileResult::CannotWrite : FileResult::CannotCreate);
  // The save type is set only after the file has been written.
  FSettings.SetAktSaveFileType(form);
  return written;
}

// Adds the version 1.0, UTF-8 declaration first, then the root element, which is returned.
pugi::xml_node TSaveAndLoader::StartXml(pugi::xml_document& document, const char* rootName) {
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  return document.append_child(rootName);
}

// Writes the header children in a fixed order. The own form adds the DeviceDatas block, which
// ReadHeader requires when reading the own form. The returned CRC_Checksum element is left empty
// for the caller to fill once the items are written.
pugi::xml_node TSaveAndLoader::WriteHeader(pugi::xml_node root, bool ownForm, int recordNumber) {
  TMyLocalSettingsInfo& local = LocalSettings();
  pugi::xml_node header = root.append_child("Header");
  header.append_child("Title").text() = FSettings.Title().c_str();
  if (FSettings.VersionNumberIncludeOn()) header.append_child("Version").text() = FSettings.VersionNumber().c_str();
  header.append_child("ModuleVersion").text() = kFileModuleVersion;
  local.GetSettingsInXMLNode(header.append_child("LocalSettings"));
  const TDateTimeParts now = LocalNow();
  pugi::xml_node creation = header.append_child("Creation");
  creation.append_attribute("Date") = local.FormatDate(now).c_str();
  creation.append_attribute("Time") = local.FormatTime(now).c_str();
  if (ownForm) {
    TDeviceIdentData& device = DeviceInfo();
    pugi::xml_node block = header.append_child("DeviceDatas");
    pugi::xml_node factory = block.append_child("FactoryInfo");
    factory.append_attribute("FactoryID") = static_cast<unsigned>(device.GetFactoryID());
    factory.append_attribute("FactoryName") = device.GetFactoryName().c_str();
    pugi::xml_node type = block.append_child("TypeInfo");
    type.append_attribute("TypeID") = static_cast<unsigned>(device.GetTypeID());
    type.append_attribute("TypeName") = device.GetTypeName().c_str();
    block.append_child("SerialNumber").text() = device.GetSerialNumber().c_str();
    block.append_child("Tag").text() = device.GetTag().c_str();
    block.append_child("Descriptor").text() = device.GetDescriptor().c_str();
    block.append_child("Messages").text() = device.GetMessages().c_str();
    block.append_child("Date").text() = local.FormatDate(device.GetDate()).c_str();
  }
  header.append_child("Record_Number").text() = recordNumber;
  return header.append_child("CRC_Checksum");
}

std::string TSaveAndLoader::XmlText(const pugi::xml_document& document) {
  std::ostringstream text;
  // Two-space indentation, saved as UTF-8.
  document.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
  return text.str();
}

// ---------------------------------------------------------------- loading

void TSaveAndLoader::SetLoadError(int code) {
  // A zero code clears the stored error without calling OnLoadError.
  FLastErrCode_AT_Load = code;
  if (code != 0 && OnLoadError) OnLoadError(*this, code);
}

// Also completes the load with 0 items and returns 0, for failures found after the file was read.
int TSaveAndLoader::LoadFailed(int code) {
  SetLoadError(code);
  if (OnLoadCompleted) OnLoadCompleted(*this, 0, code);
  return 0;
}

// Content with no first line counts as no file, and a last line without its ending refuses the
// file at that line.
int TSaveAndLoader::CheckTextLines(const std::string& content) {
  std::string_view first;
  if (!TFileLines(content).Next(first)) return FileResult::NoFile;
  int line = 0;
  std::string_view text;
  if (UnfinishedLastLine(content, line, text)) return RefuseLine(line, text, kUnfinishedLineReason);
  return FileResult::Ok;
}

int TSaveAndLoader::RefuseLine(int line, std::string_view text, std::string reason) {
  // A refusal of the file goes before what was only noted on the way.
  if (!FLoadProblemRefuses) FLoadProblem = {};
  NoteProblem(line, text, std::move(reason));
  FLoadProblemRefuses = true;
  return FileResult::BadLine;
}

void TSaveAndLoader::NoteProblem(int line, std::string_view text, std::string reason) {
  // Only the first problem is kept; later notes are ignored.
  if (!FLoadProblem.Empty()) return;
  FLoadProblem.Line = line;
  FLoadProblem.Text = text;
  FLoadProblem.Reason = std::move(reason);
}

std::string TSaveAndLoader::LoadErrorText() const {
  if (FLoadProblem.Empty()) return FileResultText(FLastErrCode_AT_Load);
  std::string where = FLoadFileName.empty() ? std::string("The file") : FLoadFileName;
  if (FLoadProblem.Line > 0) where += " line " + std::to_string(FLoadProblem.Line);
  const std::string quoted = FLoadProblem.Text.empty() ? std::string() : QuoteFileText(FLoadProblem.Text) + " ";
  return where + ": " + quoted + FLoadProblem.Reason + ".";
}

int TSaveAndLoader::LoadDone(int loaded, int code) {
  SetLoadError(code);
  if (OnLoadCompleted) OnLoadCompleted(*this, loaded, code);
  return loaded;
}

// The head is not used here. An unknown extension gives sft_NotDefined so that the content
// decides, unlike a save, which falls back to the own form.
TSavedFajlTypes TSaveAndLoader::LoadFormByExtension(const std::string& ext, std::string_view) const {
  if (ext.empty()) return sft_NotDefined;
  if (ext == Upper(FSettings.DefaultFileExt())) return sft_SysDefFile;
  if (ext == ".XML") return sft_XMLFile;
  if (ext == ".CSV") return sft_CSVFile;
  if (ext == ".TXT" && FSettings.TextFormSupported()) return sft_TEXTFile;
  return sft_NotDefined;
}

// All load state is reset first. The early failures before ReadForm only set the error code and do
// not call OnLoadCompleted.
int TSaveAndLoader::LoadFile(const std::string& fileName) {
  FLastErrCode_AT_Load = 0;
  FLoadProblem = {};
  FLoadProblemRefuses = false;
  FLoadFileName = fileName;
  if (fileName.empty()) {
    SetLoadError(FileResult::NoFileName);
    return 0;
  }
  std::error_code error;
  // The error_code overload does not throw: a missing path, a directory or an inaccessible path
  // all give NoFile.
  if (!std::filesystem::is_regular_file(fileName, error)) {
    SetLoadError(FileResult::NoFile);
    return 0;
  }
  std::string content;
  long long size = 0;
  switch (ReadFileUpTo(fileName, kMaxLoadFileBytes, content, size)) {
    case TFileRead::Unreadable: SetLoadError(FileResult::NotReadable); return 0;
    case TFileRead::TooLarge: NoteProblem(0, "", FileTooLargeReason(size)); SetLoadError(FileResult::TooLarge); return 0;
    case TFileRead::Ok: break;
  }
  // Only the first 1024 bytes go to form detection.
  const std::string_view head = std::string_view(content).substr(0, 1024);
  TSavedFajlTypes form = LoadFormByExtension(FileExtensionUpper(fileName), head);
  if (form == sft_NotDefined) form = LoadFormByContent(head);
  if (form == sft_NotDefined) {
    SetLoadError(FileResult::UnknownKind);
    return 0;
  }
  // From here ReadForm reports the result and returns the items taken over.
  return ReadForm(form, content);
}

// Same checks as LoadFile, but for text already in memory. The file name is cleared so that
// LoadErrorText starts with "The file", and a given form skips detection.
int TSaveAndLoader::LoadFromContent(const std::string& content, TSavedFajlTypes form) {
  FLastErrCode_AT_Load = 0;
  FLoadProblem = {};
  FLoadProblemRefuses = false;
  FLoadFileName.clear();
  if (static_cast<long long>(content.size()) > kMaxLoadFileBytes) {
    NoteProblem(0, "", FileTooLargeReason(static_cast<long long>(content.size())));
    SetLoadError(FileResult::TooLarge);
    return 0;
  }
  if (form == sft_NotDefined) form = LoadFormByContent(std::string_view(content).substr(0, 1024));
  if (form == sft_NotDefined) {
    SetLoadError(FileResult::UnknownKind);
    return 0;
  }
  return ReadForm(form, content);
}

int TSaveAndLoader::ParseXml(const std::string& content, pugi::xml_document& document) {
  // Any parse error from pugixml maps to NotReadable, without a line of its own.
  return document.load_buffer(content.data(), content.size()) ? 0 : FileResult::NotReadable;
}

// Falls back to the older root name when the current one is absent.
pugi::xml_node TSaveAndLoader::FindRoot(const pugi::xml_document& document, const char* name, const char* olderName) {
  pugi::xml_node root = document.child(name);
  return root ? root : document.child(olderName);
}

// Resets the loaded info first, so a failing header leaves no values from an earlier file. A count
// and checksum of -1 mean "not given", and the file settings default to the local ones.
int TSaveAndLoader::ReadHeader(const pugi::xml_node& root, bool ownForm) {
  FLoadedFileInfo.InitValues();
  FDeclaredCount = -1;
  FStoredChecksum = -1;
  FLoadedDevicePresent = false;
  FFileSettings.Assign(LocalSettings());
  const pugi::xml_node header = root.child("Header");
  if (!header) return FileResult::InvalidHeader;

  const std::string title = header.child("Title").text().as_string();
  const pugi::xml_node versionNode = header.child("Version");
  const std::string version = versionNode.text().as_string();
  // With versioning on, a Version element that is present must not be empty; a missing element is
  // accepted.
  if (FSettings.VersionNumberIncludeOn() && versionNode && version.empty()) return FileResult::InvalidHeader;
  const bool formatVersion = version == kFileModuleVersion;
  const std::string module = header.child("ModuleVersion").text().as_string();
  // ModuleVersion may be missing only when Version equals the module version constant. Unreadable
  // LocalSettings are likewise tolerated only in that case.
  if (module.empty() && !formatVersion) return FileResult::InvalidHeader;

  TMyLocalSettingsInfo fileSettings(LSMode_Manual);
  fileSettings.Assign(LocalSettings());
  if (fileSettings.LoadSettingsFromXMLNode(header.child("LocalSettings")))
    FFileSettings.Assign(fileSettings);
  else if (!formatVersion)
    return FileResult::InvalidHeader;

  // A date or time that does not parse is ignored and leaves these zeros.
  TDateTimeParts created{0, 0, 0};
  const pugi::xml_node creation = header.child("Creation");
  FFileSettings.ParseDate(creation.attribute("Date").as_string(), created);
  FFileSettings.ParseTime(creation.attribute("Time").as_string(), created);
  FLoadedFileInfo.SetTitle(title);
  FLoadedFileInfo.SetVersionNumber(version);
  FLoadedFileInfo.SetModuleVersionNumber(module);
  FLoadedFileInfo.SetCreateDate(created);

  // Auto-completion is turned off so that the names kept are exactly those in the file.
  FLoadedDeviceInfo.SetFactoryNameAutoComplementByFactoryID(false);
  FLoadedDeviceInfo.SetDeviceTypeNameAutoComplementByDeviceTypeID(false);
  FLoadedDeviceInfo.ClearInit();
  const pugi::xml_node block = header.child("DeviceDatas");
  if (block) {
    FLoadedDevicePresent = true;
    long long number = 0;
    const pugi::xml_node factory = block.child("FactoryInfo");
    const pugi::xml_node type = block.child("TypeInfo");
    // An ID that is not a whole number in 0..0xFFFF is skipped and keeps the cleared value.
    if (ToInt(factory.attribute("FactoryID").as_string(), 0, 0xFFFF, number))
      FLoadedDeviceInfo.SetFactoryID(static_cast<std::uint16_t>(number));
    if (factory.attribute("FactoryName")) FLoadedDeviceInfo.SetFactoryName(factory.attribute("FactoryName").as_string());
    if (ToInt(type.attribute("TypeID").as_string(), 0, 0xFFFF, number))
      FLoadedDeviceInfo.SetTypeID(static_cast<std::uint16_t>(number));
    if (type.attribute("TypeName")) FLoadedDeviceInfo.SetTypeName(type.attribute("TypeName").as_string());
    if (block.child("SerialNumber")) {
      FLoadedDeviceInfo.SetDevSerialNumberEQDevID(false);
      FLoadedDeviceInfo.SetSerialNumber(block.child("SerialNumber").text().as_string());
    }
    if (block.child("Tag")) FLoadedDeviceInfo.SetTag(block.child("Tag").text().as_string());
    if (block.child("Descriptor")) FLoadedDeviceInfo.SetDescriptor(block.child("Descriptor").text().as_string());
    if (block.child("Messages")) FLoadedDeviceInfo.SetMessages(block.child("Messages").text().as_string());
    TDateTimeParts date = FLoadedDeviceInfo.GetDate();
    if (FFileSettings.ParseDate(block.child("Date").text().as_string(), date)) FLoadedDeviceInfo.SetDate(date);
  } else if (ownForm) {
    return FileResult::InvalidHeader;
  }

  long long number = 0;
  // A missing or invalid Record_Number keeps -1, which CountCheckCode reads as "not declared".
  if (ToInt(header.child("Record_Number").text().as_string(), 0, 0x7FFFFFFF, number))
    FDeclaredCount = static_cast<int>(number);
  std::uint32_t checksum = 0;
  if (TCRC_Generator::TryHexToLongword(header.child("CRC_Checksum").text().as_string(), checksum))
    FStoredChecksum = checksum;
  if (OnLoadedDeviceInfo) OnLoadedDeviceInfo(*this, FLoadedDeviceInfo);
  return FileResult::Ok;
}

// Fills the loaded device info for forms without an XML header. The factory is always the own
// factory ID, and the updates are grouped between BeginUpdate and EndUpdate.
void TSaveAndLoader::SetLoadedDeviceFromText(std::uint16_t typeID, const std::string& typeName, const std::string& tag,
                                             const std::string& descriptor, const std::string& message) {
  FLoadedDeviceInfo.SetFactoryNameAutoComplementByFactoryID(false);
  FLoadedDeviceInfo.SetDeviceTypeNameAutoComplementByDeviceTypeID(false);
  FLoadedDeviceInfo.ClearInit();
  FLoadedDeviceInfo.BeginUpdate();
  FLoadedDeviceInfo.SetFactoryID(TDeviceIdentData::kOwnFactoryID);
  FLoadedDeviceInfo.SetFactoryName(DefaultIdentNameLookup().GetFactoryName(TDeviceIdentData::kOwnFactoryID, typeID));
  FLoadedDeviceInfo.SetTypeID(typeID);
  FLoadedDeviceInfo.SetTypeName(typeName);
  FLoadedDeviceInfo.SetTag(tag);
  FLoadedDeviceInfo.SetDescriptor(descriptor);
  FLoadedDeviceInfo.SetMessages(message);
  FLoadedDeviceInfo.EndUpdate();
  FLoadedDevicePresent = true;
  if (OnLoadedDeviceInfo) OnLoadedDeviceInfo(*this, FLoadedDeviceInfo);
}

// The checks run in a fixed order: size, parse, root, header, device match, data block. The size
// check comes first so that an oversized tree is never built. The first failure completes the load
// through LoadFailed.
bool TSaveAndLoader::OpenXmlData(const std::string& content, bool ownForm, const char* rootName,
                                const char* olderRootName, const char* dataName, pugi::xml_document& document,
                                pugi::xml_node& data) {
  int failure = 0;
  pugi::xml_node root;
  if (!XmlTreeIsSmall(content)) {
    failure = FileResult::TooLarge;
    NoteProblem(0, "",
                Format("the file holds more XML elements or attributes than a file of %d items can; check that it is "
                       "the right file",
                       {kMaxFileItems}));
  } else if (ParseXml(content, document) != 0) {
    failure = FileResult::NotReadable;
  } else if (!(root = FindRoot(document, rootName, olderRootName))) {
    failure = FileResult::NoRoot;
  } else if (const int code = ReadHeader(root, ownForm); code != 0) {
    failure = code;
  } else if (!DeviceInfoAccepted()) {
    failure = FileResult::DeviceMismatch;
  } else if (!(data = root.child(dataName))) {
    failure = FileResult::NoDataBlock;
  }
  if (failure == 0) return true;
  LoadFailed(failure);
  return false;
}

bool TSaveAndLoader::DeviceInfoAccepted() {
  // With the check off, any device is accepted.
  if (!FCheckDeviceInfoEgyezes) return true;
  TDeviceIdentData& own = DeviceInfo();
  // A match needs a device block from the file and equal factory and type IDs; the handler may
  // then overturn the result either way.
  bool match = FLoadedDevicePresent && own.GetFactoryID() == FLoadedDeviceInfo.GetFactoryID() &&
               own.GetTypeID() == FLoadedDeviceInfo.GetTypeID();
  if (OnLoadingDeviceInfoMatching) OnLoadingDeviceInfoMatching(*this, own, FLoadedDeviceInfo, match);
  if (match) return true;
  // A mismatch continues unless the mismatch handler says otherwise.
  bool continueLoading = true;
  if (OnLoadedDeviceInfoMismatch) OnLoadedDeviceInfoMismatch(*this, own, FLoadedDeviceInfo, continueLoading);
  return continueLoading;
}

// For example: read 0 with declared 3 gives NoItemExpected, with -1 NoItemNoCount, with 0
// NoItemDeclaredNone. Read 5 with declared 5 gives Ok, with -1 CountNotDeclared, with 3
// MoreThanDeclared.
int TSaveAndLoader::CountCheckCode(int read, int declared) {
  if (read == 0) return declared >= 1 ? FileResult::NoItemExpected
                        : declared == -1 ? FileResult::NoItemNoCount
                                         : FileResult::NoItemDeclaredNone;
  if (read == declared) return FileResult::Ok;
  if (declared == -1) return FileResult::CountNotDeclared;
  return declared < read ? FileResult::MoreThanDeclared : FileResult::FewerThanDeclared;
}

int TSaveAndLoader::FileCheckCode(int read, const TCrcAccumulator& crc) const {
  // The checksum is checked before the count. A missing stored checksum (-1) never equals the
  // nonnegative 32-bit value, so with CRC on it always reports a mismatch.
  if (FSettings.CRCCheckSumOn() && FStoredChecksum != static_cast<long long>(crc.Value()))
    return FileResult::ChecksumMismatch;
  return CountCheckCode(read, FDeclaredCount);
}

bool TSaveAndLoader::FileCheckAccepted(int code) {
  if (code == FileResult::Ok) return true;
  // Every failed check continues by default except a checksum mismatch; the handler may decide
  // otherwise.
  bool continueLoading = code != FileResult::ChecksumMismatch;
  if (OnLoadedFileCheckFailed) OnLoadedFileCheckFailed(*this, code, continueLoading);
  return continueLoading;
}
