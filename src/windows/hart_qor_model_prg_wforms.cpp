/*
 * Builds the programming windows of the K210, UP500/UE500 and HL600 models on top of the generic
 * programming window. The shared model window creates the basic view on the parameter list and
 * sends its edits and unit changes back to the window. It puts the instrument's linearisation
 * table on the view's linearisation page and, except on the HL600, adds an echo map page. It
 * passes every parameter display on to the view. Each model then adds its own runs: background
 * echo image save and clear on the K210, a TOT1 clear on the UP500/UE500, and the additional
 * status panel and an output range check before "Send" on the HL600.
 */
#include "windows/hart_qor_model_prg_wforms.h"

#include "core/format.h"
#include "data/parameters/parameter_holder.h"
#include "devices/dev_hart_generic.h"
#include "devices/hart_qor_k210.h"
#include "devices/hart_qor_ux500.h"
#include "network/hart_network.h"
#include "windows/echo_map_window.h"
#include "windows/form_rows.h"
#include "windows/hl600_additional_status_panel.h"
#include "windows/hl600_output_range_check.h"
#include "windows/vmt_list_frame.h"

#include <QGroupBox>
#include <QPalette>
#include <QTreeWidget>
#include <QHBoxLayout>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// When this parameter is shown again, the window reads the linearisation switch afresh.
constexpr int kLinearisationParameter = 47;

// A value outside the four cases falls out of the switch and gives an empty text.
QString ModelText(TQorModel model) {
  switch (model) {
    case TQorModel::K210: return QStringLiteral("K210");
    case TQorModel::UP500: return QStringLiteral("UP500");
    case TQorModel::UE500: return QStringLiteral("UE500");
    case TQorModel::HL600: return QStringLiteral("HL600");
  }
  return {};
}

}  // namespace

// ---- the model window ----

THARTQorModelPrgWForm::THARTQorModelPrgWForm(TDev_HartGeneric& descriptor, TQorModel model, bool customerEdition,
                                             QWidget* parent)
    : THARTQorGenericPrgWForm(descriptor, parent), FModel(model), FCustomerEdition(customerEdition) {
  const QString name = ModelName();
  SetBaseCaption(tr("%1 programming").arg(name));
  SetRootCaption(name);
  // The customer edition's tree is tinted, so the two editions are told apart at a glance.
  if (customerEdition) {
    QPalette palette = Tree()->palette();
    palette.setColor(QPalette::Base, QColor(0xEA, 0xF2, 0xFB));
    Tree()->setPalette(palette);
  }
  // The model windows read the parameters as well as the status on opening, where the generic
  // window reads only the status.
  SetAutoDownloadDeviceSettingsATFormShow(t_dwnl_status | t_dwnl_pr_settings);
  // FView must exist before the table page is added, because AddTableToLinearisationPage asks the
  // view for its page. Until this line runs, ParameterDisplay stops early.
  FView = std::make_unique<TQorBasicView>(model, customerEdition, Parameters(), static_cast<TQorBasicViewHost&>(*this));
  connect(FView.get(), &TQorBasicView::ParameterEdited, this, &THARTQorModelPrgWForm::ParameterEditedInView);
  connect(FView.get(), &TQorBasicView::UnitsChanged, this, &THARTQorModelPrgWForm::ApplyTableUnits);
  AddTableToLinearisationPage();
  if (model != TQorModel::HL600) AddEchoMapPage();
  SetProfileModeOn(true);
  SetBasicAdvancedMode(true);
  SelectPage(0);
  SetDownloadDeviceSettingsButtonOn(true);
  SetDownloadDeviceSettingsButtonEnabled(true);
  // The table gets the view's units before RebuildViews fills the views.
  ApplyTableUnits();
  RebuildViews();
}

// Inside the destructor, this call reaches this class's Detached and not a derived override. A
// second call finds FEchoMap null and only clears the table holder again.
THARTQorModelPrgWForm::~THARTQorModelPrgWForm() { Detached(); }

void THARTQorModelPrgWForm::Detached() {
  if (FBasicTable) FBasicTable->SetVMTHolder(nullptr);
  if (FEchoMap) {
    delete FEchoMap;  // stops its reading and lets go of the instrument's map
    FEchoMap = nullptr;
  }
  THARTQorGenericPrgWForm::Detached();
}

// The maker's (or the labelling company's) name, as the instrument reports it, and the model.
QString THARTQorModelPrgWForm::ModelName() const {
  const QString maker = MakerName();
  // For example, the maker "AB Instruments" and UP500 give "AB Instruments UP500". An empty maker,
  // or one such as "12AB" that starts with a digit, gives only "UP500".
  return maker.isEmpty() || maker.front().isDigit() ? ModelText(FModel) : maker + QLatin1Char(' ') + ModelText(FModel);
}

