#pragma once
// What every hartctl command that talks to a line needs: the event loop, the port (a tty or the
// demo line), the engine with the network's timing, the network object, a plain report of what
// went wrong, and a clean stop on Ctrl+C or SIGTERM (the port closed, DTR and RTS dropped).
#include "sim/line_ports.h"
#include "option_parser.h"
#include "core/stop_signals.h"

#include "core/poll_event_loop.h"
#include "link/com_engine.h"
#include "network/hart_network.h"
#include "network/node_network_settings_holder.h"

#include <functional>
#include <string>

struct LineOptions {
  std::string Port;
  // -1: the default of the line's kind (known from the port's name).
  int WaitTimeout = -1;
  int GapTime = -1;
  int Tries = -1;  // tries at an address that does not answer (scan)
  bool Log = false;
  // Wait the gap time after every answer instead of ending it at its last byte.
  bool WaitGap = false;
};

// PORT and the line options (--timeout, --gap, --wait-gap, --log) of a command; --tries too
// for a scan.
void AddLineOptions(OptionParser& parser, LineOptions& options, bool withTries = false);
// The options left at -1 become the defaults of the port's kind.
void ResolveLineDefaults(LineOptions& options);

class LineSession {
public:
  explicit LineSession(const LineOptions& options);
  ~LineSession();

  // Opens the port; false (after saying why on standard error) when it cannot be opened.
  bool Open();
  // Ends the command with `code`, first printing `error` (if any) on standard error.
  void Fail(const std::string& error, int code = 1);
  // Runs until the command ends; the port is closed before it returns.
  int Run();

  // Ctrl+C or SIGTERM: the command says what it has and ends through Fail. Without a handler
  // the command ends with 128 + the signal number, as a shell reports a stopped program.
  std::function<void(int signal)> OnStop;
  // Ctrl+C or SIGTERM arrived and waits for the loop (work inside one step asks this).
  bool StopPending() const { return signals_.Pending(); }

  PollEventLoop Loop;
  THARTNetwork Network{Loop, 1};

private:
  // Prints the log with --log.
  class StderrLog : public TLogSink {
  public:
    void Add_Log(const std::string& className, const std::string& message, LogClass_Type) override;
    bool Print = false;
  };

  void Stop(int signal);
  void ClosePort();

  LineOptions options_;
  LinePorts ports_{Loop};
  TComEngine engine_{Loop, ports_.Factory()};
  StderrLog log_;
  StopSignals signals_{Loop, [this](int signal) { Stop(signal); }};
};

// "\r\n" of the program's texts as a blank, for one-line messages.
std::string OneLine(std::string text);
