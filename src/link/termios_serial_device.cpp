#include "link/termios_serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Longest wait for the tty to take more bytes during one write.
constexpr int kWriteStallMs = 2000;

// Unix98 pseudo-terminal slaves (majors 136-143) carry bytes, not bits: they have no parity or
// character size, and some refuse a request for them.
bool IsPseudoTerminal(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const unsigned int major = major(info.st_rdev);
  return major >= 136 && major <= 143;
}

speed_t SpeedOf(int baud) {
  switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
  }
}

}  // namespace

TermiosSerialDevice::TermiosSerialDevice(EventLoop& loop)
    : loop_(loop), self_(std::make_shared<TermiosSerialDevice*>(this)) {}

TermiosSerialDevice::~TermiosSerialDevice() {
  *self_ = nullptr;
  Close();
}

bool TermiosSerialDevice::Open(const std::string& name, std::string& error) {
  if (IsOpen()) Close();
  struct stat info {};
  if (name.empty() || ::stat(name.c_str(), &info) != 0) {
    error = "The port " + name + " does not exist.";
    return false;
  }
  if (!S_ISCHR(info.st_mode)) {
    error = name + " is not a serial port.";
    return false;
  }
  const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "Cannot open " + name + ": " + std::strerror(errno);
    return false;
  }
  if (!::isatty(fd)) {
    ::close(fd);
    error = name + " is not a serial port.";
    return false;
  }
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    error = "Cannot open " + name + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  // Exclusive use: a second program opening the port would write into our transactions.
  if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) {
    error = "Cannot open " + name + " exclusively: " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  input_.clear();
  // Raw line, 1200 8O1 until Configure says otherwise.
  SerialLineSettings defaults;
  if (!Configure(defaults)) {
    error = "Cannot set the line settings of " + name + ".";
    Close();
    return false;
  }
  ModemLines(TIOCM_RTS, false);
  dtr_ = false;
  ModemLines(TIOCM_DTR, false);
  ::tcflush(fd_, TCIOFLUSH);
  watch_ = loop_.WatchReadable(fd_, [this] { Readable(); });
  return true;
}

void TermiosSerialDevice::Close() {
  // Neither line stays raised after the program lets go of the port.
  ModemLines(TIOCM_RTS | TIOCM_DTR, false);
  dtr_ = false;
  if (watch_) loop_.Unwatch(watch_);
  watch_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  input_.clear();
}

bool TermiosSerialDevice::Configure(const SerialLineSettings& settings) {
  if (!IsOpen()) return false;
  const speed_t speed = SpeedOf(settings.BaudRate);
  if (speed == B0) return false;
  termios tio{};
  if (::tcgetattr(fd_, &tio) != 0) return false;
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
  tio.c_cflag |= CLOCAL | CREAD;
  switch (settings.DataBits) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    default: tio.c_cflag |= CS8; break;
  }
  switch (settings.Parity) {
    case TSerialParity::None: break;
    case TSerialParity::Odd: tio.c_cflag |= PARENB | PARODD; break;
    case TSerialParity::Even: tio.c_cflag |= PARENB; break;
    case TSerialParity::Mark: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case TSerialParity::Space: tio.c_cflag |= PARENB | CMSPAR; break;
  }
  if (settings.StopBits == 2) tio.c_cflag |= CSTOPB;
  if (IsPseudoTerminal(fd_)) {
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR);
    tio.c_cflag |= CS8;
  }
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  return ::tcsetattr(fd_, TCSANOW, &tio) == 0;
}

bool TermiosSerialDevice::ModemLines(int bits, bool on) {
  if (!IsOpen()) return false;
  if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return true;
  return errno == ENOTTY || errno == EINVAL;  // a pty has no modem lines
}

void TermiosSerialDevice::SetDTR(bool on) {
  if (!IsOpen()) return;
  dtr_ = on;
  ModemLines(TIOCM_DTR, on);
}

