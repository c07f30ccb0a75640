#include "core/atomic_file.h"

#include <cerrno>
#include <cstdlib>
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

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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
  // A symbolic link keeps pointing at the file: the file it names is the one replaced.
  std::string path = givenPath;
  struct stat link {};
  if (::lstat(givenPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* resolved = ::realpath(givenPath.c_str(), nullptr)) {
      path = resolved;
      std::free(resolved);
    }
  }
  const std::string folder = FolderOf(path);
  std::string temp = folder + "/." + NameOf(path) + ".XXXXXX";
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
