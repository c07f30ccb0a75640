/*
 * Checks a typed device path in stages, cheapest first (absolute path, stat, character device,
 * then a real open and isatty), so each refusal carries the first reason met.
 */
#include "ports/serial_device_path.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CheckSerialDevicePath(const std::string& path, std::string& reason) {
  if (path.empty() || path.front() != '/') {
    reason = "type the whole path of the device, such as /dev/ttyUSB0";
    return false;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    reason = errno == ENOENT ? "there is no such device" : std::strerror(errno);
    return false;
  }
  if (!S_ISCHR(info.st_mode)) {
    reason = "it is not a serial device";
    return false;
  }
  // O_NONBLOCK keeps the open from waiting on modem lines and O_NOCTTY keeps the device from
  // becoming the controlling terminal; the descriptor is only probed and closed again.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    reason = error == EACCES ? "this account may not use it (it needs to be a member of the group \"dialout\")"
                             : std::strerror(error);
    return false;
  }
  const bool tty = ::isatty(fd) == 1;
  ::close(fd);
  if (!tty) reason = "it is not a serial device";
  return tty;
}
