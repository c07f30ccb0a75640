// hartctl record: polls one instrument and writes one record per polling turn into the same
// record file a trend window writes (same columns, header and rules), so a recording can run
// without a display. Recording starts with the first turn, when the instrument's units are known.
#include "commands.h"

#include "core/format.h"
#include "devices/dev_windows.h"
#include "record/trend_recorder.h"
#include "record/trend_sampler.h"

#include <climits>
#include <cstdio>

namespace {

// The command line's trend window: "shown" for as long as the command records.
class ConsoleTrendWindow : public TDevWindow {
public:
  bool IsWindowVisible() const override { return true; }
};

}  // namespace

// Each record written is printed as well (without its CR LF).
int RunRecord(const RecordOptions& options) {
  LineSession session(options.Line);
  if (!session.Open()) return 1;
  THARTNetwork& net = session.Network;

  TArchiveSettings settings;
  settings.CSV_FileSettings().SetFilePath(options.Out);
  TTrendSamples samples;
  std::unique_ptr<TTrendSampler> sampler;
  TTrendRecorder recorder(settings, samples);
  recorder.ArchivePathChanged();
  bool failed = false;
  recorder.OnMessage = [&](TRecorderMsgType type, const std::string& text) {
    if (type == rmt_Information) return;
    std::fprintf(stderr, "hartctl: %s\n", OneLine(text).c_str());
    if (type == rmt_Error) failed = true;
  };
  recorder.OnLog = [](const std::string& text) { std::fprintf(stderr, "hartctl: %s\n", OneLine(text).c_str()); };

  bool finished = false;
  auto finish = [&](const std::string& error, int code) {
    if (finished) return;  // stopping polling reports its end once more
    finished = true;
    recorder.StopRecording();
    const bool closed = recorder.CloseFile();  // the count says what reached the disk
    if (net.PollingStateIsProgress()) net.TerminatedInProgressProcess();
    std::printf("%d records written to %s\n", recorder.SavedRecordNum() < 0 ? 0 : recorder.SavedRecordNum(),
                options.Out.c_str());
    std::fflush(stdout);
    session.Fail(closed ? error : std::string("The last records could not be saved."), closed ? code : 1);
  };
  // Without a count or a time, recording runs until stopped (Ctrl+C or SIGTERM ends it cleanly).
  if (options.Seconds < 0) net.FPollingGlobalMaxTimerValue = static_cast<std::uint32_t>(INT_MAX);
  session.OnStop = [&](int) { finish("", 0); };

  net.OnPollingDeviceProgress = [&](THARTNetwork& sender, int devIndex, int, int state) {
    if (!sampler || !sampler->AddMeasuredSample(state, sender.GetDevice(devIndex)->GetMeasBlock())) return;
    if (!recorder.RecordingOn() && samples.Count() == 1 && !recorder.StartRecording()) {
      finish("", 1);
      return;
    }
    recorder.SampleAdded();
    if (failed || !recorder.RecordingOn()) {
      finish("Recording stopped.", 1);
      return;
    }
    std::string record = recorder.BuildArchiveRecord(samples.Count() - 1);
    record.resize(record.size() - 2);  // CR LF
    std::printf("%s\n", record.c_str());
    std::fflush(stdout);
    if (options.Count > 0 && recorder.SavedRecordNum() >= options.Count) finish("", 0);
  };
  net.OnPollingDeviceError = [&](THARTNetwork&, const std::string& error, int) {
    std::fprintf(stderr, "hartctl: %s\n", OneLine(error).c_str());
  };
  net.OnPollingDeviceEnd = [&](THARTNetwork&) { finish("Polling ended.", 1); };
  net.OnErrorByDeviceDetect = [&](THARTNetwork&, int, const std::string& error, bool processEnd) {
    if (processEnd) session.Fail(error);
  };
  net.OnEndOfDetect = [&](THARTNetwork& sender, int count) {
    if (count == 0) {
      session.Fail(Format("No supported instrument answers at polling address %d.", {options.Address}));
      return;
    }
    session.Loop.Post([&] {
      TDev_HartGeneric& descriptor = *sender.GetDevice_(0);
      const std::string windowClass = descriptor.GetTrendWindowClass();
      sampler = std::make_unique<TTrendSampler>(CreateTrendModel(windowClass), samples, settings.DataFieldsMap());
      TDevWindowFactories::Register(dwk_Trend, windowClass, [](TDev_HartGeneric&, const TDevWindowPlace&) {
        return std::make_unique<ConsoleTrendWindow>();
      });
      descriptor.ShowDevTrendWin();
      if (!sender.DevicesPollingOn_ATMeasWindowMode()) {
        session.Fail("Polling could not start.");
        return;
      }
      if (options.Seconds > 0)
        session.Loop.StartTimer(options.Seconds * 1000, false, [&] { finish("", 0); });
    });
  };

  net.SpecialDetect(1, true, options.Address, options.Address);
  if (!net.DetectingIsProgress()) session.Fail("The scan could not start.");
  return session.Run();
}
