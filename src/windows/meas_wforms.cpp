/*
 * Measured-value windows for HART instruments, and their registration with the descriptors' window
 * factories. Each window builds its labelled rows in the constructor and rewrites them in
 * UpdateMeasValueInWindow after the base class has updated. The maker's windows share
 * THARTQorMeasWFormBase, which fills the primary value and current, calls the virtual
 * UpdateOwnFields for the class's own rows, then status, mode and relay. The status rows exist
 * only once a subclass calls AddStatusFields, so the base checks FStatus before using them.
 * RegisterMeasWindows ties each class name to a factory that builds the window, runs AfterCreate
 * and wraps it in an owning TMeasDevWindow handle.
 */
#include "windows/meas_wforms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "devices/dev_hart_generic.h"
#include "devices/hart_qor_hl600.h"
#include "devices/hart_qor_k210.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The format takes the value first and the unit string second.
QString ValueWithUnit(const char* format, float value, const std::string& unit) {
  return Q(Format(format, {value, unit}));
}

// The small lamp of a range mark: red when lit.
void LightMark(QLabel* mark, bool lit) {
  // An unlit mark is grey and a lit one red, with the same dark border in both cases.
  mark->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #404040;")
                          .arg(lit ? QStringLiteral("#ff0000") : QStringLiteral("#606060")));
}

}  // namespace

// ---- generic HART ----

THARTGenericMeasWForm::THARTGenericMeasWForm(TDev_HartGeneric& descriptor, const TDevWindowPlace& place)
    : TGenericMeasWFormGenGraphic(descriptor, place) {
  FPV = AddValueField(tr("Primary value:"));
  FCurrent = AddValueField(tr("Current:"));
  FSV = AddValueField(tr("Secondary value:"));
  FTV = AddValueField(tr("TV:"));
  FQV = AddValueField(tr("QV:"));
}

void THARTGenericMeasWForm::UpdateMeasValueInWindow() {
  TGenericMeasWFormGenGraphic::UpdateMeasValueInWindow();
  const THART_GenericMeasBlock& block = Device().GetMeasBlock();
  FPV->setText(ValueWithUnit("%0.3f %s", block.GetPV(), block.GetPVUnit()));
  // The loop current and its percentage share one row.
  FCurrent->setText(Q(Format("%f mA, %f %%", {block.GetCurrent(), block.GetPercent()})));
  FSV->setText(ValueWithUnit("%0.3f %s", block.GetSV(), block.GetSVUnit()));
  FTV->setText(ValueWithUnit("%0.3f %s", block.GetTV(), block.GetTVUnit()));
  FQV->setText(ValueWithUnit("%0.3f %s", block.GetQV(), block.GetQVUnit()));
}

// ---- the maker's instruments ----

THARTQorMeasWFormBase::THARTQorMeasWFormBase(TDev_HartGeneric& descriptor, const TDevWindowPlace& place)
    : TGenericMeasWFormGenGraphic(descriptor, place) {
  FPV = AddValueField(tr("Primary value:"));
  FCurrent = AddValueField(tr("Current:"));
}

