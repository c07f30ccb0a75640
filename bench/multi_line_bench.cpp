// Processor time of polling: ten simulated lines of 15 instruments each (polling addresses 0 to
// 14, multidrop), polled at once by ten networks on one event loop, on wires paced like real
// 1200 bit/s lines, with answers ended at their last byte (the network default). Ten minutes of
// virtual time are polled; the processor time the program spends on it is set against the
// transactions made and the seconds of polling.
//
// Counters: transactions, cpu_us_per_tx (processor time per transaction), cpu_ms_per_polling_s
// (processor time per second of polling, all ten lines together), errors.
#include "polling_bench_support.h"

#include "core/virtual_event_loop.h"
#include "devices/dev_windows.h"
#include "link/com_engine.h"
#include "network/hart_network.h"
#include "network/node_network_settings_holder.h"
#include "sim/sim_maker_instrument.h"
#include "sim/sim_wire.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kLines = 10;
constexpr int kInstrumentsPerLine = 15;
constexpr std::int64_t kPollingMs = 600000;

void BM_TenLinesOf15Instruments(benchmark::State& state) {
  double transactions = 0, cpuSeconds = 0;
  int errors = 0;
  for (auto _ : state) {
    VirtualEventLoop loop;
    TNodeNetworkSettingsHolder settings;  // the defaults: answers end at their last byte
    std::vector<std::unique_ptr<PolledLine>> lines;
    for (int i = 0; i < kLines; ++i) lines.push_back(MakePolledLine(loop, i, kInstrumentsPerLine, settings));
    for (auto& line : lines) line->Net->Detect(kInstrumentsPerLine - 1);
    loop.RunUntil([&] {
      for (auto& line : lines)
        if (line->Net->DetectingIsProgress()) return false;
      return true;
    }, 600000);
    for (auto& line : lines) {
      THARTNetwork& net = *line->Net;
      ShowEveryMeasWindow(net);
      net.OnPollingDeviceError = [&](THARTNetwork&, const std::string&, int) { ++errors; };
    }
    std::vector<std::size_t> writesBefore;
    for (auto& line : lines) writesBefore.push_back(line->Wire->Writes().size());

    const double cpuBefore = ProcessCpuSeconds();
    for (auto& line : lines) line->Net->DevicesPollingOn_ATMeasWindowMode();
    loop.Advance(kPollingMs);
    cpuSeconds = ProcessCpuSeconds() - cpuBefore;

    transactions = 0;
    for (int i = 0; i < kLines; ++i) transactions += static_cast<double>(lines[i]->Wire->Writes().size() - writesBefore[i]);
    for (auto& line : lines) line->Net->DevicesPollingStop();
    loop.Advance(5000);
    lines.clear();
    TDevWindowFactories::Clear();
  }
  state.counters["transactions"] = transactions;
  state.counters["cpu_us_per_tx"] = transactions > 0 ? cpuSeconds * 1e6 / transactions : 0;
  state.counters["cpu_ms_per_polling_s"] = cpuSeconds * 1e3 / (kPollingMs / 1000.0);
  state.counters["errors"] = errors;
}

}  // namespace

BENCHMARK(BM_TenLinesOf15Instruments)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
