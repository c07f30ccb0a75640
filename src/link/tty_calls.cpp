/*
 * Each call is passed straight to write(2), ioctl(2) or tcflush(3) on the given descriptor, so
 * results and errno come from the system unchanged.
 */
#include "link/tty_calls.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

ssize_t TtyCalls::Write(int fd, const void* data, std::size_t count) { return ::write(fd, data, count); }

int TtyCalls::OutputQueue(int fd) {
  int queued = 0;
  return ::ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : -1;
}

int TtyCalls::TransmitterEmpty(int fd) {
  unsigned int status = 0;
  if (::ioctl(fd, TIOCSERGETLSR, &status) != 0) return -1;
  // Only the TEMT bit of the line status counts; any other status bit is ignored.
  return (status & TIOCSER_TEMT) ? 1 : 0;
}

int TtyCalls::ModemLines(int fd, int bits, bool on) { return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits); }

int TtyCalls::Flush(int fd, int queue) { return ::tcflush(fd, queue); }

TtyCalls& TtyCalls::Driver() {
  static TtyCalls calls;
  return calls;
}
