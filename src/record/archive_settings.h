#pragma once
// How a trend writes its record file: the output kind, the file path, the date, time and number
// formats, whether the file starts with a header line (with units), and the data fields. The
// settings live as long as their trend; a new trend starts from the user's locale.
#include <string>

#include "data/files/local_settings_info.h"
#include "record/data_fields_mapping.h"

enum TArchiveSettingsSaveFileModes { sfMode_none_def, sfMode_CSV, sfMode_EDF };

// File path and formats of the delimited text file. Created in manual mode with the values of the
// user's locale at creation; its date and time separators are not used by the record file.
class TCSV_FileSettings : public TMyLocalSettingsInfo {
public:
  TCSV_FileSettings();

  const std::string& FilePath() const { return FFilePath; }
  void SetFilePath(const std::string& path) { FFilePath = path; }

private:
  std::string FFilePath;
};

class TArchiveSettings {
public:
  TArchiveSettingsSaveFileModes FileSaveMode() const { return FSaveFileMode; }
  void SetFileSaveMode(TArchiveSettingsSaveFileModes mode) { FSaveFileMode = mode; }
  // Records are written only in these modes.
  bool WritesRecords() const { return FSaveFileMode == sfMode_CSV || FSaveFileMode == sfMode_EDF; }

  TDataFieldsMapping& DataFieldsMap() { return FDataFieldsMap; }
  const TDataFieldsMapping& DataFieldsMap() const { return FDataFieldsMap; }
  TCSV_FileSettings& CSV_FileSettings() { return FCSVFileSettings; }
  const TCSV_FileSettings& CSV_FileSettings() const { return FCSVFileSettings; }

  bool IncludeDateFieldHeader() const { return FIncludeDataFieldHeaderOn; }
  void SetIncludeDateFieldHeader(bool on) { FIncludeDataFieldHeaderOn = on; }
  // True only while the header is on as well.
  bool AttachUnitToDataFieldHeader() const { return FAttachUnitToDataFieldOn && FIncludeDataFieldHeaderOn; }
  void SetAttachUnitToDataFieldHeader(bool on) { FAttachUnitToDataFieldOn = on; }

  // The CSV file path in CSV mode; empty in every other mode.
  std::string FilePath() const { return FSaveFileMode == sfMode_CSV ? FCSVFileSettings.FilePath() : std::string(); }

private:
  TArchiveSettingsSaveFileModes FSaveFileMode = sfMode_CSV;
  TDataFieldsMapping FDataFieldsMap;
  TCSV_FileSettings FCSVFileSettings;
  bool FIncludeDataFieldHeaderOn = true;
  bool FAttachUnitToDataFieldOn = true;
};
