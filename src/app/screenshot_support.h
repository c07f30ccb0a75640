#pragma once
// What the pictures of `hartdesk --screenshots` share: writing a window into a PNG file, and the
// demo line on virtual time, scanned, that the pictures of instrument windows are taken on.
#include "core/virtual_event_loop.h"
#include "link/com_engine.h"
#include "network/hart_network.h"
#include "sim/demo_line.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// Lets Qt handle what is pending, then writes `widget` as FOLDER/NAME (PNG) and says so on the
// console; false when it could not be written.
bool SavePicture(QWidget* widget, const QString& folder, const QString& name);

// Lets Qt handle its events while virtual time passes in 10 ms steps, until `done` holds (true)
// or `limitMs` of virtual time have passed.
bool DriveWithQt(VirtualEventLoop& loop, const std::function<bool()>& done, int limitMs);

struct PictureDemoLine {
  VirtualEventLoop Loop;
  std::unique_ptr<SimLine> Line = MakeDemoLine();
  std::unique_ptr<TComEngine> Engine;
  std::unique_ptr<THARTNetwork> Net;

  // Opens the line (`paced`: bytes take their time on the wire, as on a real line) and scans
  // polling addresses `first` to `last`; false when the line did not open or nothing answered.
  bool Scan(int first, int last, bool paced = false);
};
