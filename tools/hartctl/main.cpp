// hartctl: the HART line from the command line.
//   hartctl identify PORT [--from A] [--to B] [--timeout MS] [--gap MS] [--log]
// sends command 0 to each polling address of the range and prints one line per instrument.
#include "identify_sweep.h"
#include "line_ports.h"

#include "core/format.h"
#include "core/poll_event_loop.h"
#include "link/com_engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "Usage: hartctl identify PORT [options]\n"
    "Sends command 0 to each polling address and prints every instrument that answers.\n"
    "PORT is a serial device (e.g. /dev/ttyUSB0) or \"demo\" for the simulated demo line.\n"
    "\n"
    "  --from A       first polling address (default 0)\n"
    "  --to B         last polling address (default 15, at most 63)\n"
    "  --timeout MS   wait for the first answer byte (default 1000)\n"
    "  --gap MS       quiet time that ends an answer (default 500)\n"
    "  --retries N    repeats of an unanswered request (default 1, at most 9)\n"
    "  --log          write the communication log to standard error\n";

struct Options {
  std::string command, port;
  int from = 0, to = 15, timeout = 1000, gap = 500, retries = 1;
  bool log = false;
};

bool ParseNumber(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!*text || *end || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

bool Parse(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto number = [&](int low, int high, int& out) {
      if (i + 1 >= argc || !ParseNumber(argv[++i], low, high, out)) {
        error = Format("%s needs a number from %d to %d.", {arg, low, high});
        return false;
      }
      return true;
    };
    if (arg == "--from") {
      if (!number(0, 63, o.from)) return false;
    } else if (arg == "--to") {
      if (!number(0, 63, o.to)) return false;
    } else if (arg == "--timeout") {
      if (!number(1, 60000, o.timeout)) return false;
    } else if (arg == "--gap") {
      if (!number(1, 60000, o.gap)) return false;
    } else if (arg == "--retries") {
      if (!number(0, 9, o.retries)) return false;
    } else if (arg == "--log") {
      o.log = true;
    } else if (arg == "--help" || arg == "-h") {
      error.clear();
      return false;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "Unknown option " + arg + ".";
      return false;
    } else if (o.command.empty()) {
      o.command = arg;
    } else if (o.port.empty()) {
      o.port = arg;
    } else {
      error = "Unexpected argument " + arg + ".";
      return false;
    }
  }
  if (o.command != "identify") {
    error = o.command.empty() ? "No command given." : "Unknown command " + o.command + ".";
    return false;
  }
  if (o.port.empty()) {
    error = "No port given.";
    return false;
  }
  if (o.from > o.to) {
    error = "--from must not be above --to.";
    return false;
  }
  return true;
}

// Communication log lines on standard error.
class StderrLog : public TLogSink {
public:
  void Add_Log(const std::string& className, const std::string& message, LogClass_Type) override {
    std::fprintf(stderr, "%-8s %s\n", className.c_str(), message.c_str());
  }
};

std::string Hex6(std::uint32_t value) { return Format("%0.6x", {value}); }

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!Parse(argc, argv, options, error)) {
    if (!error.empty()) std::fprintf(stderr, "hartctl: %s\n\n", error.c_str());
    std::fputs(kUsage, error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }

  PollEventLoop loop;
  LinePorts ports(loop);
  TComEngine engine(loop, ports.Factory());
  StderrLog log;
  if (options.log) engine.SetLogForm(&log);
  engine.SetPort(options.port);
  engine.SetWaitTimeout(options.timeout);
  engine.SetGapTime(options.gap);
  engine.SetMaxRetryCount(options.retries);
  engine.Open();
  if (!engine.Connected()) {
    const std::string reason = engine.ComPort().LastOpenError();
    std::fprintf(stderr, "hartctl: cannot open port %s%s%s\n", options.port.c_str(),
                 reason.empty() ? "." : ": ", reason.c_str());
    return 1;
  }

  int found = 0;
  IdentifySweep sweep(loop, engine, options.from, options.to);
  sweep.OnFound = [&](int address, const THART_Generic& instrument) {
    const TDeviceIdentData& id = instrument.GetDeviceIdentData();
    std::printf("address=%d manufacturer=%u device_type=%u device_id=%s hart=%d\n", address,
                static_cast<unsigned>(id.GetFactoryID()), static_cast<unsigned>(id.GetTypeID()),
                Hex6(id.GetDevID()).c_str(), static_cast<int>(id.GetDeviceHARTRev()));
    std::fflush(stdout);
    ++found;
  };
  sweep.OnFinished = [&](const std::string& failure) {
    if (!failure.empty()) {
      std::string text = failure;
      for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
      std::fprintf(stderr, "hartctl: %s\n", text.c_str());
      loop.Quit(1);
      return;
    }
    std::fprintf(stderr, "%d instrument(s) found at polling addresses %d to %d.\n", found, options.from, options.to);
    loop.Quit(0);
  };
  sweep.Start();
  const int code = loop.Run();
  engine.Close();
  return code;
}
