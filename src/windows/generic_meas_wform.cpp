/*
 * Measured-value windows of one device. TGenericMeasWForm keeps the switches for the info, error
 * and status panels and for the error mode, follows the network's polling events for its own
 * device, and leaves the drawing to virtual refresh methods. TGenericMeasWFormGenGraphic draws
 * these as a measurement group with a polling LED, error text and an info box, a device group, and
 * a relay group hidden at the start. Construction is followed by AfterCreate, which resets the
 * switches and draws the panels once. Each setter stores its flag before calling the refresh that
 * reads it.
 */
#include "windows/generic_meas_wform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/format.h"
#include "devices/dev_hart_generic.h"
#include "network/hart_network.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr int kLedSize = 14;
// The object name shared by every value and info label, so that FieldText can find them among the
// window's children.
const char* const kFieldName = "measField";

}  // namespace

// ---- TGenericMeasWForm ----

TGenericMeasWForm::TGenericMeasWForm(TDev_HartGeneric& descriptor, const TDevWindowPlace& place)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint),
      FMyConnectID{descriptor.GetMyNodeID(), descriptor.GetMyDevID()},
      FDescriptor(descriptor),
      FPlace(place) {
  // A measured-value window never keeps the program running once its main window has closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  // Without a network no polling events arrive, and the LED keeps the idle colour set in
  // AfterCreate.
  if (THARTNetwork* net = Network()) {
    FPollingLink = net->OnPollingDeviceProgress.Connect([this](THARTNetwork&, int devIndex, int, int state) {
      // Only progress whose device index equals FMyConnectID.MyDevID moves this window's LED.
      if (devIndex == FMyConnectID.MyDevID) RefreshPollingState(state);
    });
    // At the end of a polling run the LED returns to idle, whatever the last answer was.
    FPollingEndLink = net->OnPollingDeviceEnd.Connect([this](THARTNetwork&) { RefreshPollingState(kPollStateIdle); });
  }
}

TGenericMeasWForm::~TGenericMeasWForm() {
  // Both handlers capture this, so the links are cut before the window's members go.
  FPollingLink.Disconnect();
  FPollingEndLink.Disconnect();
}

void TGenericMeasWForm::AfterCreate() {
  RefreshMeasWindowCaption();
  // All panel switches start off, and the refresh calls below draw that state.
  FDeviceInfoOn = FDeviceErrOn = FDeviceStatusOn = FDeviceErrANDStatus = false;
  FDeviceErrorModeOn = false;
  DeviceInfoPanelRefresh(false);
  DeviceErrorModeRefresh(false);
  RefreshPollingState(kPollStateIdle);
  // Values the instrument already gave (a window opened again while polling runs).
  if (Device().GetMeasBlock().GetValidState()) UpdateMeasValueInWindow();
  adjustSize();
  // A negative Top or Left keeps the current position on that axis; Left is added to x, while Top
  // replaces y. With Top 100 and Left 20, a window at (50, 30) moves to (70, 100).
  if (FPlace.Top >= 0 || FPlace.Left >= 0) move(pos().x() + qMax(FPlace.Left, 0), FPlace.Top >= 0 ? FPlace.Top : pos().y());
}

THART_Generic& TGenericMeasWForm::Device() const { return FDescriptor.GetDeviceHARTEngine(); }

THARTNetwork* TGenericMeasWForm::Network() const {
  // The result is null when the owner is not a THARTNetwork, and the constructor checks for that.
  return dynamic_cast<THARTNetwork*>(FDescriptor.GetOwnerNetwork());
}

void TGenericMeasWForm::SetDeviceInfoBoxOn(bool on) {
  FDeviceInfoOn = on;
  DeviceInfoPanelRefresh(on);
}

void TGenericMeasWForm::SetDeviceErrorBoxOn(bool on) {
  FDeviceErrOn = on;
  // The combined flag is true only while both the error box and the status box are on.
  FDeviceErrANDStatus = FDeviceErrOn && FDeviceStatusOn;
  DeviceErrorStatPanelRefresh(on);
}

void TGenericMeasWForm::SetDevieStatusBoxOn(bool on) {
  FDeviceStatusOn = on;
  FDeviceErrANDStatus = FDeviceErrOn && FDeviceStatusOn;
  DeviceStatusStatPanelRefresh(on);
}

void TGenericMeasWForm::SetDevieStatusANDErrorBoxOn(bool on) {
  // Both setters run, each refreshing its own panel.
  SetDeviceErrorBoxOn(on);
  SetDevieStatusBoxOn(on);
}

void TGenericMeasWForm::SetDeviceErrorModeOn(bool on) {
  // An unchanged mode causes no redraw; the same holds for the message below.
  if (on == FDeviceErrorModeOn) return;
  FDeviceErrorModeOn = on;
  DeviceErrorModeRefresh(on);
}