QWidget* THARTQorModelPrgWForm::AddBasicViewPage(const QString& caption, const QString& hint) {
  return AddBasicPage(caption, hint);
}
void THARTQorModelPrgWForm::SetBasicViewPageEnabled(QWidget* page, bool on) { SetBasicPageEnabled(page, on); }
void THARTQorModelPrgWForm::SetBasicViewPageVisible(QWidget* page, bool on) { SetBasicPageVisible(page, on); }

// The on/off switch of the page is the view's; the table beside it is the instrument's.
void THARTQorModelPrgWForm::AddTableToLinearisationPage() {
  QWidget* page = FView->Page(TQorPageId::Linearisation);
  // A view without a linearisation page gets no table frame, so FBasicTable stays null; Detached
  // and other code check for that.
  if (!page) return;
  FBasicTable = new VMTListFrame(VMTListFrame::vmt_WithButtons, page);
  FBasicTable->SetVMTHolder(&Maker().GetVMTTable());
  FBasicTable->SetDeviceInfo(&Maker().GetDeviceIdentData());
  page->layout()->addWidget(FBasicTable);
  // The cast assumes that the view built the page with a box layout.
  static_cast<QBoxLayout*>(page->layout())->setStretchFactor(FBasicTable, 1);
  connect(FBasicTable, &VMTListFrame::VMTChanged, this, &THARTQorModelPrgWForm::TableEdited);
  connect(FBasicTable, &VMTListFrame::GetRequested, this, &THARTQorModelPrgWForm::GetTable);
  connect(FBasicTable, &VMTListFrame::SendRequested, this, &THARTQorModelPrgWForm::SendTable);
}

