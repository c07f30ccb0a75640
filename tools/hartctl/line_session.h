#pragma once
// What every hartctl command needs: the event loop, the port (a tty or the demo line), the
// engine with the network's timing, the network object, and a plain report of what went wrong.
#include "sim/line_ports.h"

#include "core/poll_event_loop.h"
#include "link/com_engine.h"
#include "network/hart_network.h"
#include "network/node_network_settings_holder.h"

#include <string>

struct LineOptions {
  std::string Port;
  int WaitTimeout = TNodeNetworkSettingsHolder::kDefaultCycleTime;
  int GapTime = TNodeNetworkSettingsHolder::kDefaultGapTime;
  bool Log = false;
};

class LineSession {
public:
  explicit LineSession(const LineOptions& options);
  ~LineSession();

  // Opens the port; false (after saying why on standard error) when it cannot be opened.
  bool Open();
  // Ends the command with `code`, first printing `error` (if any) on standard error.
  void Fail(const std::string& error, int code = 1);
  int Run() { return Loop.Run(); }

  PollEventLoop Loop;
  THARTNetwork Network{Loop, 1};

private:
  class StderrLog : public TLogSink {
  public:
    void Add_Log(const std::string& className, const std::string& message, LogClass_Type) override;
  };

  LineOptions options_;
  LinePorts ports_{Loop};
  TComEngine engine_{Loop, ports_.Factory()};
  StderrLog log_;
};

// "\r\n" of the program's texts as a blank, for one-line messages.
std::string OneLine(std::string text);
