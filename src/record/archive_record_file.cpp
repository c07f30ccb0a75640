/*
 * Keeps one record file open under a non-blocking exclusive flock and writes at positions it
 * tracks itself with pwrite, so FPos, FSyncedSize and FDirty alone decide where data goes and what
 * a failed flush cuts back to. A rewrite opens a second locked descriptor; while it exists,
 * WriteRecord goes there, Flush does nothing and EndWithWholeLine fails, and CommitRewrite renames
 * it over the record file. Open must come first; Close drops an unfinished rewrite. fdatasync and
 * close pass through replaceable calls for tests.
 */
#include "record/archive_record_file.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A function-local static, so the replaceable calls exist before any record file uses them,
// whatever the order of static initialization.
TRecordFileCalls& Calls() {
  static TRecordFileCalls calls;
  return calls;
}

int DataSync(int fd) { return Calls().DataSync ? Calls().DataSync(fd) : ::fdatasync(fd); }
int CloseFd(int fd) { return Calls().Close ? Calls().Close(fd) : ::close(fd); }

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<record file name>.rewrite-" followed by the six characters mkstemp puts there.
bool IsRewriteOf(const std::string& entry, const std::string& recordName) {
  const std::string prefix = recordName + TArchiveRecordFile::kRewriteInfix;
  // For "a.csv" the prefix "a.csv.rewrite-" has 14 characters, so only 20-character names that
  // begin with it match.
  return entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0;
}

bool WriteAllAt(int fd, std::string_view bytes, std::int64_t at) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool Lock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool CopyPrefix(int from, int to, std::int64_t length) {
  char buffer[65536];
  std::int64_t at = 0;
  while (at < length) {
    // At most 64 KiB per pass: a length of 100000 is copied as 65536 bytes, then 34464.
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(sizeof buffer, length - at));
    const ssize_t n = ::pread(from, buffer, want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 before the length is reached means the source is shorter than asked, which fails
    // the copy.
    if (n <= 0) return false;
    if (!WriteAllAt(to, std::string_view(buffer, static_cast<std::size_t>(n)), at)) return false;
    at += n;
  }
  return true;
}

}  // namespace

void SetRecordFileCallsForTesting(TRecordFileCalls calls) { Calls() = std::move(calls); }

TArchiveRecordFile::~TArchiveRecordFile() { Close(); }

TArchiveRecordFile::TOpenResult TArchiveRecordFile::Open(const std::string& path) {
  Close();
  bool created = false;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // Only a missing file is created; O_EXCL makes the create fail rather than take over a file that
  // appeared in between.
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    created = fd >= 0;
    if (fd < 0) return or_CreateFailed;
  }
  if (fd < 0) return or_OpenFailed;
  struct stat info {};
  // A directory, a device or a file another process holds locked is refused; a file this call just
  // made is reported as a failed create.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !Lock(fd)) {
    ::close(fd);
    return created ? or_CreateFailed : or_OpenFailed;
  }
  FFd = fd;
  FPath = path;
  FPos = FSyncedSize = info.st_size;
  FDirty = false;
  FLastError = 0;
  RemoveStaleRewrites();
  return created ? or_Created : or_Opened;
}

void TArchiveRecordFile::RemoveStaleRewrites() {
  // Only the holder of the record file rewrites it, and this process holds it now: a rewrite
  // file that no process holds was left by one that ended half-way.
  FRemovedStale = 0;
  const std::string folder = FolderOf(FPath);
  const std::string name = NameOf(FPath);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsRewriteOf(entry->d_name, name)) continue;
    const std::string stale = folder + "/" + entry->d_name;
    const int fd = ::open(stale.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat info {};
    // A rewrite still locked by a running process fails Lock and stays; only files actually
    // unlinked are counted.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && Lock(fd) && ::unlink(stale.c_str()) == 0) ++FRemovedStale;
    ::close(fd);
  }
  ::closedir(dir);
}

