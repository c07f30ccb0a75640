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
#include <cstring>

namespace {

// Longest wait for the tty to take more bytes of a frame, or to empty its transmitter after the
// frame's expected end.
constexpr int kWriteStallMs = 2000;

bool DriverCannotTell(int error) { return error == ENOTTY || error == EINVAL; }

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

TermiosSerialDevice::TermiosSerialDevice(EventLoop& loop, TtyCalls& calls, std::string lockDirectory)
    : loop_(loop),
      calls_(calls),
      lock_(std::move(lockDirectory)),
      self_(std::make_shared<TermiosSerialDevice*>(this)) {}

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
  // A port another process holds is refused before it is opened: opening a real port can
  // already change its lines.
  if (!lock_.TakeLockFile(name, error)) return false;
  const auto fail = [&](int fd, std::string text) {
    if (fd >= 0) ::close(fd);
    lock_.Release();
    error = std::move(text);
    return false;
  };
  const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // An exclusive tty refuses everyone but root. The lock file is ours by now, so only a lock
    // on the device can name the holder.
    if (errno == EBUSY) return fail(-1, PortLock::InUseText(name, PortLock::FindHolder(name, "").value_or(TPortHolder{})));
    return fail(-1, "Cannot open " + name + ": " + std::strerror(errno));
  }
  if (!::isatty(fd)) return fail(fd, name + " is not a serial port.");
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return fail(fd, "Cannot open " + name + ": " + std::strerror(errno));
  std::string refusal;
  if (!lock_.LockDescriptor(name, fd, refusal)) return fail(fd, refusal);
  // Exclusive use: a second program opening the port would write into our transactions.
  if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL)
    return fail(fd, "Cannot open " + name + " exclusively: " + std::strerror(errno));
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
  calls_.Flush(fd_, TCIOFLUSH);
  watch_ = loop_.WatchReadable(fd_, [this] { Readable(); });
  return true;
}

void TermiosSerialDevice::Close() {
  EndSend();
  // Neither line stays raised after the program lets go of the port.
  ModemLines(TIOCM_RTS | TIOCM_DTR, false);
  dtr_ = false;
  if (watch_) loop_.Unwatch(watch_);
  watch_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  lock_.Release();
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
  if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return false;
  line_ = settings;
  return true;
}

bool TermiosSerialDevice::ModemLines(int bits, bool on) {
  if (!IsOpen()) return false;
  if (calls_.ModemLines(fd_, bits, on) == 0) return true;
  return DriverCannotTell(errno);  // a pty has no modem lines
}

void TermiosSerialDevice::SetDTR(bool on) {
  if (!IsOpen()) return;
  dtr_ = on;
  ModemLines(TIOCM_DTR, on);
}

int TermiosSerialDevice::LineTimeMs(std::int64_t bytes) const {
  const int bits = 1 + line_.DataBits + (line_.Parity == TSerialParity::None ? 0 : 1) + line_.StopBits;
  const std::int64_t rate = std::max(1, line_.BaudRate);
  return static_cast<int>((bytes * bits * 1000 + rate - 1) / rate);
}

int TermiosSerialDevice::Write(const std::uint8_t* data, int count) {
  if (!IsOpen() || !data || count <= 0) return 0;
  if (sending_) {
    Report(TSerialErrorKind::Other, "A frame was not written: the one before it is still being sent", EBUSY);
    return 0;
  }
  ModemLines(TIOCM_RTS, true);
  sending_ = true;
  frame_.assign(data, data + count);
  taken_ = 0;
  sendStartMs_ = loop_.NowMs();
  if (const int failure = WriteSome()) {
    EndSend();
    Report(TSerialErrorKind::WriteFailed, "WriteFile function failed", failure);
    return 0;
  }
  if (taken_ < frame_.size()) {
    writableWatch_ = loop_.WatchWritable(fd_, [this] { Writable(); });
    StartSendTimer(kWriteStallMs, &TermiosSerialDevice::SendStalled);
  } else {
    AwaitTransmitterEmpty();
  }
  return count;
}

