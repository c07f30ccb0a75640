// hartctl scan: every instrument of an address range, printed as soon as it is identified.
#include "answer_problem.h"
#include "commands.h"

#include "core/format.h"

#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>

namespace {

// Builds the one line printed per identified instrument; the address is the polling address the
// detection reported it at, and supported is written as yes or no.
std::string IdentText(int address, const TDevice& ident, bool supported) {
  return Format("address=%d manufacturer=%d device_type=%d device_id=%0.6x hart=%d supported=%s",
                {address, ident.DevFactID, ident.DevTypeID, ident.DevID, ident.DevHARTType, supported ? "yes" : "no"});
}

// Drives one detection run of THARTNetwork through the callbacks set in Run. Identification and
// tag lines go to standard output; progress and the closing report go to standard error. The exit
// status reaches the session through Fail.
class ScanCommand : public HartctlCommand {
public:
  std::string Name() const override { return "scan"; }
  std::string Summary() const override {
    return "Detects the instruments at polling addresses A to B and prints one line per instrument as soon as\n"
           "it is identified (address, manufacturer, device type, device ID, HART revision, whether this\n"
           "program supports it), then one line with the tag of each supported instrument.";
  }
  void Declare(OptionParser& parser) override {
    AddLineOptions(parser, line_, true);
    parser.Number("--from", "A", 0, THARTNetwork::kMaxPollingAddress, from_, "first polling address");
    parser.Number("--to", "B", 0, THARTNetwork::kMaxPollingAddress, to_, "last polling address");
  }
  // An empty string accepts the options. --from 5 --to 3 is refused; equal values scan a single
  // address. This check is needed because each option is range-checked on its own.
  std::string Check(const OptionParser&) const override {
    return from_ > to_ ? "--from must not be above --to." : "";
  }
  int Run() override;

private:
  void Print(const std::string& line);
  void ShowProgress(int address);
  void ClearProgress();
  void RecordFailure(int address, const std::string& problem, bool timing);
  void PrintTags();
  int Summary(int lastAddress);