std::int64_t TArchiveRecordFile::Size() const {
  struct stat info {};
  if (FFd < 0 || ::fstat(FFd, &info) != 0) return -1;
  return info.st_size;
}

bool TArchiveRecordFile::ReadFirstLine(std::string& line) const {
  if (FFd < 0) return false;
  char buffer[kFirstLineLimit];
  ssize_t n;
  do n = ::pread(FFd, buffer, sizeof buffer, 0);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  std::string_view text(buffer, static_cast<std::size_t>(n));
  // A UTF-8 byte-order mark is skipped; a file holding only that mark gives false.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.empty()) return false;
  // Without CR or LF in the bytes read, everything read (up to 1024 bytes less any mark) is the
  // line.
  line = std::string(text.substr(0, text.find_first_of("\r\n")));
  return true;
}

TArchiveRecordFile::TTailRepair TArchiveRecordFile::EndWithWholeLine(std::int64_t* removed) {
  if (removed) *removed = 0;
  if (FFd < 0 || FRewriteFd >= 0) return tr_Failed;
  const std::int64_t size = Size();
  if (size <= 0) return size == 0 ? tr_Whole : tr_Failed;
  // The last line end, looked for backwards in blocks.
  char buffer[4096];
  std::int64_t end = size, lineEnd = -1;
  bool last = true;
  while (end > 0 && lineEnd < 0) {
    // Blocks are read backwards from the end: a size of 10000 reads 5904..10000, then 1808..5904,
    // then 0..1808.
    const std::int64_t from = std::max<std::int64_t>(0, end - static_cast<std::int64_t>(sizeof buffer));
    ssize_t n;
    do n = ::pread(FFd, buffer, static_cast<std::size_t>(end - from), static_cast<off_t>(from));
    while (n < 0 && errno == EINTR);
    if (n != end - from) return tr_Failed;
    if (last && buffer[n - 1] == '\n') return tr_Whole;
    // Leaving the loop with lineEnd still -1 sends the code below to add just the LF.
    if (last && buffer[n - 1] == '\r') break;  // cut between CR and LF: only the LF is missing
    last = false;
    for (ssize_t i = n; i-- > 0;)
      if (buffer[i] == '\n') {
        lineEnd = from + i;
        break;
      }
    end = from;
  }
  if (lineEnd >= 0) {
    // The LF stays: a 120-byte file whose last LF sits at offset 99 is cut to 100 bytes, and 20
    // bytes are reported as removed.
    if (::ftruncate(FFd, static_cast<off_t>(lineEnd + 1)) != 0) return tr_Failed;
    if (removed) *removed = size - (lineEnd + 1);
    FPos = lineEnd + 1;
    // The synced size must never exceed the file's length, or a failing Flush would ftruncate the
    // file longer and pad it with zero bytes.
    FSyncedSize = std::min(FSyncedSize, FPos);
    FDirty = true;
    return tr_CutBack;
  }
  // A line whose CR came but not its LF, or one line without any end (a header cut before its
  // line end, say): the line is ended.
  char lastByte = 0;
  if (::pread(FFd, &lastByte, 1, static_cast<off_t>(size - 1)) != 1) return tr_Failed;
  // A trailing CR gets only the LF; otherwise CRLF is added, so a 30-byte file with no line end
  // becomes 32 bytes.
  const std::string_view ending = lastByte == '\r' ? std::string_view("\n") : std::string_view("\r\n");
  if (!WriteAllAt(FFd, ending, size)) {
    (void)::ftruncate(FFd, static_cast<off_t>(size));
    return tr_Failed;
  }
  FPos = size + static_cast<std::int64_t>(ending.size());
  FDirty = true;
  return tr_LineEndAdded;
}

