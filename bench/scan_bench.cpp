// A scan of polling addresses 0 to 15, as `hartctl scan` runs it (command 0 to every address,
// then the tag batch over the instruments found), with the default timing of the line's kind:
// - on simulated wires paced at 1200 bit/s (11 bits a character, virtual time): the demo line;
//   two of the maker's instruments at addresses 0 and 3 (two tries at a silent address, and
//   the one-try setting); a line where nobody answers; a Bluetooth-like line (the same two
//   instruments behind a radio link that adds kBluetoothLatencyMs each way);
// - over HART-IP on the loopback (UDP and TCP, real time) against the simulator's server with
//   the demo line behind it, in a child process.
// Each row gives the scan's time and the line's minimum for the same exchanges under the chosen
// timing: every request and answer byte at 11 bits at 1200 bit/s, the instrument's turnaround
// before each answer (the radio link's latency included), and for each try that got no answer
// the first-byte timeout and the quiet gap after it (on a wired line they add up to RT1, 33
// character times, the least the standard lets a master wait); over HART-IP the frames take no
// line time, and the simulator's instruments answer after their turnaround there too. The ratio is minimum / time (100 %: the program adds no time of its own).
//
// The same for reading every parameter of a UE500 (the programming window's read).
//
// Counters: seconds, minimum_s, ratio_pct, tries_unanswered, found, tags.
#include "hart_ip_server_child.h"

#include "core/poll_event_loop.h"
#include "core/virtual_event_loop.h"
#include "data/parameters/parameter_holder.h"
#include "devices/dev_hart_generic.h"
#include "devices/hart_qor_generic.h"
#include "link/com_engine.h"
#include "link/hart_ip_device.h"
#include "link/line_kind.h"
#include "network/hart_network.h"
#include "network/node_network_settings_holder.h"
#include "sim/demo_line.h"
#include "sim/sim_hart_ip_server.h"
#include "sim/sim_maker_instrument.h"
#include "sim/sim_wire.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kLastAddress = 15;
constexpr int kBluetoothLatencyMs = 40;  // each way; the Bluetooth defaults allow 100
constexpr double kCharacterMs = 11.0 * 1000.0 / 1200.0;

// The line's own time for the exchanges: every byte at 11 bits, the turnaround of each answer,
// and for each try without an answer the wait the engine's timing gives it.
double LineMinimumSeconds(std::int64_t bytes, int answered, int turnaround, int unanswered, const TComEngine& engine) {
  return (static_cast<double>(bytes) * kCharacterMs + static_cast<double>(answered) * turnaround +
          static_cast<double>(unanswered) * (engine.WaitTimeout() + engine.GapTime())) /
         1000.0;
}

struct ScanFigures {
  double Seconds = 0;
  double MinimumSeconds = 0;
  int Unanswered = 0;
  int Found = 0;
  int Tags = 0;
  bool Done = false;
};

std::unique_ptr<SimLine> TwoInstruments() {
  auto line = std::make_unique<SimLine>();
  const struct {
    std::uint8_t Address;
    SimMakerModel Model;
    std::uint32_t DeviceID;
    const char* Tag;
  } instruments[] = {{0, SimMakerModel::UE500, 0x0A1B01, "LT-101"}, {3, SimMakerModel::HL600, 0x0A1B02, "LS-301"}};
  for (const auto& i : instruments) {
    SimIdentity id;
    id.ManufacturerID = kSimMakerManufacturer;
    id.DeviceType = SimMakerDeviceType(i.Model);
    id.DeviceID = i.DeviceID;
    id.PollingAddress = i.Address;
    line->Add(std::make_unique<SimMakerInstrument>(i.Model, id)).Config.Tag = i.Tag;
  }
  return line;
}

std::unique_ptr<SimLine> NobodyThere() { return std::make_unique<SimLine>(); }

// The settings of a new network on a line of `kind`, with `tries` at a silent address (0: the
// kind's).
void Configure(TComEngine& engine, THARTNetwork& net, TLineKind kind, int tries) {
  TNodeNetworkSettingsHolder settings;
  settings.SetLineKind(kind);
  if (tries > 0) settings.SetUserScanTries(static_cast<std::uint8_t>(tries));
  settings.ApplyToEngine(engine);
  net.FDetectTries = settings.ScanTries();
  net.FOnlyFirstDetect = false;
}

