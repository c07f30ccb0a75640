// hartsim: serves the simulated demo line on a pseudo-terminal, for end-to-end tests of the
// serial port code and for trying the program without hardware.
#include "core/poll_event_loop.h"
#include "sim/demo_line.h"
#include "sim/sim_modem.h"
#include "sim/sim_pty_server.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "Usage: hartsim --pty [options]\n"
    "Serves a simulated HART line with several instruments on a pseudo-terminal.\n"
    "The first line written to standard output is the path of the terminal to open.\n"
    "\n"
    "  --pty             create a pseudo-terminal and serve the demo line on it\n"
    "  --stdin-quit      stop when standard input reaches end of file\n"
    "  --paced           send answers byte by byte at 1200 bit/s instead of at once\n"
    "  --turnaround MS   time between a request and its answer (default 20)\n"
    "  --verbose         log every request and answer to standard error\n"
    "  --modem           serve the line behind a simulated LNK-330 modem (its command\n"
    "                    interface answers at 38400 bit/s)\n"
    "  --modem-fault F   the modem answers damaged (F=damaged), cut-off (F=short) or no\n"
    "                    (F=silent) frames\n"
    "  --help            show this text\n"
    "\n"
    "hartsim stops on SIGTERM or SIGINT.\n";

struct Options {
  bool pty = false;
  bool stdinQuit = false;
  bool paced = false;
  bool verbose = false;
  bool modem = false;
  SimModem::TFault modemFault = SimModem::TFault::None;
  int turnaround = -1;
};

bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--pty") {
      options.pty = true;
    } else if (arg == "--stdin-quit") {
      options.stdinQuit = true;
    } else if (arg == "--paced") {
      options.paced = true;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--modem") {
      options.modem = true;
    } else if (arg == "--modem-fault" && i + 1 < argc) {
      const std::string fault = argv[++i];
      if (fault == "damaged") options.modemFault = SimModem::TFault::WrongCheckByte;
      else if (fault == "short") options.modemFault = SimModem::TFault::Short;
      else if (fault == "silent") options.modemFault = SimModem::TFault::Silent;
      else return false;
      options.modem = true;
    } else if (arg == "--turnaround" && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 0 || value > 10000) return false;
      options.turnaround = static_cast<int>(value);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!Parse(argc, argv, options) || !options.pty) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  const int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (signals < 0) {
    std::perror("hartsim: signalfd");
    return 1;
  }

  PollEventLoop loop;
  auto line = MakeDemoLine();
  if (options.turnaround >= 0)
    for (const auto& instrument : line->Instruments()) instrument->TurnaroundMs = options.turnaround;

  SimPtyServer server(loop, *line);
  SimModem modem(*line);
  modem.Fault = options.modemFault;
  if (options.modem) server.SetModem(&modem);
  server.Paced = options.paced;
  if (options.verbose) server.OnLog = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  std::string error;
  if (!server.Open(error)) {
    std::fprintf(stderr, "hartsim: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", server.SlavePath().c_str());
  std::fflush(stdout);

  loop.WatchReadable(signals, [&] {
    signalfd_siginfo info;
    if (read(signals, &info, sizeof info) > 0) loop.Quit(0);
  });
  if (options.stdinQuit) {
    loop.WatchReadable(STDIN_FILENO, [&] {
      char buffer[256];
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) loop.Quit(0);
    });
  }
  const int code = loop.Run();
  server.Close();
  close(signals);
  return code;
}
