#pragma once
// The open record file of a trend: one writer at a time (an exclusive flock taken on open), every
// record written in one piece at the end of what the file holds, and a write that fails part-way
// cut back to the last whole record, so the file never ends in half a line. Flush() makes what
// was written durable (fdatasync); when the disk does not take it (a full or failing share or
// stick often says so only there), the file is cut back to what the last good flush left and the
// failure is reported, so nothing is counted as saved that is not on the disk.
//
// A rewrite of the records behind a position goes into a temporary file beside the record file
// ("<name>.rewrite-XXXXXX", locked while in use) that replaces it only when the rewrite completed:
// the records already on disk survive a rewrite that fails. Such files left by a process that
// ended half-way (no process holds them) are removed when the record file is opened next.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TArchiveRecordFile {
public:
  static constexpr std::size_t kFirstLineLimit = 1024;
  static constexpr const char* kRewriteInfix = ".rewrite-";

  TArchiveRecordFile() = default;
  ~TArchiveRecordFile();
  TArchiveRecordFile(const TArchiveRecordFile&) = delete;
  TArchiveRecordFile& operator=(const TArchiveRecordFile&) = delete;

  enum TOpenResult { or_Opened, or_Created, or_OpenFailed, or_CreateFailed };
  // Opens the file for reading and writing, or creates it; the position is at its end. Fails
  // when another writer holds it. Removes the unfinished rewrites of earlier runs beside it.
  TOpenResult Open(const std::string& path);
  bool IsOpen() const { return FFd >= 0; }
  const std::string& Path() const { return FPath; }
  // Current size in bytes; -1 while closed.
  std::int64_t Size() const;
  std::int64_t Position() const { return FPos; }
  // Unfinished rewrites that the last Open removed.
  int RemovedStaleRewrites() const { return FRemovedStale; }

  // The first line within the first kFirstLineLimit bytes (a byte-order mark skipped, no line
  // end); false when nothing can be read.
  bool ReadFirstLine(std::string& line) const;

  // What EndWithWholeLine found at the end of the file.
  enum TTailRepair { tr_Whole, tr_CutBack, tr_LineEndAdded, tr_Failed };
  // Makes the file end with a line end before anything is appended: a last line that was cut
  // (power loss, another writer) is cut back to the line end before it, or, when the file holds
  // no line end at all, one is added. `removed`: the bytes cut off.
  TTailRepair EndWithWholeLine(std::int64_t* removed = nullptr);

  // Makes `text` the whole content and moves the position behind it; false when it could not be
  // written (the file is then empty).
  bool ReplaceContent(std::string_view text);
  // Appends one record; false when it could not be written whole (nothing of it stays).
  bool WriteRecord(std::string_view record);
  // Makes what was written durable. False when the disk did not take it: the file is then cut
  // back to what the last good flush left, and LastError() says why.
  bool Flush();
  bool Dirty() const { return FDirty; }
  // Flushes and closes (releasing the lock); false when the flush or the close failed.
  bool Close();
  // The errno of the last failed flush or close.
  int LastError() const { return FLastError; }

  // Rewrite: the content before `from` is copied to a temporary file beside the record file and
  // further records go there; Commit makes it the record file, Abort drops it.
  bool BeginRewrite(std::int64_t from);
  bool RewriteInProgress() const { return FRewriteFd >= 0; }
  bool CommitRewrite();
  void AbortRewrite();

private:
  void RemoveStaleRewrites();

  std::string FPath;
  int FFd = -1;
  std::int64_t FPos = 0;
  std::int64_t FSyncedSize = 0;  // what the last good flush (or the open) found on the disk
  bool FDirty = false;
  int FLastError = 0;
  int FRemovedStale = 0;
  std::string FRewritePath;
  int FRewriteFd = -1;
  std::int64_t FRewritePos = 0;
};

// Replaces fdatasync and close of the record files (tests make them fail as a full network share
// does); empty functions restore the system's. A replaced close must still close the descriptor.
struct TRecordFileCalls {
  std::function<int(int fd)> DataSync;
  std::function<int(int fd)> Close;
};
void SetRecordFileCallsForTesting(TRecordFileCalls calls);
