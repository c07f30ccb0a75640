/*
 * Writes trend samples to a CSV record file in two ways. During live recording, SampleAdded
 * appends and flushes each new sample. In Save Trend, SaveTrendBegin, repeated SaveTrendStep calls
 * and SaveTrendEnd write in batches the samples not yet saved. PrepareArchiveFile opens the file
 * or checks its header before either kind of writing. FSavedRecordNum, FLastSavedRecordINum and
 * FLastSavedTrendRecordINum track what has been written. FSynced holds their values at the last
 * confirmed flush or close, so that a failed flush or aborted rewrite can roll them back. Results
 * reach the owner only through the OnMessage, OnLog and OnStateChanged callbacks.
 */
#include "record/trend_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/format.h"
#include "record/disk_free_space.h"

namespace {

// Characters of a UTF-8 text (continuation bytes not counted).
int Utf8Length(const std::string& text) {
  int n = 0;
  // A byte counts unless its top two bits are 10, the UTF-8 continuation pattern. For example,
  // "°C" is three bytes but two characters.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// -1 means nothing has been saved yet, so the first record makes the count 1 rather than 0.
int NextCount(int count) { return count < 0 ? 1 : count + 1; }

std::string ProgramFolder() {
  char buffer[4096];
  // readlink adds no terminator and may fill the buffer, so the length comes from n. A failed call
  // falls back to ".".
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  // An executable directly under the root gives "/" rather than an empty folder.
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace

std::string TTrendRecorder::CodeMessage(int code) {
  switch (code) {
    case afc_OpenError:
      return "Error! Could not open the file! Check the file or choose another file!";
    case afc_CreateError:
      return "Error! Failed to create file!\r\nCheck the drive, the available space and your authority! And try again!";
    case afc_WriteError:
      return "Error! Unable to write to disk, check the disk drive!";
    case afc_UnsuitableFormat:
      return "Selected archive file has unsuitable format! Please select another file for archiving!";
    case afc_ReadError:
      return "Error! The selected file can not be read! Please select another file.";
    default:
      return "";
  }
}

std::string TTrendRecorder::FormatByteSize(std::int64_t bytes, char decimalSeparator) {
  static const char* const kUnits[] = {" Bytes", " KiB", " MiB", " GiB", " TiB", " PiB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  // Divides by 1024 while at least one whole next unit remains, stopping at PiB. For example, 1536
  // bytes becomes 1.5 in KiB.
  while (unit < 5 && value / 1024.0 >= 1.0) {
    value /= 1024.0;
    ++unit;
  }
  // Two decimals only when the fraction exceeds 0.1, so 1.5 KiB shows decimals and 1.05 KiB does
  // not.
  const int decimals = value - std::floor(value) > 0.1 ? 2 : 0;
  std::string text = FormatFixed(value, decimals, decimalSeparator);
  // The thousands mark is the other of ',' and '.', so it never clashes with the decimal
  // separator.
  const char thousands = decimalSeparator == ',' ? '.' : ',';
  std::size_t end = text.find(decimalSeparator);
  if (end == std::string::npos || decimals == 0) end = text.size();
  const std::size_t begin = text[0] == '-' ? 1 : 0;
  // Marks are inserted every three digits leftward from the decimal separator (or from the end)
  // and never before a leading minus. For example, 1000 bytes gets a mark after its first digit.
  for (std::size_t at = end; at > begin + 3; at -= 3) text.insert(at - 3, 1, thousands);
  return text + kUnits[unit];
}

TTrendRecorder::TTrendRecorder(TArchiveSettings& settings, TTrendSamples& samples)
    : FSettings(settings), FSamples(samples) {}

TTrendRecorder::~TTrendRecorder() {
  // The callbacks are cleared first, so finishing a pending Save Trend and closing during
  // destruction raise no messages, logs or state changes.
  OnMessage = nullptr;
  OnStateChanged = nullptr;
  OnLog = nullptr;
  SaveTrendFinish();
  CloseFile();
}

void TTrendRecorder::Message(TRecorderMsgType type, const std::string& text) {
  if (OnMessage) OnMessage(type, text);
}

void TTrendRecorder::Log(const std::string& text) {
  if (OnLog) OnLog(text);
}

void TTrendRecorder::Changed() {
  if (OnStateChanged) OnStateChanged();
}

// ---- record file ----

std::string TTrendRecorder::BuildArchiveHeader() {
  const TCSV_FileSettings& csv = FSettings.CSV_FileSettings();
  const TDataFieldsMapping& fields = FSettings.DataFieldsMap();
  const bool units = FSettings.AttachUnitToDataFieldHeader();
  std::string header = kTimeStampTitle + " [" + csv.DateFormat() + " " + csv.TimeFormat() + "]";
  for (int i = 0; i < fields.GetCount(); ++i) {
    const TMappingDataFieldsItem& item = *fields.Item(i);
    // Inactive fields are skipped here just as in BuildArchiveRecord, so header columns and record
    // columns line up.
    if (!item.FieldActive()) continue;
    header += csv.ListItemSeparator();
    header += item.FieldValue();
    if (units && !item.FieldMUnit().empty()) header += " [" + item.FieldMUnit() + "]";
  }
  header += "\r\n";
  // Counts characters, not bytes. It feeds the free-space checks.
  FAktHeaderLength = Utf8Length(header);
  return header;
}

std::string TTrendRecorder::BuildArchiveRecord(int index) const {
  const TCSV_FileSettings& csv = FSettings.CSV_FileSettings();
  const TDataFieldsMapping& fields = FSettings.DataFieldsMap();
  const TDateTimeParts time = CivilTime(FSamples.Time(index));
  std::string record = csv.FormatDate(time) + " " + csv.FormatTime(time);
  for (int i = 0; i < fields.GetCount(); ++i) {
    if (!fields.Item(i)->FieldActive()) continue;
    // Field i takes series i. Fields beyond the sampled series are written as 0.
    const double value = i < FSamples.SeriesCount() ? FSamples.Value(i, index) : 0.0;
    record += csv.ListItemSeparator();
    record += FormatFixed(value, 3, csv.DecimalSeparator());
  }
  record += "\r\n";
  return record;
}

std::int64_t TTrendRecorder::ArchiveRecordSize() const {
  // A rough size of 10 bytes per field plus 20, counting inactive fields too. For example, 5
  // fields give 70 bytes.
  return static_cast<std::int64_t>(FSettings.DataFieldsMap().GetCount()) * 10 + 20;
}

// Snapshot of the counters that the disk has confirmed. SyncFailed and SaveTrendFail restore them.
void TTrendRecorder::MarkSynced() { FSynced = {FSavedRecordNum, FLastSavedRecordINum, FLastSavedTrendRecordINum}; }

bool TTrendRecorder::CloseFile() {
  const bool wasOpen = FFile.IsOpen();
  const bool ok = FFile.Close();
  // Clearing the header text makes the next PrepareArchiveFile open and check the file again.
  FAktHeaderStr.clear();
  // Closing a file that was not open counts as success and leaves the counters alone.
  if (!wasOpen) return true;
  if (ok) {
    MarkSynced();
  } else {
    // Quiet: a failed close is only logged and rolled back, with no user message.
    SyncFailed(FFile.LastError(), true);
  }
  return ok;
}

bool TTrendRecorder::SyncFile() {
  if (FFile.Flush()) {
    MarkSynced();
    return true;
  }
  SyncFailed(FFile.LastError(), false);
  return false;
}

void TTrendRecorder::SyncFailed(int error, bool quiet) {
  // What the disk did not confirm is not counted: a later Save Trend writes it again.
  FSavedRecordNum = FSynced.Saved;
  FLastSavedRecordINum = FSynced.LastSaved;
  FLastSavedTrendRecordINum = FSynced.LastTrend;
  const bool wasRecording = FRecordingOn;
  FRecordingOn = false;
  if (FFile.IsOpen()) {
    FFile.Close();
    FAktHeaderStr.clear();
  }
  Log(FAktFilePath + ": the records could not be flushed to the disk (" + std::strerror(error) + "); " +
      std::to_string(FSynced.Saved < 0 ? 0 : FSynced.Saved) + " records are saved." +
      (wasRecording ? " Recording stopped." : ""));
  if (!quiet) Message(rmt_Error, kSaveError);
  Changed();
}

// Logs any stale rewrites removed, then makes the file end on a whole line. An unexpected tail
// result returns false, which the caller reports as a write error.
bool TTrendRecorder::PrepareTail() {
  if (const int removed = FFile.RemovedStaleRewrites(); removed > 0)
    Log(FAktFilePath + ": " + std::to_string(removed) +
        (removed == 1 ? " unfinished rewrite left by an earlier run was removed."
                      : " unfinished rewrites left by earlier runs were removed."));
  std::int64_t cut = 0;
  switch (FFile.EndWithWholeLine(&cut)) {
    case TArchiveRecordFile::tr_Whole:
      return true;
    case TArchiveRecordFile::tr_CutBack:
      Log(FAktFilePath + ": the last line was cut off (" + std::to_string(cut) +
          " bytes after the last whole line); they were removed before appending.");
      return true;
    case TArchiveRecordFile::tr_LineEndAdded:
      Log(FAktFilePath + ": the file did not end with a line end; one was added before appending.");
      return true;
    default:
      return false;
  }
}

int TTrendRecorder::PrepareArchiveFile() {
  const bool headerOn = FSettings.IncludeDateFieldHeader();
  if (FFile.IsOpen()) {
    const std::string header = headerOn ? BuildArchiveHeader() : std::string();
    // Nothing to do when the expected header (or its absence) already matches the file.
    if (headerOn ? header == FAktHeaderStr : FAktHeaderStr.empty()) return afc_OK;
    // The header may change only while the file holds nothing else.
    if (FFile.Size() != static_cast<std::int64_t>(FAktHeaderStr.size())) {
      CloseFile();
      return afc_UnsuitableFormat;
    }
    // Works when header is empty too: a file holding only the old header then loses it.
    if (!FFile.ReplaceContent(header)) {
      CloseFile();
      return afc_WriteError;
    }
    FAktHeaderStr = header;
    // Rewrites of the whole trend start from here, behind the header.
    FSaveFileStreamOpenStartPoz = FFile.Position();
    return afc_OK;
  }

  FAktHeaderStr.clear();
  switch (FFile.Open(FAktFilePath)) {
    case TArchiveRecordFile::or_OpenFailed:
      return afc_OpenError;
    case TArchiveRecordFile::or_CreateFailed:
      return afc_CreateError;
    default:
      break;
  }
  // A new or empty file: a header is written if wanted, and all counters restart at -1.
  if (FFile.Size() == 0) {
    if (FFile.RemovedStaleRewrites() > 0) PrepareTail();  // only logs them
    if (headerOn) {
      const std::string header = BuildArchiveHeader();
      if (!FFile.ReplaceContent(header)) {
        CloseFile();
        return afc_WriteError;
      }
      FAktHeaderStr = header;
    }
    FSavedRecordNum = FLastSavedRecordINum = FLastSavedTrendRecordINum = -1;
    MarkSynced();
    FSaveFileStreamOpenStartPoz = FFile.Position();
    return afc_OK;
  }

  std::string line;
  if (!FFile.ReadFirstLine(line)) {
    CloseFile();
    return afc_ReadError;
  }
  // The built header ends with "\r\n", so one is added to the line read before comparing.
  line += "\r\n";
  if (headerOn) {
    const std::string header = BuildArchiveHeader();
    if (line != header) {
      CloseFile();
      return afc_UnsuitableFormat;
    }
    FAktHeaderStr = header;
  } else {
    // A file that starts with a header cannot take records without one.
    const auto separator = line.find(FSettings.CSV_FileSettings().ListItemSeparator());
    // A first line that has a separator and contains kTimeStampTitle is taken as a header and
    // refused.
    if (separator != std::string::npos) {
      const std::size_t examined = line.size() - (separator + 1);
      if (line.substr(0, examined).find(kTimeStampTitle) != std::string::npos) {
        CloseFile();
        return afc_UnsuitableFormat;
      }
    }
  }
  // Only a file that is taken is touched: appending starts behind its last whole line.
  if (!PrepareTail()) {
    CloseFile();
    return afc_WriteError;
  }
  // Appending and later rewrites start behind the file's last whole line.
  FSaveFileStreamOpenStartPoz = FFile.Position();
  return afc_OK;
}

int TTrendRecorder::WriteArchiveRecord(int index) {
  // A closed file gives afc_ReadError, and a failed write gives afc_CreateError. Callers treat any
  // code other than afc_OK as failure.
  if (!FFile.IsOpen()) return afc_ReadError;
  if (index < 0 || index >= FSamples.Count()) return afc_WriteError;
  const std::string record = BuildArchiveRecord(index);
  // The real length of the last record raises RecordBytes above the estimate when records are
  // longer.
  FLastRecordBytes = static_cast<std::int64_t>(record.size());
  return FFile.WriteRecord(record) ? afc_OK : afc_CreateError;
}

// ---- recording ----

bool TTrendRecorder::StartRecording() {
  // Returns the current state when already recording. Recording cannot start while a Save Trend
  // runs.
  if (FRecordingOn || FActualTrendSavingProgress) return FRecordingOn;
  if (!FSettings.WritesRecords()) return false;
  RefreshArchiveInfo();
  if (FAktualFreeSpaceSize < StopLevelBytes()) {
    CloseFile();
    Message(rmt_Error, kNoSpaceToStart);
    return false;
  }
  const int code = PrepareArchiveFile();
  if (code != afc_OK) {
    Message(rmt_Error, kStartNotPossible + "\r\n" + CodeMessage(code));
    return false;
  }
  FRecordingOn = true;
  // Refreshed again so the size includes a header just written.
  RefreshArchiveInfo();
  Changed();
  return true;
}

void TTrendRecorder::StopRecording() {
  if (FActualTrendSavingProgress || !FRecordingOn) return;
  FRecordingOn = false;
  // On failure SyncFailed has already raised Changed.
  if (SyncFile()) Changed();
}

void TTrendRecorder::SampleAdded() {
  if (!FRecordingOn || FActualTrendSavingProgress || !FSettings.WritesRecords()) return;
  // Uses the free space measured at the last refresh. Writing starts only after the check passes.
  if (FAktualFreeSpaceSize < StopLevelBytes()) {
    FRecordingOn = false;
    CloseFile();
    Message(rmt_Error, kNoSpaceToContinue);
    Changed();
    return;
  }
  // Also rewrites the header when the field settings changed while the file held only the header.
  const int code = PrepareArchiveFile();
  if (code != afc_OK) {
    FRecordingOn = false;
    Message(rmt_Error, CodeMessage(code));
    Changed();
    return;
  }
  const int index = FSamples.Count() - 1;
  // Skips a sample already written by Save Trend. For example, with index 9 saved and 10 samples,
  // index 9 is not written again.
  if (index <= FLastSavedRecordINum) return;
  if (WriteArchiveRecord(index) != afc_OK) {
    FRecordingOn = false;
    CloseFile();
    Message(rmt_Error, kSaveError);
    Changed();
    return;
  }
  FSavedRecordNum = NextCount(FSavedRecordNum);
  FLastSavedRecordINum = index;
  // SyncFailed has already stopped recording and reported the error.
  if (!SyncFile()) return;
  RefreshArchiveInfo();
  Changed();
}

// ---- Save Trend ----

bool TTrendRecorder::SaveTrendBegin() {
  // Refused while recording, while another save runs or when there are no samples.
  if (FRecordingOn || FActualTrendSavingProgress || FSamples.Empty()) return false;
  FActualTrendSavingProgress = true;
  Changed();
  if (!FSettings.WritesRecords()) {
    SaveTrendEnd(false);
    return false;
  }
  RefreshArchiveInfo();
  // For example, 100 samples with 40 saved give 60 records. The check needs 60 times the record
  // estimate plus the header length.
  const std::int64_t pending = FSamples.Count() - FSavedRecordNum;
  if (FAktualFreeSpaceSize < ArchiveRecordSize() * pending + FAktHeaderLength) {
    Message(rmt_Error, kNoSpaceForTrend);
    SaveTrendEnd(false);
    return false;
  }
  const int code = PrepareArchiveFile();
  if (code != afc_OK) {
    Message(rmt_Error, CodeMessage(code));
    SaveTrendEnd(false);
    return false;
  }
  int last = FLastSavedTrendRecordINum;
  const int max = FSamples.Count() - 1;
  // Every sample is already in the file, so the save ends without a message.
  if (last >= max) {
    SaveTrendEnd(false);
    return false;
  }
  if (last < FLastSavedRecordINum) {
    // Recording wrote records since the last Save Trend: the whole trend is written again from
    // where the file was prepared, into a new file that replaces the old one when complete.
    if (!FFile.BeginRewrite(FSaveFileStreamOpenStartPoz)) {
      CloseFile();
      Message(rmt_Error, kPositioningError);
      SaveTrendEnd(false);
      return false;
    }
    FSavedRecordNum = 0;
    last = -1;
  }
  // FSaveMax is fixed here, so samples added while the save runs are left for a later save.
  FSaveNext = last + 1;
  FSaveMax = max;
  FSaveWrote = false;
  return true;
}

bool TTrendRecorder::SaveTrendStep(int maxRecords) {
  if (!FActualTrendSavingProgress) return false;
  // Writes at most maxRecords records per call and advances the counters after each successful
  // write.
  for (int n = 0; n < maxRecords && FSaveNext <= FSaveMax; ++n, ++FSaveNext) {
    if (WriteArchiveRecord(FSaveNext) != afc_OK) {
      SaveTrendFail(kSaveError);
      return false;
    }
    FSavedRecordNum = NextCount(FSavedRecordNum);
    FLastSavedRecordINum = FLastSavedTrendRecordINum = FSaveNext;
    FSaveWrote = true;
  }
  // Returns true while records remain, after updating the size for progress display.
  if (FSaveNext <= FSaveMax) {
    FAktualFileSize = FFile.Size();
    Changed();
    return true;
  }
  // A rewrite replaces the record file only once all records are in it.
  if (FFile.RewriteInProgress() && !FFile.CommitRewrite()) {
    SaveTrendFail(kSaveError);
    return false;
  }
  if (!FFile.Flush()) {
    SyncFailed(FFile.LastError(), false);
    SaveTrendEnd(false);
    return false;
  }
  // The counters become the confirmed state only after the flush succeeds.
  MarkSynced();
  SaveTrendEnd(FSaveWrote);
  return false;
}

void TTrendRecorder::SaveTrendFinish() {
  // Runs batches of 4096 until SaveTrendStep reports done or failed.
  while (SaveTrendStep(4096)) {
  }
}

void TTrendRecorder::SaveTrendFail(const std::string& message) {
  // The counters roll back only for a rewrite. A failed append keeps what was counted, and
  // CloseFile then confirms it.
  if (FFile.RewriteInProgress()) {
    // Nothing of the rewrite reached the record file.
    FFile.AbortRewrite();
    FSavedRecordNum = FSynced.Saved;
    FLastSavedRecordINum = FSynced.LastSaved;
    FLastSavedTrendRecordINum = FSynced.LastTrend;
  }
  CloseFile();
  Message(rmt_Error, message);
  SaveTrendEnd(false);
}

void TTrendRecorder::SaveTrendEnd(bool wrote) {
  FActualTrendSavingProgress = false;
  FSaveMax = -1;
  FSaveNext = 0;
  RefreshArchiveInfo();
  Changed();
  // The success message appears only when at least one record was written.
  if (wrote) Message(rmt_Information, kTrendSaved);
}

bool TTrendRecorder::ClearDiagram() {
  // Refused while recording or saving, so no write ever reads cleared samples.
  if (FRecordingOn || FActualTrendSavingProgress) return false;
  FSavedRecordNum = FLastSavedRecordINum = FLastSavedTrendRecordINum = -1;
  MarkSynced();
  // What the file holds stays: a later Save Trend continues behind it.
  if (FFile.IsOpen()) FSaveFileStreamOpenStartPoz = FFile.Position();
  FSamples.Clear();
  RefreshArchiveInfo();
  Changed();
  return true;
}

void TTrendRecorder::ArchivePathChanged() {
  const std::string path = FSettings.FilePath();
  // The first call only stores the path. A later change to a new path finishes any pending save
  // into the old file before closing it.
  if (!FAktFilePath.empty() && path != FAktFilePath) {
    SaveTrendFinish();
    if (!CloseFile()) Message(rmt_Error, kSaveError);
    FSavedRecordNum = FLastSavedRecordINum = FLastSavedTrendRecordINum = -1;
    MarkSynced();
    FRecordingOn = false;
  }
  FAktFilePath = path;
  RefreshArchiveInfo();
  Changed();
}

// ---- archive information ----

std::string TTrendRecorder::FolderOfPath() const {
  // Without a path, free space is measured for the program's folder. A bare file name uses ".".
  if (FAktFilePath.empty()) return ProgramFolder();
  const auto slash = FAktFilePath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : FAktFilePath.substr(0, slash);
}

void TTrendRecorder::RefreshArchiveInfo() {
  if (FFile.IsOpen()) {
    FAktualFileSize = FFile.Size();
  } else {
    struct stat info {};
    // -1 when no path is set or the file cannot be stat'ed, and FileSizeText shows that as "-".
    FAktualFileSize = !FAktFilePath.empty() && ::stat(FAktFilePath.c_str(), &info) == 0 ? info.st_size : -1;
  }
  FAktualFreeSpaceSize = DiskFreeBytes(FolderOfPath());
  // Once, and only while it can still help: below the stop level the stop (or the refused start)
  // says it all.
  if (DiskFreeLow() && !FLowSpaceWarned && FAktualFreeSpaceSize >= StopLevelBytes()) {
    FLowSpaceWarned = true;
    Message(rmt_Warning, DiskRunningOutText());
  }
}

double TTrendRecorder::RecordsPerSecond() const {
  constexpr int kPaceIntervals = 60;
  const int last = FSamples.Count() - 1;
  if (last < 1) return 0.0;
  // Uses at most the last 60 intervals. For example, 61 samples 2 s apart give 60 / 120 = 0.5
  // records per second.
  const int first = std::max(0, last - kPaceIntervals);
  // Times are whole seconds: samples within one second count as a second's worth.
  const std::int64_t span = std::max<std::int64_t>(FSamples.Time(last) - FSamples.Time(first), 1);
  return static_cast<double>(last - first) / static_cast<double>(span);
}

// The larger of the estimate and the last record actually written.
std::int64_t TTrendRecorder::RecordBytes() const { return std::max(ArchiveRecordSize(), FLastRecordBytes); }

bool TTrendRecorder::DiskFreeLow() const {
  constexpr double kFewestRecords = 10;
  // At least 10 records' worth, or as many as the current pace fills over kLowSpaceHorizonSeconds.
  const double records = std::max(kFewestRecords, RecordsPerSecond() * kLowSpaceHorizonSeconds);
  // An unreadable figure (-1) never counts as low.
  return FAktualFreeSpaceSize >= 0 &&
         static_cast<double>(FAktualFreeSpaceSize) < records * static_cast<double>(RecordBytes()) + FAktHeaderLength;
}

std::string TTrendRecorder::DiskRunningOutText() const {
  const double bytesPerSecond = RecordsPerSecond() * static_cast<double>(RecordBytes());
  // Without a pace, for example with fewer than two samples, no time estimate is given.
  if (bytesPerSecond <= 0) return kDiskRunningOut;
  const double room = static_cast<double>(std::max<std::int64_t>(FAktualFreeSpaceSize - FAktHeaderLength, 0));
  // Truncated to whole minutes. For example, 600000 free bytes at 0.5 records/s of 100 bytes is 50
  // B/s, which gives 200 minutes.
  const long long minutes = static_cast<long long>(room / bytesPerSecond / 60.0);
  const std::string left = minutes < 1    ? std::string("less than a minute")
                           : minutes == 1 ? std::string("about a minute")
                                          : Format("about %d minutes", {minutes});
  return kDiskRunningOut + "\r\nAt the present pace the records fill the free space in " + left + ".";
}

std::string TTrendRecorder::SavedRecordsText() const {
  // "-" when no record has been saved to the current file.
  return FSavedRecordNum < 0 ? "-" : Format("%0.2d", {FSavedRecordNum});
}

std::string TTrendRecorder::FileSizeText() const {
  // An empty or unknown file shows "-".
  return FAktualFileSize <= 0 ? "-" : FormatByteSize(FAktualFileSize, FSettings.CSV_FileSettings().DecimalSeparator());
}

std::string TTrendRecorder::DiskFreeText() const {
  return FAktualFreeSpaceSize < 0 ? "-"
                                  : FormatByteSize(FAktualFreeSpaceSize, FSettings.CSV_FileSettings().DecimalSeparator());
}
