// hartsim: serves the simulated demo line on a pseudo-terminal, for end-to-end tests of the
// serial port code and for trying the program without hardware.
#include "option_parser.h"
#include "core/stop_signals.h"

#include "core/poll_event_loop.h"
#include "sim/demo_line.h"
#include "sim/sim_maker_instrument.h"
#include "sim/sim_modem.h"
#include "sim/sim_hart_ip_server.h"
#include "sim/sim_pty_server.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// hartIp of -1 means no HART-IP server, and turnaround of -1 keeps each instrument's own value;
// main tests both with >= 0.
struct Options {
  bool pty = false;
  int hartIp = -1;
  bool stdinQuit = false;
  bool paced = false;
  bool verbose = false;
  bool modem = false;
  bool steady = false;
  std::string modemFault;
  int turnaround = -1;
  std::vector<std::string> faults;
  std::vector<std::string> passwords;
};

// Used in the help text and in the unknown-kind message, so it must list exactly the names
// ApplyFault accepts.
const char kFaultKinds[] = "silent, busy, check-byte, drop-byte, noise, trailing";

// Always returns at least one part and keeps empty fields: "3:busy::2" gives "3", "busy", "", "2",
// and "" gives one empty part. On the last field, colon is npos, so the substr length runs to the
// end of the text.
std::vector<std::string> SplitAtColons(const std::string& text) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return parts;
}

// The instrument at the polling address written in `text`; null when there is none.
SimInstrument* AtAddress(SimLine& line, const std::string& text) {
  int address = 0;
  // Addresses 0 to 63 parse, but an address with no instrument on the line still yields null.
  return ParseNumber(text, 0, 63, address) ? line.ByPollingAddress(address) : nullptr;
}

// "ADDRESS:KIND[:AFTER[:COUNT]]": the instrument at the polling address shows the fault after
// AFTER clean answers, on COUNT answers (default: all). False with `error` set when it is wrong.
bool ApplyFault(SimLine& line, const std::string& fault, std::string& error) {
  const std::vector<std::string> parts = SplitAtColons(fault);
  int after = 0, count = -1;
  SimInstrument* instrument = nullptr;
  // The instrument is looked up inside the condition, so every malformed form gets the same
  // message. "2:noise:5:3" gives noise after 5 clean answers, on 3 answers.
  if (parts.size() < 2 || parts.size() > 4 || !(instrument = AtAddress(line, parts[0])) ||
      (parts.size() > 2 && !ParseNumber(parts[2], 0, 1000000, after)) ||
      (parts.size() > 3 && !ParseNumber(parts[3], 1, 1000000, count))) {
    error = "--fault " + fault + ": give ADDRESS:KIND[:AFTER[:COUNT]] with the polling address of an instrument of "
            "the demo line (0 to 5, 7).";
    return false;
  }
  // Each --fault sets only its own kind, so several kinds can pile up on one instrument. AFTER and
  // COUNT are shared, so the last --fault for an instrument decides them for all its kinds.
  SimFaults& f = instrument->Faults;
  const std::string& kind = parts[1];
  if (kind == "silent") f.Silent = true;
  else if (kind == "busy") f.Busy = true;
  else if (kind == "check-byte") f.WrongCheckByte = true;
  else if (kind == "drop-byte") f.DropByteAt = 8;
  else if (kind == "noise") f.NoiseBefore = {0x12, 0x34, 0x56};
  else if (kind == "trailing") f.TrailingBytes = {0x00, 0x00};
  else {
    error = "--fault " + fault + ": unknown fault \"" + kind + "\"; one of " + kFaultKinds + ".";
    return false;
  }
  f.AfterAnswers = after;
  f.Answers = count;
  return true;
}

// "ADDRESS:PIN": the maker's instrument at the polling address is locked with the password PIN
// (1 to 9999). False with `error` set when it is wrong.
bool ApplyPassword(SimLine& line, const std::string& lock, std::string& error) {
  const std::vector<std::string> parts = SplitAtColons(lock);
  // The size check short-circuits before parts[1] is read. A non-maker instrument fails the
  // dynamic_cast and gets the same message as a wrong address.
  auto* instrument = parts.size() == 2 ? dynamic_cast<SimMakerInstrument*>(AtAddress(line, parts[0])) : nullptr;
  int pin = 0;
  if (!instrument || !ParseNumber(parts[1], 1, 9999, pin)) {
    error = "--password " + lock + ": give ADDRESS:PIN with the polling address of one of the maker's instruments "
            "of the demo line (0 to 5) and a password from 1 to 9999.";
    return false;
  }
  // The range tops out at 9999, so the PIN fits in 16 bits.
  instrument->Password = static_cast<std::uint16_t>(pin);
  return true;
}

// The modem's fault by its name on the command line; false for an unknown name.
bool ModemFault(const std::string& name, SimModem::TFault& fault) {
  // An empty name means no fault, so leaving out --modem-fault is accepted.
  if (name.empty()) fault = SimModem::TFault::None;
  else if (name == "damaged") fault = SimModem::TFault::WrongCheckByte;
  else if (name == "short") fault = SimModem::TFault::Short;
  else if (name == "silent") fault = SimModem::TFault::Silent;
  else return false;
  return true;
}

