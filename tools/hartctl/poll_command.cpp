// hartctl poll: the measured values of one instrument, one line per turn.
#include "answer_problem.h"
#include "commands.h"

#include "core/format.h"
#include "devices/dev_windows.h"
#include "devices/hart_qor_generic_meas_block.h"
#include "devices/hart_qor_hl600.h"
#include "devices/hart_qor_k210.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// The command line's measured-value window: it is "open" for as long as the command polls.
class ConsoleMeasWindow : public TDevWindow {
public:
  bool IsWindowVisible() const override { return true; }
};

// Primary value and current use 3 decimals; percent uses 2.
std::string Value(float value, int decimals) { return FormatFixed(value, decimals); }

// Percent of range as the model reports it with its measured values: the level transmitters
// with their level (commands 128/129); the K210 and HL600 do not report it there.
std::string PercentOfRange(const THART_GenericMeasBlock& values) {
  // These two models are tested before the generic cast, so their lines always show n/a for the
  // percent of range.
  if (dynamic_cast<const THART_QorK210MeasBlock*>(&values) || dynamic_cast<const THART_QorHL600MeasBlock*>(&values))
    return "n/a";
  if (const auto* maker = dynamic_cast<const THART_QorGenericMeasBlock*>(&values)) return Value(maker->GetLEVPercent(), 2);
  return Value(values.GetPercent(), 2);
}

class PollCommand : public HartctlCommand {
public:
  std::string Name() const override { return "poll"; }
  std::string Summary() const override {
    return "Polls the instrument at polling address N and prints its primary value, unit, loop current and\n"
           "percent of range once per turn: K turns, or until stopped with Ctrl+C (or for S seconds).\n"
           "A turn whose answer failed prints no value; it says what went wrong on standard error.";
  }
  void Declare(OptionParser& parser) override {
    AddLineOptions(parser, line_);
    // address_ stays -1 when --address is absent, and Check rejects that case.
    parser.Number("--address", "N", 0, THARTNetwork::kMaxPollingAddress, address_, "polling address", "required");
    // A count_ of -1 means polling runs until it is stopped; maxTime_ of -1 likewise means no time
    // limit.
    parser.Number("--count", "K", 1, 1000000, count_, "turns to poll", "default: until stopped");
    parser.Number("--max-time", "S", 1, INT_MAX, maxTime_, "stop polling after S seconds", "default: no limit");
  }
  std::string Check(const OptionParser&) const override { return address_ < 0 ? "poll needs --address." : ""; }
  int Run() override;

private:
  void DetectionProblem(THARTNetwork& net, const std::string& error);
  void NotFound(LineSession& session);
  void EndTurn(LineSession& session, const THART_GenericMeasBlock* values);
  void Finish(LineSession& session, int signal);

  LineOptions line_;
  int address_ = -1;
  int count_ = -1;
  int maxTime_ = -1;
  // Counts every ended turn, failed ones included. The turn number in an error message is this
  // count.
  int turns_ = 0;
  int failedTurns_ = 0;
  // Stays set once any refused answer suggests a timing cause, and adds the timing hint to the
  // final summary.
  bool timingSuspected_ = false;
  std::vector<std::string> turnProblems_;  // what went wrong in the turn running now
  // Why detection found no supported instrument at the address.
  std::optional<TDevice> unsupported_;
  // Holds the most recent detection error that DetectionProblem stored. refusalTiming_ comes from
  // the same probe.
  std::string refusal_;
  bool refusalTiming_ = false;
};

void PollCommand::DetectionProblem(THARTNetwork& net, const std::string& error) {
  // A "No answer" error leaves refusal_ as it is, so NotFound falls through to the timeout message
  // unless another error was stored.
  if (error == "Frame error" && net.DetectionProbe()) {
    refusal_ = DescribeRefusedAnswer(*net.DetectionProbe());
    refusalTiming_ = RefusalSuggestsTiming(*net.DetectionProbe());
  } else if (error != "No answer") {
    refusal_ = "its answer could not be read (" + error + ")";
  }
}

