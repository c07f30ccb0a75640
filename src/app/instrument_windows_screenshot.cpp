#include "app/instrument_windows_screenshot.h"

#include "core/virtual_event_loop.h"
#include "link/com_engine.h"
#include "network/hart_network.h"
#include "sim/demo_line.h"
#include "sim/sim_maker_instrument.h"
#include "sim/sim_wire.h"
#include "windows/gen_device_status_and_error_form.h"
#include "windows/meas_wforms.h"
#include "windows/status_windows.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

struct TModel {
  const char* Name;       // in the file names
  const char* MeasClass;  // the measured-value window class that finds the instrument
};
constexpr TModel kModels[] = {
    {"ue500", "THARTQorUE500MeasWForm"},
    {"up500", "THARTQorUP500MeasWForm"},
    {"k210", "THARTQorK210MeasWForm"},
    {"hl600", "THARTQorHL600MeasWForm"},
};

bool Fail(const char* what) {
  std::fprintf(stderr, "hartdesk: the instrument window pictures were not made: %s\n", what);
  return false;
}

bool Save(QWidget* window, const QString& folder, const QString& name) {
  QCoreApplication::processEvents();
  const QString path = QDir(folder).filePath(name);
  const bool ok = window->grab().save(path, "PNG");
  std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
  return ok;
}

}  // namespace

bool SaveInstrumentWindowScreenshots(const QString& folder) {
  VirtualEventLoop loop;
  std::unique_ptr<SimLine> line = MakeDemoLine();
  // A few bits set, so the status pictures show how set bits look.
  if (auto* ue500 = dynamic_cast<SimMakerInstrument*>(line->ByPollingAddress(0))) ue500->ErrorWord = 1u << 8;
  if (auto* hl600 = dynamic_cast<SimMakerInstrument*>(line->ByPollingAddress(3))) hl600->ErrorWord = 1u << 3;
  TComEngine engine(loop, std::make_unique<SimWire>(loop, *line));
  engine.SetPort("demo");
  engine.Open();
  if (!engine.Connected()) return Fail("the demo line did not open");
  THARTNetwork net(loop, 0);
  net.SetComEngine(&engine);
  net.FOnlyFirstDetect = false;
  net.SpecialDetect(0, false, 5, 0);
  if (!loop.RunUntil([&] { return !net.DetectingIsProgress(); }, 600000) || net.DeviceCount() == 0)
    return Fail("the demo line was not scanned");
  net.GetTagsMessage();
  loop.RunUntil([&] { return net.IsSystemIdle(); }, 600000);

  bool ok = true;
  for (const TModel& model : kModels) {
    int index = -1;
    for (int i = 0; i < net.DeviceCount() && index < 0; ++i)
      if (net.GetDevice_(i)->GetMeasWindowClass() == model.MeasClass) index = i;
    if (index < 0) {
      ok = Fail(model.Name);
      continue;
    }
    TDev_HartGeneric* slot = net.GetDevice_(index);
    net.ShowDeviceMeroAblak(index, {});
    TGenericMeasWFormGenGraphic* meas = MeasWindowOf(slot->GetMeasWindow());
    if (!meas) {
      ok = Fail("no measured-value window");
      continue;
    }
    meas->InfoCheckBox()->setChecked(true);
    slot->ShowDevStatusWin(true);
    TGenDeviceStatusANDErrorForm* status = StatusWindowOf(slot->GetStatusWindow());
    if (!status) {
      ok = Fail("no status window");
      continue;
    }
    status->ExpandAllFields();
    net.DevicesPollingOn_ATMeasWindowMode();
    // Two turns: the values are in, and the LED shows an answer.
    loop.RunUntil([&] { return !meas->FieldText("Primary value:").isEmpty(); }, 60000);
    loop.RunUntil([&] { return meas->PollingLed() == TGenericMeasWFormGenGraphic::PollingLedColor(kPollStateAnswered); },
                  60000);
    meas->adjustSize();
    ok &= Save(meas, folder, QStringLiteral("meas-window-%1.png").arg(model.Name));
    // The status window as the user finds it with the line idle (Refresh enabled).
    net.DevicesPollingStop();
    loop.RunUntil([&] { return !net.PollingStateIsProgress(); }, 10000);
    status->adjustSize();
    ok &= Save(status, folder, QStringLiteral("status-window-%1.png").arg(model.Name));
    net.HideDeviceMeroAblak(index);
    slot->CloseDevMeasWin(true);
    slot->CloseDevStatusWin(true);
  }
  return ok;
}
