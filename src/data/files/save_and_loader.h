#pragma once
// What the file savers and loaders of every kind share: the choice of form by extension and by
// content, the save wrapper (the selection is counted before anything is touched, the content is
// built in memory and written atomically beside the target), the common XML header with the
// instrument block, the identity check, the count and checksum checks, the result codes and the
// events that report to the windows.
#include "data/files/crc_generator.h"
#include "data/files/file_result_codes.h"
#include "data/files/local_settings_info.h"
#include "data/files/save_load_settings.h"
#include "hart/device_ident_data.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

// What made a load refuse its file, as the reader found it in the file (for a parameter set also
// the first loaded value the target refused).
struct TLoadProblem {
  int Line = 0;         // 1-based line of the file; 0 when the problem is not on one line
  std::string Text;     // the file's own text of the field or line, quoted in messages ("" for none)
  std::string Reason;   // what is wrong: "is not a number", "is above the maximum 8.00 of P04", ...
  bool Empty() const { return Reason.empty(); }
};

class TSaveAndLoader {
public:
  explicit TSaveAndLoader(TDeviceFajlSaveLoadSettings& settings);
  virtual ~TSaveAndLoader() = default;
  TSaveAndLoader(const TSaveAndLoader&) = delete;
  TSaveAndLoader& operator=(const TSaveAndLoader&) = delete;

  // Writes the selected items to `fileName` in the form the settings choose; the number of items
  // written (0 on any error, and then an existing file is left as it was).
  int SaveToFile(const std::string& fileName, bool overwrite);
  // Reads `content` as a file of `form` (what a file's bytes would give; for readers of
  // clipboard text and for fuzzing). The number of items loaded.
  int LoadFromContent(const std::string& content, TSavedFajlTypes form);
  int LastErrorCodeATSave() const { return FLastErrCode_AT_Save; }
  int LastErrorCodeATLoad() const { return FLastErrCode_AT_Load; }
  // What the last load refused, where a reader could name it (empty otherwise).
  const TLoadProblem& LoadProblem() const { return FLoadProblem; }
  // The last load's refusal for the user: "FILE line N: 'TEXT' REASON." when the reader named it,
  // else the text of the load's result code ("" for a load without error).
  std::string LoadErrorText() const;
  // The system's error text of the last save that could not write its file.
  const std::string& LastSaveErrorText() const { return FLastSaveErrorText; }

  // The identity of the instrument whose data is saved or loaded into (not owned; a private one
  // while none is assigned).
  TDeviceIdentData& DeviceInfo() { return FDeviceInfo ? *FDeviceInfo : FOwnDeviceInfo; }
  void SetDeviceInfo(TDeviceIdentData* info) { FDeviceInfo = info; }
  // The settings numbers and dates are written with (not owned; a private automatic one while
  // none is assigned).
  TMyLocalSettingsInfo& LocalSettings() { return FLocalSettingsInfo ? *FLocalSettingsInfo : FOwnLocalSettings; }
  void SetLocalSettings(TMyLocalSettingsInfo* settings) { FLocalSettingsInfo = settings; }
  bool MonitoringDeviceInfoIsMatchOn() const { return FCheckDeviceInfoEgyezes; }
  void SetMonitoringDeviceInfoIsMatchOn(bool on) { FCheckDeviceInfoEgyezes = on; }

  const TDeviceIdentData& LoadedDeviceInfo() const { return FLoadedDeviceInfo; }
  // The last loaded file named an instrument (an instrument block, or the text form's header).
  bool LoadedDeviceInfoPresent() const { return FLoadedDevicePresent; }
  const TLoadedFileInfo& LoadedFileInfo() const { return FLoadedFileInfo; }
  // The local settings the last loaded file was written with.
  const TMyLocalSettingsInfo& LoadedLocalSettings() const { return FFileSettings; }
  // "Record_Number" and "CRC_Checksum" of the last loaded file (-1 when missing).
  int LoadedRecordNumber() const { return FDeclaredCount; }
  long long LoadedChecksum() const { return FStoredChecksum; }

  TDeviceFajlSaveLoadSettings& BaseSettings() { return FSettings; }

  std::function<void(TSaveAndLoader& sender, int total, int position)> OnSaveProgress;
  std::function<void(TSaveAndLoader& sender, int written, int code)> OnSaveCompleted;
  std::function<void(TSaveAndLoader& sender, int code)> OnSaveError;
  std::function<void(TSaveAndLoader& sender, int total, int position)> OnLoadProgress;
  std::function<void(TSaveAndLoader& sender, int loaded, int code)> OnLoadCompleted;
  std::function<void(TSaveAndLoader& sender, int code)> OnLoadError;
  std::function<void(TSaveAndLoader& sender, const TDeviceIdentData& loaded)> OnLoadedDeviceInfo;
  std::function<void(TSaveAndLoader& sender, const TDeviceIdentData& own, const TDeviceIdentData& loaded,
                     bool& devicesMatch)>
      OnLoadingDeviceInfoMatching;
  std::function<void(TSaveAndLoader& sender, const TDeviceIdentData& own, const TDeviceIdentData& loaded,
                     bool& continueLoading)>
      OnLoadedDeviceInfoMismatch;
  // Asked now and then while a file is read: true stops the load (result Stopped), and nothing of
  // the file is taken over.
  std::function<bool()> StopRequested;
  // A file failed its own count or checksum check (`code`); the owner decides whether its data is
  // used. "continue" is preset to false for a checksum mismatch and to true for a count mismatch.
  std::function<void(TSaveAndLoader& sender, int code, bool& continueLoading)> OnLoadedFileCheckFailed;