void PollCommand::NotFound(LineSession& session) {
  // Precedence: an unsupported instrument, then a refused answer, then silence.
  if (unsupported_) {
    session.Fail(Format("The instrument at polling address %d is of manufacturer %d (device type %d), not supported "
                        "by this program.",
                        {address_, unsupported_->DevFactID, unsupported_->DevTypeID}));
  } else if (!refusal_.empty()) {
    std::string text = Format("Polling address %d answered, but no answer passed its checks: %s.", {address_, refusal_});
    if (refusalTiming_) text += " " + TimingHint(line_);
    session.Fail(text);
  } else {
    // The default timeout quoted is the one for the line kind of the configured port.
    session.Fail(Format("No instrument answers at polling address %d within the first-byte timeout (--timeout %d ms, "
                        "asked twice). If an instrument is there, it may need a longer --timeout (default %d ms); "
                        "otherwise check the address, the wiring and the loop power.",
                        {address_, line_.WaitTimeout, LineKindDefaults(LineKindOfPortName(line_.Port)).FirstByteTimeout}));
  }
}

// One turn is over: its values when every answer of the turn was accepted, otherwise what went
// wrong (never the values of an earlier turn).
void PollCommand::EndTurn(LineSession& session, const THART_GenericMeasBlock* values) {
  // The count is raised first, so the first failed turn is reported as turn 1.
  ++turns_;
  // Values are printed only when the turn collected no problem, even if the state reports every
  // answer accepted.
  if (values && turnProblems_.empty()) {
    std::printf("pv=%s unit=%s current=%s percent=%s\n", Value(values->GetPV(), 3).c_str(), values->GetPVUnit().c_str(),
                Value(values->GetCurrent(), 3).c_str(), PercentOfRange(*values).c_str());
    std::fflush(stdout);
  } else {
    ++failedTurns_;
    std::string text;
    for (const std::string& problem : turnProblems_) text += (text.empty() ? "" : "; ") + problem;
    std::fprintf(stderr, "hartctl: turn %d gave no values: %s.\n", turns_,
                 text.empty() ? "not every answer was accepted" : text.c_str());
  }
  turnProblems_.clear();
  // For example, with --count 3, the third ended turn stops polling and finishes with status 0 or
  // 1.
  if (count_ > 0 && turns_ >= count_) {
    session.Network.DevicesPollingStop();
    Finish(session, 0);
  }
}

void PollCommand::Finish(LineSession& session, int signal) {
  if (failedTurns_ > 0) {
    std::fprintf(stderr, "hartctl: %d of %d turn(s) failed.\n", failedTurns_, turns_);
    if (timingSuspected_) std::fprintf(stderr, "hartctl: %s\n", TimingHint(line_).c_str());
  }
  // Ctrl+C ends a poll without a count as it should end; it is a stop only when turns were asked for.
  const int stopped = signal != 0 && count_ > 0 ? 128 + signal : 0;
  session.Fail("", stopped != 0 ? stopped : failedTurns_ > 0 ? 1 : 0);
}

