// hartdesk: the desktop program. Start options: "DEVID=0" or --devid-zero (instruments with device
// ID 0 are addressable), "LOG_FORM_ON" or --log (the system log starts visible), --demo (a network
// on the demo line, scanned at start), --screenshots DIR (renders the windows into PNG files), and a
// port name (a serial device or a HART-IP line: the start network's line instead of the demo line);
// with a start network, --poll (poll every instrument found) and --record FOLDER (record the
// trend of every instrument found into FOLDER).
#include "app/add_network_dialog.h"
#include "app/app_icon.h"
#include "app/main_window.h"
#include "app/node_list_form.h"
#include "app/qt_event_loop.h"
#include "app/screenshots.h"
#include "app/single_instance.h"
#include "app/start_actions.h"
#include "core/stop_signals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>

namespace {

void Usage() {
  std::printf(
      "Usage: hartdesk [--demo] [--poll] [--record FOLDER] [--log|LOG_FORM_ON] [--devid-zero|DEVID=0]\n"
      "                [--screenshots DIR] [PORT]\n"
      "  --demo             open a network on the simulated demo line and scan it\n"
      "  PORT               open a network on this line and scan it: a serial device (/dev/ttyUSB0)\n"
      "                     or a HART-IP line (hart-ip://HOST[:PORT], hart-ip+tcp://HOST[:PORT])\n"
      "  --poll             then poll every instrument found (measured-value windows open)\n"
      "  --record FOLDER    then record the trend of every instrument found, each into\n"
      "                     FOLDER/<tag>_<date>.csv, while polling\n"
      "  --log              show the system log window at start\n"
      "  --devid-zero       accept instruments that answer with device ID 0\n"
      "  --screenshots DIR  write PNG pictures of the windows into DIR and end\n");
}

}  // namespace

int main(int argc, char** argv) {
  // SIGTERM (logout, shutdown), SIGINT and SIGHUP wait for the event loop, which ends the program
  // as File > Exit does; every thread Qt starts inherits that.
  StopSignals::BlockBeforeThreadsStart();
  QElapsedTimer startClock;
  startClock.start();
  bool measureStartup = false;  // prints the milliseconds to the main window shown, then ends
  StartOptions options;
  QString screenshots;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "DEVID=0") || !std::strcmp(arg, "--devid-zero")) {
      options.DevIDZero = true;
    } else if (!std::strcmp(arg, "LOG_FORM_ON") || !std::strcmp(arg, "--log")) {
      options.LogFormOn = true;
    } else if (!std::strcmp(arg, "--demo")) {
      options.Demo = true;
    } else if (!std::strcmp(arg, "--poll")) {
      options.Poll = true;
    } else if (!std::strcmp(arg, "--record") && i + 1 < argc) {
      options.RecordFolder = argv[++i];
    } else if (!std::strcmp(arg, "--screenshots") && i + 1 < argc) {
      screenshots = QString::fromLocal8Bit(argv[++i]);
    } else if (!std::strcmp(arg, "--measure-startup")) {
      measureStartup = true;
    } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      Usage();
      return 0;
    } else if (arg[0] != '-' && options.Port.empty()) {
      options.Port = arg;  // other options are Qt's own
    }
  }
  if (!screenshots.isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("hartdesk"));
  QApplication::setApplicationDisplayName(QString::fromLatin1(MainWindow::kApplicationTitle));
  QApplication::setDesktopFileName(QStringLiteral("hartdesk"));
  QApplication::setWindowIcon(AppIcon());

  TProgramSettings settings;
  settings.Load();
  SingleInstance instance;
  // Pictures are made beside a running copy; every other start is the one copy of this user.
  if (screenshots.isEmpty() && settings.ReadMainForm(false).OnlyBeStartOnce && !instance.TryBecomePrimary()) {
    if (instance.SendComeForward()) {
      std::printf("hartdesk is running already; it was brought to the front.\n");
      return 0;
    }
    std::fprintf(stderr, "hartdesk: another copy holds %s but does not answer; starting anyway.\n",
                 qPrintable(instance.SocketPath()));
  }

  QtEventLoop loop;
  MainWindow window(loop, settings, options);
  QObject::connect(&instance, &SingleInstance::ComeForward, &window, &MainWindow::ComeForward);
  // The program ends through its own quit, never because a window happened to be the last.
  QApplication::setQuitOnLastWindowClosed(false);
  StopSignals stop(loop, [&window](int) { window.RequestQuit(false); });
  window.show();
  if (measureStartup) {
    while (!window.windowHandle() || !window.windowHandle()->isExposed()) QCoreApplication::processEvents();
    std::printf("%.1f\n", startClock.nsecsElapsed() / 1e6);
    return 0;
  }

  // The port list's first build runs under the splash screen (the pictures take it at once).
  window.StartPortList(screenshots.isEmpty());

  if (!screenshots.isEmpty()) {
    int code = 1;
    QTimer::singleShot(0, &window, [&] {
      TakeScreenshots(window, screenshots, [&](int result) {
        code = result;
        QCoreApplication::exit(0);  // quit() would ask every window to close, and a trend window only hides
      });
    });
    app.exec();
    return code;
  }
  if (options.Demo || !options.Port.empty()) {
    TNodeNetworkSettingsHolder start;
    start.Assign(window.DefaultNetworkSettings());
    start.SetSelectedComPort(options.Port.empty() ? std::string(AddNetworkDialog::kDemoPort) : options.Port);
    if (NodeListForm* form = window.CreateNetworkWith(start)) {
      RunAfterScan(*form, options.Poll, QString::fromLocal8Bit(options.RecordFolder.c_str()));
      form->NodeDetectStart();
    }
  }
  // A stop signal handled while the start-up let Qt handle its events has ended the program
  // already: exit() did nothing then, as no loop ran.
  if (window.QuitFinished()) return 0;
  return app.exec();
}
