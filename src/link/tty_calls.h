#pragma once
// The calls the termios device makes on its tty to send a frame and to drive the modem lines, as
// one seam: the real ones go to the driver, a test puts a transmitter on virtual time behind it.
#include <sys/types.h>

#include <cstddef>

class TtyCalls {
public:
  virtual ~TtyCalls() = default;

  // write(2) on the non-blocking tty: the bytes taken, or -1 with errno.
  virtual ssize_t Write(int fd, const void* data, std::size_t count);
  // The bytes the driver still holds for sending (TIOCOUTQ), or -1 with errno.
  virtual int OutputQueue(int fd);
  // Whether the transmitter is empty, its shift register included (TIOCSERGETLSR): 1 empty,
  // 0 still sending, -1 with errno (ENOTTY or EINVAL: the driver cannot tell).
  virtual int TransmitterEmpty(int fd);
  // Sets or clears modem-line bits (TIOCMBIS/TIOCMBIC): 0, or -1 with errno.
  virtual int ModemLines(int fd, int bits, bool on);
  // tcflush(3): 0, or -1 with errno.
  virtual int Flush(int fd, int queue);

  // The calls to the driver, shared by every device that is given no other.
  static TtyCalls& Driver();
};
