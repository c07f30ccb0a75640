/*
 * Base window of the device status displays. It stacks a body layout for the subclass's sections
 * above a bar with "Collapse all" and "Refresh", and passes refresh requests out through
 * FOnRefreshEvent. AfterCreate must follow construction because it reaches the virtual
 * DoRefreshEnabledChanged and InitStateColors, which a constructor would not dispatch to the
 * subclass. Sections added with AddTopRollOut are rolled by the box, and their own toggles set the
 * box back while FEventDisabled stops it from rolling them again.
 */
#include "windows/gen_device_status_and_error_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "devices/dev_hart_generic.h"
#include "windows/roll_out_panel.h"

TGenDeviceStatusANDErrorForm::TGenDeviceStatusANDErrorForm(TDev_HartGeneric* descriptor, int aNodeID, int aDeviceID)
    : QWidget(nullptr, Qt::Dialog), FMyDeviceID(aDeviceID), FMyNodeID(aNodeID), FDescriptor(descriptor) {
  setAttribute(Qt::WA_QuitOnClose, false);
  FBody = new QVBoxLayout;
  FBody->setSpacing(4);
  FCollapseAll = new QCheckBox(tr("Collapse all"), this);
  connect(FCollapseAll, &QCheckBox::toggled, this, [this](bool checked) {
    // While SetCollapseBox matches the box to the sections, the box's toggle must not roll every
    // section.
    if (!FEventDisabled) SetAllFieldsCollapsedState(checked);
  });
  FRefreshButton = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), tr("Refresh"), this);
  connect(FRefreshButton, &QPushButton::clicked, this, &TGenDeviceStatusANDErrorForm::RequestRefresh);
  auto* bar = new QHBoxLayout;
  bar->addWidget(FCollapseAll);
  bar->addStretch(1);
  bar->addWidget(FRefreshButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(FBody, 1);
  layout->addLayout(bar);
}

TGenDeviceStatusANDErrorForm::~TGenDeviceStatusANDErrorForm() = default;

void TGenDeviceStatusANDErrorForm::AfterCreate() {
  QString caption = tr("Device Status...");
  if (FDescriptor) {
    const TDevice id = FDescriptor->GetDeviceHARTEngine().GetDeviceIDData();
    // Node 3, factory 0x26, type 0x7 and ID 0x1a2b give " ( Node [03] - [26.07.001a2b] )"; the hex
    // digits are lowercase.
    caption += QStringLiteral(" ( Node [%1] - [%2.%3.%4] )")
                   .arg(FMyNodeID, 2, 10, QLatin1Char('0'))
                   .arg(static_cast<int>(id.DevFactID), 2, 16, QLatin1Char('0'))
                   .arg(static_cast<int>(id.DevTypeID), 2, 16, QLatin1Char('0'))
                   .arg(static_cast<qlonglong>(id.DevID), 6, 16, QLatin1Char('0'));
  } else if (FMyNodeID != -1 && FMyDeviceID != -1) {
    caption += QStringLiteral(" ( Node [%1] [%2] )").arg(FMyNodeID, 2, 10, QLatin1Char('0')).arg(FMyDeviceID);
  }
  setWindowTitle(caption);
  // The flag is cleared first so that SetRefreshEnabled(true) sees a change and calls
  // DoRefreshEnabledChanged even if the flag was already true.
  FRefreshEnabled = false;
  SetRefreshEnabled(true);
  InitStateColors();
}

void TGenDeviceStatusANDErrorForm::SetRefreshEnabled(bool on) {
  if (on == FRefreshEnabled) return;
  FRefreshEnabled = on;
  DoRefreshEnabledChanged();
}

void TGenDeviceStatusANDErrorForm::DoRefreshEnabledChanged() { FRefreshButton->setEnabled(FRefreshEnabled); }

void TGenDeviceStatusANDErrorForm::RequestRefresh() {
  // When no handler is bound or refresh is disabled, the request is dropped and nothing is queued
  // for later.
  if (FOnRefreshEvent && FRefreshEnabled) FOnRefreshEvent(*this, FMyNodeID, FMyDeviceID);
}

void TGenDeviceStatusANDErrorForm::AddTopRollOut(TRollOutPanel* panel) {
  FTopRollOuts.push_back(panel);
  FBody->addWidget(panel);
  connect(panel, &TRollOutPanel::Toggled, this, &TGenDeviceStatusANDErrorForm::RollOutToggled);
}

void TGenDeviceStatusANDErrorForm::SetAllFieldsCollapsedState(bool collapsed) {
  DoSetAllFieldsCollapsedState(collapsed);
  adjustSize();
}

void TGenDeviceStatusANDErrorForm::DoSetAllFieldsCollapsedState(bool collapsed) {
  for (TRollOutPanel* panel : FTopRollOuts) panel->SetCollapsed(collapsed);
}

bool TGenDeviceStatusANDErrorForm::IsAllFieldsCollapsed() const {
  for (const TRollOutPanel* panel : FTopRollOuts)
    if (!panel->IsCollapsed()) return false;
  return true;
}

bool TGenDeviceStatusANDErrorForm::IsAllFieldsExpanded() const {
  for (const TRollOutPanel* panel : FTopRollOuts)
    if (panel->IsCollapsed()) return false;
  return true;
}

void TGenDeviceStatusANDErrorForm::RollOutToggled(bool collapsed) {
  // Opening any section unchecks the box; closing one checks it only when all sections are now
  // closed, so the box is checked only when everything is collapsed.
  if (!collapsed)
    SetCollapseBox(false);
  else if (IsAllFieldsCollapsed())
    SetCollapseBox(true);
  // The window is resized to fit the sections as they roll in or out.
  adjustSize();
}

void TGenDeviceStatusANDErrorForm::SetCollapseBox(bool checked) {
  FEventDisabled = true;
  FCollapseAll->setChecked(checked);
  FEventDisabled = false;
}

void TGenDeviceStatusANDErrorForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show requests a refresh; showing the window again after a hide does not.
  if (FFirstStartFrissit) return;
  FFirstStartFrissit = true;
  if (!FFirstRefreshDisabled) RequestRefresh();
}

void TGenDeviceStatusANDErrorForm::closeEvent(QCloseEvent* event) {
  // Closing only hides the window (it is not deleted on close); the owner releases it. The
  // close is accepted, so that the program's end is never held up by this window.
  QWidget::closeEvent(event);
  // The owner is told only after the base handler has run.
  if (FOnClosedEvent) FOnClosedEvent();
}
