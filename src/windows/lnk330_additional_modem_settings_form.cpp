/*
 * Runs the modem's additional-settings dialog over a TLNK330 command channel. TakePort links the
 * window to the channel of a given port, or of a private port that SetComPortName builds from a
 * name, and each button hands a command or a command list to that channel. Results come back only
 * through the link's callbacks (state, error, success, list end, comm-mode change), which refresh
 * the controls, drop pending choices and decide when to close. Flags such as first read,
 * apply-and-exit, cancel-and-exit, error shown and settings changed carry a user action's intent
 * through to the list-end callback. Every close path ends in Finish, which lets the port go on the
 * next event-loop turn before done.
 */
#include "windows/lnk330_additional_modem_settings_form.h"

#include "windows/bt_modul_set_pin_code_form.h"
#include "windows/lnk330_selected_bt_port_form.h"
#include "windows/prompt_service.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Commands whose answer carries the modem's configuration.
bool AnswersConfiguration(int cmd) {
  // Only these commands' answers drop the pending LPRS and Bluetooth choices in CommandSuccessful;
  // any other command leaves them in place.
  switch (cmd) {
    case 0: case 1: case 3: case 4: case 5: case 6: case 7: case 101: case 105: case 106: case 205: case 206: case 255:
      return true;
    default: return false;
  }
}

}  // namespace

QString TLNK330AdditionalModemSettingsForm::StateText(TCommandEngineState state) {
  static const char* const texts[] = {"Idle",   "Tx",     "Wait",             "Rx",          "Ready",
                                      "TimeOut", "Failed", "Idle-StepNextCmd", "WaitBTFound", "WaitSwitchToBTSerMode"};
  // Indexes the table by the enum's value; a value outside the table gives an empty text.
  const int i = static_cast<int>(state);
  return i >= 0 && i < int(std::size(texts)) ? tr(texts[i]) : QString();
}

QString TLNK330AdditionalModemSettingsForm::ResultText(TCommandSendError error) {
  static const char* const texts[] = {"No Error Cmd Successfull",
                                      "Device Port Not Open",
                                      "Device Busy",
                                      "No Answer - TimeOut",
                                      "Unknow Command",
                                      "Command Length Error",
                                      "Command Checksum Error",
                                      "Illegal Command Error",
                                      "Illegal Baud Error",
                                      "No Data Frame To Send",
                                      "Send Data Not Successfull",
                                      "Frame Error",
                                      "Command Slave Error",
                                      "Not Compatible Device",
                                      "Dev. Answered Error - See Error Code",
                                      "This Cmd. Not Implemented This Comm. Mode",
                                      "Unknown Error",
                                      "Try Open Port But Error Open Port"};
  // As in StateText: the enum value is the index, and an unknown value shows nothing.
  const int i = static_cast<int>(error);
  return i >= 0 && i < int(std::size(texts)) ? tr(texts[i]) : QString();
}

TLNK330AdditionalModemSettingsForm::TLNK330AdditionalModemSettingsForm(EventLoop& loop, SerialDeviceFactory factory,
                                                                       QWidget* parent)
    : QDialog(parent), loop_(loop), factory_(std::move(factory)) {
  BuildControls();
  // The link's callbacks are set before any port is taken, so TakePort can register the link as it
  // is.
  FLink.OnCommandEngineStateChanged = [this](TCommandEngineState s) { StateChanged(s); };
  FLink.OnCommandEngineError = [this](TCommandSendError e) { CommandError(e); };
  FLink.OnCommandSuccessfull = [this](std::uint16_t cmd) { CommandSuccessful(cmd); };
  FLink.OnCommandListProcessEnd = [this](bool ok) { ListEnded(ok); };
  FLink.OnSerialCommModeChange = [this](bool ok, const std::string& port) { SerialCommModeChanged(ok, port); };
  FLink.OnCommandListStartProcess = [this](int count) {
    progress_->setRange(0, count);
    progress_->setValue(0);
  };
  FLink.OnCommandListProcessing = [this](int index) { progress_->setValue(index + 1); };
  FLink.OnLogMsg = [this](const std::string& kind, const std::string& text, int type) {
    // Log messages are passed on only while the inner log is switched on (Ctrl+Shift+Alt+F10 in
    // keyPressEvent) and a listener is set.
    if (FLogMsgOn == TLogMsg_OnInnerLog && OnLogEvent) OnLogEvent(kind, text, type);
  };
  FLink.OnConn = [this](bool) { RefreshControls(); };
  FLink.OnBeforeDestroy = [this] {
    // The port goes away under the window (its network was closed).
    FLNK330ComPort = nullptr;
    // Clearing all three keeps later handlers away from the channel and makes LetPortGo return at
    // once.
    FChannel = nullptr;
    FCommPortConnected = false;
  };
  // With no port yet, the controls show dashes and the port-bound buttons are disabled.
  RefreshControls();
}

TLNK330AdditionalModemSettingsForm::~TLNK330AdditionalModemSettingsForm() {
  // Runs while a private port still exists, so its channel is unlinked and its send settings
  // restored before the port is destroyed.
  LetPortGo();
  FPrivatePort.reset();
}