void THARTQorModelPrgWForm::AddEchoMapPage() {
  // Without a network there is no echo map page, and FEchoMap stays null.
  if (!Network()) return;
  QWidget* page = AddPage(tr("Echo map"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  FEchoMap = new EchoMapWindow(*Network(), DeviceIndex(), page);
  // The echo map is embedded as a plain widget and is not deleted on close, so only Detached
  // deletes it.
  FEchoMap->setWindowFlags(Qt::Widget);
  FEchoMap->setAttribute(Qt::WA_DeleteOnClose, false);
  layout->addWidget(FEchoMap);
}

void THARTQorModelPrgWForm::ParameterDisplay(int number) {
  THARTQorGenericPrgWForm::ParameterDisplay(number);
  if (!FView) return;  // the view sets parameters up while it is made
  FView->ShowParameter(number);
  float value = 0;
  // The software version reaches the view only when the list holds a value for P97.
  if (number == kSwVersionParameter && Items().GetPValue(number, value)) FView->SetSoftwareVersion(value);
  if (number == kLinearisationParameter) FollowLinearisationSwitch();
}

// Digit 1 of P47 is the instrument's linearisation switch.
void THARTQorModelPrgWForm::FollowLinearisationSwitch() {
  int on = 0;
  // A failed read or any digit value other than 1 turns linearisation off.
  SetLinearisationOn(Items().GetPValueATDigit(kLinearisationParameter, 1, on) && on == 1);
}

void THARTQorModelPrgWForm::HardwareCodeChanged(float value) {
  if (FView) FView->SetHardwareCode(value);
}

void THARTQorModelPrgWForm::RefreshBasicView() {
  float value = 0;
  // The software version and hardware code go to the view before all parameters are shown again,
  // and the switch is read last.
  if (Items().GetPValue(kSwVersionParameter, value)) FView->SetSoftwareVersion(value);
  if (Items().GetPValue(kHwCodeParameter, value)) FView->SetHardwareCode(value);
  FView->ShowAllParameters();
  FollowLinearisationSwitch();
}

void THARTQorModelPrgWForm::ApplyTableUnits() {
  // The HL600 has no table units. Before the view exists, the call does nothing.
  if (!FView || FModel == TQorModel::HL600) return;
  TVMTHolder& table = Maker().GetVMTTable();
  table.SetInputAndOutputDimUnit(FView->TableInputUnit().toStdString(), FView->TableOutputUnit().toStdString());
}

// ---- K210 ----

THARTQorK210PrgWForm::THARTQorK210PrgWForm(TDev_HartGeneric& descriptor, bool customerEdition, QWidget* parent)
    : THARTQorModelPrgWForm(descriptor, TQorModel::K210, customerEdition, parent) {
  connect(&BasicView(), &TQorBasicView::BackgroundImageSaveRequested, this, [this] { RunBackgroundImage(true); });
  connect(&BasicView(), &TQorBasicView::BackgroundImageClearRequested, this, [this] { RunBackgroundImage(false); });
}

QString THARTQorK210PrgWForm::VersionText(int number, float value) const {
  if (number != kSwVersionParameter) return THARTQorModelPrgWForm::VersionText(number, value);
  // Example: 2105 gives 2105/1000 = 2, 2105/100%10 = 1 and 2105%100 = 5, shown as "2:1.05".
  const int v = static_cast<int>(value);
  return QString::fromStdString(Format("%d:%d.%0.2d", {v / 1000, v / 100 % 10, v % 100}));
}

void THARTQorK210PrgWForm::RunBackgroundImage(bool save) {
  // Nothing runs without a network or while AblakTiltva() reports true.
  if (!Network() || AblakTiltva()) return;
  // The QPointer lets the deferred password step notice that the window is gone.
  WithPassword([self = QPointer<THARTQorK210PrgWForm>(this), save] {
    if (!self) return;
    auto& k210 = static_cast<THART_QorK210&>(self->Maker());
    if (save)
      k210.PrepareBkgImageSaveBatch();
    else
      k210.PrepareBkgImageClearBatch();
    // FBackgroundRun is set only when the batch really started: 1 for save, 2 for clear.
    // BatchEnded uses it to tell these runs from others.
    if (self->StartBatch(sys_stat_SendSettings)) self->FBackgroundRun = save ? 1 : 2;
  });
}

void THARTQorK210PrgWForm::BatchEnded(bool withError, bool cancelled, TSystemStatus status) {
  // std::exchange resets the marker, so the next batch end goes to the base handling again.
  const int run = std::exchange(FBackgroundRun, 0);
  if (run == 0) {
    THARTQorModelPrgWForm::BatchEnded(withError, cancelled, status);
    return;
  }
  // The run wrote its command into a parameter: that parameter is no edit of the user and is
  // never written again by a later "Send".
  constexpr int kImageCommandParameter = 49;
  // The mark is cleared in the instrument's table and in both of the list's check states.
  Maker().SetParamChecked(kImageCommandParameter, false);
  Items().SetPDwlUplCheckedState(kImageCommandParameter, false);
  Items().SetPCheckedState(kImageCommandParameter, false);
  UpdateDeviceStatusPanelFromHART_ErrANDStat();
  // After a failed or cancelled run, the image presence is not checked.
  if (withError || cancelled) return;
  const bool present = static_cast<THART_QorK210&>(Maker()).IsBkgImagePresent();
  // The stored image flag must match the run: present after a save, absent after a clear.
  if (run == 1 && !present)
    Tell(PromptKind::Warning, tr("The device did not store a background echo image!\r\nCheck the echo map and the "
                                 "measurement conditions, then try again."));
  else if (run == 2 && present)
    Tell(PromptKind::Warning, tr("The device still holds its background echo image!\r\nTry clearing it again."));
}

// ---- UP500, UE500 ----

THARTQorUx500PrgWForm::THARTQorUx500PrgWForm(TDev_HartGeneric& descriptor, TQorModel model, bool customerEdition,
                                             QWidget* parent)
    : THARTQorModelPrgWForm(descriptor, model, customerEdition, parent) {
  auto* group = new QGroupBox(tr("Totalizer"), SpecialPage());
  auto* layout = new QHBoxLayout(group);
  FClearTot1 = FormRows::Button(tr("Clear TOT1"), group);
  layout->addWidget(FClearTot1);
  layout->addStretch(1);
  AddSpecialGroup(group);
  connect(FClearTot1, &QPushButton::clicked, this, &THARTQorUx500PrgWForm::ClearTot1);
}

void THARTQorUx500PrgWForm::ClearTot1() {
  if (!Network() || AblakTiltva()) return;
  // The user must confirm before the password is asked and the batch is prepared.
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Warning, tr("Really delete the value TOT1?"), pb_Yes | pb_No, this},
      [self = QPointer<THARTQorUx500PrgWForm>(this)](int answer) {
        // Any answer other than Yes, or a window closed meanwhile, drops the request.
        if (!self || answer != pb_Yes) return;
        self->WithPassword([self] {
          if (!self) return;
          static_cast<THART_QorUx500&>(self->Maker()).PrepareTOT1ClearBatch();
          // The result is not kept, so this batch's end takes the ordinary path in BatchEnded.
          self->StartBatch(sys_stat_SendSettings);
        });
      });
}

