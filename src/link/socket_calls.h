#pragma once
// The calls the HART-IP device makes to send on its socket, as one seam: the real ones go to the
// kernel, a test counts or refuses them.
#include <sys/types.h>

#include <cstddef>

class SocketCalls {
public:
  virtual ~SocketCalls() = default;

  // send(2): the bytes taken, or -1 with errno.
  virtual ssize_t Send(int fd, const void* data, std::size_t count, int flags);

  // The kernel's calls, shared by every device that is given no other.
  static SocketCalls& System();
};
