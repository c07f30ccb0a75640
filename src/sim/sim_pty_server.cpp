/*
 * A pseudo-terminal is created, its slave side is set to raw 1200 bit/s, and the master side is
 * watched on the event loop. OnReadable reads each chunk the program wrote. It hands the chunk to
 * the modem with the slave's current settings, or straight to the line when there is no modem.
 * Send splits every answer into timed pieces, and one-shot timers write those pieces to the
 * master. The handles of pending timers are kept so that Close can stop them.
 */
#include "sim/sim_pty_server.h"

#include "core/format.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

SimPtyServer::SimPtyServer(EventLoop& loop, SimLine& line) : loop_(loop), line_(line) {}

SimPtyServer::~SimPtyServer() { Close(); }

bool SimPtyServer::Open(std::string& error) {
  // Reopening first releases the previous terminal, its watch and its pending timers.
  Close();
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
    Close();
    return false;
  }
  const char* name = ::ptsname(master_);
  slavePath_ = name ? name : "";
  // The server holds the slave side open itself.
  slave_ = slavePath_.empty() ? -1 : ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
  termios settings{};
  if (slave_ < 0 || ::tcgetattr(slave_, &settings) != 0) {
    error = std::string("cannot open the pseudo-terminal's slave side: ") + std::strerror(errno);
    Close();
    return false;
  }
  ::cfmakeraw(&settings);
  ::cfsetispeed(&settings, B1200);
  ::cfsetospeed(&settings, B1200);
  ::tcsetattr(slave_, TCSANOW, &settings);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  watch_ = loop_.WatchReadable(master_, [this] { OnReadable(); });
  return true;
}

void SimPtyServer::Close() {
  for (EventLoop::Handle timer : timers_) loop_.StopTimer(timer);
  timers_.clear();
  if (watch_) loop_.Unwatch(watch_);
  watch_ = 0;
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  slave_ = master_ = -1;
}

void SimPtyServer::OnReadable() {
  std::uint8_t buffer[512];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return;
  Log("RX " + HexDump(buffer, static_cast<std::size_t>(n)));
  const auto count = static_cast<std::size_t>(n);
  // The settings are read for every chunk, so a program that changes bit rate between writes
  // reaches the other modem interface.
  for (const SimAnswer& answer : modem_ ? modem_->Receive(buffer, count, loop_.NowMs(), SlaveSettings())
                                        : line_.Receive(buffer, count, loop_.NowMs()))
    Send(answer);
}

void SimPtyServer::Send(const SimAnswer& answer) {
  for (auto& [at, bytes] : SplitByTime(answer, Paced)) {
    // The handle lives in a shared_ptr because the callback must erase its own handle, which
    // exists only after StartTimer returns.
    auto handle = std::make_shared<EventLoop::Handle>(0);
    *handle = loop_.StartTimer(static_cast<int>(at), false, [this, handle, bytes = std::move(bytes)] {
      timers_.erase(*handle);
      // A timer that fires after Close writes nothing.
      if (master_ < 0) return;
      Log("TX " + HexDump(bytes.data(), bytes.size()));
      const ssize_t written = ::write(master_, bytes.data(), bytes.size());
      // A short write is only logged, not retried.
      if (written != static_cast<ssize_t>(bytes.size())) Log("TX incomplete");
    });
    timers_.insert(*handle);
  }
}

void SimPtyServer::Log(const std::string& text) {
  if (OnLog) OnLog(text);
}

SerialLineSettings SimPtyServer::SlaveSettings() const {
  SerialLineSettings s;
  termios tio{};
  if (slave_ < 0 || ::tcgetattr(slave_, &tio) != 0) return s;
  // Only these speeds are recognised; any other, including 1200, is reported as 1200.
  switch (::cfgetospeed(&tio)) {
    case B38400: s.BaudRate = 38400; break;
    case B57600: s.BaudRate = 57600; break;
    case B115200: s.BaudRate = 115200; break;
    case B9600: s.BaudRate = 9600; break;
    default: s.BaudRate = 1200; break;
  }
  // Any size other than CS7 counts as 8 data bits.
  s.DataBits = (tio.c_cflag & CSIZE) == CS7 ? 7 : 8;
  s.Parity = !(tio.c_cflag & PARENB) ? TSerialParity::None : (tio.c_cflag & PARODD) ? TSerialParity::Odd : TSerialParity::Even;
  s.StopBits = tio.c_cflag & CSTOPB ? 2 : 1;
  return s;
}