void TGenericMeasWForm::SetDeviceErrorMsg(const std::string& text) {
  if (text == FDeviceErrorMsg) return;
  FDeviceErrorMsg = text;
  DeviceErrorModeRefresh(FDeviceErrorModeOn);
}

void TGenericMeasWForm::SetDeviceErrorModeAndRefresh(bool on, const std::string& text) {
  // Mode and message are stored together so that one refresh draws both, instead of one refresh
  // per setter.
  if (on == FDeviceErrorModeOn && text == FDeviceErrorMsg) return;
  FDeviceErrorModeOn = on;
  FDeviceErrorMsg = text;
  DeviceErrorModeRefresh(on);
}

void TGenericMeasWForm::closeEvent(QCloseEvent* event) {
  // Closing only hides the window (it is not deleted on close); the owner releases it. The
  // close is accepted, so that the program's end is never held up by this window.
  QWidget::closeEvent(event);
  if (OnUserClose) OnUserClose();
}

void TGenericMeasWForm::showEvent(QShowEvent* event) {
  // The info panel is set to the current switch before the base show runs.
  DeviceInfoPanelRefresh(FDeviceInfoOn);
  QWidget::showEvent(event);
}

// ---- TGenericMeasWFormGenGraphic ----

QColor TGenericMeasWFormGenGraphic::PollingLedColor(int state) {
  // Waiting is yellow, receiving dark green, and an answer bright green; every failure is red;
  // idle and any unknown state are grey.
  switch (state) {
    case kPollStateWaiting: return QColor(0xFF, 0xFF, 0x00);
    case kPollStateReceiving: return QColor(0x00, 0x80, 0x00);
    case kPollStateAnswered: return QColor(0x00, 0xFF, 0x00);
    case kPollStateNoAnswer:
    case kPollStateRefused:
    case kPollStateEngineError: return QColor(0xFF, 0x00, 0x00);
    default: return QColor(0x60, 0x60, 0x60);
  }
}

TGenericMeasWFormGenGraphic::TGenericMeasWFormGenGraphic(TDev_HartGeneric& descriptor, const TDevWindowPlace& place)
    : TGenericMeasWForm(descriptor, place) {
  FMeasGroup = new QGroupBox(tr("Measurements:"), this);
  // Auto-fill lets the red background of the error mode, set in DeviceErrorModeRefresh, show.
  FMeasGroup->setAutoFillBackground(true);
  auto* measLayout = new QVBoxLayout(FMeasGroup);
  FMeasForm = new QFormLayout;
  FMeasForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FMeasForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  measLayout->addLayout(FMeasForm);
  auto* bottom = new QHBoxLayout;
  FLed = new QLabel(FMeasGroup);
  FLed->setFixedSize(kLedSize, kLedSize);
  FLed->setToolTip(tr("Polling status"));
  FErrorText = new QLabel(FMeasGroup);
  FErrorText->setStyleSheet(QStringLiteral("font-weight: bold;"));
  // Hidden until the error mode is on with a non-empty message.
  FErrorText->hide();
  FInfoCheck = new QCheckBox(tr("Show Device info window"), FMeasGroup);
  // The toggle goes through SetDeviceInfoBoxOn to DeviceInfoPanelRefresh, which only sets the box
  // when it differs, so the round trip ends there.
  connect(FInfoCheck, &QCheckBox::toggled, this, [this](bool on) { SetDeviceInfoBoxOn(on); });
  bottom->addWidget(FLed);
  bottom->addSpacing(6);
  bottom->addWidget(FErrorText);
  bottom->addSpacing(6);
  bottom->addWidget(FInfoCheck);
  bottom->addStretch(1);
  measLayout->addLayout(bottom);

  FInfoGroup = new QGroupBox(tr("Device:"), this);
  FInfoForm = new QFormLayout(FInfoGroup);
  FInfoForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FInfoDevID = AddInfoField(tr("Device ID:"));
  FInfoFactID = AddInfoField(tr("Factory ID:"));
  FInfoType = AddInfoField(tr("Device Type:"));
  FInfoTag = AddInfoField(tr("Tag:"));
  FInfoDescriptor = AddInfoField(tr("Descriptor:"));
  FInfoLastUpdate = AddInfoField(tr("Last update:"));

  FRelayGroup = new QGroupBox(tr("Relay"), this);
  auto* relayLayout = new QHBoxLayout(FRelayGroup);
  FRelayText = new QLabel(FRelayGroup);
  relayLayout->addWidget(FRelayText);
  // Hidden until ShowRelay reports a relay.
  FRelayGroup->hide();

  auto* layout = new QVBoxLayout(this);
  // A fixed size constraint makes the window follow its content, so showing or hiding a group
  // resizes it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(FMeasGroup);
  layout->addWidget(FInfoGroup);
  layout->addWidget(FRelayGroup);
}

