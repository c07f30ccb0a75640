#pragma once
// The open record file of a trend: one writer at a time (an exclusive flock taken on open), every
// record written in one piece at the end of what the file holds, and a write that fails part-way
// cut back to the last whole record, so the file never ends in half a line. Records reach the
// disk (fdatasync) at most every kSyncIntervalMs, and at once on Flush(true) and Close.
//
// A rewrite of the records behind a position goes into a temporary file beside the record file
// that replaces it only when the rewrite completed: the records already on disk survive a rewrite
// that fails.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TArchiveRecordFile {
public:
  using TMonotonicMs = std::function<std::int64_t()>;
  static constexpr std::int64_t kSyncIntervalMs = 2000;
  static constexpr std::size_t kFirstLineLimit = 1024;

  // `clock` paces the flushes (steady clock by default).
  explicit TArchiveRecordFile(TMonotonicMs clock = {});
  ~TArchiveRecordFile();
  TArchiveRecordFile(const TArchiveRecordFile&) = delete;
  TArchiveRecordFile& operator=(const TArchiveRecordFile&) = delete;

  enum TOpenResult { or_Opened, or_Created, or_OpenFailed, or_CreateFailed };
  // Opens the file for reading and writing, or creates it; the position is at its end. Fails
  // when another writer holds it.
  TOpenResult Open(const std::string& path);
  bool IsOpen() const { return FFd >= 0; }
  const std::string& Path() const { return FPath; }
  // Current size in bytes; -1 while closed.
  std::int64_t Size() const;
  std::int64_t Position() const { return FPos; }

  // The first line within the first kFirstLineLimit bytes (a byte-order mark skipped, no line
  // end); false when nothing can be read.
  bool ReadFirstLine(std::string& line) const;
  // Makes `text` the whole content and moves the position behind it; false when it could not be
  // written (the file is then empty).
  bool ReplaceContent(std::string_view text);
  // Appends one record; false when it could not be written whole (nothing of it stays).
  bool WriteRecord(std::string_view record);
  // fdatasync when forced or when the last one is kSyncIntervalMs old.
  void Flush(bool force = false);
  void Close();

  // Rewrite: the content before `from` is copied to a temporary file beside the record file and
  // further records go there; Commit makes it the record file, Abort drops it.
  bool BeginRewrite(std::int64_t from);
  bool RewriteInProgress() const { return FRewriteFd >= 0; }
  bool CommitRewrite();
  void AbortRewrite();

private:
  std::int64_t Now() const;

  TMonotonicMs FClock;
  std::string FPath;
  int FFd = -1;
  std::int64_t FPos = 0;
  bool FDirty = false;
  std::int64_t FLastSyncMs = 0;
  std::string FRewritePath;
  int FRewriteFd = -1;
  std::int64_t FRewritePos = 0;
};
