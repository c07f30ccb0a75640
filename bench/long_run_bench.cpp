// A day of polling: ten simulated lines of 15 instruments each (the maker's level transmitters,
// polling addresses 0 to 14), polled at once by ten networks on one event loop for 24 hours of
// virtual time, on wires paced like real 1200 bit/s lines, each network writing its
// communication log as the desktop program does. Faults of the simulator's fault table are
// sprinkled in: every minute one instrument (in turn over the lines) goes silent, answers busy,
// with a wrong check byte, with noise before its preambles, with a byte lost or late, for a few
// answers; every two hours one line loses its port for a minute, after which its engine is opened
// again and polling restarted, as the user does when the modem is back. The polling limit of the
// networks (three hours by default) is set beyond the day, as `hartctl poll` does for a run
// without an end.
//
// The question is whether anything builds up over a long run: the resident memory of the process
// and its open descriptors after the first hour and at the end (they should be within a few
// percent of each other), beside the transactions made and the polling errors seen.
//
// Counters: rss_1h_kib, rss_12h_kib, rss_24h_kib, rss_growth_pct, fds_1h, fds_24h, transactions (all day),
// tx_first_hour and tx_last_hour (polling kept its pace), errors, port_losses, cpu_s.
#include "polling_bench_support.h"

#include "core/virtual_event_loop.h"
#include "link/log_model.h"
#include "sim/sim_faults.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kLines = 10;
constexpr int kInstrumentsPerLine = 15;
constexpr std::int64_t kMinuteMs = 60 * 1000;
constexpr std::int64_t kHourMs = 60 * kMinuteMs;
constexpr std::int64_t kRunMs = 24 * kHourMs;

// Resident memory of this process in KiB (/proc/self/statm).
long ResidentKiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Open descriptors of this process.
int OpenDescriptors() {
  int n = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(dir))
      if (entry->d_name[0] != '.') ++n;
    ::closedir(dir);
    --n;  // the one readdir itself holds
  }
  return n;
}

// The faults of the fault table, one after another, each for a few answers.
SimFaults FaultNumber(int n) {
  SimFaults f;
  switch (n % 7) {
    case 0: f.Silent = true; f.Answers = 3; break;
    case 1: f.Busy = true; f.Answers = 2; break;
    case 2: f.WrongCheckByte = true; f.Answers = 2; break;
    case 3: f.NoiseBefore = {0x00, 0xFF, 0x55}; f.Answers = 3; break;
    case 4: f.DropByteAt = 12; f.Answers = 1; break;
    case 5: f.ExtraDelayMs = 250; f.Answers = 3; break;
    default: f.TrailingBytes = {0x00, 0x00}; f.Answers = 2; break;
  }
  return f;
}

struct LoggedLine {
  std::unique_ptr<PolledLine> Line;
  std::unique_ptr<TLogModel> Log;
};

void BM_TenLinesPolledForADay(benchmark::State& state) {
  long rssHour = 0, rssHalf = 0, rssEnd = 0;
  int fdsHour = 0, fdsEnd = 0, errors = 0, losses = 0;
  double transactions = 0, firstHour = 0, lastHour = 0, cpuSeconds = 0;
  for (auto _ : state) {
    VirtualEventLoop loop;
    TNodeNetworkSettingsHolder settings;  // the defaults
    std::vector<LoggedLine> lines;
    for (int i = 0; i < kLines; ++i) {
      LoggedLine l{MakePolledLine(loop, i, kInstrumentsPerLine, settings), std::make_unique<TLogModel>(i + 1)};
      l.Line->Engine->SetLogForm(l.Log.get());
      l.Line->Wire->KeepRecords = false;  // a day of requests would fill the memory of the simulator's wire
      lines.push_back(std::move(l));
    }
    for (auto& l : lines) l.Line->Net->Detect(kInstrumentsPerLine - 1);
    loop.RunUntil([&] {
      for (auto& l : lines)
        if (l.Line->Net->DetectingIsProgress()) return false;
      return true;
    }, 600000);
    for (auto& l : lines) {
      l.Line->Net->FPollingGlobalMaxTimerValue = static_cast<std::uint32_t>(2 * kRunMs / 1000);
      ShowEveryMeasWindow(*l.Line->Net);
      l.Line->Net->OnPollingDeviceError = [&](THARTNetwork&, const std::string&, int) { ++errors; };
      l.Line->Net->DevicesPollingOn_ATMeasWindowMode();
    }

    // A fault every minute, a lost port every two hours (back after a minute).
    int faults = 0;
    const EventLoop::Handle faultTimer = loop.StartTimer(static_cast<int>(kMinuteMs), true, [&] {
      PolledLine& line = *lines[static_cast<std::size_t>(faults % kLines)].Line;
      SimInstrument* instrument = line.Sim.ByPollingAddress(static_cast<std::uint8_t>((faults / kLines) % kInstrumentsPerLine));
      if (instrument) instrument->Faults = FaultNumber(faults);
      ++faults;
    });
    const EventLoop::Handle lossTimer = loop.StartTimer(static_cast<int>(2 * kHourMs), true, [&] {
      PolledLine& line = *lines[static_cast<std::size_t>(losses % kLines)].Line;
      ++losses;
      line.Wire->LosePort();
      loop.StartTimer(static_cast<int>(kMinuteMs), false, [&line] {
        line.Wire->RestorePort();
        line.Engine->Open();
        if (!line.Net->PollingStateIsProgress()) line.Net->DevicesPollingOn_ATMeasWindowMode();
      });
    });

    const auto writes = [&] {
      double n = 0;
      for (auto& l : lines) n += static_cast<double>(l.Line->Wire->WriteCount());
      return n;
    };
    const double atStart = writes();
    const double cpuBefore = ProcessCpuSeconds();
    loop.Advance(kHourMs);
    rssHour = ResidentKiB();
    fdsHour = OpenDescriptors();
    firstHour = writes() - atStart;
    loop.Advance(kRunMs / 2 - kHourMs);
    rssHalf = ResidentKiB();
    loop.Advance(kRunMs / 2 - kHourMs);
    const double beforeLastHour = writes();
    loop.Advance(kHourMs);
    lastHour = writes() - beforeLastHour;
    rssEnd = ResidentKiB();
    fdsEnd = OpenDescriptors();
    cpuSeconds = ProcessCpuSeconds() - cpuBefore;
    transactions = writes() - atStart;
    loop.StopTimer(faultTimer);
    loop.StopTimer(lossTimer);
    for (auto& l : lines) l.Line->Net->DevicesPollingStop();
    loop.Advance(5000);
    lines.clear();
    TDevWindowFactories::Clear();
  }
  state.counters["rss_1h_kib"] = static_cast<double>(rssHour);
  state.counters["rss_12h_kib"] = static_cast<double>(rssHalf);
  state.counters["rss_24h_kib"] = static_cast<double>(rssEnd);
  state.counters["rss_growth_pct"] = rssHour > 0 ? 100.0 * static_cast<double>(rssEnd - rssHour) / static_cast<double>(rssHour) : 0;
  state.counters["fds_1h"] = fdsHour;
  state.counters["fds_24h"] = fdsEnd;
  state.counters["transactions"] = transactions;
  state.counters["tx_first_hour"] = firstHour;
  state.counters["tx_last_hour"] = lastHour;
  state.counters["errors"] = errors;
  state.counters["port_losses"] = losses;
  state.counters["cpu_s"] = cpuSeconds;
}

}  // namespace

BENCHMARK(BM_TenLinesPolledForADay)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