int TermiosSerialDevice::WriteSome() {
  while (taken_ < frame_.size()) {
    const ssize_t n = calls_.Write(fd_, frame_.data() + taken_, frame_.size() - taken_);
    if (n > 0) {
      taken_ += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return 0;  // full: wait for room
    return errno;
  }
  return 0;
}

void TermiosSerialDevice::Writable() {
  if (!sending_) return;
  const std::size_t before = taken_;
  if (const int failure = WriteSome()) {
    SendFailed(failure);
    return;
  }
  if (taken_ == frame_.size()) {
    loop_.Unwatch(writableWatch_);
    writableWatch_ = 0;
    AwaitTransmitterEmpty();
  } else if (taken_ > before) {
    StartSendTimer(kWriteStallMs, &TermiosSerialDevice::SendStalled);  // it moves: a new stall time
  }
}

void TermiosSerialDevice::AwaitTransmitterEmpty() {
  // The bytes still queued need their time on the line, and the frame as a whole cannot leave
  // faster than the rate allows.
  const std::int64_t now = loop_.NowMs();
  const int queued = calls_.OutputQueue(fd_);
  const std::int64_t frameBytes = static_cast<std::int64_t>(frame_.size());
  const std::int64_t end = std::max(now + LineTimeMs(queued < 0 ? frameBytes : queued), sendStartMs_ + LineTimeMs(frameBytes));
  giveUpMs_ = end + kWriteStallMs;
  queueEmptySinceMs_ = -1;
  StartSendTimer(static_cast<int>(end - now), &TermiosSerialDevice::CheckTransmitterEmpty);
}

void TermiosSerialDevice::CheckTransmitterEmpty() {
  if (!sending_) return;
  const std::int64_t now = loop_.NowMs();
  bool empty = false;
  const int state = calls_.TransmitterEmpty(fd_);
  if (state >= 0) {
    empty = state == 1;
  } else if (!DriverCannotTell(errno)) {
    SendFailed(errno);
    return;
  } else {
    // No line status: an empty output queue, then one more character time for the byte in the
    // shift register, and never before the whole frame's time.
    const int queued = calls_.OutputQueue(fd_);
    if (queued < 0 && !DriverCannotTell(errno)) {
      SendFailed(errno);
      return;
    }
    if (queued > 0)
      queueEmptySinceMs_ = -1;
    else if (queueEmptySinceMs_ < 0)
      queueEmptySinceMs_ = now;
    empty = queueEmptySinceMs_ >= 0 && now >= queueEmptySinceMs_ + LineTimeMs(1) &&
            now >= sendStartMs_ + LineTimeMs(static_cast<std::int64_t>(frame_.size()) + 1);
  }
  if (empty) {
    const int written = static_cast<int>(frame_.size());
    EndSend();
    if (OnWriteDone) OnWriteDone(true, written);
    return;
  }
  if (now >= giveUpMs_) {
    SendFailed(ETIMEDOUT);
    return;
  }
  StartSendTimer(std::max(1, LineTimeMs(1)), &TermiosSerialDevice::CheckTransmitterEmpty);
}

void TermiosSerialDevice::StartSendTimer(int ms, void (TermiosSerialDevice::*step)()) {
  if (sendTimer_) loop_.StopTimer(sendTimer_);
  sendTimer_ = loop_.StartTimer(std::max(0, ms), false, [this, step] {
    sendTimer_ = 0;
    (this->*step)();
  });
}

void TermiosSerialDevice::SendStalled() { SendFailed(ETIMEDOUT); }

void TermiosSerialDevice::SendFailed(int error) {
  const int written = static_cast<int>(taken_);
  EndSend();
  // Reported after OnWriteDone, since the report is posted.
  Report(TSerialErrorKind::WriteFailed, "WriteFile function failed", error);
  if (OnWriteDone) OnWriteDone(false, written);
}

void TermiosSerialDevice::EndSend() {
  if (!sending_) return;
  sending_ = false;
  if (writableWatch_) loop_.Unwatch(writableWatch_);
  writableWatch_ = 0;
  if (sendTimer_) loop_.StopTimer(sendTimer_);
  sendTimer_ = 0;
  frame_.clear();
  taken_ = 0;
  ModemLines(TIOCM_RTS, false);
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
  if (output) EndSend();  // the frame's bytes are thrown away: nothing is left to wait for
  const int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : output ? TCOFLUSH : -1;
  if (which >= 0 && calls_.Flush(fd_, which) != 0 && !DriverCannotTell(errno))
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
    // In raw mode (VMIN = VTIME = 0) a drained tty reads 0 bytes, which is not an end of file,
    // even on the first read: a purge in this loop turn (a discarded transaction, a stop,
    // another listener) may have emptied the input after poll saw it. Whether the line hung up
    // is asked below.
    if (n == 0) break;
    lost = errno;
    break;
  }
  if (lost == 0) {
    // A hung-up tty reads 0 bytes too; only poll tells it from an empty one.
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
  EndSend();
  // Stop watching (the fd would stay readable for ever) and let the port go.
  if (watch_) loop_.Unwatch(watch_);
  watch_ = 0;
  ::close(fd_);
  fd_ = -1;
  lock_.Release();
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
