#include "record/archive_record_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(sizeof buffer, length - at));
    const ssize_t n = ::pread(from, buffer, want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!WriteAllAt(to, std::string_view(buffer, static_cast<std::size_t>(n)), at)) return false;
    at += n;
  }
  return true;
}

}  // namespace

TArchiveRecordFile::TArchiveRecordFile(TMonotonicMs clock) : FClock(std::move(clock)) {}

TArchiveRecordFile::~TArchiveRecordFile() { Close(); }

std::int64_t TArchiveRecordFile::Now() const {
  if (FClock) return FClock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TArchiveRecordFile::TOpenResult TArchiveRecordFile::Open(const std::string& path) {
  Close();
  bool created = false;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    created = fd >= 0;
    if (fd < 0) return or_CreateFailed;
  }
  if (fd < 0) return or_OpenFailed;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !Lock(fd)) {
    ::close(fd);
    return created ? or_CreateFailed : or_OpenFailed;
  }
  FFd = fd;
  FPath = path;
  FPos = info.st_size;
  FDirty = false;
  FLastSyncMs = Now();
  return created ? or_Created : or_Opened;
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
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.empty()) return false;
  line = std::string(text.substr(0, text.find_first_of("\r\n")));
  return true;
}

bool TArchiveRecordFile::ReplaceContent(std::string_view text) {
  if (FFd < 0) return false;
  const bool ok = WriteAllAt(FFd, text, 0) && ::ftruncate(FFd, static_cast<off_t>(text.size())) == 0;
  if (!ok) {
    (void)::ftruncate(FFd, 0);
    FPos = 0;
    return false;
  }
  FPos = static_cast<std::int64_t>(text.size());
  FDirty = true;
  return true;
}

bool TArchiveRecordFile::WriteRecord(std::string_view record) {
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

void TArchiveRecordFile::Flush(bool force) {
  if (FFd < 0 || !FDirty || FRewriteFd >= 0) return;
  const std::int64_t now = Now();
  if (!force && now - FLastSyncMs < kSyncIntervalMs) return;
  ::fdatasync(FFd);
  FDirty = false;
  FLastSyncMs = now;
}

void TArchiveRecordFile::Close() {
  AbortRewrite();
  if (FFd < 0) return;
  Flush(true);
  ::close(FFd);  // releases the lock
  FFd = -1;
  FPos = 0;
  FPath.clear();
}

bool TArchiveRecordFile::BeginRewrite(std::int64_t from) {
  if (FFd < 0 || FRewriteFd >= 0 || from < 0) return false;
  std::string pattern = FPath + ".rewrite-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(FFd, &info) == 0) ::fchmod(fd, info.st_mode & 07777);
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
  if (::fdatasync(FRewriteFd) != 0 || ::rename(FRewritePath.c_str(), FPath.c_str()) != 0) {
    AbortRewrite();
    return false;
  }
  ::close(FFd);
  FFd = FRewriteFd;
  FPos = FRewritePos;
  FRewriteFd = -1;
  FRewritePath.clear();
  FDirty = false;
  FLastSyncMs = Now();
  return true;
}

void TArchiveRecordFile::AbortRewrite() {
  if (FRewriteFd < 0) return;
  ::close(FRewriteFd);
  ::unlink(FRewritePath.c_str());
  FRewriteFd = -1;
  FRewritePath.clear();
}
