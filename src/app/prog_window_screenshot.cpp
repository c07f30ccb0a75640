#include "app/prog_window_screenshot.h"

#include "app/screenshot_support.h"

#include "windows/hart_generic_prg_wform.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdio>

namespace {

bool Fail(const char* what) {
  std::fprintf(stderr, "hartdesk: the programming window pictures were not made: %s\n", what);
  return false;
}

// Lets the window and the simulated line work until the network is idle again.
void Settle(VirtualEventLoop& loop, THARTNetwork& net, THARTGenericPrgWForm& window) {
  for (int t = 0; t < 60000; t += 10) {
    QCoreApplication::processEvents();
    if (net.IsSystemIdle() && !window.AblakTiltva()) break;
    loop.Advance(10);
  }
  QCoreApplication::processEvents();
}

}  // namespace

bool SaveProgWindowScreenshots(const QString& folder) {
  PictureDemoLine demo;
  VirtualEventLoop& loop = demo.Loop;
  if (!demo.Scan(1, 1)) return Fail("the demo line was not scanned");  // the HART 7 level transmitter at address 1
  THARTNetwork& net = *demo.Net;
  TDev_HartGeneric* slot = net.GetDevice_(0);
  slot->ShowDevProgWin();
  THARTGenericPrgWForm* window = ProgWindowOf(slot->GetProgWindow());
  if (!window) return Fail("no programming window");
  window->setWindowModality(Qt::NonModal);  // a picture, not a session
  const THARTGenericPrgWForm::TFields& f = window->Fields();
  for (QPushButton* read : {f.FinalAssemblyRead, f.TagRead, f.MessageRead, f.LongTagRead, f.SensorRead, f.OutputRead}) {
    read->click();
    Settle(loop, net, *window);
  }
  window->resize(900, 600);
  const char* names[] = {"overview", "identification", "sensor", "output", "calibration"};
  bool ok = true;
  for (int page = 0; page < 5; ++page) {
    window->SelectPage(page);
    ok &= SavePicture(window, folder, QStringLiteral("prog-window-%1.png").arg(names[page]));
  }
  slot->CloseDevProgWin();
  QCoreApplication::processEvents();
  return ok;
}
