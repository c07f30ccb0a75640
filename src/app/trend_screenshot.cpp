/*
 * Makes the trend window's picture on the demo line's own virtual loop. The local clock is bound
 * to that loop, the line is scanned and its tags read, and the first device with the named trend
 * window class is chosen. Its trend window records into a temporary file while one hour of virtual
 * seconds passes under polling. Polling is then stopped, recording ended, the chart replotted, and
 * the window grabbed into a PNG.
 */
#include "app/trend_screenshot.h"

#include "app/screenshot_support.h"
#include "core/clock.h"
#include "record/trend_samples.h"
#include "trend/archive_settings_form.h"
#include "trend/gen_trend_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRecordedSeconds = 3600;

// Returns false so each check can end with `return Fail(...)`.
bool Fail(const char* what) {
  std::fprintf(stderr, "hartdesk: the trend picture was not made: %s\n", what);
  return false;
}

}  // namespace

bool SaveTrendScreenshot(const QString& folder) {
  PictureDemoLine demo;
  VirtualEventLoop& loop = demo.Loop;
  // The samples carry the virtual hour's times, from a fixed morning on.
  const std::int64_t start = CivilSeconds(TDateTimeParts{2026, 12, 14, 9, 0, 0, 0});
  // LocalNow follows the virtual loop: after 90000 virtual milliseconds it reports the start plus
  // 90 seconds, so sample times and file times advance with loop.Advance.
  SetLocalClockForTesting([&loop, start] { return CivilTime(start + loop.NowMs() / 1000); });
  // Puts the system clock back on every return path, the early failures included.
  struct RestoreClock {
    ~RestoreClock() { SetLocalClockForTesting({}); }
  } restore;

  if (!demo.Scan(0, 3, true)) return Fail("the demo line was not scanned");
  THARTNetwork& net = *demo.Net;
  net.GetTagsMessage();
  loop.RunUntil([&] { return net.IsSystemIdle(); }, 600000);
  int level = -1;
  for (int i = 0; i < net.DeviceCount() && level < 0; ++i)
    if (net.GetDevice_(i)->GetTrendWindowClass() == "THARTQorGenTrendWindow") level = i;
  if (level < 0) return Fail("the demo line has no level transmitter");
  net.ShowDeviceTrendAblak(level);
  TGenTrendWindow* window = TrendWindowOf(net.GetDevice_(level)->GetTrendWindow());
  if (!window) return Fail("no trend window");
  window->Chart()->SetSeriesShown(3, true);  // the level in percent beside PV and the loop current
  window->SetAllPanelsVisible(true);
  window->resize(1280, 720);

  QTemporaryDir records;
  window->ShowArchiveSettings();
  window->ArchiveSettingsForm()->PathEdit()->setText(records.filePath("LT-101-trend.csv"));
  window->ArchiveSettingsForm()->accept();
  if (!net.DevicesPollingOn_ATMeasWindowMode()) return Fail("polling did not start");
  window->StartRecording();
  // 3600 steps of 1000 ms; processEvents runs on seconds 0, 60, ... 3540, so 60 times, letting
  // queued Qt work run without a pass for every second.
  for (int second = 0; second < kRecordedSeconds; ++second) {
    loop.Advance(1000);
    if (second % 60 == 0) QCoreApplication::processEvents();
  }
  net.DevicesPollingStop();
  // Recording stops only after the last poll has ended, waiting at most 10000 ms of loop time.
  loop.RunUntil([&] { return !net.PollingStateIsProgress(); }, 10000);
  window->StopRecording();
  QCoreApplication::processEvents();
  // An immediate replot, so the grabbed image holds the final data rather than a pending repaint.
  window->Chart()->replot(QCustomPlot::rpImmediateRefresh);

  const QString path = QDir(folder).filePath(QStringLiteral("trend-window.png"));
  const bool ok = window->grab().save(path, "PNG");
  std::fprintf(ok ? stdout : stderr, "%s %s (%d samples)\n", ok ? "wrote" : "could not write", qPrintable(path),
               window->Samples().Count());
  net.CloseDeviceTrendAblak(level, true);
  return ok;
}