int PollCommand::Run() {
  ResolveLineDefaults(line_);
  LineSession session(line_);
  if (!session.Open()) return 1;
  THARTNetwork& net = session.Network;
  // Every failed answer is reported at once, so each turn knows its own problems.
  net.FPollingErrorNumThreshold = 0;
  // Without --max-time, the largest int is used as the limit.
  net.FPollingGlobalMaxTimerValue = maxTime_ > 0 ? static_cast<std::uint32_t>(maxTime_) : INT_MAX;

  net.OnPollingDeviceProgress = [&](THARTNetwork& sender, int devIndex, int cmdIndex, int state) {
    // A fully accepted turn passes the device's measured block, and a partial turn passes nothing.
    if (state == kPollStateTurnAllOk)
      EndTurn(session, &sender.GetDevice(devIndex)->GetMeasBlock());
    else if (state == kPollStateTurnPartial)
      EndTurn(session, nullptr);
    else if (state == kPollStateWaiting && cmdIndex == 0 && !turnProblems_.empty())
      EndTurn(session, nullptr);  // a turn in which nothing was answered ends without a state of its own
  };
  // The command number comes from the device's last transmitted command. The timing flag never
  // resets.
  net.OnDeviceFrameError = [&](THARTNetwork&, THART_Generic& device, TSystemStatus) {
    turnProblems_.push_back(Format("the answer to command %d was refused: ", {device.GetCmdTransmitted()}) +
                            DescribeRefusedAnswer(device));
    timingSuspected_ = timingSuspected_ || RefusalSuggestsTiming(device);
  };
  net.OnPollingDeviceError = [&](THARTNetwork&, const std::string& error, int) {
    // "No answer!" with the exclamation mark is the polling error. Errors starting "Error: " are
    // skipped because OnDeviceFrameError already described them.
    if (error == "No answer!")
      turnProblems_.push_back(Format("no answer within the first-byte timeout (%d ms)", {line_.WaitTimeout}));
    else if (error.rfind("Error: ", 0) != 0)  // refused answers are described above
      turnProblems_.push_back(OneLine(error));
  };
  net.OnPollingDeviceEnd = [&](THARTNetwork& sender) {
    // Once the count is reached, EndTurn has already finished the run, so this end is ignored.
    if (count_ > 0 && turns_ >= count_) return;
    // Only an expired --max-time ends polling with the summary. Any other end is a failure.
    if (sender.PollingGlobalMaxTimerExpiredOnce() && maxTime_ > 0) {
      std::fprintf(stderr, "hartctl: polling ended after %d s (--max-time).\n", maxTime_);
      Finish(session, 0);
    } else {
      session.Fail("Polling ended.");
    }
  };
  net.OnDeviceSearchingProgress = [&](THARTNetwork& sender, int, int, TFoundTypes state) {
    if (state == f_found_but_not_supported && sender.DetectionProbe()) unsupported_ = sender.DetectionProbe()->GetDeviceIDData();
  };
  // Errors that end detection fail at once. The others are kept for NotFound.
  net.OnErrorByDeviceDetect = [&](THARTNetwork& sender, int, const std::string& error, bool processEnd) {
    if (processEnd)
      session.Fail(error);
    else
      DetectionProblem(sender, error);
  };
  // When nothing is found, NotFound reports why. Otherwise the window setup and the start of
  // polling are deferred through the loop.
  net.OnEndOfDetect = [&](THARTNetwork& sender, int count) {
    if (count == 0) return NotFound(session);
    session.Loop.Post([&] {
      TDev_HartGeneric& descriptor = *sender.GetDevice_(0);
      // The console window factory is registered for this device's measured-value window class
      // before the window is shown, so showing it yields the always-visible ConsoleMeasWindow.
      TDevWindowFactories::Register(dwk_Meas, descriptor.GetMeasWindowClass(),
                                    [](TDev_HartGeneric&, const TDevWindowPlace&) {
                                      return std::make_unique<ConsoleMeasWindow>();
                                    });
      sender.ShowDeviceMeroAblak(0, {});
      if (!sender.DevicesPollingOn_ATMeasWindowMode()) session.Fail("Polling could not start.");
    });
  };
  session.OnStop = [&](int signal) {
    // Before polling runs (during detection), a signal exits at once with 128 plus the signal
    // number. During polling, Finish prints the summary.
    if (!net.PollingStateIsProgress()) return session.Fail("", 128 + signal);
    Finish(session, signal);
  };

  // The scan's first and last address are both address_, so only that one address is scanned.
  net.SpecialDetect(1, true, address_, address_);
  if (!net.DetectingIsProgress()) session.Fail("The scan could not start.");
  return session.Run();
}

}  // namespace

std::unique_ptr<HartctlCommand> MakePollCommand() { return std::make_unique<PollCommand>(); }