bool TArchiveRecordFile::ReplaceContent(std::string_view text) {
  if (FFd < 0) return false;
  // The text is written over the old content from offset 0 and the file is then truncated, so a
  // shorter text leaves no old bytes behind.
  const bool ok = WriteAllAt(FFd, text, 0) && ::ftruncate(FFd, static_cast<off_t>(text.size())) == 0;
  if (!ok) {
    (void)::ftruncate(FFd, 0);
    FPos = FSyncedSize = 0;
    return false;
  }
  FSyncedSize = std::min(FSyncedSize, static_cast<std::int64_t>(text.size()));
  FPos = static_cast<std::int64_t>(text.size());
  FDirty = true;
  return true;
}

bool TArchiveRecordFile::WriteRecord(std::string_view record) {
  // During a rewrite records go to the temporary file and advance its own position through the
  // reference, leaving the record file untouched.
  const int fd = FRewriteFd >= 0 ? FRewriteFd : FFd;
  std::int64_t& pos = FRewriteFd >= 0 ? FRewritePos : FPos;
  if (fd < 0) return false;
  if (!WriteAllAt(fd, record, pos)) {
    // Whatever part reached the file is cut off again: the file ends with a whole record.
    (void)::ftruncate(fd, static_cast<off_t>(pos));
    return false;
  }
  pos += static_cast<std::int64_t>(record.size());
  FDirty = true;
  return true;
}

bool TArchiveRecordFile::Flush() {
  if (FFd < 0 || !FDirty || FRewriteFd >= 0) return true;
  if (DataSync(FFd) != 0) {
    // What the disk holds of the unflushed part is unknown: it goes, so the file ends where the
    // last good flush left it (the caller writes those records again when it can).
    FLastError = errno;
    (void)::ftruncate(FFd, static_cast<off_t>(FSyncedSize));
    FPos = FSyncedSize;
    FDirty = false;
    return false;
  }
  FDirty = false;
  FSyncedSize = FPos;
  return true;
}

bool TArchiveRecordFile::Close() {
  AbortRewrite();
  if (FFd < 0) return true;
  bool ok = Flush();
  // CloseFd always runs, but its error is kept only when the flush succeeded, so LastError keeps
  // the flush's errno.
  if (CloseFd(FFd) != 0 && ok) {  // releases the lock; a share may report a lost write only here
    FLastError = errno;
    ok = false;
  }
  FFd = -1;
  FPos = FSyncedSize = 0;
  FPath.clear();
  return ok;
}

bool TArchiveRecordFile::BeginRewrite(std::int64_t from) {
  if (FFd < 0 || FRewriteFd >= 0 || from < 0) return false;
  std::string pattern = FPath + kRewriteInfix + "XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(FFd, &info) == 0) ::fchmod(fd, info.st_mode & 07777);
  // The lock stops RemoveStaleRewrites in any process from deleting the file while it is in use;
  // the prefix is copied to the same offsets.
  if (!Lock(fd) || !CopyPrefix(FFd, fd, from)) {
    ::close(fd);
    ::unlink(pattern.c_str());
    return false;
  }
  FRewriteFd = fd;
  FRewritePath = pattern;
  FRewritePos = from;
  return true;
}

bool TArchiveRecordFile::CommitRewrite() {
  if (FRewriteFd < 0) return false;
  // The rewrite file is synced before the rename so the name never points at unwritten data; on
  // failure it is removed and the record file stays as it was.
  if (DataSync(FRewriteFd) != 0 || ::rename(FRewritePath.c_str(), FPath.c_str()) != 0) {
    FLastError = errno;
    AbortRewrite();
    return false;
  }
  ::close(FFd);
  FFd = FRewriteFd;
  FPos = FSyncedSize = FRewritePos;
  FRewriteFd = -1;
  FRewritePath.clear();
  FDirty = false;
  return true;
}

void TArchiveRecordFile::AbortRewrite() {
  // Removing the temporary file leaves the record file and its position as they were before
  // BeginRewrite.
  if (FRewriteFd < 0) return;
  ::close(FRewriteFd);
  ::unlink(FRewritePath.c_str());
  FRewriteFd = -1;
  FRewritePath.clear();
}
