/*
 * Builds a line from the command options. Options left at -1 get the defaults of the port's kind,
 * and the engine takes those timings and a stderr log sink. The network is attached to the engine.
 * Open reports why a port fails. Run drives the loop until Fail calls Quit, then closes the port.
 * Signals go through Stop to the command's OnStop, or else straight to Fail.
 */
#include "line_session.h"

#include <csignal>
#include <cstdio>

std::string OneLine(std::string text) {
  // Each "\r\n" pair becomes one blank; a lone '\r' or '\n' is kept.
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
  return text;
}

namespace {

// "default by the line's kind: wired serial port 266, ...": one field of every kind's defaults.
template <class Field>
std::string DefaultsByKindText(Field TLineTiming::*field) {
  // The pointer-to-member reads the same timing field from every kind's defaults; the value is
  // cast to int for to_string.
  std::string text = "default by the line's kind: ";
  for (int k = 0; k < kLineKindCount; ++k) {
    const auto kind = static_cast<TLineKind>(k);
    if (k) text += ", ";
    text += std::string(LineKindName(kind)) + " " + std::to_string(static_cast<int>(LineKindDefaults(kind).*field));
  }
  return text;
}

}  // namespace

void ResolveLineDefaults(LineOptions& options) {
  const TLineTiming& kind = LineKindDefaults(LineKindOfPortName(options.Port));
  // Only fields still at -1 are replaced. Example: --timeout 500 stays 500, and an absent --gap
  // takes the kind's GapTime.
  if (options.WaitTimeout < 0) options.WaitTimeout = kind.FirstByteTimeout;
  if (options.GapTime < 0) options.GapTime = kind.GapTime;
  if (options.Tries < 0) options.Tries = kind.ScanTries;
}

void AddLineOptions(OptionParser& parser, LineOptions& options, bool withTries) {
  parser.Positional("PORT", options.Port, "a serial device (e.g. /dev/ttyUSB0), \"demo\" for the simulated demo line, or a HART-IP "
                    "device: hart-ip://HOST[:PORT] (UDP) or hart-ip+tcp://HOST[:PORT] (TCP), port 5094 by default");
  parser.Number("--timeout", "MS", 1, 60000, options.WaitTimeout, "wait for the first answer byte, in ms",
                DefaultsByKindText(&TLineTiming::FirstByteTimeout));
  parser.Number("--gap", "MS", 0, 60000, options.GapTime,
                "quiet time that ends an answer that never completes, and that the line must keep before a "
                "request after a stray or missing answer, in ms",
                DefaultsByKindText(&TLineTiming::GapTime));
  // Only a scan declares --tries; for other commands Tries stays -1 until ResolveLineDefaults
  // fills it in.
  if (withTries)
    parser.Number("--tries", "N", TNodeNetworkSettingsHolder::kMinScanTries, TNodeNetworkSettingsHolder::kMaxScanTries,
                  options.Tries, "how often an address that does not answer is asked",
                  DefaultsByKindText(&TLineTiming::ScanTries));
  parser.Flag("--wait-gap", options.WaitGap,
              "wait the gap time after every answer (by default an answer ends at its last byte)");
  parser.Flag("--log", options.Log, "write the communication log to standard error");
}

void LineSession::StderrLog::Add_Log(const std::string& className, const std::string& message, LogClass_Type) {
  if (Print) std::fprintf(stderr, "%-8s %s\n", className.c_str(), OneLine(message).c_str());
}

LineSession::LineSession(const LineOptions& options) : options_(options) {
  // Defaults are resolved before any value reaches the engine, so the engine never sees -1.
  ResolveLineDefaults(options_);
  log_.Print = options_.Log;
  engine_.SetLogForm(&log_);
  engine_.SetPort(options_.Port);
  engine_.SetWaitTimeout(options_.WaitTimeout);
  engine_.SetGapTime(options_.GapTime);
  const TLineTiming& kind = LineKindDefaults(LineKindOfPortName(options_.Port));
  // The repeat steps always come from the port's kind; no option overrides them.
  engine_.SetRepeatSteps(kind.RepeatWaitStepMs, kind.RepeatGapStepMs);
  engine_.SetEndAnswerAtLastByte(!options_.WaitGap);
  // The reason is appended in parentheses only when the engine gives one.
  engine_.OnComEngineTerminatedError = [this](TComEngine*, const std::string&, int) {
    Fail("The communication port disappeared or no longer exists!\r\nCheck the Modem and / or the communication port!" +
         (engine_.PortLossReason().empty() ? std::string() : " (" + engine_.PortLossReason() + ")"));
  };
  Network.SetComEngine(&engine_);
  Network.FOnlyFirstDetect = false;  // a scan lists every instrument of the range
  Network.FDetectTries = options_.Tries;
}

// Closing here also covers a session that is destroyed without ever running.
LineSession::~LineSession() { ClosePort(); }

bool LineSession::Open() {
  engine_.Open();
  if (engine_.Connected()) return true;
  // When the port gives no reason, the message ends with a period instead of ": reason".
  const std::string reason = engine_.ComPort().LastOpenError();
  std::fprintf(stderr, "hartctl: cannot open port %s%s%s\n", options_.Port.c_str(), reason.empty() ? "." : ": ",
               reason.c_str());
  return false;
}

void LineSession::Fail(const std::string& error, int code) {
  // A lost port ends the activity with the plain text first; the engine's report of the loss
  // follows and says it once, with the reason.
  const bool lostPortEcho = error == THARTNetwork::kPortLostText && engine_.TerminatedErrorOn();
  if (!error.empty() && !lostPortEcho) std::fprintf(stderr, "hartctl: %s\n", OneLine(error).c_str());
  // Quit makes Loop.Run return `code`, which Run passes on after closing the port.
  Loop.Quit(code);
}

int LineSession::Run() {
  const int code = Loop.Run();
  ClosePort();
  return code;
}

void LineSession::Stop(int signal) {
  // Without OnStop, Ctrl+C (SIGINT) gives 128 + 2 = 130, the status the help footer lists.
  if (OnStop)
    OnStop(signal);
  else
    Fail(std::string("stopped by ") + (signal == SIGINT ? "Ctrl+C" : "SIGTERM") + "; the port was closed.", 128 + signal);
}

void LineSession::ClosePort() {
  // The network lets go of the engine first, so closing reaches no activity's handler.
  Network.SetComEngine(nullptr);
  engine_.OnComStateChanged = nullptr;
  engine_.Close();
}
