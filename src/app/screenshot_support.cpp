/*
 * Helpers for the screenshot run: saving a widget's image, stepping virtual time while Qt handles
 * its events, and scanning the simulated demo line.
 */
#include "app/screenshot_support.h"

#include "sim/sim_wire.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <cstdio>

bool SavePicture(QWidget* widget, const QString& folder, const QString& name) {
  QCoreApplication::processEvents();
  const QString path = QDir(folder).filePath(name);
  const bool ok = widget->grab().save(path, "PNG");
  // Success is reported on stdout, failure on stderr.
  std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
  return ok;
}

bool DriveWithQt(VirtualEventLoop& loop, const std::function<bool()>& done, int limitMs) {
  // Example: limitMs 100 gives eleven checks, each failing one followed by 10 ms of virtual time,
  // then one last check after 110 ms.
  for (int t = 0; t <= limitMs; t += 10) {
    QCoreApplication::processEvents();
    if (done()) return true;
    loop.Advance(10);
  }
  QCoreApplication::processEvents();
  return done();
}

bool PictureDemoLine::Scan(int first, int last, bool paced) {
  auto wire = std::make_unique<SimWire>(Loop, *Line);
  if (paced) wire->SetPacing(SimWire::TPacing::Paced);
  Engine = std::make_unique<TComEngine>(Loop, std::move(wire));
  Engine->SetPort("demo");
  Engine->Open();
  if (!Engine->Connected()) return false;
  Net = std::make_unique<THARTNetwork>(Loop, 0);
  Net->SetComEngine(Engine.get());
  Net->FOnlyFirstDetect = false;
  Net->SpecialDetect(0, false, last, first);
  // Up to 600000 ms of virtual time; true needs both the detection to have ended and at least one
  // device.
  return Loop.RunUntil([&] { return !Net->DetectingIsProgress(); }, 600000) && Net->DeviceCount() > 0;
}
