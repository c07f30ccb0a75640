/*
 * Passes each send straight to the kernel through one shared instance.
 */
#include "link/socket_calls.h"

#include <sys/socket.h>

ssize_t SocketCalls::Send(int fd, const void* data, std::size_t count, int flags) { return ::send(fd, data, count, flags); }

SocketCalls& SocketCalls::System() {
  static SocketCalls calls;
  return calls;
}
