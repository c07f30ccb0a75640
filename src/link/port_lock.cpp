#include "link/port_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace {

// The lock files this process holds: a lock file naming this process that is not among them is
// left over from an earlier process that had the same PID.
std::mutex heldMutex;
std::set<std::string>& HeldHere() {
  static std::set<std::string> files;
  return files;
}

bool HeldByThisProcess(const std::string& file) {
  std::lock_guard<std::mutex> guard(heldMutex);
  return HeldHere().count(file) != 0;
}

bool Alive(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

std::string ProgramName(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The PID in a lock file: ten ASCII digits (with leading blanks) and a newline, or, as some old
// programs wrote it, a binary int of four bytes. 0 when there is none.
int LockFilePid(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  char text[32] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  if (*p >= '0' && *p <= '9') {
    const long pid = std::strtol(p, nullptr, 10);
    return pid > 0 && pid <= INT_MAX ? static_cast<int>(pid) : 0;
  }
  if (n == static_cast<ssize_t>(sizeof(int))) {
    int pid = 0;
    std::memcpy(&pid, text, sizeof pid);
    return pid;
  }
  return 0;
}

std::optional<TPortHolder> LockFileHolder(const std::string& file) {
  const int pid = LockFilePid(file);
  if (!Alive(pid)) return std::nullopt;
  if (pid == ::getpid() && !HeldByThisProcess(file)) return std::nullopt;
  return TPortHolder{pid, ProgramName(pid)};
}

// A process that holds a lock on the port's device file (flock, or a record lock), as the
// kernel lists it in /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 00:19:7 0 EOF".
std::optional<TPortHolder> DescriptorLockHolder(const std::string& port) {
  struct stat info {};
  if (::stat(port.c_str(), &info) != 0) return std::nullopt;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string id, kind, mode, access, where;
    int pid = 0;
    fields >> id >> kind;
    if (kind == "->") continue;  // a process waiting for the lock, not holding it
    fields >> mode >> access >> pid >> where;
    unsigned int devMajor = 0, devMinor = 0;
    unsigned long inode = 0;
    if (!fields || std::sscanf(where.c_str(), "%x:%x:%lu", &devMajor, &devMinor, &inode) != 3) continue;
    if (devMajor == major(info.st_dev) && devMinor == minor(info.st_dev) && inode == info.st_ino)
      return TPortHolder{pid, pid > 0 ? ProgramName(pid) : std::string()};
  }
  return std::nullopt;
}

}  // namespace

std::string PortLock::SystemDirectory() {
  for (const char* dir : {"/run/lock", "/var/lock"}) {
    struct stat info {};
    if (::stat(dir, &info) == 0 && S_ISDIR(info.st_mode) && ::access(dir, W_OK | X_OK) == 0) return dir;
  }
  return "";
}

PortLock::PortLock(std::string directory) : directory_(std::move(directory)) {}

PortLock::~PortLock() { Release(); }

std::string PortLock::LockFilePath(const std::string& port, const std::string& directory) {
  std::string path = port;
  if (char* resolved = ::realpath(port.c_str(), nullptr)) {
    path = resolved;
    std::free(resolved);
  }
  if (path.rfind("/dev/", 0) == 0) path.erase(0, 5);
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  for (char& c : path)
    if (c == '/') c = '_';
  return directory + "/LCK.." + path;
}

bool PortLock::TakeLockFile(const std::string& port, std::string& error) {
  Release();
  if (directory_.empty()) return true;
  const std::string file = LockFilePath(port, directory_);
  // The file is written whole under a name of its own and then linked to the lock's name, so
  // nobody ever reads a lock file without its PID.
  const std::string temp = directory_ + "/LTMP." + std::to_string(::getpid());
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return true;  // a folder we may not write to: the descriptor lock alone guards the port
  const bool written = ::write(fd, text, static_cast<std::size_t>(length)) == length;
  ::close(fd);
  bool taken = false;
  for (int attempt = 0; written && attempt < 3 && !taken; ++attempt) {
    if (::link(temp.c_str(), file.c_str()) == 0) {
      taken = true;
      break;
    }
    if (errno != EEXIST) break;
    if (const auto holder = LockFileHolder(file)) {
      ::unlink(temp.c_str());
      error = InUseText(port, *holder);
      return false;
    }
    // Its process is gone: the lock is taken over.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) break;
  }
  ::unlink(temp.c_str());
  if (taken) {
    lockFile_ = file;
    std::lock_guard<std::mutex> guard(heldMutex);
    HeldHere().insert(file);
  }
  return true;
}

bool PortLock::LockDescriptor(const std::string& port, int fd, std::string& error) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) return true;  // a file system without locks: the lock file stands alone
  error = InUseText(port, DescriptorLockHolder(port).value_or(TPortHolder{}));
  return false;
}

void PortLock::Release() {
  if (lockFile_.empty()) return;
  if (LockFilePid(lockFile_) == ::getpid()) ::unlink(lockFile_.c_str());
  std::lock_guard<std::mutex> guard(heldMutex);
  HeldHere().erase(lockFile_);
  lockFile_.clear();
}

std::optional<TPortHolder> PortLock::FindHolder(const std::string& port, const std::string& directory) {
  if (!directory.empty())
    if (auto holder = LockFileHolder(LockFilePath(port, directory))) return holder;
  return DescriptorLockHolder(port);
}

std::string PortLock::InUseText(const std::string& port, const TPortHolder& holder) {
  std::string who = "another program";
  if (holder.Pid > 0) who = "process " + std::to_string(holder.Pid) + (holder.Program.empty() ? "" : " (" + holder.Program + ")");
  return port + " is in use by " + who + ". Stop that program or choose another port.";
}
