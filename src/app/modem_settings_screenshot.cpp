#include "app/modem_settings_screenshot.h"

#include "app/screenshot_support.h"
#include "core/virtual_event_loop.h"
#include "link/comport_lnk330.h"
#include "sim/sim_modem.h"
#include "sim/sim_modem_ports.h"
#include "windows/lnk330_additional_modem_settings_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTabWidget>

#include <cstdio>
#include <functional>

namespace {

bool Until(VirtualEventLoop& loop, const std::function<bool()>& done) {
  for (int t = 0; t < 20000; t += 10) {
    QCoreApplication::processEvents();
    if (done()) return true;
    loop.Advance(10);
  }
  return done();
}

}  // namespace

bool SaveModemSettingsScreenshot(const QString& folder) {
  VirtualEventLoop loop;
  SimModemPorts sim(loop);
  SimModem modem(sim.Line());
  modem.FirmwareMajor = 1;
  modem.FirmwareMinor = 4;
  sim.Add("/dev/ttyUSB0", modem);
  // A USB modem of the Bluetooth variant, as the port list would give it.
  TLNK330ComPort port(loop, sim.Factory());
  port.SetPort("/dev/ttyUSB0");
  port.SetDevSubTypeID(2);
  TLNK330AdditionalModemSettingsForm window(loop, sim.Factory());
  window.SetComPortLNK330(&port);
  window.open();
  if (!Until(loop, [&] { return !window.Busy() && window.VersionLabel()->text() == "1.4"; })) {
    std::fprintf(stderr, "hartdesk: the simulated modem did not answer the modem settings window\n");
    return false;
  }
  window.adjustSize();
  QCoreApplication::processEvents();
  bool ok = SavePicture(&window, folder, QStringLiteral("modem-settings-window.png"));
  window.Pages()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  ok &= SavePicture(&window, folder, QStringLiteral("modem-settings-bluetooth.png"));
  window.CloseFormCancelNotDoAnything();
  Until(loop, [&] { return !window.isVisible(); });
  return ok;
}