void Declare(OptionParser& parser, Options& options) {
  parser.Flag("--pty", options.pty, "create a pseudo-terminal and serve the demo line on it");
  parser.Number("--hart-ip", "PORT", 0, 65535, options.hartIp,
                "serve the demo line over HART-IP (UDP and TCP) on 127.0.0.1:PORT (0: a free port)", "");
  parser.Flag("--stdin-quit", options.stdinQuit, "stop when standard input reaches end of file");
  parser.Flag("--paced", options.paced, "send answers byte by byte at 1200 bit/s instead of at once");
  parser.Number("--turnaround", "MS", 0, 10000, options.turnaround, "time between a request and its answer", "default 20");
  parser.Flag("--verbose", options.verbose, "log every request and answer to standard error");
  parser.Flag("--steady", options.steady, "the measured values stand still (for comparing runs)");
  parser.Flag("--modem", options.modem,
              "serve the line behind a simulated LNK-330 modem (its command interface answers at 38400 bit/s)");
  parser.Text("--modem-fault", "F", options.modemFault,
              "the modem answers damaged (F=damaged), cut-off (F=short) or no (F=silent) frames");
  parser.Repeated("--fault", "A:KIND[:AFTER[:COUNT]]", options.faults,
                  std::string("the instrument at polling address A shows a fault (") + kFaultKinds +
                      ") after AFTER clean answers, on COUNT answers (default: all)");
  parser.Repeated("--password", "A:PIN", options.passwords,
                  "the maker's instrument at polling address A is locked with the password PIN");
}

std::string Usage(const OptionParser& parser) {
  return "Usage: hartsim " + parser.Synopsis() +
         "\nServes a simulated HART line with several instruments on a pseudo-terminal (--pty) or over\n"
         "HART-IP on the loopback (--hart-ip); at least one of them is required.\n"
         "Standard output gets one line for each: first the path of the terminal to open, then the\n"
         "port name of the HART-IP server (hart-ip://127.0.0.1:PORT; hart-ip+tcp:// for TCP).\n\n" +
         parser.Help() + "\nhartsim stops on SIGTERM or SIGINT.\n";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  OptionParser parser;
  Declare(parser, options);
  const OptionParser::TResult parsed = parser.Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed == OptionParser::TResult::Help) {
    std::fputs(Usage(parser).c_str(), stdout);
    return 0;
  }
  // Only the first problem found is reported; each later check runs only while refusal is still
  // empty.
  std::string refusal = parsed == OptionParser::TResult::Error ? parser.Error() : std::string();
  SimModem::TFault modemFault = SimModem::TFault::None;
  if (refusal.empty() && !options.pty && options.hartIp < 0)
    refusal = "--pty or --hart-ip is required: hartsim serves its line on a pseudo-terminal or over HART-IP.";
  if (refusal.empty() && !ModemFault(options.modemFault, modemFault))
    refusal = "--modem-fault takes damaged, short or silent, not \"" + options.modemFault + "\".";
  if (!refusal.empty()) {
    std::fprintf(stderr, "hartsim: %s\n\n%s", refusal.c_str(), Usage(parser).c_str());
    // Status 2 means a command-line problem, 1 means a server could not open, and 0 comes from
    // help or a normal stop.
    return 2;
  }

  PollEventLoop loop;
  // SIGTERM and SIGINT end the loop with status 0, so the servers are still closed afterwards.
  StopSignals stop(loop, [&](int) { loop.Quit(0); });
  auto line = MakeDemoLine();
  if (options.turnaround >= 0)
    for (const auto& instrument : line->Instruments()) instrument->TurnaroundMs = options.turnaround;
  // Zeroing swing and noise on every variable of every instrument keeps readings identical between
  // runs.
  if (options.steady)
    for (const auto& instrument : line->Instruments())
      for (SimDeviceVariable& variable : instrument->Process.Variables) variable.Swing = variable.Noise = 0.0;
  std::string error;
  // Applying stops at the first bad fault. The password loop then does nothing, because error is
  // only filled on failure.
  for (const std::string& fault : options.faults) {
    if (!ApplyFault(*line, fault, error)) break;
  }
  for (const std::string& lock : options.passwords) {
    if (!error.empty() || !ApplyPassword(*line, lock, error)) break;
  }
  if (!error.empty()) {
    std::fprintf(stderr, "hartsim: %s\n", error.c_str());
    return 2;
  }

  // The pty server is built even without --pty, since only Open is conditional. Giving a modem
  // fault alone is enough to put the modem in front of the line.
  SimPtyServer server(loop, *line);
  SimModem modem(*line);
  modem.Fault = modemFault;
  if (options.modem || modemFault != SimModem::TFault::None) server.SetModem(&modem);
  server.Paced = options.paced;
  if (options.verbose) server.OnLog = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  if (options.pty) {
    if (!server.Open(error)) {
      std::fprintf(stderr, "hartsim: %s\n", error.c_str());
      return 1;
    }
    // The terminal path comes before the HART-IP line, matching the order the usage text promises
    // to readers of standard output.
    std::printf("%s\n", server.SlavePath().c_str());
  }
  SimHartIpServer hartIp(loop, *line);
  if (options.verbose) hartIp.OnLog = [](const std::string& text) { std::fprintf(stderr, "HART-IP %s\n", text.c_str()); };
  if (options.hartIp >= 0) {
    if (!hartIp.Open(options.hartIp, error)) {
      std::fprintf(stderr, "hartsim: %s\n", error.c_str());
      return 1;
    }
    std::printf("hart-ip://127.0.0.1:%d\n", hartIp.Port());
  }
  // The flush hands both lines to a pipe reader before the loop blocks.
  std::fflush(stdout);

  if (options.stdinQuit) {
    // End of file or a read error quits the loop; any data read is discarded.
    loop.WatchReadable(STDIN_FILENO, [&] {
      char buffer[256];
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) loop.Quit(0);
    });
  }
  // Returns the status passed to loop.Quit.
  const int code = loop.Run();
  server.Close();
  hartIp.Close();
  return code;
}