  // The form a save of `fileName` writes, and the file name it writes to (a name without
  // extension gets the extension of the form written).
  TSavedFajlTypes SaveFormFor(const std::string& fileName) const;
  std::string SaveTargetFor(const std::string& fileName, TSavedFajlTypes form) const;

protected:
  // ---- what a kind provides ----
  virtual bool HasContainer() const = 0;
  virtual bool ContainerIsEmpty() const = 0;
  virtual int CountSelected() const = 0;
  // Builds the whole file in `text`; the number of items written.
  virtual int WriteForm(TSavedFajlTypes form, int selected, std::string& text) = 0;
  // The reader named by the first 1024 bytes (sft_NotDefined: none).
  virtual TSavedFajlTypes LoadFormByContent(std::string_view head) const = 0;
  // The reader named by the extension (upper case, with its dot); sft_NotDefined: decide by content.
  virtual TSavedFajlTypes LoadFormByExtension(const std::string& ext, std::string_view head) const;
  // Reads `content` in `form` and takes the data over; the number of items loaded. Ends with
  // LoadDone or LoadFailed.
  virtual int ReadForm(TSavedFajlTypes form, const std::string& content) = 0;

  // ---- loading ----
  int LoadFile(const std::string& fileName);
  int LoadFailed(int code);
  // Records the first refusal of the file (`line` 1-based, 0 for none; `text` the file's own text)
  // and gives BadLine, for the reader to end with.
  int RefuseLine(int line, std::string_view text, std::string reason);
  // Records what was refused without failing the load (when no refusal is recorded yet).
  void NoteProblem(int line, std::string_view text, std::string reason);
  // Whether a CSV or line-form file can be read line by line: 0, NoFile for a file without
  // lines, or BadLine for a file that ends inside its last line.
  int CheckTextLines(const std::string& content);
  // StopRequested, asked once every 1024 calls (`step` counts them).
  bool StopRequestedAt(std::size_t step) const { return StopRequested && step % 1024 == 0 && StopRequested(); }
  // Ends a load that used the data: the code is kept as the load's result.
  int LoadDone(int loaded, int code);
  void SetLoadError(int code);

  // Parses `content`; NotReadable when it is not well-formed XML.
  static int ParseXml(const std::string& content, pugi::xml_document& document);
  // The root named `name`, else `olderName`.
  static pugi::xml_node FindRoot(const pugi::xml_document& document, const char* name, const char* olderName);
  // Reads "Header" (0 or InvalidHeader); `ownForm` requires the instrument block.
  int ReadHeader(const pugi::xml_node& root, bool ownForm);
  // The identity check; false when the owner did not continue (then DeviceMismatch is the code).
  bool DeviceInfoAccepted();
  // Parses an XML form up to its data block: root (or its older name), header, identity check.
  // True with `data` set; false when the load failed (LoadFailed has ended it).
  bool OpenXmlData(const std::string& content, bool ownForm, const char* rootName, const char* olderRootName,
                   const char* dataName, pugi::xml_document& document, pugi::xml_node& data);
  // Sets what the text form's header says about the instrument (manufacturer, type, texts).
  void SetLoadedDeviceFromText(std::uint16_t typeID, const std::string& typeName, const std::string& tag,
                               const std::string& descriptor, const std::string& message);
  static int CountCheckCode(int read, int declared);
  // The count check and, with the checksum on, the checksum check.
  int FileCheckCode(int read, const TCrcAccumulator& crc) const;
  // Asks the owner whether data that failed `code` is used (true for 0).
  bool FileCheckAccepted(int code);
  char FileDecimalSeparator() const { return FFileSettings.DecimalSeparator(); }

  // ---- writing ----
  void SaveProgress(int total, int position) {
    if (OnSaveProgress) OnSaveProgress(*this, total, position);
  }
  void LoadProgress(int total, int position) {
    if (OnLoadProgress) OnLoadProgress(*this, total, position);
  }
  // The declaration and the root element.
  static pugi::xml_node StartXml(pugi::xml_document& document, const char* rootName);
  // Writes "Header" under `root`; returns the "CRC_Checksum" element for the writer to fill.
  pugi::xml_node WriteHeader(pugi::xml_node root, bool ownForm, int recordNumber);
  static std::string XmlText(const pugi::xml_document& document);
  char WriterDecimalSeparator() { return LocalSettings().DecimalSeparator(); }
  char WriterListSeparator() { return LocalSettings().ListItemSeparator(); }

  TDeviceFajlSaveLoadSettings& FSettings;
  TDeviceIdentData FLoadedDeviceInfo;
  bool FLoadedDevicePresent = false;
  TLoadedFileInfo FLoadedFileInfo;
  TMyLocalSettingsInfo FFileSettings{LSMode_Manual};
  int FDeclaredCount = -1;
  long long FStoredChecksum = -1;

private:
  int SaveFailed(int code);

  TDeviceIdentData* FDeviceInfo = nullptr;
  TDeviceIdentData FOwnDeviceInfo;
  TMyLocalSettingsInfo* FLocalSettingsInfo = nullptr;
  TMyLocalSettingsInfo FOwnLocalSettings{LSMode_Auto};
  bool FCheckDeviceInfoEgyezes = true;
  TLoadProblem FLoadProblem;
  bool FLoadProblemRefuses = false;  // FLoadProblem refused the file (not only noted)
  std::string FLoadFileName;  // the file being loaded ("" for content given directly)
  int FLastErrCode_AT_Load = 0;
  int FLastErrCode_AT_Save = 0;
  std::string FLastSaveErrorText;
};

// Upper-case extension with its dot ("" for none).
std::string FileExtensionUpper(const std::string& fileName);