void THARTQorMeasWFormBase::AddStatusFields() {
  FStatus = AddValueField(tr("Status:"));
  // A long status text wraps rather than widening the window; the whole text is also its hint.
  FStatus->setWordWrap(true);
  // The width is capped at the label's minimum width plus the advance of twelve '0' characters, so
  // longer status texts wrap onto further lines.
  FStatus->setMaximumWidth(FStatus->minimumWidth() + FStatus->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
  FMode = AddValueField(tr("Measurement mode:"));
}

// The cast is not checked: this may only be used when the device's block is a
// THART_QorGenericMeasBlock.
const THART_QorGenericMeasBlock& THARTQorMeasWFormBase::QorBlock() const {
  return static_cast<const THART_QorGenericMeasBlock&>(Device().GetMeasBlock());
}

void THARTQorMeasWFormBase::UpdateMeasValueInWindow() {
  TGenericMeasWFormGenGraphic::UpdateMeasValueInWindow();
  const auto* block = dynamic_cast<const THART_QorGenericMeasBlock*>(&Device().GetMeasBlock());
  // With a block of another kind, only the base class's part of the window is updated.
  if (!block) return;
  FPV->setText(ValueWithUnit("%0.3f %s", block->GetPV(), block->GetPVUnit()));
  FCurrent->setText(Q(Format("%f mA", {block->GetCurrent()})));
  // The subclass's rows are filled before status and mode, matching the order in which the rows
  // were added.
  UpdateOwnFields(*block);
  if (FStatus) {
    // The instrument's status is kept apart so RefreshStatusField can show it again once error
    // mode ends.
    FInstrumentStatus = Q(block->GetStatusStateInStr());
    RefreshStatusField();
    FMode->setText(Q(block->GetModeStateInStr()));
  }
  // ShowRelay gets the presence flag together with the state text.
  ShowRelay(block->GetRelayPresent(), Q(block->GetRelayStateInStr()));
}

void THARTQorMeasWFormBase::DeviceErrorModeRefresh(bool on) {
  TGenericMeasWFormGenGraphic::DeviceErrorModeRefresh(on);
  if (!FStatus) return;
  // The base's error label is hidden because the error text goes into the "Status:" row instead.
  ErrorLabel()->hide();
  RefreshStatusField();
}

void THARTQorMeasWFormBase::RefreshStatusField() {
  const QString status =
      DeviceErrorModeOn() && !DeviceErrorMsg().empty() ? Q(DeviceErrorMsg()).simplified() : FInstrumentStatus;
  FStatus->setText(status);
  // The tooltip holds the whole text, since the row may wrap.
  FStatus->setToolTip(status);
}

THARTQorGenericMeasWForm::THARTQorGenericMeasWForm(TDev_HartGeneric& descriptor, const TDevWindowPlace& place)
    : THARTQorMeasWFormBase(descriptor, place) {
  FLevel = AddValueField(tr("Level:"));
  // One row holds the under-range lamp, the level bar and the over-range lamp.
  auto* levelRow = new QWidget;
  auto* row = new QHBoxLayout(levelRow);
  row->setContentsMargins(0, 0, 0, 0);
  FUnder = new QLabel(levelRow);
  FUnder->setFixedSize(10, 10);
  FUnder->setToolTip(tr("Less 0%"));
  FLevelBar = new QProgressBar(levelRow);
  FLevelBar->setRange(0, 100);
  FLevelBar->setTextVisible(true);
  FLevelBar->setAlignment(Qt::AlignCenter);
  FOver = new QLabel(levelRow);
  FOver->setFixedSize(10, 10);
  FOver->setToolTip(tr("Over 100%"));
  row->addWidget(FUnder);
  // Stretch factor 1 gives the bar all the width left between the two fixed 10x10 lamps.
  row->addWidget(FLevelBar, 1);
  row->addWidget(FOver);
  LightMark(FOver, false);
  LightMark(FUnder, false);
  AddValueRow(tr("Level %:"), levelRow);
  FTotalisers = AddValueField(tr("Totalisers:"));
  AddStatusFields();
}

void THARTQorGenericMeasWForm::UpdateOwnFields(const THART_QorGenericMeasBlock& block) {
  const float percent = block.GetLEVPercent();
  FLevel->setText(Q(Format("%0.4f %s; %f%%", {block.GetLEV(), block.GetLEVUnit(), percent})));
  // The bar only shows 0 to 100. For example, 104.6 % clamps to 100 and sets the bar to 100; -3.2
  // % sets it to 0; 99.6 % rounds to 100.
  FLevelBar->setValue(static_cast<int>(std::lround(std::clamp(percent, 0.0f, 100.0f))));
  // The bar's text shows the unclamped percentage, so 104.6 % reads "104.60%" on a full bar.
  FLevelBar->setFormat(Q(Format("%0.2f%%", {percent})));
  // Exactly 0 % or 100 % lights neither lamp.
  FOverLit = percent > 100.0f;
  FUnderLit = percent < 0.0f;
  LightMark(FOver, FOverLit);
  LightMark(FUnder, FUnderLit);
  // TotalisersFormat is virtual; the Ux500 family's windows separate the two totalisers with a
  // semicolon.
  FTotalisers->setText(Q(Format(TotalisersFormat(), {block.GetTOT1(), block.GetTOT2(), block.GetTOTUnit()})));
}

THARTQorHL600MeasWForm::THARTQorHL600MeasWForm(TDev_HartGeneric& descriptor, const TDevWindowPlace& place)
    : THARTQorMeasWFormBase(descriptor, place) {
  FTemperature = AddValueField(tr("Secondary value:"));
  AddStatusFields();
}

void THARTQorHL600MeasWForm::UpdateOwnFields(const THART_QorGenericMeasBlock& block) {
  // If the block is not an HL600 block, the temperature row keeps its previous text.
  if (const auto* hl600 = dynamic_cast<const THART_QorHL600MeasBlock*>(&block))
    FTemperature->setText(ValueWithUnit("%0.1f %s", hl600->GetTempSensorValue(), hl600->GetTempSensorValueUnitStr()));
}

THARTQorK210MeasWForm::THARTQorK210MeasWForm(TDev_HartGeneric& descriptor, const TDevWindowPlace& place)
    : THARTQorMeasWFormBase(descriptor, place) {
  FTemperature = AddValueField(tr("Temperature:"));
  AddStatusFields();
}

void THARTQorK210MeasWForm::UpdateOwnFields(const THART_QorGenericMeasBlock& block) {
  // If the block is not a K210 block, the temperature row keeps its previous text.
  if (const auto* k210 = dynamic_cast<const THART_QorK210MeasBlock*>(&block))
    FTemperature->setText(ValueWithUnit("%0.1f %s", k210->GetSensorTemp(), k210->GetSensorTempUnit()));
}

// ---- registration ----

namespace {

// The descriptor's handle on a measured-value window; the widget goes with it.
class TMeasDevWindow : public TDevWindow {
public:
  explicit TMeasDevWindow(TGenericMeasWFormGenGraphic* window) : FWindow(window) {
    // A close by the user is passed on to OnClosed when one is set; the lambda captures the
    // handle, which deletes the window in its destructor.
    FWindow->OnUserClose = [this] {
      if (OnClosed) OnClosed();
    };
  }
  // FWindow is a QPointer, so if the widget was destroyed elsewhere it is null here and the delete
  // does nothing.
  ~TMeasDevWindow() override { delete FWindow; }
  void ShowWindow() override {
    // showNormal restores a minimized or hidden window; raise then brings it to the front.
    if (FWindow->isMinimized() || !FWindow->isVisible()) FWindow->showNormal();
    FWindow->raise();
  }
  void HideWindow() override { FWindow->hide(); }
  bool IsWindowVisible() const override { return FWindow && FWindow->isVisible(); }
  void RefreshValues() override { FWindow->UpdateMeasValueInWindow(); }
  void SetErrorMode(bool on, const std::string& text) override {
    // Turning error mode off also clears the error text.
    FWindow->SetDeviceErrorModeAndRefresh(on, on ? text : std::string());
  }
  TGenericMeasWFormGenGraphic* Window() const { return FWindow; }

private:
  QPointer<TGenericMeasWFormGenGraphic> FWindow;
};

template <class T>
void RegisterOne(const char* windowClass) {
  TDevWindowFactories::Register(dwk_Meas, windowClass, [](TDev_HartGeneric& descriptor, const TDevWindowPlace& place) {
    auto* window = new T(descriptor, place);
    // AfterCreate runs on the fully built window, before the handle takes ownership of it.
    window->AfterCreate();
    return std::make_unique<TMeasDevWindow>(window);
  });
}

}  // namespace

// Each name is the window class as a descriptor names it; the UE500 and UP500 windows behave as
// the Ux500 window.
void RegisterMeasWindows() {
  RegisterOne<THARTGenericMeasWForm>("THARTGenericMeasWForm");
  RegisterOne<THARTQorGenericMeasWForm>("THARTQorGenericMeasWForm");
  RegisterOne<THARTQorUx500MeasWForm>("THARTQorUx500MeasWForm");
  RegisterOne<THARTQorUE500MeasWForm>("THARTQorUE500MeasWForm");
  RegisterOne<THARTQorUP500MeasWForm>("THARTQorUP500MeasWForm");
  RegisterOne<THARTQorHL600MeasWForm>("THARTQorHL600MeasWForm");
  RegisterOne<THARTQorK210MeasWForm>("THARTQorK210MeasWForm");
}

TGenericMeasWFormGenGraphic* MeasWindowOf(TDevWindow* window) {
  // Handles of any other kind give null.
  auto* handle = dynamic_cast<TMeasDevWindow*>(window);
  return handle ? handle->Window() : nullptr;
}
