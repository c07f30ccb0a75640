/*
 * Builds a simulated modem with firmware 1.4 on a virtual event loop and opens the modem settings
 * window on a USB port of subtype 2 to it. It drives the loop until the window has read the modem,
 * saves the first page and then the second tab as pictures, and closes the window without changes.
 */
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
  // The window counts as ready only when it is idle and its version label shows the simulated 1.4.
  if (!DriveWithQt(loop, [&] { return !window.Busy() && window.VersionLabel()->text() == "1.4"; }, 20000)) {
    std::fprintf(stderr, "hartdesk: the simulated modem did not answer the modem settings window\n");
    return false;
  }
  window.adjustSize();
  QCoreApplication::processEvents();
  bool ok = SavePicture(&window, folder, QStringLiteral("modem-settings-window.png"));
  // Index 1 is the second tab, saved as the Bluetooth picture.
  window.Pages()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  ok &= SavePicture(&window, folder, QStringLiteral("modem-settings-bluetooth.png"));
  window.CloseFormCancelNotDoAnything();
  DriveWithQt(loop, [&] { return !window.isVisible(); }, 20000);
  return ok;
}