  LineOptions line_;
  int from_ = 0;
  int to_ = TNodeNetworkSettingsHolder::kDefaultSDEndAddress;
  // Points at the LineSession that is local to Run, so it is valid only while Run is executing.
  // PrintTags and Summary dereference it.
  LineSession* session_ = nullptr;
  bool progressShown_ = false;
  // The progress line is drawn only when standard error is a terminal, so redirected logs get no
  // carriage returns or escape sequences.
  const bool progressWanted_ = isatty(STDERR_FILENO) == 1;
  int found_ = 0;
  std::set<std::uint32_t> listed_;           // device IDs printed: an instrument answers once per scan
  std::map<int, std::string> failures_;      // by polling address: answers came but none passed
  bool timingSuspected_ = false;
  // The first refusal for an index is kept by OnDeviceFrameError. A batch error for the same index
  // overwrites it.
  std::map<int, std::string> tagErrors_;     // by device index
};

// The progress line is erased first so an identification line never lands in the middle of it. The
// flush makes each line appear at once even when standard output is a pipe.
void ScanCommand::Print(const std::string& line) {
  ClearProgress();
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The carriage return and ESC [K erase sequence make each call overwrite the previous line, for
// example "scanning polling address 3 (0 to 15), 1 found".
void ScanCommand::ShowProgress(int address) {
  if (!progressWanted_) return;
  std::fprintf(stderr, "\rscanning polling address %d (%d to %d), %d found \033[K", address, from_, to_, found_);
  progressShown_ = true;
}

void ScanCommand::ClearProgress() {
  if (!progressShown_) return;
  std::fputs("\r\033[K", stderr);
  progressShown_ = false;
}

// The timing flag only ever turns on. A later failure at the same address replaces the earlier
// problem.
void ScanCommand::RecordFailure(int address, const std::string& problem, bool timing) {
  failures_[address] = problem;
  timingSuspected_ = timingSuspected_ || timing;
}

// Lists only the devices held by the network, which are the supported ones. The printed address
// comes from each device's own identification data.
void ScanCommand::PrintTags() {
  THARTNetwork& net = session_->Network;
  for (int i = 0; i < net.DeviceCount(); ++i) {
    const THART_Generic& device = *net.GetDevice(i);
    const auto error = tagErrors_.find(i);
    // A tag that could not be read is never printed as a blank one.
    if (error == tagErrors_.end())
      Print(Format("address=%d tag=%s", {device.GetDeviceIDData().Saddress, device.GetTag()}));
    else
      Print(Format("address=%d tag_error=%s", {device.GetDeviceIDData().Saddress, OneLine(error->second)}));
  }
}

// The closing report on standard error; the exit status (1 when any address ended in a
// communication error).
int ScanCommand::Summary(int lastAddress) {
  ClearProgress();
  // When the scan is stopped at from_, lastAddress is from_ - 1, so the count line is skipped
  // because no address was finished.
  if (lastAddress >= from_)
    std::fprintf(stderr, "%d instrument(s) found at polling addresses %d to %d.\n", found_, from_, lastAddress);
  for (const auto& [address, problem] : failures_)
    std::fprintf(stderr, "hartctl: polling address %d answered, but no answer passed its checks: %s.\n", address,
                 problem.c_str());
  for (const auto& [index, error] : tagErrors_)
    std::fprintf(stderr, "hartctl: the tag of the instrument at polling address %d could not be read: %s\n",
                 session_->Network.GetDevice(index)->GetDeviceIDData().Saddress, OneLine(error).c_str());
  if (timingSuspected_) std::fprintf(stderr, "hartctl: %s\n", TimingHint(line_).c_str());
  // Tag errors also give status 1, not only failed addresses.
  return failures_.empty() && tagErrors_.empty() ? 0 : 1;
}

// Every handler is set before detection starts, because all results arrive through them.
// session.Run then runs until a handler calls Fail.
int ScanCommand::Run() {
  ResolveLineDefaults(line_);
  LineSession session(line_);
  session_ = &session;
  if (!session.Open()) return 1;
  THARTNetwork& net = session.Network;

  net.OnDeviceSearchingProgress = [&](THARTNetwork& sender, int position, int, TFoundTypes state) {
    if (state == f_found) {
      // A supported instrument has just been appended to the device list, so the last entry is the
      // one found.
      const TDevice ident = sender.GetDevice(sender.DeviceCount() - 1)->GetDeviceIDData();
      listed_.insert(ident.DevID);
      ++found_;
      Print(IdentText(position, ident, true));
    } else if (state == f_found_but_not_supported && sender.DetectionProbe()) {
      const TDevice ident = sender.DetectionProbe()->GetDeviceIDData();
      if (listed_.insert(ident.DevID).second) {
        ++found_;
        Print(IdentText(position, ident, false));
      }
    }
    // Called after Print, so the progress line is drawn again below the new line.
    ShowProgress(position);
  };
  // A silent address ("No answer") is normal in a scan and is not recorded. A frame error with a
  // probe means an answer came but failed its checks.
  net.OnErrorByDeviceDetect = [&](THARTNetwork& sender, int, const std::string& error, bool processEnd) {
    if (processEnd) {
      ClearProgress();
      session.Fail(error);
    } else if (error == "Frame error" && sender.DetectionProbe()) {
      RecordFailure(sender.DetectingAddress(), DescribeRefusedAnswer(*sender.DetectionProbe()),
                    RefusalSuggestsTiming(*sender.DetectionProbe()));
    } else if (error != "No answer") {
      RecordFailure(sender.DetectingAddress(), "its answer could not be read (" + error + ")", false);
    }
  };
  // After the scan the tags of the supported instruments are read in one batch over all of them.
  net.OnEndOfDetect = [&](THARTNetwork& sender, int count) {
    // With no supported instrument there are no tags to read, so the session ends here with the
    // status from Summary.
    if (count == 0) return session.Fail("", Summary(to_));
    // Deferred to the event loop, so the tag batch starts only after this detection callback has
    // returned.
    session.Loop.Post([&] { sender.GetTagsMessage(); });
  };
  // An answer of the tag batch that the instrument's checks refused leaves the tag unread.
  net.OnDeviceFrameError = [&](THARTNetwork& sender, THART_Generic& device, TSystemStatus) {
    // During detection, refused answers are already handled by OnErrorByDeviceDetect.
    if (sender.DetectingIsProgress()) return;
    for (int i = 0; i < sender.DeviceCount(); ++i)
      if (sender.GetDevice(i) == &device && !tagErrors_.count(i)) tagErrors_[i] = DescribeRefusedAnswer(device);
  };
  net.OnDevicesBatchCMDError = [&](THARTNetwork&, const std::string& error, int devIndex, int& mode) {
    tagErrors_[devIndex] = error;
    if (mode != rt_errMode_immediately_end_process) mode = rt_errMode_Next;  // go on with the next instrument
  };
  net.OnDevicesBatchCMDEnd = [&](THARTNetwork&, bool) {
    PrintTags();
    session.Fail("", Summary(to_));
  };
  // The last completed address is the one before the one being detected. The exit status 128 +
  // signal follows the shell convention, for example 130 for SIGINT.
  session.OnStop = [&](int signal) {
    const bool detecting = net.DetectingIsProgress();
    const int last = detecting ? net.DetectingAddress() - 1 : to_;
    ClearProgress();
    if (detecting)
      std::fprintf(stderr, "hartctl: the scan was stopped at polling address %d.\n", net.DetectingAddress());
    else
      std::fprintf(stderr, "hartctl: the scan was stopped while the tags were read.\n");
    Summary(last);
    session.Fail("", 128 + signal);
  };

  // Scanning from address 0 uses Detect; any other start uses SpecialDetect with one less than
  // line_.Tries.
  if (from_ == 0)
    net.Detect(to_);
  else
    net.SpecialDetect(line_.Tries - 1, false, to_, from_);
  // If detection did not start, no handler would ever call Fail, so the failure is set here before
  // Run.
  if (!net.DetectingIsProgress()) session.Fail("The scan could not start.");
  return session.Run();
}

}  // namespace

std::unique_ptr<HartctlCommand> MakeScanCommand() { return std::make_unique<ScanCommand>(); }
