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
#include "link/line_kind.h"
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

// The times every line had by default before each kind of line got its own, and the demo line's
// defaults now (those of a wired line).
constexpr int kFormerDefaultTime = 800;
constexpr int kFormerDialogMinimumGap = 300;
const TLineTiming& DemoLineDefaults() { return LineKindDefaults(lk_DemoLine); }

// Polling with the given first-byte timeout and gap time, and the answer's end found at its last
// byte or by the gap.
void BM_Gap(benchmark::State& state, int timeout, int gap, bool endAtLastByte) {
  Figures f;
  for (auto _ : state) f = Measure(timeout, gap, endAtLastByte);
  Report(state, f, gap);
}

// The gap must stay longer than the pause between two bytes of an answer (9.2 ms at 1200 bit/s),
// or an answer is cut in two.
void BM_ShortestWorkingGap(benchmark::State& state) {
  Figures best;
  int bestGap = kFormerDefaultTime;
  for (auto _ : state) {
    for (int gap : {400, 200, 100, 50, 30, 20, 15, 12, 10, 8, 5}) {
      const Figures f = Measure(kFormerDefaultTime, gap, false);
      if (!f.Polled || f.Errors > 0) break;
      best = f;
      bestGap = gap;
    }
  }
  Report(state, best, bestGap);
}

}  // namespace

// The former defaults (800 ms) and the former lowest gap time of the node-settings dialog, each
// with the gap ending the answer and with "End an answer at its last byte" (on by default); then
// the demo line's defaults now, both ways.
BENCHMARK_CAPTURE(BM_Gap, DefaultNetworkSettings, kFormerDefaultTime, kFormerDefaultTime, false)
    ->Name("BM_FormerDefaults")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gap, DefaultNetworkSettingsEndAtLastByte, kFormerDefaultTime, kFormerDefaultTime, true)
    ->Name("BM_FormerDefaultsEndAtLastByte")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gap, DialogMinimumGap, kFormerDefaultTime, kFormerDialogMinimumGap, false)
    ->Name("BM_FormerDialogMinimumGap")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gap, DialogMinimumGapEndAtLastByte, kFormerDefaultTime, kFormerDialogMinimumGap, true)
    ->Name("BM_FormerDialogMinimumGapEndAtLastByte")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gap, DemoLineDefaults, DemoLineDefaults().FirstByteTimeout, DemoLineDefaults().GapTime, false)
    ->Name("BM_DemoLineDefaultsGapWaited")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gap, DemoLineDefaultsEndAtLastByte, DemoLineDefaults().FirstByteTimeout, DemoLineDefaults().GapTime, true)
    ->Name("BM_DemoLineDefaults")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortestWorkingGap)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
