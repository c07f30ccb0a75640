// hartctl: a HART line from the command line.
#include "commands.h"
#include "port_commands.h"
#include "file_commands.h"

#include "core/format.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char kUsage[] =
    "Usage:\n"
    "  hartctl scan PORT [--from A] [--to B] [options]\n"
    "      Detects the instruments at polling addresses A to B (default 0 to 15) and prints one line\n"
    "      per instrument: address, manufacturer, device type, device ID, HART revision, tag, and\n"
    "      whether this program supports it.\n"
    "  hartctl poll PORT --address N [--count K] [options]\n"
    "      Polls the instrument at polling address N and prints its primary value, unit, loop\n"
    "      current and percent of range once per turn (K turns, or until stopped).\n"
    "  hartctl record PORT --address N --out FILE [--count K | --seconds S] [options]\n"
    "      Polls the instrument at polling address N and appends one record per turn to the\n"
    "      record file FILE (as the trend window writes it: header line, then time stamp and\n"
    "      values), K records or for S seconds, or until stopped. An existing file is continued\n"
    "      when its header fits.\n"
    "  hartctl ports [--watch]\n"
    "      Lists the serial ports, the maker's modems among them and the demo line (see --help).\n"
    "  hartctl modem PORT [--set KEY=VALUE]... [--pin-file FILE]\n"
    "      Reads and changes the configuration of the maker's LNK-330 modem (see --help).\n"
    "  hartctl params|table|echomap PORT --address N ...   (see hartctl params --help)\n"
    "\n"
    "PORT is a serial device (e.g. /dev/ttyUSB0) or \"demo\" for the simulated demo line.\n"
    "Options:\n"
    "  --timeout MS   wait for the first answer byte (default 800)\n"
    "  --gap MS       quiet time that ends an answer (default 800)\n"
    "  --log          write the communication log to standard error\n";

bool ParseNumber(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!*text || *end || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

struct Parsed {
  std::string Command;
  ScanOptions Scan;
  PollOptions Poll;
  RecordOptions Record;
};

bool Parse(int argc, char** argv, Parsed& p, std::string& error) {
  LineOptions line;
  int from = 0, to = p.Scan.To, address = -1, count = -1, seconds = -1;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto number = [&](int low, int high, int& out) {
      if (i + 1 >= argc || !ParseNumber(argv[++i], low, high, out)) {
        error = Format("%s needs a number from %d to %d.", {arg, low, high});
        return false;
      }
      return true;
    };
    bool ok = true;
    if (arg == "--from")
      ok = number(0, 63, from);
    else if (arg == "--to")
      ok = number(0, 63, to);
    else if (arg == "--address")
      ok = number(0, 63, address);
    else if (arg == "--count")
      ok = number(1, 1000000, count);
    else if (arg == "--seconds")
      ok = number(1, 100000000, seconds);
    else if (arg == "--out" && i + 1 < argc)
      out = argv[++i];
    else if (arg == "--timeout")
      ok = number(1, 60000, line.WaitTimeout);
    else if (arg == "--gap")
      ok = number(1, 60000, line.GapTime);
    else if (arg == "--log")
      line.Log = true;
    else if (arg == "--help" || arg == "-h") {
      error.clear();
      return false;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "Unknown option " + arg + ".";
      return false;
    } else if (p.Command.empty()) {
      p.Command = arg;
    } else if (line.Port.empty()) {
      line.Port = arg;
    } else {
      error = "Unexpected argument " + arg + ".";
      return false;
    }
    if (!ok) return false;
  }
  if (p.Command != "scan" && p.Command != "poll" && p.Command != "record") {
    error = p.Command.empty() ? "No command given." : "Unknown command " + p.Command + ".";
    return false;
  }
  if (line.Port.empty()) {
    error = "No port given.";
    return false;
  }
  if (p.Command == "scan" && from > to) {
    error = "--from must not be above --to.";
    return false;
  }
  if (p.Command == "poll" && address < 0) {
    error = "poll needs --address.";
    return false;
  }
  if (p.Command == "record" && (address < 0 || out.empty() || (count > 0 && seconds > 0))) {
    error = "record needs --address and --out, and takes --count or --seconds, not both.";
    return false;
  }
  p.Record = RecordOptions{line, address, out, count, seconds};
  p.Scan = ScanOptions{line, from, to};
  p.Poll = PollOptions{line, address, count};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "modem") return RunModemCommand(argc - 1, argv + 1);
  if (argc > 1 && std::string(argv[1]) == "ports") return RunPortsCommand(argc - 1, argv + 1);
  if (argc > 1 && IsFileCommand(argv[1])) return RunFileCommand(argc, argv);
  Parsed parsed;
  std::string error;
  if (!Parse(argc, argv, parsed, error)) {
    if (!error.empty()) std::fprintf(stderr, "hartctl: %s\n\n", error.c_str());
    std::fputs(kUsage, error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  if (parsed.Command == "record") return RunRecord(parsed.Record);
  return parsed.Command == "scan" ? RunScan(parsed.Scan) : RunPoll(parsed.Poll);
}
