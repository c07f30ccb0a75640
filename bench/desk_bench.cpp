// The desktop program's cost: the time from start to the main window shown, and the processor
// load while ten demo networks are polled at once (real time, offscreen platform).
#include "app/add_network_dialog.h"
#include "app/main_window.h"
#include "app/node_list_form.h"
#include "app/qt_event_loop.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Lets the program run for `ms` (sleeping in Qt's loop between events, as the program does).
void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Whole program: process start to the main window shown (the program measures the inner part
// itself and ends; the figure here includes loading the executable and Qt).
void BM_StartUpToMainWindowShown(benchmark::State& state) {
  QTemporaryDir config, runtime;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  double inner = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(HARTDESK_PATH), {QStringLiteral("--measure-startup")});
    program.waitForFinished(30000);
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    inner += program.readAllStandardOutput().trimmed().toDouble();
  }
  state.counters["in_program_ms"] = inner / state.iterations();
}
BENCHMARK(BM_StartUpToMainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Ten networks on demo lines, six instruments each, all polled; the load is the processor time
// of the whole process (windows, networks and the simulated lines) over 30 s of polling.
void BM_PollingTenDemoNetworks(benchmark::State& state) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  for (auto _ : state) {
    QtEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    TNodeNetworkSettingsHolder demo;
    demo.SetSelectedComPort(AddNetworkDialog::kDemoPort);
    demo.SetCycleTime(300);
    demo.SetSpecialDetectOn(true);
    demo.SetSDEndAddress(7);
    demo.SetMaxRetryCount(0);
    for (int i = 0; i < 10; ++i) window.CreateNetworkWith(demo)->NodeDetectStart();
    auto ready = [&] {
      for (int i = 0; i < window.NetworkCount(); ++i)
        if (window.NetworkAt(i)->Rows().Count() == 0 || !window.NetworkAt(i)->Network().IsSystemIdle()) return false;
      return true;
    };
    QElapsedTimer waited;
    waited.start();
    while (!ready() && waited.elapsed() < 120000) RunEventsFor(100);
    int polled = 0;
    for (int i = 0; i < window.NetworkCount(); ++i) {
      NodeListForm* form = window.NetworkAt(i);
      for (int row = 0; row < form->Rows().Count(); ++row) form->MeasWindowOnOFF(row, true);
      form->PollingON();
      polled += form->PollingIsOn();
    }
    const double cpuBefore = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    RunEventsFor(30000);
    const double wall = clock.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpuBefore;
    state.SetIterationTime(wall);
    state.counters["networks_polling"] = polled;
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
    std::int64_t answers = 0;
    for (int i = 0; i < window.NetworkCount(); ++i)
      for (int row = 0; row < window.NetworkAt(i)->Rows().Count(); ++row)
        answers += window.NetworkAt(i)->Rows().Row(row).RxCount;
    state.counters["answers_total"] = static_cast<double>(answers);
    for (int i = 0; i < window.NetworkCount(); ++i) window.NetworkAt(i)->PollingOFF();
  }
}
BENCHMARK(BM_PollingTenDemoNetworks)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
