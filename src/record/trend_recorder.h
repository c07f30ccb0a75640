#pragma once
// The archive side of a trend, without any window: the record file's header and records, the
// checks that decide whether an existing file may be continued, recording after each sample,
// "Save Trend" of the whole trend, "Clear Diagram", and the archive information (saved records,
// file size, free disk space). The trend window is a view over it; hartctl records with it.
//
// Records already on disk are never overwritten: clearing the diagram moves the point from which
// a later Save Trend rewrites to the end of the file, and a Save Trend that rewrites the trend
// builds the new file beside the old one (see TArchiveRecordFile). Every recorded record is
// flushed to the disk at once; the saved-record count says only what a flush confirmed, and a
// flush the disk refuses stops recording with the write error (the records since the last good
// flush are no longer counted and a later Save Trend writes them again).
#include <cstdint>
#include <functional>
#include <string>

#include "record/archive_record_file.h"
#include "record/archive_settings.h"
#include "record/trend_samples.h"

enum TRecorderMsgType { rmt_Information, rmt_Warning, rmt_Error };

// Results of PrepareArchiveFile and WriteArchiveRecord.
enum TArchiveFileCode {
  afc_OK = 0,
  afc_OpenError = -1,
  afc_CreateError = -2,
  afc_WriteError = -3,
  afc_UnsuitableFormat = -4,
  afc_ReadError = -5,
};

class TTrendRecorder {
public:
  inline static const std::string kTimeStampTitle = "Time stamp";
  inline static const std::string kNoSpaceToStart =
      "Error! There is not enough free disk space to save the record!\r\nStarting the recording mode is not possible!";
  inline static const std::string kStartNotPossible = "Starting the recording mode is not possible!";
  inline static const std::string kNoSpaceToContinue =
      "Error! There is not enough free disk space to continue the recording!\r\nThe archiving process is "
      "stopped!\r\nPlease free up some space on the disk!";
  inline static const std::string kSaveError =
      "Error while saving the data! Make sure the drive is not write-protected and the available free disk "
      "space!\r\nThe archiving process was stopped!";
  inline static const std::string kNoSpaceForTrend = "There is not enough free space on your hard drive to save the Trend!";
  inline static const std::string kPositioningError = "Positioning error in the file!\r\nThe archiving process was stopped!";
  inline static const std::string kTrendSaved = "Trend saved successfully.";
  inline static const std::string kDiskRunningOut =
      "The available free disk space is running out, please free up some space on the disk!";
  // How far ahead the free space is checked: the user is warned while the records of this many
  // seconds no longer fit, early enough to free space before recording has to stop.
  static constexpr int kLowSpaceHorizonSeconds = 3600;

  // The message of a PrepareArchiveFile / WriteArchiveRecord code.
  static std::string CodeMessage(int code);
  // " Bytes" … " PiB", with thousands separators and two decimals when they matter.
  static std::string FormatByteSize(std::int64_t bytes, char decimalSeparator = '.');

  TTrendRecorder(TArchiveSettings& settings, TTrendSamples& samples);
  // Finishes a running Save Trend first, then closes the file.
  ~TTrendRecorder();
  TTrendRecorder(const TTrendRecorder&) = delete;
  TTrendRecorder& operator=(const TTrendRecorder&) = delete;

  std::function<void(TRecorderMsgType type, const std::string& text)> OnMessage;
  // Recording or saving started or stopped, or a counter changed.
  std::function<void()> OnStateChanged;
  // A note for the log (no question to the user): a cut last line mended before appending,
  // unfinished rewrites removed, the reason of a failed flush.
  std::function<void(const std::string& text)> OnLog;

  // ---- record file ----
  std::string BuildArchiveHeader();
  std::string BuildArchiveRecord(int index) const;
  int PrepareArchiveFile();
  int WriteArchiveRecord(int index);
  std::int64_t ArchiveRecordSize() const;
  // False when the last records could not be flushed (the counters then say what was).
  bool CloseFile();

  // ---- recording ----
  // The start check; true when recording runs afterwards.
  bool StartRecording();
  void StopRecording();
  // Call after each sample: writes it while recording runs.
  void SampleAdded();