// ---- HL600 ----

THARTQorHL600PrgWForm::THARTQorHL600PrgWForm(TDev_HartGeneric& descriptor, bool customerEdition, QWidget* parent)
    : THARTQorModelPrgWForm(descriptor, TQorModel::HL600, customerEdition, parent) {
  FStatusPanel = new HL600AdditionalStatusPanel(SpecialPage());
  FStatusPanel->setTitle(tr("Transmitter additional status"));
  AddSpecialGroup(FStatusPanel);
  // The panel shows the device's additional transmitter status holder; Detached unbinds it.
  FStatusPanel->SetHolder(&Device().GetAdditionalTransmitterStatusAndError());
  connect(FStatusPanel, &HL600AdditionalStatusPanel::RefreshRequested, this, [this] {
    // A refresh click while the network is busy is ignored.
    if (Network() && Network()->IsSystemIdle())
      SendCommand([](THART_Generic& d) { return d.RdAllAdditionalTransmitteStatus(); });
  });
  // The panel is hidden or shown from the view's firmware mode as soon as it exists.
  ApplyFirmwareMode();
}

void THARTQorHL600PrgWForm::Detached() {
  if (FStatusPanel) FStatusPanel->SetHolder(nullptr);
  THARTQorModelPrgWForm::Detached();
}

void THARTQorHL600PrgWForm::ParameterDisplay(int number) {
  THARTQorModelPrgWForm::ParameterDisplay(number);
  // The firmware mode follows P97, so the panel is rechecked when the software version is shown.
  if (number == kSwVersionParameter) ApplyFirmwareMode();
}

// The additional status exists from the new firmware on.
void THARTQorHL600PrgWForm::ApplyFirmwareMode() { FStatusPanel->setVisible(BasicView().HL600NewFirmwareMode()); }

QString THARTQorHL600PrgWForm::VersionText(int number, float value) const {
  // Only P97 gets a version text, with two decimals (for example 1.5 gives "1.50"); P98 shows
  // nothing.
  if (number != kSwVersionParameter) return {};
  return QString::number(value, 'f', 2);
}

// New firmware: the output range is checked before anything is asked or sent, and edited output
// values go to the instrument as the mbar values it keeps them in (P02, P03).
bool THARTQorHL600PrgWForm::CheckBeforeSend() {
  TQorBasicView& view = BasicView();
  // With old firmware, the send goes ahead unchecked.
  if (!view.HL600NewFirmwareMode()) return true;
  TParameterItems& items = Items();
  float lower = 0, upper = 0, minSpan = 0, warnSpan = 0;
  // P20 to P23 give the lower and upper limits, the minimum span and the warning span. A value the
  // list lacks stays 0.
  items.GetPValue(20, lower);
  items.GetPValue(21, upper);
  items.GetPValue(22, minSpan);
  items.GetPValue(23, warnSpan);
  const int unit = view.PressureUnitCode();
  const THL600RangeCheck check = CheckHL600OutputRange(
      THL600OutputRange{view.OutputValueFor4mA(), view.OutputValueFor20mA(), unit, lower, upper, minSpan, warnSpan});
  // A verdict that stops the send shows an error and aborts "Send".
  if (check.StopsSend()) {
    Tell(PromptKind::Error, QString::fromStdString(check.Message));
    return false;
  }
  // A span close to the minimum only warns, and the send goes on.
  if (check.Verdict == hrv_SpanCloseToMinimum) Tell(PromptKind::Warning, QString::fromStdString(check.Message));
  // The conversion runs only when P00 or P01 is marked for transfer.
  if (items.GetPDwlUplCheckedState(0) || items.GetPDwlUplCheckedState(1)) {
    float value4 = 0, value20 = 0;
    items.GetPValue(0, value4);
    items.GetPValue(1, value20);
    // The 4 mA and 20 mA values are converted from the view's pressure unit into the mbar values
    // of P02 and P03.
    items.SetPValue(2, static_cast<float>(HL600PressureToMbar(value4, unit)));
    items.SetPValue(3, static_cast<float>(HL600PressureToMbar(value20, unit)));
    // P00 and P01 are unmarked and treated as accepted, so they are not written themselves.
    for (int number : {0, 1}) {
      items.SetPDwlUplCheckedState(number, false);
      items.SetPChangedOKAndClearCheckedState(number);
    }
    // P02 and P03 are marked in both check states, so the send writes them instead.
    for (int number : {2, 3}) {
      items.SetPDwlUplCheckedState(number, true);
      items.SetPCheckedState(number, true);
    }
  }
  return true;
}
