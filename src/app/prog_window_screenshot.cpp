#include "app/prog_window_screenshot.h"

#include "app/screenshot_support.h"

#include "sim/sim_maker_instrument.h"

#include "windows/hart_generic_profile_prg_wform.h"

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

// A file name part from a page caption: "Measurement Configuration" -> "measurement-configuration".
QString Slug(const QString& caption) {
  QString slug;
  for (QChar c : caption.toLower()) slug += c.isLetterOrNumber() ? c : QLatin1Char('-');
  while (slug.contains(QStringLiteral("--"))) slug.replace(QStringLiteral("--"), QStringLiteral("-"));
  return slug.endsWith(QLatin1Char('-')) ? slug.chopped(1) : slug;
}

int DeviceAt(THARTNetwork& net, int address) {
  for (int i = 0; i < net.DeviceCount(); ++i)
    if (net.GetDevice(i)->GetDeviceIdentData().GetShortAddress() == address) return i;
  return -1;
}

// Saves every page the tree shows as prog-<prefix>-<page>.png (the root as "overview").
bool SaveTreePages(THARTGenericPrgWForm* window, const QString& folder, const QString& prefix) {
  bool ok = true;
  QTreeWidgetItem* root = window->Tree()->topLevelItem(0);
  if (!root) return Fail("a programming window without pages");
  for (int page = 0; page <= root->childCount(); ++page) {
    window->SelectPage(page);
    const QString caption = page == 0 ? QStringLiteral("overview") : root->child(page - 1)->text(0);
    ok &= SavePicture(window, folder, QStringLiteral("prog-%1-%2.png").arg(prefix, Slug(caption)));
  }
  return ok;
}

// The programming window of the instrument at `address`, opened, its opening read done and the
// universal fields read.
THARTGenericPrgWForm* OpenRead(PictureDemoLine& demo, int address) {
  THARTNetwork& net = *demo.Net;
  const int index = DeviceAt(net, address);
  if (index < 0) return nullptr;
  TDev_HartGeneric* slot = net.GetDevice_(index);
  slot->ShowDevProgWin();
  THARTGenericPrgWForm* window = ProgWindowOf(slot->GetProgWindow());
  if (!window) return nullptr;
  window->setWindowModality(Qt::NonModal);  // a picture, not a session
  auto idle = [&] { return net.IsSystemIdle() && !window->AblakTiltva(); };
  DriveWithQt(demo.Loop, idle, 60000);
  const THARTGenericPrgWForm::TFields& f = window->Fields();
  for (QPushButton* read : {f.FinalAssemblyRead, f.TagRead, f.MessageRead, f.LongTagRead, f.SensorRead, f.OutputRead}) {
    read->click();
    DriveWithQt(demo.Loop, idle, 60000);
  }
  window->resize(900, 600);
  return window;
}

void Close(PictureDemoLine& demo, int address) {
  demo.Net->GetDevice_(DeviceAt(*demo.Net, address))->CloseDevProgWin();
  QCoreApplication::processEvents();
}

}  // namespace

bool SaveProgWindowScreenshots(const QString& folder) {
  PictureDemoLine demo;
  if (!demo.Scan(0, 5)) return Fail("the demo line was not scanned");
  // Each model's window (the level transmitters at 0 to 2, the pressure transmitter at 3): every
  // page of its basic view, then every page of its advanced view.
  const struct {
    int Address;
    const char* Model;
  } kModels[] = {{0, "ue500"}, {1, "up500"}, {2, "k210"}, {3, "hl600"}};
  // The HL600 with a current firmware: its output, temperature and additional status pages.
  if (auto* hl600 = dynamic_cast<SimMakerInstrument*>(demo.Line->ByPollingAddress(3)))
    if (SimMakerParam* version = hl600->Param(97)) version->Value = 2.06f;
  bool ok = true;
  for (const auto& model : kModels) {
    auto* window = qobject_cast<THARTGenericProfilePrgWForm*>(OpenRead(demo, model.Address));
    if (!window) {
      ok = Fail("a model's programming window did not open");
      continue;
    }
    window->SetBasicAdvancedMode(true);
    ok &= SaveTreePages(window, folder, QStringLiteral("%1-basic").arg(model.Model));
    window->SetBasicAdvancedMode(false);
    ok &= SaveTreePages(window, folder, model.Model);
    Close(demo, model.Address);
  }
  return ok;
}