  // ---- Save Trend: begun, then run in steps so that the caller stays responsive ----
  bool SaveTrendBegin();
  // Writes up to `maxRecords` records; false once the run is over (success or failure).
  bool SaveTrendStep(int maxRecords);
  int SaveTrendPosition() const { return FSaveNext; }
  int SaveTrendMax() const { return FSaveMax; }
  // Runs a begun Save Trend to its end.
  void SaveTrendFinish();

  // Refused (false) while recording or saving.
  bool ClearDiagram();
  // A new archive path from the settings dialog: a different one closes the open file, resets
  // the saved counters and stops recording and saving.
  void ArchivePathChanged();

  // ---- archive information ----
  void RefreshArchiveInfo();
  std::string SavedRecordsText() const;
  std::string FileSizeText() const;
  std::string DiskFreeText() const;
  // The free space shown is below what the next hour of records needs (RecordsPerSecond ×
  // RecordBytes × kLowSpaceHorizonSeconds), never less than ten records, plus the header.
  bool DiskFreeLow() const;
  // The warning about it: kDiskRunningOut and, once the pace is known, how long the free space
  // lasts at that pace.
  std::string DiskRunningOutText() const;
  // The pace of the samples (one record each while recording) over the last minute or so of
  // samples; 0 while there are too few to tell.
  double RecordsPerSecond() const;
  // Bytes of one record: the longest of the estimate and the last record written.
  std::int64_t RecordBytes() const;
  // Below this free space recording cannot go on (one record estimate plus the header).
  std::int64_t StopLevelBytes() const { return ArchiveRecordSize() + FAktHeaderLength; }

  bool RecordingOn() const { return FRecordingOn; }
  bool SavingInProgress() const { return FActualTrendSavingProgress; }
  int MeasuredRecordNum() const { return FSamples.Empty() ? -1 : FSamples.Count(); }
  // Records on the disk since the file was prepared (confirmed by a flush); -1 for none.
  int SavedRecordNum() const { return FSynced.Saved; }
  // Records written, flushed or not (a Save Trend run counts them as it goes).
  int WrittenRecordNum() const { return FSavedRecordNum; }
  int LastSavedRecordINum() const { return FLastSavedRecordINum; }
  int LastSavedTrendRecordINum() const { return FLastSavedTrendRecordINum; }
  std::int64_t SaveFileStreamOpenStartPoz() const { return FSaveFileStreamOpenStartPoz; }
  const std::string& AktFilePath() const { return FAktFilePath; }
  int AktHeaderLength() const { return FAktHeaderLength; }
  std::int64_t AktualFileSize() const { return FAktualFileSize; }
  std::int64_t AktualFreeSpaceSize() const { return FAktualFreeSpaceSize; }
  TArchiveRecordFile& File() { return FFile; }

private:
  void Message(TRecorderMsgType type, const std::string& text);
  void Log(const std::string& text);
  void Changed();
  // The counters as they are become those on the disk (after a good flush, or a reset).
  void MarkSynced();
  // Flushes the file; on failure recording stops, the file is closed, the counters go back to
  // what is on the disk and the user is told (unless `quiet`).
  bool SyncFile();
  void SyncFailed(int error, bool quiet);
  // Appending continues only behind a whole line; a mended tail and removed rewrites are logged.
  bool PrepareTail();
  void SaveTrendEnd(bool wrote);
  void SaveTrendFail(const std::string& message);
  std::string FolderOfPath() const;

  TArchiveSettings& FSettings;
  TTrendSamples& FSamples;
  TArchiveRecordFile FFile;
  bool FRecordingOn = false;
  bool FActualTrendSavingProgress = false;
  int FSavedRecordNum = -1;
  int FLastSavedRecordINum = -1;
  int FLastSavedTrendRecordINum = -1;
  std::int64_t FSaveFileStreamOpenStartPoz = 0;
  std::string FAktFilePath;
  std::string FAktHeaderStr;
  int FAktHeaderLength = 0;
  std::int64_t FAktualFileSize = -1;
  std::int64_t FAktualFreeSpaceSize = -1;
  bool FLowSpaceWarned = false;
  std::int64_t FLastRecordBytes = 0;

  struct TCounters {
    int Saved, LastSaved, LastTrend;
  };
  TCounters FSynced{-1, -1, -1};  // the counters at the last good flush

  // The Save Trend run.
  int FSaveNext = 0;
  int FSaveMax = -1;
  bool FSaveWrote = false;
};