// Runs the scan and the tag batch on `loop` until the batch ends (or there is nothing to read).
template <class Loop>
void Scan(Loop& loop, THARTNetwork& net, ScanFigures& f, const std::function<void(int)>& run) {
  bool ended = false;
  net.OnEndOfDetect = [&](THARTNetwork& sender, int count) {
    f.Found = count;
    if (count == 0) {
      ended = true;
      return;
    }
    loop.Post([&sender] { sender.GetTagsMessage(); });
  };
  net.OnDevicesBatchCMDError = [](THARTNetwork&, const std::string&, int, int& mode) {
    if (mode != rt_errMode_immediately_end_process) mode = rt_errMode_Next;
  };
  net.OnDevicesBatchCMDEnd = [&](THARTNetwork& sender, bool) {
    for (int i = 0; i < sender.DeviceCount(); ++i) f.Tags += !sender.GetDevice(i)->GetTag().empty();
    ended = true;
  };
  const std::int64_t start = loop.NowMs();
  net.Detect(kLastAddress);
  run(0);
  while (!ended && loop.NowMs() - start < 600000) run(50);
  f.Done = ended;
  f.Seconds = static_cast<double>(loop.NowMs() - start) / 1000.0;
}

ScanFigures ScanOnWire(std::unique_ptr<SimLine> line, TLineKind kind, int tries, int latencyMs) {
  VirtualEventLoop loop;
  for (const auto& instrument : line->Instruments()) instrument->TurnaroundMs += 2 * latencyMs;
  const int turnaround = line->Instruments().empty() ? 0 : line->Instruments().front()->TurnaroundMs;
  auto owned = std::make_unique<SimWire>(loop, *line);
  SimWire& wire = *owned;
  wire.SetPacing(SimWire::TPacing::Paced);
  wire.SetSendInBackground(true);
  wire.KeepRecords = true;
  TComEngine engine(loop, std::move(owned));
  engine.SetPort("sim");
  THARTNetwork net(loop, 1);
  net.SetComEngine(&engine);
  Configure(engine, net, kind, tries);
  engine.Open();
  int answered = 0, unanswered = 0;
  EventConnection counting = engine.OnComStateChanged.Connect([&](TComEngine*, TComState s) {
    answered += s == cst_READY;
    unanswered += s == cst_TIMEDOUT;
  });

  ScanFigures f;
  Scan(loop, net, f, [&loop](int ms) { ms ? loop.Advance(ms) : loop.RunPending(); });
  std::int64_t bytes = wire.BytesDelivered();
  for (const SimWire::WriteRecord& w : wire.Writes()) bytes += static_cast<std::int64_t>(w.Bytes.size());
  f.Unanswered = unanswered;
  f.MinimumSeconds = LineMinimumSeconds(bytes, answered, turnaround, unanswered, engine);
  net.SetComEngine(nullptr);
  return f;
}

// Every parameter of the demo line's UE500 (address 0) read with the maker's command 131, one
// parameter per request, as the programming window reads them, after a scan of address 0 with
// the demo line's defaults. The minimum is the same as for a scan: the bytes on the line and the
// turnaround of each answer.
ScanFigures ReadAllParameters() {
  VirtualEventLoop loop;
  auto line = MakeDemoLine();
  const int turnaround = line->Instruments().front()->TurnaroundMs;
  auto owned = std::make_unique<SimWire>(loop, *line);
  SimWire& wire = *owned;
  wire.SetPacing(SimWire::TPacing::Paced);
  wire.SetSendInBackground(true);
  TComEngine engine(loop, std::move(owned));
  engine.SetPort("demo");
  THARTNetwork net(loop, 1);
  net.SetComEngine(&engine);
  Configure(engine, net, lk_DemoLine, 0);
  engine.Open();
  ScanFigures f;
  net.Detect(0);
  if (!loop.RunUntil([&] { return !net.DetectingIsProgress(); }, 60000) || net.DeviceCount() != 1) return f;
  auto* maker = dynamic_cast<THART_QorGeneric*>(net.GetDevice(0));
  if (!maker) return f;
  maker->ClearParamTableChecked();
  TParameterItems& items = net.GetDevice_(0)->GetDeviceParametersData().Parameters();
  for (int i = 0; i < items.Count(); ++i) {
    const int number = items[i].ParameterNumberID();
    if (!items[i].Used() || number < 0 || number >= THART_QorGeneric::kParamCount) continue;
    maker->SetParamChecked(number, true);
    ++f.Found;
  }
  maker->PrepareParamReadBatch();
  bool ended = false;
  int accepted = 0;
  EventConnection end = net.OnOneDeviceCMDEnd.Connect([&](THARTNetwork&, bool) { ended = true; });
  EventConnection answers =
      net.OnDeviceChangedPrgCalWF.Connect([&](THARTNetwork&, int, TRetryErrorMode&, TSystemStatus) { ++accepted; });
  int answered = 0, unanswered = 0;
  EventConnection counting = engine.OnComStateChanged.Connect([&](TComEngine*, TComState s) {
    answered += s == cst_READY;
    unanswered += s == cst_TIMEDOUT;
  });
  const std::size_t writesBefore = wire.Writes().size();
  const std::int64_t deliveredBefore = wire.BytesDelivered();
  const std::int64_t start = loop.NowMs();
  if (!net.StartSingleBatchCommandList(0, sys_stat_GETParams)) return f;
  loop.RunUntil([&] { return ended; }, 600000);
  f.Done = ended;
  f.Seconds = static_cast<double>(loop.NowMs() - start) / 1000.0;
  std::int64_t bytes = wire.BytesDelivered() - deliveredBefore;
  for (std::size_t i = writesBefore; i < wire.Writes().size(); ++i) bytes += static_cast<std::int64_t>(wire.Writes()[i].Bytes.size());
  f.Tags = accepted;
  f.Unanswered = unanswered;
  f.MinimumSeconds = LineMinimumSeconds(bytes, answered, turnaround, unanswered, engine);
  net.SetComEngine(nullptr);
  return f;
}


