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

struct Line {
  SimLine Sim;
  SimWire* Wire = nullptr;
  std::unique_ptr<TComEngine> Engine;
  std::unique_ptr<THARTNetwork> Net;
};

std::unique_ptr<Line> MakeLine(VirtualEventLoop& loop, int lineIndex, const TNodeNetworkSettingsHolder& settings) {
  auto line = std::make_unique<Line>();
  for (int a = 0; a < kInstrumentsPerLine; ++a) {
    SimIdentity id;
    id.ManufacturerID = kSimMakerManufacturer;
    id.DeviceType = SimMakerDeviceType(SimMakerModel::UE500);
    id.DeviceID = static_cast<std::uint32_t>(0x100000 + lineIndex * 0x100 + a);
    id.PollingAddress = static_cast<std::uint8_t>(a);
    line->Sim.Add(std::make_unique<SimMakerInstrument>(SimMakerModel::UE500, id));
  }
  auto wire = std::make_unique<SimWire>(loop, line->Sim);
  line->Wire = wire.get();
  line->Wire->SetPacing(SimWire::TPacing::Paced);
  line->Engine = std::make_unique<TComEngine>(loop, std::move(wire));
  line->Engine->SetPort("sim");
  settings.ApplyToEngine(*line->Engine);
  line->Engine->Open();
  line->Net = std::make_unique<THARTNetwork>(loop, lineIndex + 1);
  line->Net->SetComEngine(line->Engine.get());
  line->Net->FOnlyFirstDetect = false;
  return line;
}

void BM_TenLinesOf15Instruments(benchmark::State& state) {
  double transactions = 0, cpuSeconds = 0;
  int errors = 0;
  for (auto _ : state) {
    VirtualEventLoop loop;
    TNodeNetworkSettingsHolder settings;  // the defaults: answers end at their last byte
    std::vector<std::unique_ptr<Line>> lines;
    for (int i = 0; i < kLines; ++i) lines.push_back(MakeLine(loop, i, settings));
    for (auto& line : lines) line->Net->Detect(kInstrumentsPerLine - 1);
    loop.RunUntil([&] {
      for (auto& line : lines)
        if (line->Net->DetectingIsProgress()) return false;
      return true;
    }, 600000);
    for (auto& line : lines) {
      THARTNetwork& net = *line->Net;
      for (int d = 0; d < net.DeviceCount(); ++d) {
        TDevWindowFactories::Register(dwk_Meas, net.GetDevice_(d)->GetMeasWindowClass(),
                                      [](TDev_HartGeneric&, const TDevWindowPlace&) { return std::make_unique<ShownWindow>(); });
        net.ShowDeviceMeroAblak(d, {});
      }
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
