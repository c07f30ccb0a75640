// Line efficiency: the demo line's instruments are polled on the wire paced like a real
// 1200 bit/s line (virtual time), and the transactions per second the program reaches are set
// next to the physical limit for the same frames: 11 bits per byte at 1200 bit/s for the request
// and the answer, plus the simulated instrument's turnaround. Once with the default network
// settings, once with the dialog's lowest gap time, and once with the shortest gap time that still
// polls without an error, each waiting the gap after every answer; then the default settings and
// the dialog's lowest gap with answers ended at their last byte (the network default).
//
// Counters: tx_per_s (achieved), limit_tx_per_s (physical), efficiency_pct, gap_ms, errors.
// The time columns are the processor time the program needs to simulate ten minutes of polling.
#include "core/virtual_event_loop.h"
#include "devices/dev_windows.h"
#include "link/com_engine.h"
#include "network/hart_network.h"
#include "network/node_network_settings_holder.h"
#include "sim/demo_line.h"
#include "sim/sim_wire.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::int64_t kPollingMs = 600000;  // ten minutes of polling per measurement

class ShownWindow : public TDevWindow {
public:
  bool IsWindowVisible() const override { return true; }
};

struct Figures {
  double Transactions = 0;
  double TxPerSecond = 0;
  double LimitTxPerSecond = 0;
  int Errors = 0;
  bool Polled = false;
};

Figures Measure(int waitTimeout, int gapTime, bool endAnswerAtLastByte) {
  VirtualEventLoop loop;
  auto line = MakeDemoLine();
  auto owned = std::make_unique<SimWire>(loop, *line);
  SimWire& wire = *owned;
  wire.SetPacing(SimWire::TPacing::Paced);
  TComEngine engine(loop, std::move(owned));
  engine.SetPort("demo");
  engine.SetWaitTimeout(waitTimeout);
  engine.SetGapTime(gapTime);
  engine.SetEndAnswerAtLastByte(endAnswerAtLastByte);
  engine.Open();
  THARTNetwork net(loop, 1);
  net.SetComEngine(&engine);
  net.FOnlyFirstDetect = false;
  net.FPollingGlobalMaxTimerModeEnabled = true;

  Figures f;
  net.Detect(7);
  if (!loop.RunUntil([&] { return !net.DetectingIsProgress(); }, 600000) || net.DeviceCount() == 0) return f;
  for (int i = 0; i < net.DeviceCount(); ++i) {
    TDevWindowFactories::Register(dwk_Meas, net.GetDevice_(i)->GetMeasWindowClass(),
                                  [](TDev_HartGeneric&, const TDevWindowPlace&) { return std::make_unique<ShownWindow>(); });
    net.ShowDeviceMeroAblak(i, {});
  }
  net.OnPollingDeviceError = [&](THARTNetwork&, const std::string&, int) { ++f.Errors; };

  const std::size_t writesBefore = wire.Writes().size();
  std::int64_t requestBytes = 0;
  const std::int64_t answerBytesBefore = wire.BytesDelivered();
  if (!net.DevicesPollingOn_ATMeasWindowMode()) return f;
  loop.Advance(kPollingMs);
  net.DevicesPollingStop();
  loop.Advance(waitTimeout + gapTime + 2000);  // the last transaction ends

  for (std::size_t i = writesBefore; i < wire.Writes().size(); ++i) requestBytes += wire.Writes()[i].Bytes.size();
  const std::int64_t answerBytes = wire.BytesDelivered() - answerBytesBefore;
  f.Transactions = static_cast<double>(wire.Writes().size() - writesBefore);
  const int turnaround = line->Instruments().front()->TurnaroundMs;
  const double physicalSeconds =
      static_cast<double>(requestBytes + answerBytes) * 11.0 / 1200.0 + f.Transactions * turnaround / 1000.0;
  f.TxPerSecond = f.Transactions / (kPollingMs / 1000.0);
  f.LimitTxPerSecond = physicalSeconds > 0 ? f.Transactions / physicalSeconds : 0;
  f.Polled = f.Transactions > 0;
  TDevWindowFactories::Clear();
  return f;
}

void Report(benchmark::State& state, const Figures& f, int gap) {
  state.counters["tx_per_s"] = f.TxPerSecond;
  state.counters["limit_tx_per_s"] = f.LimitTxPerSecond;
  state.counters["efficiency_pct"] = f.LimitTxPerSecond > 0 ? 100.0 * f.TxPerSecond / f.LimitTxPerSecond : 0;
  state.counters["gap_ms"] = gap;
  state.counters["errors"] = f.Errors;
}

// Polling with the default timeout, the given gap time and the answer's end found at its last
// byte or by the gap.
void BM_Gap(benchmark::State& state, int gap, bool endAtLastByte) {
  Figures f;
  for (auto _ : state) f = Measure(TNodeNetworkSettingsHolder::kDefaultCycleTime, gap, endAtLastByte);
  Report(state, f, gap);
}

// The gap must stay longer than the pause between two bytes of an answer (9.2 ms at 1200 bit/s),
// or an answer is cut in two.
void BM_ShortestWorkingGap(benchmark::State& state) {
  Figures best;
  int bestGap = TNodeNetworkSettingsHolder::kDefaultGapTime;
  for (auto _ : state) {
    for (int gap : {400, 200, 100, 50, 30, 20, 15, 12, 10, 8, 5}) {
      const Figures f = Measure(TNodeNetworkSettingsHolder::kDefaultCycleTime, gap, false);
      if (!f.Polled || f.Errors > 0) break;
      best = f;
      bestGap = gap;
    }
  }
  Report(state, best, bestGap);
}

}  // namespace

// The default network settings, and the lowest gap time the node-settings dialog accepts; each
// with the gap ending the answer and with "End an answer at its last byte" (on by default).
BENCHMARK_CAPTURE(BM_Gap, DefaultNetworkSettings, TNodeNetworkSettingsHolder::kDefaultGapTime, false)
    ->Name("BM_DefaultNetworkSettings")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gap, DefaultNetworkSettingsEndAtLastByte, TNodeNetworkSettingsHolder::kDefaultGapTime, true)
    ->Name("BM_DefaultNetworkSettingsEndAtLastByte")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gap, DialogMinimumGap, TNodeNetworkSettingsHolder::kMinGapTime, false)
    ->Name("BM_DialogMinimumGap")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gap, DialogMinimumGapEndAtLastByte, TNodeNetworkSettingsHolder::kMinGapTime, true)
    ->Name("BM_DialogMinimumGapEndAtLastByte")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortestWorkingGap)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
