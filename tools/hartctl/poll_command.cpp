#include "commands.h"

#include "core/format.h"
#include "devices/dev_windows.h"
#include "devices/hart_qor_generic_meas_block.h"

#include <cstdio>

namespace {

// The command line's measured-value window: it is "open" for as long as the command polls.
class ConsoleMeasWindow : public TDevWindow {
public:
  bool IsWindowVisible() const override { return true; }
};

std::string Value(float value, int decimals) { return FormatFixed(value, decimals); }

// Percent of range: the maker's instruments report it with their level (commands 128/129).
float PercentOfRange(const THART_GenericMeasBlock& values) {
  if (const auto* maker = dynamic_cast<const THART_QorGenericMeasBlock*>(&values)) return maker->GetLEVPercent();
  return values.GetPercent();
}

}  // namespace

int RunPoll(const PollOptions& options) {
  LineSession session(options.Line);
  if (!session.Open()) return 1;
  THARTNetwork& net = session.Network;
  int turns = 0;

  net.OnPollingDeviceProgress = [&](THARTNetwork& sender, int devIndex, int, int state) {
    if (state != kPollStateTurnAllOk && state != kPollStateTurnPartial) return;
    const THART_GenericMeasBlock& values = sender.GetDevice(devIndex)->GetMeasBlock();
    std::printf("pv=%s unit=%s current=%s percent=%s\n", Value(values.GetPV(), 3).c_str(), values.GetPVUnit().c_str(),
                Value(values.GetCurrent(), 3).c_str(), Value(PercentOfRange(values), 2).c_str());
    std::fflush(stdout);
    if (options.Count > 0 && ++turns >= options.Count) {
      sender.DevicesPollingStop();
      session.Fail("", 0);
    }
  };
  net.OnPollingDeviceError = [&](THARTNetwork&, const std::string& error, int) {
    std::fprintf(stderr, "hartctl: %s\n", OneLine(error).c_str());
  };
  net.OnPollingDeviceEnd = [&](THARTNetwork&) {
    if (options.Count < 0 || turns < options.Count) session.Fail("Polling ended.");
  };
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
      TDevWindowFactories::Register(dwk_Meas, descriptor.GetMeasWindowClass(),
                                    [](TDev_HartGeneric&, const TDevWindowPlace&) {
                                      return std::make_unique<ConsoleMeasWindow>();
                                    });
      sender.ShowDeviceMeroAblak(0, {});
      if (!sender.DevicesPollingOn_ATMeasWindowMode()) session.Fail("Polling could not start.");
    });
  };

  net.SpecialDetect(1, true, options.Address, options.Address);
  if (!net.DetectingIsProgress()) session.Fail("The scan could not start.");
  return session.Run();
}
