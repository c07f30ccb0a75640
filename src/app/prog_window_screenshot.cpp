#include "app/prog_window_screenshot.h"

#include "core/virtual_event_loop.h"
#include "link/com_engine.h"
#include "network/hart_network.h"
#include "sim/demo_line.h"
#include "sim/sim_wire.h"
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
  VirtualEventLoop loop;
  std::unique_ptr<SimLine> line = MakeDemoLine();
  TComEngine engine(loop, std::make_unique<SimWire>(loop, *line));
  engine.SetPort("demo");
  engine.Open();
  if (!engine.Connected()) return Fail("the demo line did not open");
  THARTNetwork net(loop, 0);
  net.SetComEngine(&engine);
  net.FOnlyFirstDetect = false;
  net.SpecialDetect(0, false, 1, 1);  // the HART 7 level transmitter at address 1
  if (!loop.RunUntil([&] { return !net.DetectingIsProgress(); }, 600000) || net.DeviceCount() == 0)
    return Fail("the demo line was not scanned");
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
    QCoreApplication::processEvents();
    const QString path = QDir(folder).filePath(QStringLiteral("prog-window-%1.png").arg(names[page]));
    const bool saved = window->grab().save(path, "PNG");
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    ok &= saved;
  }
  slot->CloseDevProgWin();
  QCoreApplication::processEvents();
  return ok;
}
