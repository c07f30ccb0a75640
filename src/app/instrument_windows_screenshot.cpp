/*
 * Renders the measured-value and status window of one simulated instrument per entry of kModels
 * into PNG files. A demo line is built, error bits are set on the instruments at polling addresses
 * 0 and 3, and the line is scanned; then tags are requested and the loop runs until the network is
 * idle. For each model, the code picks the first device whose measured-value window class matches.
 * It opens both windows, polls until values and an answered LED show, and saves the measured-value
 * picture. It then stops polling, saves the status picture and closes both windows. A failure for
 * one model is printed and the loop goes on with the next, so the result is false if any picture
 * was missed.
 */
#include "app/instrument_windows_screenshot.h"

#include "app/screenshot_support.h"
#include "sim/sim_maker_instrument.h"
#include "windows/gen_device_status_and_error_form.h"
#include "windows/meas_wforms.h"
#include "windows/status_windows.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

// Pairs the file-name part with the window class used to pick the device for that model.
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

// Prints the reason to stderr and returns false, so a caller can write ok = Fail(...) in one step.
bool Fail(const char* what) {
  std::fprintf(stderr, "hartdesk: the instrument window pictures were not made: %s\n", what);
  return false;
}


}  // namespace

bool SaveInstrumentWindowScreenshots(const QString& folder) {
  PictureDemoLine demo;
  VirtualEventLoop& loop = demo.Loop;
  // A few bits set, so the status pictures show how set bits look.
  if (auto* ue500 = dynamic_cast<SimMakerInstrument*>(demo.Line->ByPollingAddress(0))) ue500->ErrorWord = 1u << 8;
  if (auto* hl600 = dynamic_cast<SimMakerInstrument*>(demo.Line->ByPollingAddress(3))) hl600->ErrorWord = 1u << 3;
  // Addresses 0 to 5 are scanned; without a scanned line no device can be found, so nothing is
  // attempted.
  if (!demo.Scan(0, 5)) return Fail("the demo line was not scanned");
  THARTNetwork& net = *demo.Net;
  net.GetTagsMessage();
  loop.RunUntil([&] { return net.IsSystemIdle(); }, 600000);

  bool ok = true;
  for (const TModel& model : kModels) {
    int index = -1;
    // The search stops at the first match; index stays -1 when no device has that class.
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
    // The info box is checked before the picture, so the saved window shows its info part.
    meas->InfoCheckBox()->setChecked(true);
    slot->ShowDevStatusWin(true);
    TGenDeviceStatusANDErrorForm* status = StatusWindowOf(slot->GetStatusWindow());
    if (!status) {
      ok = Fail("no status window");
      continue;
    }
    status->ExpandAllFields();
    // Polling starts only after both windows are open and the status fields are expanded.
    net.DevicesPollingOn_ATMeasWindowMode();
    // Two turns: the values are in, and the LED shows an answer.
    loop.RunUntil([&] { return !meas->FieldText("Primary value:").isEmpty(); }, 60000);
    loop.RunUntil([&] { return meas->PollingLed() == TGenericMeasWFormGenGraphic::PollingLedColor(kPollStateAnswered); },
                  60000);
    meas->adjustSize();
    ok &= SavePicture(meas, folder, QStringLiteral("meas-window-%1.png").arg(model.Name));
    // The status window as the user finds it with the line idle (Refresh enabled).
    net.DevicesPollingStop();
    // Waits at most 10000 ms for the polling to leave its in-progress state before the status
    // picture.
    loop.RunUntil([&] { return !net.PollingStateIsProgress(); }, 10000);
    status->adjustSize();
    ok &= SavePicture(status, folder, QStringLiteral("status-window-%1.png").arg(model.Name));
    // Both windows are closed before the next model, so each pass starts with no instrument window
    // open.
    net.HideDeviceMeroAblak(index);
    slot->CloseDevMeasWin(true);
    slot->CloseDevStatusWin(true);
  }
  return ok;
}