ScanFigures ScanOverHartIp(bool tcp) {
  ScanFigures f;
  pid_t child = -1;
  int toChild = -1;
  const int port = StartHartIpServerChild(MakeDemoLine, child, toChild);
  if (port == 0) return f;
  {
    PollEventLoop loop;
    TComEngine engine(loop, [&loop](const std::string&) { return std::make_unique<THartIpDevice>(loop); });
    engine.SetPort(std::string(tcp ? "hart-ip+tcp" : "hart-ip") + "://127.0.0.1:" + std::to_string(port));
    THARTNetwork net(loop, 1);
    net.SetComEngine(&engine);
    Configure(engine, net, tcp ? lk_HartIpTcp : lk_HartIpUdp, 0);
    engine.Open();
    int answered = 0, unanswered = 0;
    EventConnection counting = engine.OnComStateChanged.Connect([&](TComEngine*, TComState s) {
      answered += s == cst_READY;
      unanswered += s == cst_TIMEDOUT;
    });
    Scan(loop, net, f, [&loop](int ms) { loop.RunFor(ms); });
    f.Unanswered = unanswered;
    const int turnaround = MakeDemoLine()->Instruments().front()->TurnaroundMs;
    f.MinimumSeconds =
        (static_cast<double>(answered) * turnaround + static_cast<double>(unanswered) * (engine.WaitTimeout() + engine.GapTime())) / 1000.0;
    net.SetComEngine(nullptr);
    engine.Close();
  }
  close(toChild);
  waitpid(child, nullptr, 0);
  return f;
}

void Report(benchmark::State& state, const ScanFigures& f) {
  if (!f.Done) state.SkipWithError("the scan did not end");
  state.counters["seconds"] = f.Seconds;
  state.counters["minimum_s"] = f.MinimumSeconds;
  state.counters["ratio_pct"] = f.Seconds > 0 ? 100.0 * f.MinimumSeconds / f.Seconds : 0;
  state.counters["tries_unanswered"] = f.Unanswered;
  state.counters["found"] = f.Found;
  state.counters["tags"] = f.Tags;
}

void BM_Wire(benchmark::State& state, std::function<std::unique_ptr<SimLine>()> make, TLineKind kind, int tries,
             int latencyMs) {
  ScanFigures f;
  for (auto _ : state) f = ScanOnWire(make(), kind, tries, latencyMs);
  Report(state, f);
}

// found: the parameters asked for; tags: the answers accepted.
void BM_ReadAllParametersOfAUE500(benchmark::State& state) {
  ScanFigures f;
  for (auto _ : state) f = ReadAllParameters();
  Report(state, f);
}

void BM_HartIp(benchmark::State& state, bool tcp) {
  ScanFigures f;
  for (auto _ : state) f = ScanOverHartIp(tcp);
  Report(state, f);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Wire, DemoLine, MakeDemoLine, lk_DemoLine, 0, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wire, WiredTwoInstruments, TwoInstruments, lk_SerialPort, 0, 0)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wire, WiredTwoInstrumentsOneTry, TwoInstruments, lk_SerialPort, 1, 0)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wire, WiredAllSilent, NobodyThere, lk_SerialPort, 0, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wire, BluetoothTwoInstruments, TwoInstruments, lk_ModemBluetooth, 0, kBluetoothLatencyMs)
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAllParametersOfAUE500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HartIp, HartIpUdp, false)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_HartIp, HartIpTcp, true)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