void TLNK330AdditionalModemSettingsForm::BuildControls() {
  setWindowTitle(tr("Modem additional settings..."));
  content_ = new QWidget(this);

  auto* info = new QGroupBox(tr("Info"), content_);
  version_ = new QLabel(info);
  commMode_ = new QLabel(info);
  btModule_ = new QLabel(info);
  btModule_->setToolTip(tr("Bluetooth modul state"));
  auto* infoForm = new QFormLayout(info);
  infoForm->addRow(tr("Version:"), version_);
  infoForm->addRow(tr("Serial communication mode:"), commMode_);
  // The module line has no label of its own; RefreshControls hides it when no Bluetooth module is
  // expected.
  infoForm->addRow(btModule_);

  pages_ = new QTabWidget(content_);
  // The pages are created without a parent; addTab reparents them into the tab widget.
  modemPage_ = new QWidget;
  lprs_ = new QComboBox(modemPage_);
  // Each item carries its mode as data, so RefreshControls selects by findData and ChoiceChanged
  // reads currentData, whatever the item order.
  lprs_->addItem(tr("Loop Power & RS Off"), int(lnkLPRSMode_RSOnlyOff));
  lprs_->addItem(tr("Loop Power & RS On"), int(lnkLPRSMode_LoopPowerOnRSOn));
  lprs_->addItem(tr("Only RS On"), int(lnkLPRSMode_RSOnlyOn));
  refresh_ = new QPushButton(tr("Refresh"), modemPage_);
  refresh_->setToolTip(tr("Read Modem version, status and settings info"));
  reset_ = new QPushButton(tr("Reset settings"), modemPage_);
  reset_->setToolTip(tr("Reset modem settings to default (Send reset command)"));
  auto* modemForm = new QFormLayout;
  modemForm->addRow(tr("Loop power && RS settings:"), lprs_);
  auto* modemButtons = new QHBoxLayout;
  modemButtons->addWidget(refresh_);
  modemButtons->addWidget(reset_);
  modemButtons->addStretch();
  auto* modemLayout = new QVBoxLayout(modemPage_);
  modemLayout->addLayout(modemForm);
  modemLayout->addLayout(modemButtons);
  modemLayout->addStretch();
  pages_->addTab(modemPage_, tr("Modem settings"));

  btPage_ = new QWidget;
  btOnOff_ = new QComboBox(btPage_);
  btOnOff_->addItem(tr("BT Module Off"), int(lnkBTMode_Off));
  btOnOff_->addItem(tr("BT Module On"), int(lnkBTMode_On));
  btName_ = new QLineEdit(btPage_);
  // The length limit only stops typing; CheckName still validates the content before any send.
  btName_->setMaxLength(kBTModulAdditionalNameMax);
  btName_->setPlaceholderText(tr("max. %1 characters").arg(kBTModulAdditionalNameMax));
  btName_->setToolTip(tr("The module is listed as \"LNK330-BT\" followed by this name (printable ASCII)"));
  setName_ = new QPushButton(tr("Set Name"), btPage_);
  changePin_ = new QPushButton(tr("Change PIN code"), btPage_);
  changePin_->setToolTip(tr("Set a new pairing PIN code of the Bluetooth module (the modem's default PIN is %1)")
                             .arg(kBTModulDefaultPIN, 4, 10, QLatin1Char('0')));
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(btName_, 1);
  nameRow->addWidget(setName_);
  auto* btForm = new QFormLayout(btPage_);
  btForm->addRow(tr("Bluetooth module state:"), btOnOff_);
  btForm->addRow(tr("Bluetooth additional name:"), nameRow);
  btForm->addRow(tr("Bluetooth pairing PIN code:"), changePin_);
  pages_->addTab(btPage_, tr("Bluetooth module settings"));

  specialPage_ = new QWidget;
  toBT_ = new QPushButton(tr("Switch to BT-serial mode"), specialPage_);
  toUSB_ = new QPushButton(tr("Switch to USB-serial mode"), specialPage_);
  sleep_ = new QPushButton(tr("Switch to sleep mode"), specialPage_);
  sleep_->setToolTip(tr("Switch the modem in standby mode"));
  auto* specialLayout = new QVBoxLayout(specialPage_);
  for (QPushButton* b : {toBT_, toUSB_, sleep_}) specialLayout->addWidget(b);
  specialLayout->addStretch();
  pages_->addTab(specialPage_, tr("Special commands"));
  // Every page's tab stays readable: the window is at least as wide as the tabs.
  pages_->setMinimumWidth(pages_->tabBar()->sizeHint().width() + 16);

  immediately_ = new QCheckBox(tr("Send settings immediately"), content_);
  immediately_->setToolTip(tr("If the settings are changed automatically sends them..."));
  revert_ = new QCheckBox(tr("Revert to original settings"), content_);
  ok_ = new QPushButton(tr("Ok"), content_);
  cancel_ = new QPushButton(tr("Cancel"), content_);
  apply_ = new QPushButton(tr("Apply"), content_);
  // With auto-default off, Enter presses no button; in the name edit, Enter is routed to Set Name
  // instead.
  for (QPushButton* b : {refresh_, reset_, setName_, changePin_, toBT_, toUSB_, sleep_, ok_, cancel_, apply_})
    b->setAutoDefault(false);
  auto* checks = new QHBoxLayout;
  checks->addWidget(immediately_);
  checks->addWidget(revert_);
  checks->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(apply_);
  auto* contentLayout = new QVBoxLayout(content_);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout->addWidget(info);
  contentLayout->addWidget(pages_);
  contentLayout->addLayout(checks);
  contentLayout->addLayout(buttons);

  progressText_ = new QLabel(this);
  progress_ = new QProgressBar(this);
  progress_->setTextVisible(false);
  progress_->setMaximumHeight(12);
  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  // Panel 0 shows the engine state, 1 the status, 2 the error and 3 the last command result; only
  // panel 3 stretches.
  for (int i = 0; i < 4; ++i) {
    panels_[i] = new QLabel(status);
    status->addWidget(panels_[i], i == 3 ? 1 : 0);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(content_);
  layout->addWidget(progressText_);
  layout->addWidget(progress_);
  layout->addWidget(status);
  // Starts in the idle look: content enabled, progress line and bar hidden.
  SetBusyLook(false);

  // Both combos share one handler, which reads both of them whichever one changed.
  connect(lprs_, &QComboBox::currentIndexChanged, this, [this] { ChoiceChanged(); });
  connect(btOnOff_, &QComboBox::currentIndexChanged, this, [this] { ChoiceChanged(); });
  // textEdited fires only for the user's typing, so RefreshControls' setText never marks the name.
  // The name is sent by Set Name or by Apply.
  connect(btName_, &QLineEdit::textEdited, this, [this] {
    FNameEdited = true;
    FAnySettingsChanged = true;
  });
  connect(btName_, &QLineEdit::returnPressed, this, [this] {
    if (setName_->isEnabled()) SetName();
  });
  connect(setName_, &QPushButton::clicked, this, [this] { SetName(); });
  connect(changePin_, &QPushButton::clicked, this, [this] { ChangePIN(); });
  connect(refresh_, &QPushButton::clicked, this, &TLNK330AdditionalModemSettingsForm::Refresh);
  connect(reset_, &QPushButton::clicked, this, [this] { ResetSettings(); });
  connect(toBT_, &QPushButton::clicked, this, [this] { SwitchToBT(); });
  connect(toUSB_, &QPushButton::clicked, this, [this] { SwitchToUSB(); });
  connect(sleep_, &QPushButton::clicked, this, [this] { SwitchToSleep(); });
  connect(immediately_, &QCheckBox::toggled, this, [this](bool on) {
    // FDisableEvent blocks the echo of RefreshControls' own setChecked.
    if (FDisableEvent || !FChannel) return;
    const TCommandSendSettings bit = CmdSendSetBit(CmdSendSet_SendImmediately);
    // Only the send-immediately bit is flipped; the other send settings are kept.
    FChannel->SetCommandSendSettings(on ? FChannel->CommandSendSettings() | bit : FChannel->CommandSendSettings() & ~bit);
    // Refreshing also re-enables or disables Apply, which exists only for deferred sending.
    RefreshControls();
  });
  connect(ok_, &QPushButton::clicked, this, &TLNK330AdditionalModemSettingsForm::accept);
  connect(cancel_, &QPushButton::clicked, this, &TLNK330AdditionalModemSettingsForm::reject);
  connect(apply_, &QPushButton::clicked, this, &TLNK330AdditionalModemSettingsForm::Apply);

  pinForm_ = new TBTModulSetPINCodeForm(this);
  // The PIN is sent only when the PIN dialog is accepted; FErrorShown is cleared so a failure of
  // this send can be shown.
  connect(pinForm_, &QDialog::accepted, this, [this] {
    if (!FChannel) return;
    FErrorShown = false;
    FChannel->SendBTModuleSetPSWCmdToModem(pinForm_->PINText().toStdString());
  });
  btPortForm_ = new TLNK330SelectedBTPortForm(this);
  connect(btPortForm_, &QDialog::accepted, this, [this] {
    const std::string port = btPortForm_->SelectedPort();
    // An empty port choice, or a lost channel, sends nothing.
    if (!FChannel || port.empty()) return;
    FErrorShown = false;
    FChannel->SendSwitchToBTSerialCommModeWithBTPortPTest(port);
  });
}

// ---------------------------------------------------------------------------------------------
// The port

void TLNK330AdditionalModemSettingsForm::SetComPortLNK330(TCustomComportLNK330* port) { TakePort(port); }

void TLNK330AdditionalModemSettingsForm::TakePort(TCustomComportLNK330* port) {
  // Re-taking the same port does nothing, so its saved send settings are not overwritten with the
  // window's own.
  if (port == FLNK330ComPort) return;
  LetPortGo();
  // A private port survives only when it is the port being taken; taking any other port, or none,
  // destroys it.
  if (FPrivatePort && port != FPrivatePort.get()) FPrivatePort.reset();
  if (!port) {
    RefreshControls();
    return;
  }
  FLNK330ComPort = port;
  // A channel of the right class already on the port is reused; otherwise one is attached to it.
  FChannel = dynamic_cast<TLNK330CommandChannel*>(port->CommandChannel());
  if (!FChannel) FChannel = &TLNK330CommandChannel::AttachTo(*port);
  // Remembered so that LetPortGo closes the port only when the window was the one that opened it.
  FLNK330ComPortIsConnectedWhenIConnect = port->Connected();
  FSavedSendSettings = FChannel->CommandSendSettings();
  // The window adds automatic opening so that commands can open the port; LetPortGo restores that
  // bit from the saved settings.
  FChannel->SetCommandSendSettings(FSavedSendSettings | CmdSendSetBit(CmdSendSet_OpenPortAutoIfNotOpen));
  FChannel->RegisterEventLink(&FLink);
  FCommPortConnected = true;
  if (FEnabledAutoCheckAndSetDevSubTypeID && FCommunicationPortList) {
    const int subType = FCommunicationPortList->GetSubTypeIDByComportName(port->Port());
    // A negative sub-type means the list does not know the port, and the port keeps its own.
    if (subType >= 0) port->SetDevSubTypeID(subType);
  }
  // In Bluetooth serial mode, the port settings used for Bluetooth follow the port's name.
  if (FChannel->BluetoothSerialCommMode()) port->CommandEngineBTComPortSettings().SetPort(port->Port());
  RefreshControls();
}

void TLNK330AdditionalModemSettingsForm::LetPortGo() {
  if (!FLNK330ComPort) return;
  if (FChannel) {
    FChannel->UnRegisterEventLink(&FLink);
    // The automatic open was the window's: the port keeps what it had.
    const TCommandSendSettings bit = CmdSendSetBit(CmdSendSet_OpenPortAutoIfNotOpen);
    // Only the auto-open bit comes from the saved settings; other bits, such as send-immediately
    // toggled in the window, stay as they are now.
    FChannel->SetCommandSendSettings((FChannel->CommandSendSettings() & ~bit) | (FSavedSendSettings & bit));
  }
  // Closes only a port that was not connected when taken and is connected now.
  if (!FLNK330ComPortIsConnectedWhenIConnect && FLNK330ComPort->Connected()) FLNK330ComPort->Close();
  FLNK330ComPort = nullptr;
  FChannel = nullptr;
  FCommPortConnected = false;
}

void TLNK330AdditionalModemSettingsForm::SetComPortName(const std::string& name) {
  if (!FLNK330ComPort) {
    // Without a port the window builds its own, with a channel set to send immediately; TakePort
    // then keeps it because it is the port being taken.
    FPrivatePort = std::make_unique<TLNK330ComPort>(loop_, factory_);
    TLNK330CommandChannel& channel = TLNK330CommandChannel::AttachTo(*FPrivatePort);
    channel.SetCommandSendSettings(CmdSendSetBit(CmdSendSet_SendImmediately));
    FPrivatePort->SetPort(name);
    TakePort(FPrivatePort.get());
    return;
  }
  // The same name changes nothing.
  if (name == FLNK330ComPort->Port()) return;
  if (FEnabledAutoCheckAndSetDevSubTypeID && FCommunicationPortList) {
    const int subType = FCommunicationPortList->GetSubTypeIDByComportName(name);
    if (subType >= 0) FLNK330ComPort->SetDevSubTypeID(subType);
  }
  FLNK330ComPort->SetPort(name);
  if (FChannel && FChannel->BluetoothSerialCommMode()) FLNK330ComPort->CommandEngineBTComPortSettings().SetPort(name);
  RefreshControls();
}

std::string TLNK330AdditionalModemSettingsForm::GetComPortName() const {
  return FLNK330ComPort ? FLNK330ComPort->Port() : std::string();
}

bool TLNK330AdditionalModemSettingsForm::Busy() const {
  // Any of these four conditions counts as busy, and every user action is refused while it holds.
  return FChannel && (FChannel->CommandEngineState() != cmest_Idle || FChannel->CommandListRunning() ||
                      FChannel->CommandModeActive() || FChannel->CommandWaitsForLine());
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void TLNK330AdditionalModemSettingsForm::showEvent(QShowEvent* event) {
  // Clears the closing flag, so a window shown again after Finish can close again.
  FClosing = false;
  pages_->setCurrentIndex(0);
  RefreshControls();
  QDialog::showEvent(event);
  // Deferred one event-loop turn so the dialog is on screen before the read; the read is skipped
  // if the dialog was closed meanwhile.
  QTimer::singleShot(0, this, [this] {
    if (isVisible()) StartFirstRead();
  });
}

void TLNK330AdditionalModemSettingsForm::StartFirstRead() {
  if (!FChannel || Busy()) return;
  FSwitchToUsbSerialPortName.clear();
  FSwitchToBTSerialPortName.clear();
  // While this flag is set, CommandError stays silent and ListEnded records the original settings,
  // or reports the failed read and closes.
  FFirstReadSettings = true;
  FRefreshingProgress = true;
  FErrorShown = false;
  // Pending choices and the name mark are dropped, so the controls show what the modem answers.
  FChosenLPRS.reset();
  FChosenBT.reset();
  FNameEdited = false;
  FAnySettingsChanged = false;
  FChannel->SendReadFwVerAndStatusCmdToModem();
}

void TLNK330AdditionalModemSettingsForm::Refresh() {
  if (!FChannel || Busy()) return;
  FRefreshingProgress = true;
  FErrorShown = false;
  FChannel->SendReadFwVerAndStatusCmdToModem();
}

void TLNK330AdditionalModemSettingsForm::Finish(int result) {
  // FClosing makes repeated calls, from buttons and from port events alike, close only once.
  if (FClosing) return;
  FClosing = true;
  // Called from the port's events too: the port is let go once the channel has finished the step.
  QTimer::singleShot(0, this, [this, result] {
    LetPortGo();
    done(result);
  });
}

void TLNK330AdditionalModemSettingsForm::CloseFormCancelNotDoAnything() {
  FAnySettingsChanged = false;
  // Both exit flags are cleared, so a list ending later starts no second close.
  FApplySettingsAndExit = FCancelSettingsAndExit = false;
  Finish(QDialog::Rejected);
}

void TLNK330AdditionalModemSettingsForm::accept() {
  if (FClosing || Busy()) return;
  // With deferred sending and unsent changes, OK applies first; the close then waits for
  // ListEnded, which calls Finish(Accepted).
  if (FAnySettingsChanged && !immediately_->isChecked() && FChannel) {
    FApplySettingsAndExit = true;
    Apply();
    // If Apply started no list, for example because the name was refused, the exit flag is dropped
    // and the window stays open.
    if (!FChannel || !FChannel->CommandListRunning()) FApplySettingsAndExit = false;
    return;
  }
  Finish(QDialog::Accepted);
}

void TLNK330AdditionalModemSettingsForm::reject() {
  if (FClosing) return;
  // While a command runs, Yes closes without any revert and No leaves it running.
  if (Busy()) {
    PromptService::Instance().Ask({PromptKind::Confirmation, tr("Are you sure abort the current process?"), pb_Yes | pb_No, this},
                                  [this, self = QPointer<TLNK330AdditionalModemSettingsForm>(this)](int answer) {
        if (!self) return;
                                    if (answer == pb_Yes) CloseFormCancelNotDoAnything();
                                  });
    return;
  }
  CancelSteps();
}

void TLNK330AdditionalModemSettingsForm::CancelSteps() {
  FAnySettingsChanged = false;
  // A revert is offered only when original settings were recorded (a first read succeeded and
  // neither Apply nor a mode switch dropped them), the box is checked and the settings differ.
  if (FChannel && FOrigACSActive && revert_->isChecked() &&
      !FChannel->CommandEngine().ConfigSettings().IsEqual(FOrigAdditionalConfigSettings)) {
    PromptService::Instance().Ask(
        {PromptKind::Confirmation, tr("The modem settings have been changed, restore the original settings?"), pb_Yes | pb_No, this},
        [this, self = QPointer<TLNK330AdditionalModemSettingsForm>(this)](int answer) {
        if (!self) return;
          if (answer != pb_Yes || !FChannel) return Finish(QDialog::Rejected);
          FCancelSettingsAndExit = true;
          FErrorShown = false;
          // Sends only the original LPRS and Bluetooth modes, with no name and no PIN; the list
          // end then closes through FCancelSettingsAndExit. If the send does not start, the window
          // closes at once.
          if (!FChannel->SendAllSettingsWithBTMASettingsToModem(FOrigAdditionalConfigSettings.LPRSSettings(),
                                                                FOrigAdditionalConfigSettings.BluetoothModuleMode(),
                                                                std::nullopt, std::nullopt)) {
            FCancelSettingsAndExit = false;
            Finish(QDialog::Rejected);
          }
        });
    return;
  }
  Finish(QDialog::Rejected);
}

void TLNK330AdditionalModemSettingsForm::CloseForQuit(std::function<void(bool)> done) {
  // Answers at once when nothing can be lost (hidden, closing, busy or unchanged); a visible
  // window is still closed, without revert.
  if (!isVisible() || FClosing || Busy() || !FAnySettingsChanged) {
    if (isVisible() && !FClosing) CloseFormCancelNotDoAnything();
    done(true);
    return;
  }
  PromptService::Instance().Ask(
      {PromptKind::Confirmation, tr("The settings changed but not saved!\r\nAre you sure exit whitout save the changed settings?"),
       pb_Yes | pb_Cancel, this},
      [self = QPointer<TLNK330AdditionalModemSettingsForm>(this), done](int answer) {
        // A No or Cancel answer reports false, so the caller can stop quitting. The callback
        // captures no `this`, so done is called even if the window is gone.
        if (answer != pb_Yes) return done(false);
        if (self) self->CloseFormCancelNotDoAnything();
        done(true);
      });
}

void TLNK330AdditionalModemSettingsForm::closeEvent(QCloseEvent* event) {
  // The close after Finish's done goes through.
  if (FClosing) {
    event->accept();
    return;
  }
  // Every other close is handled like Cancel, with an extra question when changes are unsent and
  // nothing is running.
  event->ignore();
  if (!Busy() && FAnySettingsChanged) {
    PromptService::Instance().Ask(
        {PromptKind::Confirmation, tr("The settings changed but not saved!\r\nAre you sure exit whitout save the changed settings?"),
         pb_Yes | pb_Cancel, this},
        [this, self = QPointer<TLNK330AdditionalModemSettingsForm>(this)](int answer) {
        if (!self) return;
          if (answer == pb_Yes) CancelSteps();
        });
    return;
  }
  reject();
}

void TLNK330AdditionalModemSettingsForm::keyPressEvent(QKeyEvent* event) {
  const auto mods = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
  // All three modifiers must be held; extra modifiers such as Meta do not prevent the toggle.
  if (event->key() == Qt::Key_F10 && (event->modifiers() & mods) == mods) {
    FLogMsgOn = FLogMsgOn == TLogMsg_OnInnerLog ? TLogMsg_OnOriginal : TLogMsg_OnInnerLog;
    PromptService::Instance().Tell(PromptKind::Information, tr("Ok - Communication log Enabled"), this);
    return;
  }
  QDialog::keyPressEvent(event);
}

void TLNK330AdditionalModemSettingsForm::changeEvent(QEvent* event) {
  // Minimising the dialog minimises the top window of its parent as well.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && parentWidget())
    parentWidget()->window()->showMinimized();
  QDialog::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Controls

TLNK330LPRSMode TLNK330AdditionalModemSettingsForm::ChosenLPRS() const {
  // A choice the modem has not yet confirmed wins; otherwise the engine's configuration is used,
  // and with no channel, off.
  if (FChosenLPRS) return *FChosenLPRS;
  return FChannel ? FChannel->CommandEngine().ConfigSettings().LPRSSettings() : lnkLPRSMode_RSOnlyOff;
}

TLNK330BluetoothModulMode TLNK330AdditionalModemSettingsForm::ChosenBTMode() const {
  if (FChosenBT) return *FChosenBT;
  return FChannel ? FChannel->CommandEngine().ConfigSettings().BluetoothModuleMode() : lnkBTMode_Off;
}

std::optional<std::string> TLNK330AdditionalModemSettingsForm::ChangedName() const {
  // The name counts only when the user typed it and the edit is enabled below the content, so
  // disabling the content while busy does not hide it.
  if (!FNameEdited || !btName_->isEnabledTo(content_)) return std::nullopt;
  return btName_->text().toUtf8().toStdString();
}

bool TLNK330AdditionalModemSettingsForm::CheckName(const std::string& name) {
  if (IsValidBTModulAdditionalName(name)) return true;
  // Warns and puts the focus back in the name edit when the message is closed; the false result is
  // returned at once.
  PromptService::Instance().Tell(PromptKind::Warning, tr(kBTNameRefusedText), this, [self = QPointer<TLNK330AdditionalModemSettingsForm>(this)](int) {
    if (self) self->btName_->setFocus();
  });
  return false;
}

void TLNK330AdditionalModemSettingsForm::RefreshControls() {
  // Set while the controls are filled, so that programmatic changes are not taken as user choices.
  FDisableEvent = true;
  TLNK330CommandChannel* ch = FChannel;
  const bool btLink = ch && ch->SendCommandThroughBluetooth();
  commMode_->setText(!ch ? QStringLiteral("-") : btLink ? tr("BT-serial") : tr("USB-serial"));
  version_->setText(ch ? QString::fromStdString(ch->FWVersionInStr()) : QStringLiteral("-"));
  const TLNK330LPRSMode lprs = ChosenLPRS();
  // The list has no item for loop power off with RS off, so that mode is shown as the RS-only-off
  // item.
  lprs_->setCurrentIndex(lprs_->findData(int(lprs == lnkLPRSMode_LoopPowerOffRSOff ? lnkLPRSMode_RSOnlyOff : lprs)));
  const bool present = ch && ch->IsBluetoothModulPresent();
  btModule_->setText(present ? tr("BT module Ok, present.") : tr("BT module not present."));
  const bool withBT = ch && ch->IsShouldBeBluetoothModule();
  // Both Bluetooth pages are hidden when the modem is not expected to have a module.
  pages_->setTabVisible(pages_->indexOf(btPage_), withBT);
  pages_->setTabVisible(pages_->indexOf(specialPage_), withBT);
  btModule_->setVisible(withBT);
  btOnOff_->setEnabled(present);
  btOnOff_->setCurrentIndex(btOnOff_->findData(int(ChosenBTMode())));
  // The name can be changed only when the module is present and the commands do not run over
  // Bluetooth.
  const bool nameEnabled = present && !btLink;
  btName_->setEnabled(nameEnabled);
  // A name the user has typed but not sent is not overwritten by the engine's.
  if (!FNameEdited && ch) btName_->setText(QString::fromStdString(ch->CommandEngine().BTModulAdditionalSettings().BTModulAdditionalName()));
  toBT_->setEnabled(ch && !btLink);
  toUSB_->setEnabled(ch && btLink);
  sleep_->setEnabled(ch != nullptr);
  reset_->setEnabled(ch && !btLink);
  refresh_->setEnabled(ch != nullptr);
  lprs_->setEnabled(ch != nullptr);
  // "Set Name" follows the name edit and "Change PIN code" follows "Set Name".
  setName_->setEnabled(nameEnabled);
  changePin_->setEnabled(nameEnabled);
  // With no channel, a value-initialised status gives the panels their texts.
  const TCommandEngineErrStatus es = ch ? ch->ErrorAndStatus() : TCommandEngineErrStatus{};
  panels_[1]->setText(tr("Status: %1").arg(es.Status));
  panels_[2]->setText(tr("Error: %1").arg(es.Error));
  if (!ch) panels_[0]->setText(QString());
  const bool immediate = ch && (ch->CommandSendSettings() & CmdSendSetBit(CmdSendSet_SendImmediately));
  immediately_->setEnabled(ch != nullptr);
  immediately_->setChecked(immediate);
  // Apply exists only for deferred sending; with immediate sending each choice has already gone
  // out.
  apply_->setEnabled(ch && !immediate);
  revert_->setChecked(revert_->isChecked());
  FDisableEvent = false;
}

void TLNK330AdditionalModemSettingsForm::SetBusyLook(bool busy) {
  content_->setEnabled(!busy);
  progressText_->setText(busy ? tr("Settings read / write...") : QString());
  progressText_->setVisible(busy);
  // The bar shows only for a command list; a single command shows just the text.
  progress_->setVisible(busy && FChannel && FChannel->CommandListRunning());
}

void TLNK330AdditionalModemSettingsForm::ShowError(const QString& text) {
  FErrorShown = true;
  PromptService::Instance().Tell(PromptKind::Error, text, this);
}

void TLNK330AdditionalModemSettingsForm::ChoiceChanged() {
  if (FDisableEvent) return;
  FAnySettingsChanged = true;
  // Both choices are recorded from both combos, whichever one changed.
  FChosenLPRS = static_cast<TLNK330LPRSMode>(lprs_->currentData().toInt());
  FChosenBT = static_cast<TLNK330BluetoothModulMode>(btOnOff_->currentData().toInt());
  if (immediately_->isChecked() && FChannel) {
    FErrorShown = false;
    // Immediate sending sends both modes together, right away.
    FChannel->SendConfigSettingsToModem(*FChosenLPRS, *FChosenBT);
  }
}

// ---------------------------------------------------------------------------------------------
// User actions

void TLNK330AdditionalModemSettingsForm::Apply() {
  if (!FChannel || Busy()) return;
  const std::optional<std::string> name = ChangedName();
  if (name && !CheckName(*name)) {
    FApplySettingsAndExit = false;
    return;
  }
  FErrorShown = false;
  // After Apply the original settings are dropped, so Cancel no longer reverts them.
  FOrigACSActive = false;
  // The PIN is not part of Apply: it goes only through "Change PIN code", so a PIN that was never
  // read cannot overwrite the modem's.
  FChannel->SendAllSettingsWithBTMASettingsToModem(ChosenLPRS(), ChosenBTMode(), name, std::nullopt);
}

void TLNK330AdditionalModemSettingsForm::SetName() {
  if (!FChannel || Busy()) return;
  // Sends the current text whether or not it was edited; CheckName validates it first.
  const std::string name = btName_->text().toUtf8().toStdString();
  if (!CheckName(name)) return;
  FErrorShown = false;
  FChannel->SendBTModulSetAdditionalNameCmdToModem(name);
}

void TLNK330AdditionalModemSettingsForm::ChangePIN() {
  if (!FChannel || Busy()) return;
  // Sending happens only when the PIN dialog is accepted.
  pinForm_->open();
}

void TLNK330AdditionalModemSettingsForm::ResetSettings() {
  if (!FChannel || Busy()) return;
  PromptService::Instance().Ask(
      {PromptKind::Confirmation,
       tr("Reset the modem's settings to their defaults?\r\nThe loop power, the RS line and the Bluetooth module go back to "
          "the modem's own defaults."),
       pb_Yes | pb_Cancel, this},
      [this, self = QPointer<TLNK330AdditionalModemSettingsForm>(this)](int answer) {
        if (!self) return;
        // The channel may have gone while the question was open.
        if (answer != pb_Yes || !FChannel) return;
        FErrorShown = false;
        FChannel->SendResetCmdToModem();
      });
}

void TLNK330AdditionalModemSettingsForm::SwitchToUSB() {
  if (!FChannel || Busy()) return;
  FErrorShown = false;
  FChannel->SendSwitchToUsbSerialCommMode();
}

void TLNK330AdditionalModemSettingsForm::SwitchToSleep() {
  if (!FChannel || Busy()) return;
  PromptService::Instance().Ask(
      {PromptKind::Confirmation,
       tr("Attention!\r\nAre you sure that the modem switches to standby mode? \r\nIf the modem switches to standby (sleep) "
          "mode it is referred to as the modem only to wake up pressing the buttons found on the side or by reconnecting!"),
       pb_Yes | pb_Cancel, this},
      [this, self = QPointer<TLNK330AdditionalModemSettingsForm>(this)](int answer) {
        if (!self) return;
        if (answer != pb_Yes || !FChannel) return;
        FErrorShown = false;
        FChannel->SendTurnOffCmdToModem();
      });
}

void TLNK330AdditionalModemSettingsForm::SwitchToBT() {
  if (!FChannel || Busy()) return;
  btPortForm_->ClearChoices();
  std::string preselect;
  bool automatic = false;
  auto addChoice = [this](const TCommunicationPortListItem& item) {
    const QString alias = QString::fromStdString(item.FAliasName);
    btPortForm_->AddChoice(QString::fromStdString(item.FComportNev) + QStringLiteral(" (") + alias + QStringLiteral(")"), alias,
                           item.FComportNev);
  };
  if (FCommunicationPortList) {
    // A non-null FChannel means a port is held: both are set and cleared together.
    TCommunicationPortListItem* own = FCommunicationPortList->FoundItemByComportNev(FLNK330ComPort->Port());
    TCommunicationPortListItem* sibling =
        own && own->FUsbQorModem && !own->FSiblingComportNev.empty() ? FCommunicationPortList->FoundItemByComportNev(own->FSiblingComportNev)
                                                                      : nullptr;
    // When the USB port's listed sibling is a Bluetooth modem port, it is the only choice and the
    // port dialog opens without a warning.
    if (sibling && sibling->FBTQorModem) {
      automatic = true;
      addChoice(*sibling);
      preselect = sibling->FComportNev;
    } else {
      for (const TCommunicationPortListItem& item : FCommunicationPortList->ComportListItems())
        if (item.FBTQorModem) addChoice(item);
      // Otherwise every Bluetooth modem port in the list is offered, and the port last used for
      // Bluetooth is preselected.
      preselect = FLNK330ComPort->CommandEngineBTComPortSettings().Port();
    }
  }
  // With no port list, or no Bluetooth port in it, there is nothing to choose.
  if (btPortForm_->PortBox()->count() == 0) {
    ShowError(tr("Can not find selectable communications port with Bluetooth!\r\nPlease check your Bluetooth modem and/or a pair of!"));
    return;
  }
  btPortForm_->SetSelectedPort(preselect);
  if (automatic) {
    btPortForm_->open();
    return;
  }
  PromptService::Instance().Ask(
      {PromptKind::Warning,
       tr("Automatically it failed to find Bluetooth modem for your USB communication port!\r\nPlease check your Bluetooth modem "
          "and/or a pair of!") +
           QStringLiteral("\r\n") +
           tr("Or you want to choose your existing Bluetooth ports one?\r\n\r\nAttention!\r\nIn this case, \"foreign\" Bluetooth "
              "(not part of the modem currently being used) ports can be selected!"),
       pb_Yes | pb_Cancel, this},
      [this, self = QPointer<TLNK330AdditionalModemSettingsForm>(this)](int answer) {
        if (!self) return;
        if (answer == pb_Yes && FChannel) btPortForm_->open();
      });
}

// ---------------------------------------------------------------------------------------------
// Port events

void TLNK330AdditionalModemSettingsForm::StateChanged(TCommandEngineState state) {
  panels_[0]->setText(StateText(state));
  RefreshControls();
  // Idle is announced before the channel has quite let go of the line: the state says it.
  const bool busy = state != cmest_Idle || (FChannel && FChannel->CommandListRunning());
  // The refresh is over only when the engine is idle and no list is running.
  if (!busy) FRefreshingProgress = false;
  SetBusyLook(busy);
}

void TLNK330AdditionalModemSettingsForm::CommandError(TCommandSendError error) {
  panels_[3]->setText(ResultText(error));
  RefreshControls();
  // No message box for a success, for errors during the first read (ListEnded reports those), or
  // once an error has already been shown.
  if (error == csErr_NoErrorCmdSuccessfull || FFirstReadSettings || FErrorShown) return;
  ShowError(tr("Error: ") + ResultText(error) + QStringLiteral("\r\n") + tr(CommandSendErrorText(error).c_str()));
}

void TLNK330AdditionalModemSettingsForm::CommandSuccessful(std::uint16_t cmd) {
  if (!FChannel) return;
  // A single command's success settles the changes; inside a list, ListEnded decides.
  if (!FChannel->CommandListRunning()) FAnySettingsChanged = false;
  panels_[3]->clear();
  if (AnswersConfiguration(cmd)) {
    FChosenLPRS.reset();
    FChosenBT.reset();
  }
  // Success of command 9 takes the typed name as sent.
  if (cmd == 9) FNameEdited = false;
  RefreshControls();
  // Command 108's success runs the switch back to USB; 12 and 112 close the window.
  if (cmd == 108) {
    SwitchedBackToUSB();
  } else if (cmd == 12 || cmd == 112) {
    FAnySettingsChanged = false;
    Finish(QDialog::Rejected);
  }
}

void TLNK330AdditionalModemSettingsForm::ListEnded(bool ok) {
  const bool first = FFirstReadSettings;
  // The flags are copied before being cleared, so the next list starts clean.
  const bool applyExit = FApplySettingsAndExit, cancelExit = FCancelSettingsAndExit;
  FApplySettingsAndExit = FCancelSettingsAndExit = FRefreshingProgress = FFirstReadSettings = false;
  SetBusyLook(Busy());
  if (ok) {
    // After a good list, only a typed name that was not sent still counts as a change.
    FAnySettingsChanged = FNameEdited;
    if (first && FChannel) {
      // The original settings for a revert come only from the first read.
      FOrigAdditionalConfigSettings.Assign(FChannel->CommandEngine().ConfigSettings());
      FOrigACSActive = true;
    }
    if (applyExit) Finish(QDialog::Accepted);
    else if (cancelExit) Finish(QDialog::Rejected);
    return;
  }
  const TCommandSendError last = FChannel ? FChannel->LastCommandSendError() : csErr_UnknownError;
  // A failed list whose last error reads as success is reported as an unknown error.
  const TCommandSendError shown = last == csErr_NoErrorCmdSuccessfull ? csErr_UnknownError : last;
  if (first) {
    // A failed first read shows its error and then closes without any revert.
    FErrorShown = true;
    PromptService::Instance().Ask(
        {PromptKind::Error,
         tr("The modem settings read failed!\r\nPlease check the modem and try again!") + QStringLiteral("\r\n(") +
             tr(CommandSendErrorText(shown).c_str()) + QStringLiteral(")"),
         pb_OK, this},
        [self = QPointer<TLNK330AdditionalModemSettingsForm>(this)](int) {
          if (self) self->CloseFormCancelNotDoAnything();
        });
    return;
  }
  if (!FErrorShown) ShowError(tr("Error: ") + ResultText(shown) + QStringLiteral("\r\n") + tr(CommandSendErrorText(shown).c_str()));
}

void TLNK330AdditionalModemSettingsForm::SerialCommModeChanged(bool switched, const std::string& port) {
  RefreshControls();
  if (switched) {
    // After a switch to Bluetooth the originals no longer apply; the port is recorded and the
    // window closes as accepted.
    FOrigACSActive = false;
    FSwitchToBTSerialPortName = port;
    if (FCommunicationPortList)
      if (TCommunicationPortListItem* item = FCommunicationPortList->FoundItemByComportNev(port))
        if (item->FBTQorModem) item->FEnabledMoreModemSettings = true;
    Finish(QDialog::Accepted);
    return;
  }
  if (!FErrorShown)
    ShowError(tr("The modem's serial link could not be switched to Bluetooth on %1!\r\nCheck that the Bluetooth port belongs "
                 "to this modem and that the modem is in reach, then try again.")
                  .arg(QString::fromStdString(btPortForm_->SelectedPort())));
}

void TLNK330AdditionalModemSettingsForm::SwitchedBackToUSB() {
  FOrigACSActive = false;
  // The entry of the current port loses its extra modem settings.
  TCommunicationPortListItem* entry =
      FCommunicationPortList && FLNK330ComPort ? FCommunicationPortList->FoundItemByComportNev(FLNK330ComPort->Port()) : nullptr;
  if (entry) entry->FEnabledMoreModemSettings = false;
  // A USB port is chosen only once the channel has left Bluetooth serial mode.
  if (FChannel && !FChannel->BluetoothSerialCommMode() && FCommunicationPortList) {
    // The USB port of this modem, in this order: its free sibling, the sibling's name when the
    // list has no entry for it, else the first free port.
    const std::string siblingName = entry ? entry->FSiblingComportNev : std::string();
    const TCommunicationPortListItem* sibling =
        siblingName.empty() ? nullptr : FCommunicationPortList->FoundItemByComportNev(siblingName);
    if (sibling && !sibling->FBTQorModem && !sibling->FUsed && !sibling->FOutUsed)
      FSwitchToUsbSerialPortName = sibling->FComportNev;
    else if (!siblingName.empty() && !sibling)
      FSwitchToUsbSerialPortName = siblingName;
    else
      FSwitchToUsbSerialPortName = FCommunicationPortList->GetFirstUnUsedComportName();
  }
  // Closes as accepted whether or not a USB port name was found.
  Finish(QDialog::Accepted);
}
