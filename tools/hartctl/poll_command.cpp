#include "commands.h"

#include "core/format.h"
#include "devices/dev_windows.h"
#include "devices/hart_qor_generic_meas_block.h"
#include "devices/hart_qor_hl600.h"
#include "devices/hart_qor_k210.h"

#include <cstdio>

namespace {

// The command line's measured-value window: it is "open" for as long as the command polls.
class ConsoleMeasWindow : public TDevWindow {
public:
  bool IsWindowVisible() const override { return true; }
};

std::string Value(float value, int decimals) { return FormatFixed(value, decimals); }

// Percent of range as the model reports it with its measured values: the level transmitters
// with their level (commands 128/129); the K210 and HL600 do not report it there.
std::string PercentOfRange(const THART_GenericMeasBlock& values) {
  if (dynamic_cast<const THART_QorK210MeasBlock*>(&values) || dynamic_cast<const THART_QorHL600MeasBlock*>(&values))
    return "n/a";
  if (const auto* maker = dynamic_cast<const THART_QorGenericMeasBlock*>(&values)) return Value(maker->GetLEVPercent(), 2);
  return Value(values.GetPercent(), 2);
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
                Value(values.GetCurrent(), 3).c_str(), PercentOfRange(values).c_str());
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
