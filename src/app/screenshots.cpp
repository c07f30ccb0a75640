/*
 * Drives the main window through a fixed sequence on real Qt timers: create the demo network,
 * scan, switch on MeasWindowOnOFF for every row and poll, then save pictures of the main window,
 * its log dock, the add-network dialog and the HART-IP dialog, then call the helpers that save the
 * other windows. Each phase waits through WaitFor, so the Qt loop keeps running between checks. A
 * timeout prints a message and ends with code 1; done gets 0 only when every picture was written.
 */
#include "app/screenshots.h"

#include "app/add_network_dialog.h"
#include "app/hart_ip_dialog.h"
#include "app/instrument_windows_screenshot.h"
#include "app/log_window.h"
#include "app/main_window.h"
#include "app/modem_settings_screenshot.h"
#include "app/node_list_form.h"
#include "app/parameter_screenshots.h"
#include "app/prog_window_screenshot.h"
#include "app/screenshot_support.h"
#include "app/trend_screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Checks `condition` every 100 ms until it holds (then `next`) or `limitMs` passed (then `failed`).
void WaitFor(std::function<bool()> condition, int limitMs, std::function<void()> next, std::function<void()> failed) {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  // The step function is reached through a shared_ptr so that each copy handed to singleShot can
  // schedule itself again.
  auto step = std::make_shared<std::function<void()>>();
  *step = [=] {
    // The condition is checked before the clock, so a condition that holds just at the limit still
    // counts as met.
    if (condition()) return next();
    if (clock->elapsed() > limitMs) return failed();
    QTimer::singleShot(100, *step);
  };
  // Even the first check runs from the event loop, after the caller has returned.
  QTimer::singleShot(0, *step);
}

}  // namespace

void TakeScreenshots(MainWindow& window, const QString& folder, std::function<void(int)> done) {
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "hartdesk: cannot make the folder %s\n", qPrintable(folder));
    // On this failure done is called at once, before any waiting starts.
    return done(1);
  }
  window.resize(MainWindow::FirstStartSize(QRect(0, 0, 1366, 740)));  // a laptop's screen
  // The demo line answers at addresses 0 to 7; a short answer timeout keeps the scan brief.
  TNodeNetworkSettingsHolder settings;
  settings.SetSelectedComPort(AddNetworkDialog::kDemoPort);
  settings.SetCycleTime(300);
  settings.SetSpecialDetectOn(true);
  settings.SetSDStartAddress(0);
  settings.SetSDEndAddress(7);
  settings.SetMaxRetryCount(0);
  NodeListForm* form = window.CreateNetworkWith(settings);
  if (!form) return done(1);
  window.SystemLogDock()->hide();
  // Only this network's log dock is shown; the system log is hidden for the picture.
  if (QDockWidget* log = window.NodeLogDock(form->NodeID())) log->show();
  form->NodeDetectStart();
  auto failed = [done] {
    std::fprintf(stderr, "hartdesk: the demo network did not scan and poll in time\n");
    done(1);
  };
  // Scanned, and the tags read after the scan.
  WaitFor([form] { return form->Rows().Count() > 0 && form->Network().IsSystemIdle() && !form->Rows().Row(0).Tag.empty(); },
          60000,
          [&window, form, folder, done, failed] {
            // Every row is switched on before polling starts, so the next wait asks for a value in
            // each checked row.
            for (int i = 0; i < form->Rows().Count(); ++i) form->MeasWindowOnOFF(i, true);
            form->PollingON();
            WaitFor(
                [form] {
                  // An unchecked row never holds the wait; a checked row without a value does.
                  for (int i = 0; i < form->Rows().Count(); ++i)
                    if (form->Rows().Row(i).Checked && form->Rows().Row(i).Value.empty()) return false;
                  return true;
                },
                60000,
                [&window, form, folder, done] {
                  window.activateWindow();
                  form->Table()->setFocus();  // the current row's frame shows where the keys act
                  bool ok = SavePicture(&window, folder, QStringLiteral("main-window.png"));
                  QDockWidget* dock = window.NodeLogDock(form->NodeID());
                  // The window is resized and the dock given 330 pixels of height; processEvents
                  // lets the layout apply before the log picture.
                  window.resize(1280, 860);
                  window.resizeDocks({dock}, {330}, Qt::Vertical);
                  QCoreApplication::processEvents();
                  ok &= SavePicture(dock, folder, QStringLiteral("log-window.png"));
                  // Polling is stopped before the dialog pictures, so no more values change.
                  form->PollingOFF();
                  AddNetworkDialog* dialog = window.Dialog();
                  window.CreateNetwork();
                  dialog->SetSelectedComPort(AddNetworkDialog::kDemoPort);
                  // Compared with the translated "<< Less", so the button is clicked only when the
                  // dialog is not yet expanded.
                  if (dialog->MoreButton()->text() != AddNetworkDialog::tr("<< Less")) dialog->MoreButton()->click();
                  // The 200 ms delay, tied to window as its context, lets the expanded dialog lay
                  // out first; ok is captured by value and mutable so the later pictures can join
                  // it.
                  QTimer::singleShot(200, &window, [&window, dialog, folder, done, ok]() mutable {
                    dialog->adjustSize();
                    ok &= SavePicture(dialog, folder, QStringLiteral("add-network-dialog.png"));
                    HartIpDialog* hartIp = dialog->HartIpLineDialog();
                    hartIp->show();
                    ok &= SavePicture(hartIp, folder, QStringLiteral("hart-ip-dialog.png"));
                    hartIp->reject();
                    dialog->reject();
                    // Each helper takes its own pictures; any false result makes the exit code 1.
                    ok &= SaveTrendScreenshot(folder);
                    ok &= SaveProgWindowScreenshots(folder);
                    ok &= SaveModemSettingsScreenshot(folder);
                    ok &= SaveInstrumentWindowScreenshots(folder);
                    ok &= SaveParameterScreenshots(folder);
                    done(ok ? 0 : 1);
                  });
                },
                failed);
          },
          failed);
}
