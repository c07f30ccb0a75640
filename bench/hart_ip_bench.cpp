// Polling over HART-IP on the loopback: one of the maker's level transmitters behind the
// simulator's HART-IP server (in a child process, answering without turnaround), polled by the
// network through the HART-IP client for a few seconds of real time, over UDP and over TCP. The
// figures are the transactions per second and the processor time the program (this process, the
// server not included) spends per transaction.
//
// Counters: transactions, tx_per_s, cpu_us_per_tx, errors.
#include "hart_ip_server_child.h"
#include "polling_bench_support.h"

#include "core/poll_event_loop.h"
#include "devices/dev_windows.h"
#include "link/com_engine.h"
#include "link/hart_ip_device.h"
#include "network/hart_network.h"
#include "network/node_network_settings_holder.h"
#include "sim/sim_hart_ip_server.h"
#include "sim/sim_maker_instrument.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr int kPollingMs = 5000;

// The server's line: one UE500 answering without turnaround.
std::unique_ptr<SimLine> ServerLine() {
  auto line = std::make_unique<SimLine>();
  SimIdentity id;
  id.ManufacturerID = kSimMakerManufacturer;
  id.DeviceType = SimMakerDeviceType(SimMakerModel::UE500);
  id.DeviceID = 0x0A1B01;
  line->Add(std::make_unique<SimMakerInstrument>(SimMakerModel::UE500, id)).TurnaroundMs = 0;
  return line;
}

void BM_PollingOverHartIp(benchmark::State& state) {
  const bool tcp = state.range(0) != 0;
  double transactions = 0, cpuSeconds = 0, seconds = 0;
  int errors = 0;
  for (auto _ : state) {
    pid_t child = -1;
    int toChild = -1;
    const int port = StartHartIpServerChild(ServerLine, child, toChild);
    if (port == 0) {
      state.SkipWithError("the HART-IP server did not start");
      break;
    }
    {
      PollEventLoop loop;
      TComEngine engine(loop, [&loop](const std::string&) { return std::make_unique<THartIpDevice>(loop); });
      TNodeNetworkSettingsHolder settings;  // the defaults: answers end at their last byte
      settings.ApplyToEngine(engine);
      engine.SetPort(std::string(tcp ? "hart-ip+tcp" : "hart-ip") + "://127.0.0.1:" + std::to_string(port));
      engine.Open();
      THARTNetwork net(loop, 1);
      net.SetComEngine(&engine);
      net.Detect(0);
      const EventLoop::Handle check = loop.StartTimer(5, true, [&] {
        if (!net.DetectingIsProgress()) loop.Quit(0);
      });
      loop.RunFor(10000);
      loop.StopTimer(check);
      if (net.DeviceCount() != 1) {
        state.SkipWithError("the instrument was not found over HART-IP");
      } else {
        TDevWindowFactories::Register(dwk_Meas, net.GetDevice_(0)->GetMeasWindowClass(),
                                      [](TDev_HartGeneric&, const TDevWindowPlace&) { return std::make_unique<ShownWindow>(); });
        net.ShowDeviceMeroAblak(0, {});
        net.OnPollingDeviceError = [&](THARTNetwork&, const std::string&, int) { ++errors; };
        int ready = 0;
        EventConnection counting = engine.OnComStateChanged.Connect([&](TComEngine*, TComState s) { ready += s == cst_READY; });
        const double cpuBefore = ProcessCpuSeconds();
        const std::int64_t start = loop.NowMs();
        net.DevicesPollingOn_ATMeasWindowMode();
        loop.RunFor(kPollingMs);
        cpuSeconds = ProcessCpuSeconds() - cpuBefore;
        seconds = static_cast<double>(loop.NowMs() - start) / 1000.0;
        transactions = ready;
        net.DevicesPollingStop();
        loop.RunFor(200);
      }
      net.SetComEngine(nullptr);
      engine.Close();
      TDevWindowFactories::Clear();
    }
    close(toChild);
    waitpid(child, nullptr, 0);
  }
  state.counters["transactions"] = transactions;
  state.counters["tx_per_s"] = seconds > 0 ? transactions / seconds : 0;
  state.counters["cpu_us_per_tx"] = transactions > 0 ? cpuSeconds * 1e6 / transactions : 0;
  state.counters["errors"] = errors;
}

}  // namespace

BENCHMARK(BM_PollingOverHartIp)->ArgName("tcp")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
