#pragma once
// The simulator's HART-IP server on a simulated line, in a child process of a benchmark, so that
// the benchmark's own process time counts only the client. The child ends when the pipe to it
// closes.
#include "core/poll_event_loop.h"
#include "sim/sim_hart_ip_server.h"
#include "sim/sim_line.h"

#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

// Starts the server on the line `makeLine` builds (in the child). The port (0 when it could not
// start); `child` is the child's pid and `toChild` the pipe end whose close ends it.
inline int StartHartIpServerChild(const std::function<std::unique_ptr<SimLine>()>& makeLine, pid_t& child,
                                  int& toChild) {
  int up[2], down[2];
  if (pipe(up) != 0 || pipe(down) != 0) return 0;
  child = fork();
  if (child == 0) {
    close(up[0]);
    close(down[1]);
    PollEventLoop loop;
    std::unique_ptr<SimLine> line = makeLine();
    SimHartIpServer server(loop, *line);
    std::string error;
    int port = server.Open(0, error) ? server.Port() : 0;
    if (write(up[1], &port, sizeof port) != sizeof port) _exit(1);
    loop.WatchReadable(down[0], [&] {
      char c;
      if (read(down[0], &c, 1) <= 0) loop.Quit(0);
    });
    loop.Run();
    _exit(0);
  }
  close(up[1]);
  close(down[0]);
  toChild = down[1];
  int port = 0;
  if (read(up[0], &port, sizeof port) != sizeof port) port = 0;
  close(up[0]);
  return port;
}