namespace {

QLabel* MakeField(QWidget* parent, const QString& caption) {
  auto* field = new QLabel(parent);
  field->setObjectName(QLatin1String(kFieldName));
  field->setProperty("caption", caption);
  field->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // Room for about 26 digits of the current font.
  field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 26);
  field->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return field;
}

}  // namespace

QLabel* TGenericMeasWFormGenGraphic::AddValueField(const QString& caption) {
  QLabel* field = MakeField(FMeasGroup, caption);
  FMeasForm->addRow(caption, field);
  return field;
}

void TGenericMeasWFormGenGraphic::AddValueRow(const QString& caption, QWidget* widget) {
  // Unlike the value fields, the widget gets no object name here, so FieldText only finds it if it
  // is a label that already carries kFieldName.
  widget->setParent(FMeasGroup);
  widget->setProperty("caption", caption);
  FMeasForm->addRow(caption, widget);
}

QLabel* TGenericMeasWFormGenGraphic::AddInfoField(const QString& caption) {
  QLabel* field = MakeField(FInfoGroup, caption);
  FInfoForm->addRow(caption, field);
  return field;
}

QString TGenericMeasWFormGenGraphic::FieldText(const QString& caption) const {
  // Looks up by caption, across the value and info groups alike: the first label with that caption
  // wins, and an unknown caption gives empty text.
  for (QLabel* field : findChildren<QLabel*>(QLatin1String(kFieldName)))
    if (field->property("caption").toString() == caption) return field->text();
  return {};
}

void TGenericMeasWFormGenGraphic::DeviceInfoPanelRefresh(bool on) {
  if (FInfoCheck->isChecked() != on) FInfoCheck->setChecked(on);
  FInfoGroup->setVisible(on);
  if (on) RefreshMeasWindowCaption();
}

void TGenericMeasWFormGenGraphic::DeviceErrorModeRefresh(bool on) {
  QPalette palette = FMeasGroup->palette();
  // When off, the background is the window's own button colour, not the group's.
  palette.setColor(QPalette::Window, on ? QColor(0xFF, 0x00, 0x00) : QWidget::palette().color(QPalette::Button));
  FMeasGroup->setPalette(palette);
  FMeasGroup->setToolTip(on ? Q(FDeviceErrorMsg) : QString());
  // The text of a refused answer spans lines ("Error: \r\nHART: ..."): one line here.
  FErrorText->setText(on ? Q(FDeviceErrorMsg).simplified() : QString());
  // The text is shown only while the mode is on and the message is not empty.
  FErrorText->setVisible(on && !FDeviceErrorMsg.empty());
}

void TGenericMeasWFormGenGraphic::RefreshPollingState(int state) {
  // The end of a turn follows its last answer at once: the LED keeps that answer's colour.
  if (state == kPollStateTurnAllOk || state == kPollStateTurnPartial) return;
  FLedColor = PollingLedColor(state);
  // The LED is a label painted through a stylesheet; a radius of half its size (7 of 14 px) makes
  // it round.
  FLed->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #404040; border-radius: %2px;")
                          .arg(FLedColor.name())
                          .arg(kLedSize / 2));
}

void TGenericMeasWFormGenGraphic::RefreshMeasWindowCaption() {
  const THART_Generic& device = Device();
  const TDevice id = device.GetDeviceIDData();
  setWindowTitle(Q(Format("Node [%0.2d] - [%0.2x.%0.2x.%0.6x] %s",
                          {FMyConnectID.MyNodeID, static_cast<int>(id.DevFactID), static_cast<int>(id.DevTypeID),
                           static_cast<long long>(id.DevID), device.GetTag()})));
  // The caption is always rebuilt, but the info fields only while the panel is on; otherwise they
  // go stale until DeviceInfoPanelRefresh(true) runs this again.
  if (!FDeviceInfoOn) return;
  FInfoDevID->setText(Q(Format("%0.6x", {static_cast<long long>(id.DevID)})));
  FInfoFactID->setText(Q(Format("%0.4x", {static_cast<int>(id.DevFactID)})));
  FInfoType->setText(Q(Format("%0.4x", {static_cast<int>(id.DevTypeID)})));
  FInfoTag->setText(Q(device.GetTag()));
  FInfoDescriptor->setText(Q(device.GetDescriptor()));
}

void TGenericMeasWFormGenGraphic::UpdateMeasValueInWindow() {
  const TDateTimeParts now = LocalNow();
  // Shows the local time of the update, taken from the clock when the window is drawn, not a time
  // from the instrument.
  FInfoLastUpdate->setText(Q(Format("%0.2d:%0.2d:%0.2d", {now.Hour, now.Minute, now.Second})));
}

void TGenericMeasWFormGenGraphic::ShowRelay(bool present, const QString& stateText) {
  FRelayGroup->setVisible(present);
  FRelayText->setText(stateText);
}