int TermiosSerialDevice::Write(const std::uint8_t* data, int count) {
  if (!IsOpen() || !data || count <= 0) return 0;
  ModemLines(TIOCM_RTS, true);
  int written = 0;
  int failure = 0;
  while (written < count) {
    const ssize_t n = ::write(fd_, data + written, static_cast<size_t>(count - written));
    if (n > 0) {
      written += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      failure = errno;
      break;
    }
    pollfd p{fd_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, kWriteStallMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      failure = ready == 0 ? ETIMEDOUT : errno;
      break;
    }
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      failure = EIO;
      break;
    }
  }
  if (failure == 0) ::tcdrain(fd_);
  ModemLines(TIOCM_RTS, false);
  if (failure != 0) {
    Report(TSerialErrorKind::WriteFailed, "WriteFile function failed", failure);
    return 0;
  }
  return written;
}

int TermiosSerialDevice::Read(std::uint8_t* buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  int n = 0;
  while (n < maxCount && !input_.empty()) {
    buffer[n++] = input_.front();
    input_.pop_front();
  }
  return n;
}

void TermiosSerialDevice::Purge(bool input, bool output) {
  if (!IsOpen()) return;
  if (input) input_.clear();
  const int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : output ? TCOFLUSH : -1;
  if (which >= 0 && ::tcflush(fd_, which) != 0 && errno != ENOTTY && errno != EINVAL)
    Report(TSerialErrorKind::PurgeFailed, "PurgeComm function failed", errno);
}

void TermiosSerialDevice::Readable() {
  if (!IsOpen()) return;
  const size_t before = input_.size();
  std::uint8_t chunk[256];
  int lost = 0;
  std::size_t dropped = 0;
  // A bounded number of reads per turn: a flooding line must not keep the loop here for ever
  // (the watch calls again while bytes remain).
  for (int turns = 0; turns < 64; ++turns) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      const std::size_t room = static_cast<std::size_t>(InputQueueSize) - input_.size();
      const std::size_t take = std::min(room, static_cast<std::size_t>(n));
      input_.insert(input_.end(), chunk, chunk + take);
      dropped += static_cast<std::size_t>(n) - take;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // In raw mode (VMIN = VTIME = 0) a drained tty reads 0 bytes, which is not an end of file.
    // Only a tty that was reported readable and yields nothing at all is taken as hung up, so
    // a dead line cannot keep the loop spinning.
    if (n == 0 && turns > 0) break;
    lost = n == 0 ? EIO : errno;
    break;
  }
  if (lost == 0) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) lost = EIO;
  }
  if (dropped > 0) {
    // As a driver overrun: the bytes are gone, but not without a word.
    Report(TSerialErrorKind::Other,
           ("Input queue overflow: " + std::to_string(dropped) + " received bytes were lost").c_str(), EOVERFLOW);
  }
  const int waiting = static_cast<int>(input_.size());
  if (waiting > static_cast<int>(before) && OnReceived) {
    // The handler may close or destroy the device.
    auto self = self_;
    OnReceived(waiting);
    if (!*self) return;
  }
  // EIO, ENXIO, ENODEV or a hang-up: the device is gone.
  if (lost != 0 && IsOpen()) PortLost(lost);
}

void TermiosSerialDevice::PortLost(int error) {
  // Stop watching (the fd would stay readable for ever) and let the port go.
  if (watch_) loop_.Unwatch(watch_);
  watch_ = 0;
  ::close(fd_);
  fd_ = -1;
  Report(TSerialErrorKind::ReadFailed, "ReadFile function failed", error);
}

void TermiosSerialDevice::Report(TSerialErrorKind kind, const std::string& message, int error) {
  SerialError report{kind, message, error, std::strerror(error)};
  std::weak_ptr<TermiosSerialDevice*> self = self_;
  loop_.Post([self, report] {
    auto alive = self.lock();
    if (!alive || !*alive) return;
    TermiosSerialDevice* device = *alive;
    if (device->OnError) device->OnError(report);
  });
}
