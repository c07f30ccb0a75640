#include "app/prog_window_screenshot.h"

#include "app/screenshot_support.h"

#include "windows/hart_generic_prg_wform.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdio>
#include <vector>

namespace {

bool Fail(const char* what) {
  std::fprintf(stderr, "hartdesk: the programming window pictures were not made: %s\n", what);
  return false;
}

// Opens the programming window of device `index`, reads what its pages show, and saves `pages`
// (page number, file name part) as prog-window-<part>.png.
bool SaveProgPages(PictureDemoLine& demo, int index, const QString& folder,
                   const std::vector<std::pair<int, QString>>& pages) {
  THARTNetwork& net = *demo.Net;
  TDev_HartGeneric* slot = net.GetDevice_(index);
  slot->ShowDevProgWin();
  THARTGenericPrgWForm* window = ProgWindowOf(slot->GetProgWindow());
  if (!window) return Fail("no programming window");
  window->setWindowModality(Qt::NonModal);  // a picture, not a session
  const THARTGenericPrgWForm::TFields& f = window->Fields();
  for (QPushButton* read : {f.FinalAssemblyRead, f.TagRead, f.MessageRead, f.LongTagRead, f.SensorRead, f.OutputRead}) {
    read->click();
    DriveWithQt(demo.Loop, [&] { return net.IsSystemIdle() && !window->AblakTiltva(); }, 60000);
  }
  window->resize(900, 600);
  bool ok = true;
  for (const auto& [page, name] : pages) {
    window->SelectPage(page);
    ok &= SavePicture(window, folder, QStringLiteral("prog-window-%1.png").arg(name));
  }
  slot->CloseDevProgWin();
  QCoreApplication::processEvents();
  return ok;
}

}  // namespace

bool SaveProgWindowScreenshots(const QString& folder) {
  PictureDemoLine demo;
  if (!demo.Scan(0, 5)) return Fail("the demo line was not scanned");
  THARTNetwork& net = *demo.Net;
  // Every page of the HART 7 level transmitter at address 1 (a UP500), then the identification
  // page of one instrument of each other model.
  const struct {
    int Address;
    std::vector<std::pair<int, QString>> Pages;
  } kPictures[] = {
      {1, {{0, "overview"}, {1, "identification"}, {2, "sensor"}, {3, "output"}, {4, "calibration"}}},
      {0, {{1, "ue500"}}},
      {2, {{1, "k210"}}},
      {3, {{1, "hl600"}}},
  };
  bool ok = true;
  for (const auto& picture : kPictures) {
    int index = -1;
    for (int i = 0; i < net.DeviceCount() && index < 0; ++i)
      if (net.GetDevice(i)->GetDeviceIdentData().GetShortAddress() == picture.Address) index = i;
    ok &= index >= 0 ? SaveProgPages(demo, index, folder, picture.Pages) : Fail("an instrument of the demo line is missing");
  }
  return ok;
}
