#include "core/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Fail(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + std::strerror(err);
  return false;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file that `given` names in the end: symbolic links are followed, also to a file that does
// not exist yet (a relative target counts from the link's folder). False with the errno when a
// link cannot be read or the links go round in a circle.
bool FinalTarget(const std::string& given, std::string& path, int& err) {
  path = given;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0 || n >= static_cast<ssize_t>(sizeof target)) {
      err = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    const std::string next(target, static_cast<std::size_t>(n));
    path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
  }
  err = ELOOP;
  return false;
}

bool WriteAll(int fd, std::string_view contents) {
  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& givenPath, std::string_view contents, std::string* error) {
  if (givenPath.empty() || givenPath.back() == '/')
    return Fail(error, "Invalid file name \"" + givenPath + "\"", EINVAL);
  // A symbolic link keeps pointing at the file: the file it names is the one written, also when
  // it does not exist yet.
  std::string path;
  if (int err = 0; !FinalTarget(givenPath, path, err))
    return Fail(error, "Unable to follow the link \"" + givenPath + "\"", err);
  const std::string folder = FolderOf(path);
  // A short name of its own: a target whose name is as long as the folder allows still saves.
  std::string temp = folder + "/.save-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(error, "Unable to create a temporary file in \"" + folder + "\"", errno);

  // Keep the permissions of the file being replaced; a new file gets rw-r--r--.
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;

  const auto abandon = [&](int err, const std::string& what) {
    ::close(fd);
    ::unlink(temp.c_str());
    return Fail(error, what, err);
  };
  if (::fchmod(fd, mode) != 0) {
    const int err = errno;
    return abandon(err, "Unable to set the permissions of \"" + temp + "\"");
  }
  if (!WriteAll(fd, contents)) {
    const int err = errno;
    return abandon(err, "Unable to write \"" + temp + "\"");
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    return abandon(err, "Unable to flush \"" + temp + "\" to the disk");
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return Fail(error, "Unable to close \"" + temp + "\"", err);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return Fail(error, "Unable to replace \"" + path + "\"", err);
  }
  // Make the rename itself durable; a folder that cannot be synced does not undo the save.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& contents, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, "Unable to open \"" + path + "\"", errno);
  std::string data;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return Fail(error, "Unable to read \"" + path + "\"", err);
    }
    if (got == 0) break;
    data.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  contents = std::move(data);
  return true;
}
