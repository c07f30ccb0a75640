/*
 * Lets the user choose the port and timing of one network (or node) and edits a working copy of
 * its settings, FAktNetworkSettings, which every control writes to as soon as it changes. While
 * the code itself fills the controls, loading_ is set, so those writes do not echo back into the
 * copy. Port list events arrive through FCommPortListEventLink. A refresh goes StartRefresh, then
 * RunRefresh one event-loop step later, then FinishRefresh and RefreshFollowUp; when the list
 * keeps its update open, PortListUpdateEnded finishes it instead. accept() checks whether the
 * chosen port is taken and marks it used, and Accepted() copies the settings to the defaults when
 * asked.
 */
#include "app/add_network_dialog.h"

#include "app/hart_ip_dialog.h"
#include "link/hart_ip_address.h"
#include "ports/serial_device_path.h"
#include "shell/hart_ip_lines.h"
#include "windows/prompt_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Right-aligned spin box limited to [min, max]; the parent owns it, as it does every widget made
// here.
QSpinBox* SpinBox(QWidget* parent, int min, int max) {
  auto* box = new QSpinBox(parent);
  box->setRange(min, max);
  box->setAlignment(Qt::AlignRight);
  return box;
}

}  // namespace

AddNetworkDialog::AddNetworkDialog(QWidget* parent) : QDialog(parent) {
  setModal(true);
  portLabel_ = new QLabel(this);
  port_ = new QComboBox(this);
  port_->setMinimumContentsLength(32);
  port_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // A port the list does not show (one that came back under another name) can be typed.
  port_->setEditable(true);
  port_->setInsertPolicy(QComboBox::NoInsert);
  // editingFinished also fires when the box loses focus, so TakeTypedPort must ignore text that is
  // unchanged.
  connect(port_->lineEdit(), &QLineEdit::editingFinished, this, [this] { TakeTypedPort(); });
  portLabel_->setBuddy(port_);
  refresh_ = new QPushButton(this);
  refresh_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  timeoutLabel_ = new QLabel(this);
  // Despite its label, this box holds the settings' CycleTime (LoadTimes fills it from CycleTime,
  // and its handler calls SetUserCycleTime).
  timeout_ = SpinBox(this, TNodeNetworkSettingsHolder::kMinCycleTime, TNodeNetworkSettingsHolder::kMaxCycleTime);
  timeout_->setSingleStep(10);
  timeoutUnit_ = new QLabel(this);
  more_ = new QPushButton(this);
  lineKind_ = new QLabel(this);
  lineKind_->setWordWrap(true);
  restoreDefaults_ = new QPushButton(this);
  moreModem_ = new QPushButton(this);

  auto* top = new QGridLayout;
  top->addWidget(portLabel_, 0, 0);
  top->addWidget(port_, 0, 1, 1, 2);
  top->addWidget(refresh_, 0, 3);
  top->addWidget(timeoutLabel_, 1, 0);
  top->addWidget(timeout_, 1, 1);
  top->addWidget(timeoutUnit_, 1, 2);
  top->addWidget(more_, 1, 3);
  top->addWidget(lineKind_, 2, 0, 1, 3);
  top->addWidget(restoreDefaults_, 2, 3);
  top->addWidget(moreModem_, 3, 1, 1, 3);
  top->setColumnStretch(2, 1);

  extended_ = new QWidget(this);
  cycleLabel_ = new QLabel(extended_);
  // This box holds the settings' GapTime, shown as the cycle time.
  cycle_ = SpinBox(extended_, TNodeNetworkSettingsHolder::kMinGapTime, TNodeNetworkSettingsHolder::kMaxGapTime);
  cycle_->setSingleStep(10);
  cycleUnit_ = new QLabel(extended_);
  triesLabel_ = new QLabel(extended_);
  tries_ = SpinBox(extended_, TNodeNetworkSettingsHolder::kMinScanTries, TNodeNetworkSettingsHolder::kMaxScanTries);
  fullRange_ = new QCheckBox(extended_);
  endAtLastByte_ = new QCheckBox(extended_);
  special_ = new QGroupBox(extended_);
  special_->setCheckable(true);
  startLabel_ = new QLabel(special_);
  // Both address boxes start at 0..63; LoadControls narrows their maximum to MaxPossibleSAddress
  // of the loaded settings.
  start_ = SpinBox(special_, 0, 63);
  endLabel_ = new QLabel(special_);
  end_ = SpinBox(special_, 0, 63);
  retryLabel_ = new QLabel(special_);
  retry_ = SpinBox(special_, 0, TNodeNetworkSettingsHolder::kMaxRetryCountLimit);
  onlyFirst_ = new QCheckBox(special_);
  auto* specialLayout = new QGridLayout(special_);
  specialLayout->addWidget(startLabel_, 0, 0);
  specialLayout->addWidget(start_, 0, 1);
  specialLayout->addWidget(endLabel_, 1, 0);
  specialLayout->addWidget(end_, 1, 1);
  specialLayout->addWidget(retryLabel_, 2, 0);
  specialLayout->addWidget(retry_, 2, 1);
  specialLayout->addWidget(onlyFirst_, 3, 0, 1, 2);
  specialLayout->setColumnStretch(2, 1);
  saveDefault_ = new QCheckBox(extended_);
  clearDefault_ = new QPushButton(extended_);
  autoUpdate_ = new QCheckBox(extended_);
  onlyCompatible_ = new QCheckBox(extended_);
  auto* ext = new QGridLayout(extended_);
  ext->setContentsMargins(0, 0, 0, 0);
  ext->addWidget(cycleLabel_, 0, 0);
  ext->addWidget(cycle_, 0, 1);
  ext->addWidget(cycleUnit_, 0, 2);
  ext->addWidget(triesLabel_, 1, 0);
  ext->addWidget(tries_, 1, 1);
  ext->addWidget(endAtLastByte_, 2, 0, 1, 4);
  ext->addWidget(fullRange_, 3, 0, 1, 3);
  ext->addWidget(special_, 4, 0, 1, 4);
  ext->addWidget(autoUpdate_, 5, 0, 1, 4);
  ext->addWidget(onlyCompatible_, 6, 0, 1, 4);
  ext->addWidget(saveDefault_, 7, 0, 1, 3);
  ext->addWidget(clearDefault_, 7, 3);
  ext->setColumnStretch(2, 1);

  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(QDialogButtonBox::Ok);
  cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
  ok_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &AddNetworkDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &AddNetworkDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(extended_);
  layout->addStretch(1);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // resizes to its content with More/Less

  connect(moreModem_, &QPushButton::clicked, this, [this] { MoreModemSettings(); });
  // Slots run in connection order, so the modem button is updated before the working copy changes.
  // This slot also runs while loading_ is set, because it reads only the entry that is shown.
  connect(port_, &QComboBox::currentIndexChanged, this, [this] { UpdateMoreModemSettingsButton(); });
  // Every change goes to the working copy at once.
  connect(port_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The index is -1 when RefreshPorts clears the box or when findData finds no entry; neither
    // one is a choice made by the user.
    if (loading_ || index < 0) return;
    const std::string port = port_->itemData(index).toString().toStdString();
    // The "HART-IP..." entry is not a port. The working copy keeps its port until the HART-IP
    // dialog is accepted.
    if (port == kNewHartIpEntry) return AskHartIpLine();
    FAktNetworkSettings.SetSelectedComPort(port);
    FAktNetworkSettings.SetLineKind(LineKindOfPort(port));
    // LoadTimes runs after SetLineKind so that the caption names the new line's defaults.
    LoadTimes();
  });
  // A time or number of tries the user sets is theirs: it no longer follows the line's kind.
  connect(timeout_, &QSpinBox::valueChanged, this, [this](int v) {
    // LoadTimes sets loading_ while it writes the boxes back, so these handlers are not entered
    // again. It also refreshes the caption and the Line's defaults button, which depend on
    // TimesByLineKind.
    if (loading_) return;
    FAktNetworkSettings.SetUserCycleTime(v);
    LoadTimes();
  });
  connect(cycle_, &QSpinBox::valueChanged, this, [this](int v) {
    if (loading_) return;
    FAktNetworkSettings.SetUserGapTime(v);
    LoadTimes();
  });
  connect(tries_, &QSpinBox::valueChanged, this, [this](int v) {
    if (loading_) return;
    FAktNetworkSettings.SetUserScanTries(static_cast<uint8_t>(v));
    LoadTimes();
  });
  connect(restoreDefaults_, &QPushButton::clicked, this, [this] {
    FAktNetworkSettings.RestoreLineKindDefaults();
    LoadTimes();
  });
  connect(endAtLastByte_, &QCheckBox::toggled, this, [this](bool on) {
    if (!loading_) FAktNetworkSettings.SetEndAnswerAtLastByte(on);
  });
  connect(fullRange_, &QCheckBox::toggled, this, [this](bool on) {
    if (!loading_) FAktNetworkSettings.SetFullAddressRangeOn(on);
  });
  // The full-range box is disabled while special detect is on. This runs even while loading, so a
  // checked group set by LoadControls keeps it disabled.
  connect(special_, &QGroupBox::toggled, this, [this](bool on) {
    fullRange_->setEnabled(!on);
    if (!loading_) FAktNetworkSettings.SetSpecialDetectOn(on);
  });
  connect(start_, &QSpinBox::valueChanged, this, [this](int v) {
    // Raising end_'s minimum to the start address keeps end >= start. QSpinBox moves a lower end
    // value up to the new minimum and emits valueChanged, so the end address is stored too.
    end_->setMinimum(v);
    if (!loading_) FAktNetworkSettings.SetSDStartAddress(static_cast<uint8_t>(v));
  });
  connect(end_, &QSpinBox::valueChanged, this, [this](int v) {
    if (!loading_) FAktNetworkSettings.SetSDEndAddress(static_cast<uint8_t>(v));
  });
  connect(retry_, &QSpinBox::valueChanged, this, [this](int v) {
    if (!loading_ && v >= 0) FAktNetworkSettings.SetMaxRetryCount(static_cast<uint8_t>(v));
  });
  connect(onlyFirst_, &QCheckBox::toggled, this, [this](bool on) {
    if (!loading_) FAktNetworkSettings.SetOnlyFirstDetect(on);
  });
  connect(autoUpdate_, &QCheckBox::toggled, this, [this](bool on) {
    if (!loading_) FAktNetworkSettings.SetAutoRefreshComportList(on);
  });
  connect(onlyCompatible_, &QCheckBox::toggled, this, [this](bool on) {
    if (loading_) return;
    FAktNetworkSettings.SetShowOnlyCompatible(on);
    // The filter on compatible ports changes which list items are visible, so the box is rebuilt.
    RefreshPorts();
  });
  connect(more_, &QPushButton::clicked, this, [this] {
    FAktNetworkSettings.SetMoreModeOn(!FAktNetworkSettings.MoreModeOn());
    UpdateMoreMode();
  });
  connect(refresh_, &QPushButton::clicked, this, [this] { StartRefresh(tSRefM_ManualRefresh); });
  // Resets the stored defaults (when there are any) and marks them changed, then reloads the
  // working copy from them.
  connect(clearDefault_, &QPushButton::clicked, this, [this] {
    if (FDefaultNetworkSettings) {
      FDefaultNetworkSettings->Init();
      FDefaultNetworkSettings->ChangedSettings = true;
    }
    RefreshNetworkSettings();
  });
  connect(this, &QDialog::accepted, this, &AddNetworkDialog::Accepted);

  // The list clears this pointer before it is destroyed, so later events and callbacks find no
  // list instead of a dangling one.
  FCommPortListEventLink.OnBeforeDestroy = [this] { FCommunationPortLista = nullptr; };
  FCommPortListEventLink.OnStartUpdateCommList = [this] { PortListUpdateStarted(); };
  FCommPortListEventLink.OnEndUpdateCommList = [this] { PortListUpdateEnded(); };
  FCommPortListEventLink.OnDevicesArrived = [this] { DevicesArrived(); };
  FCommPortListEventLink.OnDevicesRemoved = [this] { DevicesRemoved(); };

  // Retranslate needs every widget to exist. SetNodeID(-1) gives the "Add networks..." title, and
  // LoadControls fills the controls from the freshly made working copy.
  Retranslate();
  UpdateMoreModemSettingsButton();
  SetNodeID(-1);
  SetSpecialDetectModeEnabledAndVisible(false);
  LoadControls();
}

// Unregistering the event link keeps the list from calling into a dialog that no longer exists.
AddNetworkDialog::~AddNetworkDialog() { SetCommunicationPortList(nullptr); }

// The old list is unregistered before the pointer is replaced, so only one list ever holds this
// dialog's link.
void AddNetworkDialog::SetCommunicationPortList(TCommunicationPortList* list) {
  if (FCommunationPortLista) FCommunationPortLista->UnRegisterEventLink(&FCommPortListEventLink);
  FCommunationPortLista = list;
  if (list) list->RegisterEventLink(&FCommPortListEventLink);
  RefreshPorts();
}

// Besides the plain texts, the title, the caption of the times, the More/Less text and the port
// captions are built from translated strings, so they are rebuilt here too.
void AddNetworkDialog::Retranslate() {
  portLabel_->setText(tr("Select comport:"));
  port_->setToolTip(tr("Choose a port, or type the path of a serial device (such as /dev/ttyUSB0) and press Enter"));
  refresh_->setToolTip(tr("Refresh Communication port list..."));
  timeoutLabel_->setText(tr("Timeout time:"));
  timeoutUnit_->setText(tr("msec"));
  cycleLabel_->setText(tr("Cycle time:"));
  cycleUnit_->setText(tr("msec"));
  triesLabel_->setText(tr("Tries at a silent address:"));
  restoreDefaults_->setText(tr("Line's defaults"));
  restoreDefaults_->setToolTip(tr("Set the timeout, the cycle time and the tries to the defaults of this kind of line"));
  fullRange_->setText(tr("Scan full address range"));
  endAtLastByte_->setText(tr("End an answer at its last byte"));
  endAtLastByte_->setToolTip(
      tr("Take an answer as complete when its check byte arrives, instead of waiting for the cycle time"));
  special_->setTitle(tr("Special detect mode On"));
  startLabel_->setText(tr("Start address:"));
  endLabel_->setText(tr("End address:"));
  retryLabel_->setText(tr("Max Retry Count:"));
  onlyFirst_->setText(tr("Only first detect"));
  saveDefault_->setText(tr("Save settings as default"));
  clearDefault_->setText(tr("Clear default settings"));
  autoUpdate_->setText(tr("Automatic port list update"));
  autoUpdate_->setToolTip(
      tr("Automatically updated list of communication ports if the new modem is connected / disconnected"));
  onlyCompatible_->setText(tr("Show only compatible"));
  moreModem_->setText(tr("Further modem settings..."));
  ok_->setText(tr("OK"));
  cancel_->setText(tr("Cancel"));
  // The cycle time's box lines up with the timeout's box of the upper grid.
  cycleLabel_->setMinimumWidth(std::max(portLabel_->sizeHint().width(), timeoutLabel_->sizeHint().width()));
  SetNodeID(FAktNodeID);
  LoadTimes();
  UpdateMoreMode();
  RefreshPorts();
}

void AddNetworkDialog::changeEvent(QEvent* event) {
  // The dialog relabels itself when the application language changes.
  if (event->type() == QEvent::LanguageChange) Retranslate();
  QDialog::changeEvent(event);
}

// The special detect group is shown only when this is set and more mode is on (see
// UpdateMoreMode).
void AddNetworkDialog::SetSpecialDetectModeEnabledAndVisible(bool on) {
  FSpecialDetectModeEnabledAndVisible = on;
  UpdateMoreMode();
}

// For example, node 7 gives the title "Node settings [Node 07]": two digits, padded with a zero.
void AddNetworkDialog::SetNodeID(int nodeID) {
  FAktNodeID = nodeID;
  setWindowTitle(nodeID < 0 ? tr("Add networks...")
                            : tr("Node settings") + QStringLiteral(" [Node %1]").arg(nodeID, 2, 10, QLatin1Char('0')));
}

// The working copy is taken from the stored defaults when there are any, and otherwise from Init.
void AddNetworkDialog::RefreshNetworkSettings() {
  if (FDefaultNetworkSettings)
    FAktNetworkSettings.Assign(*FDefaultNetworkSettings);
  else
    FAktNetworkSettings.Init();
  // The remembered entry port is forgotten, so a port that has gone is never proposed.
  FBelepoComport.clear();
  LoadControls();
}

// FBelepoComport keeps the network's own port. accept() lets it through although it is used, and
// RefreshPorts keeps it in the box after it has gone.
void AddNetworkDialog::SetNetworkSettings(const TNodeNetworkSettingsHolder& settings) {
  FAktNetworkSettings.Assign(settings);
  FBelepoComport = settings.SelectedComPort();
  LoadControls();
}

// The working copy changes first, and the box follows with loading_ set so the index handler does
// not write it again. A port not in the box gives index -1 (no entry chosen).
void AddNetworkDialog::SetSelectedComPort(const std::string& port) {
  FAktNetworkSettings.SetSelectedComPort(port);
  FAktNetworkSettings.SetLineKind(LineKindOfPort(port));
  loading_ = true;
  port_->setCurrentIndex(port_->findData(QString::fromStdString(port)));
  loading_ = false;
  LoadTimes();
}

// A list item's own line kind comes first; only when the port is not in the list is the kind
// guessed from its name.
TLineKind AddNetworkDialog::LineKindOfPort(const std::string& port) const {
  if (const TCommunicationPortListItem* item = FCommunationPortLista ? FCommunationPortLista->FoundItemByComportNev(port) : nullptr)
    return item->LineKind();
  return LineKindOfPortName(port);
}

// The caller's loading_ is restored, not cleared, so LoadControls, which also sets it, stays in
// loading mode after this call.
void AddNetworkDialog::LoadTimes() {
  const TNodeNetworkSettingsHolder& s = FAktNetworkSettings;
  const bool wasLoading = loading_;
  loading_ = true;
  timeout_->setValue(s.CycleTime());
  cycle_->setValue(s.GapTime());
  tries_->setValue(s.ScanTries());
  loading_ = wasLoading;
  const TLineTiming& kind = LineKindDefaults(s.LineKind());
  const QString defaults = tr("defaults of this kind of line (%1): timeout %2 ms, cycle time %3 ms, %4 tries at a silent address")
                               .arg(tr(LineKindName(s.LineKind())))
                               .arg(kind.FirstByteTimeout)
                               .arg(kind.GapTime)
                               .arg(kind.ScanTries);
  lineKind_->setText(s.TimesByLineKind() ? tr("In use: %1.").arg(defaults) : tr("Your own values; %1.").arg(defaults));
  // Restoring the line's defaults is offered only while the user's own values are in use.
  restoreDefaults_->setEnabled(!s.TimesByLineKind());
}

const TCommunicationPortListItem* AddNetworkDialog::SelectedComPortListItem() const {
  return FCommunationPortLista ? FCommunationPortLista->FoundItemByComportNev(SelectedComPort()) : nullptr;
}

// Rebuilds every entry of the box under loading_: the list's ports, a lost own port, the HART-IP
// lines, and the entry that asks for a new line. The chosen port is then selected again.
void AddNetworkDialog::RefreshPorts() {
  loading_ = true;
  port_->clear();
  if (!FCommunationPortLista) {
    // Without a port list only the demo line can be offered.
    port_->addItem(tr("Demo line (simulated instruments)"), QString::fromLatin1(kDemoPort));
  } else {
    // The list itself applies the compatible-only filter, and only visible, enabled items are
    // added.
    if (FAktNetworkSettings.ShowOnlyCompatible())
      FCommunationPortLista->SetVisibleOnOnlyCompatible();
    else
      FCommunationPortLista->SetVisibleOnAll();
    const bool shortCaptions = FAktNetworkSettings.UsedAndVisibleShortCaption();
    for (const TCommunicationPortListItem& item : FCommunationPortLista->ComportListItems()) {
      if (!item.FVisible || item.FDisabled) continue;
      QString caption = item.FDemoLine ? tr("Demo line (simulated instruments)")
                                       : QString::fromStdString(shortCaptions ? item.FShortCaption : item.FCaption);
      // Ports that are taken say so; choosing one asks for another (see accept()).
      if (item.FUsed && !item.FDemoLine)
        caption += tr(" - used by a network");
      else if (item.FOutUsed)
        caption += tr(" - used by another program");
      const int index = port_->count();
      port_->addItem(caption, QString::fromStdString(item.FComportNev));
      // The entry's data is the port's name (FComportNev), which findData matches, while the
      // caption is only shown; the alias becomes the tooltip.
      port_->setItemData(index, QString::fromStdString(item.FAliasName), Qt::ToolTipRole);
      if (item.IsQorCompatible()) {
        QFont bold = port_->font();
        bold.setBold(true);
        port_->setItemData(index, bold, Qt::FontRole);
      }
    }
  }
  // The network's own port stays shown when it is gone (a lost line), so the user sees what was
  // used and can choose it again once it is back.
  const QString chosen = QString::fromStdString(FAktNetworkSettings.SelectedComPort());
  // Kept only for a device path (starting with '/') that is the network's remembered port and no
  // longer listed. For example, an unplugged /dev/ttyUSB0 is shown as "/dev/ttyUSB0 - not
  // present".
  if (!FBelepoComport.empty() && chosen.toStdString() == FBelepoComport && chosen.startsWith(QLatin1Char('/')) &&
      port_->findData(chosen) < 0)
    port_->addItem(tr("%1 - not present").arg(chosen), chosen);
  // HART-IP entries come after the serial ports, so "HART-IP..." is always the last entry.
  AddHartIpEntries();
  // A chosen port that has no entry leaves the box with no current entry (index -1).
  port_->setCurrentIndex(port_->findData(chosen));
  // The open list shows whole captions, however narrow the box.
  port_->view()->setMinimumWidth(port_->view()->sizeHintForColumn(0) + 2 * port_->view()->frameWidth() + 8);
  loading_ = false;
  // The list may know the selected port better than its name does (the maker's USB modem).
  FAktNetworkSettings.SetLineKind(LineKindOfPort(FAktNetworkSettings.SelectedComPort()));
  LoadTimes();
}

// Takes what was typed into the box as the port.
void AddNetworkDialog::TakeTypedPort() {
  const QString typed = port_->lineEdit()->text().trimmed();
  const int current = port_->currentIndex();
  // Nothing happens for empty text or for the caption of the current entry, which is what
  // editingFinished reports when focus just leaves the box.
  if (typed.isEmpty() || (current >= 0 && typed == port_->itemText(current))) return;
  // The text is matched against port names, not captions. Typing "/dev/ttyS0" selects the listed
  // entry with that port name.
  const int listed = port_->findData(typed);
  if (listed >= 0) {
    port_->setCurrentIndex(listed);
    return;
  }
  std::string reason;
  // A path that CheckSerialDevicePath rejects puts the current caption back in the box and shows
  // the reason. The working copy is not touched.
  if (!CheckSerialDevicePath(typed.toStdString(), reason)) {
    if (current >= 0) port_->lineEdit()->setText(port_->itemText(current));
    PromptService::Instance().Tell(
        PromptKind::Warning, tr("\"%1\" cannot be used as a port: %2.").arg(typed, QString::fromStdString(reason)), this);
    return;
  }
  // Selecting the new entry emits currentIndexChanged, and its handler stores the path and its
  // line kind in the working copy.
  port_->addItem(typed, typed);
  port_->setCurrentIndex(port_->count() - 1);
}

// The box is rebuilt so that the remembered lines appear.
void AddNetworkDialog::SetHartIpLines(THartIpLines* lines) {
  hartIpLines_ = lines;
  RefreshPorts();
}

void AddNetworkDialog::AddHartIpEntries() {
  // The remembered lines, the chosen one (when it is a line not yet remembered), then the entry
  // that asks for a new one.
  std::vector<std::string> names;
  if (hartIpLines_) names = hartIpLines_->Names();
  const std::string selected = FAktNetworkSettings.SelectedComPort();
  // A chosen HART-IP name not among the remembered ones is put first, so it still has an entry to
  // select.
  if (IsHartIpPortName(selected) && std::find(names.begin(), names.end(), selected) == names.end())
    names.insert(names.begin(), selected);
  for (const std::string& name : names) {
    THartIpAddress address;
    std::string error;
    // Names that ParseHartIpPortName rejects get no entry.
    if (!ParseHartIpPortName(name, address, error)) continue;
    // IPv6 hosts are bracketed. For example, host ::1, port 20004 over TCP is shown as "HART-IP
    // [::1]:20004 (TCP)".
    const QString host = QString::fromStdString(address.V6 ? "[" + address.Host + "]" : address.Host);
    port_->addItem(tr("HART-IP %1:%2 (%3)").arg(host).arg(address.Port).arg(address.Tcp ? tr("TCP") : tr("UDP")),
                   QString::fromStdString(name));
  }
  port_->addItem(tr("HART-IP..."), QString::fromLatin1(kNewHartIpEntry));
  port_->setItemData(port_->count() - 1, tr("A line to a HART-IP device, multiplexer or gateway (host and port)"),
                     Qt::ToolTipRole);
}

// Made once and reused. When it is accepted, the line is remembered, becomes the working copy's
// port and is selected by RefreshPorts; any other result changes nothing.
HartIpDialog* AddNetworkDialog::HartIpLineDialog() {
  if (!hartIpDialog_) {
    hartIpDialog_ = new HartIpDialog(this);
    hartIpDialog_->setWindowModality(Qt::WindowModal);
    connect(hartIpDialog_, &QDialog::finished, this, [this](int result) {
      if (result != QDialog::Accepted) return;
      const std::string name = hartIpDialog_->PortName();
      if (hartIpLines_) hartIpLines_->Remember(name);
      FAktNetworkSettings.SetSelectedComPort(name);
      RefreshPorts();
    });
  }
  return hartIpDialog_;
}

void AddNetworkDialog::AskHartIpLine() {
  // The box shows the chosen port until a line is given; Cancel keeps it.
  loading_ = true;
  port_->setCurrentIndex(port_->findData(QString::fromStdString(FAktNetworkSettings.SelectedComPort())));
  loading_ = false;
  HartIpDialog* dialog = HartIpLineDialog();
  // The dialog starts from the current line when that is a HART-IP one, and empty otherwise.
  // open() returns at once, and the result comes through the finished handler.
  dialog->SetPortName(IsHartIpPortName(SelectedComPort()) ? SelectedComPort() : std::string());
  dialog->open();
}

bool AddNetworkDialog::Showing() const { return isVisible(); }

// Ignored without a list or while the dialog's own refresh runs. FSelfRefreshProgress stays set
// until FinishRefresh.
void AddNetworkDialog::StartRefresh(TStartRefreshMode reason) {
  if (!FCommunationPortLista || FSelfRefreshProgress) return;
  FRefreshModeState = reason;
  FSelfRefreshProgress = true;
  // One step later, so a refresh asked for from inside a port list notification starts after it.
  QTimer::singleShot(0, this, &AddNetworkDialog::RunRefresh);
}

// Calls the list's refresh with four flags (CheckUsed, CreateIfNone, Siblings, BluetoothAgain)
// chosen by the reason. Reasons not named in the switch, such as tSRefM_ManualRefreshDevArrived,
// keep {true, true, false, true}.
void AddNetworkDialog::RunRefresh() {
  TCommunicationPortList* list = FCommunationPortLista;
  if (list) {
    struct Arguments {
      bool CheckUsed, CreateIfNone, Siblings, BluetoothAgain;
    };
    Arguments a{true, true, false, true};
    switch (FRefreshModeState) {
      case tSRefM_ManualRefresh: a = {true, true, true, true}; break;
      case tSRefM_AutoRefreshDevArrived:
      case tSRefM_AutoRefreshDevRemoved: a = {true, true, false, false}; break;
      case tSRefM_FirstShow: a = {false, true, false, true}; break;
      default: break;
    }
    // While this is set, list events raised from inside the call do not schedule the finish; the
    // check after the call decides it.
    FRefreshCalling = true;
    list->RefreshComportListAndUSBModemToList(a.CheckUsed, a.CreateIfNone, a.Siblings, a.BluetoothAgain);
    FRefreshCalling = false;
    // Modems that are asked something keep the update open; its end finishes the refresh.
    if (list->IsRefreshUpdateProgress()) return;
  }
  // Without a list, the refresh ends at once, so the dialog never stays in refresh mode.
  FinishRefresh();
}

// The reason is read before the state goes back to Idle because RefreshFollowUp needs it.
// FSelfRefreshProgress is cleared first, so the follow-up may start another refresh.
void AddNetworkDialog::FinishRefresh() {
  const TStartRefreshMode reason = FRefreshModeState;
  RefreshPorts();
  FSelfRefreshProgress = false;
  FRefreshModeState = tSRefM_Idle;
  refresh_->setDown(false);
  refresh_->setEnabled(true);
  setEnabled(true);
  RefreshFollowUp(reason);
}

// The whole dialog is disabled only when it is the active window; the refresh button is disabled
// in any case.
void AddNetworkDialog::PortListUpdateStarted() {
  refresh_->setDown(true);
  refresh_->setEnabled(false);
  if (isActiveWindow()) setEnabled(false);
}

// The box is rebuilt after each pass of the list.
void AddNetworkDialog::PortListUpdateEnded() {
  RefreshPorts();
  if (FSelfRefreshProgress) {
    // The dialog's own refresh ends when the list's last pass has ended (another may follow
    // this end at once: it is looked at one step later).
    if (!FRefreshCalling)
      QTimer::singleShot(0, this, [this] {
        // Rechecked one step later, so the refresh finishes only when no refresh call is running
        // and the list has no update open.
        if (FSelfRefreshProgress && !FRefreshCalling && FCommunationPortLista &&
            !FCommunationPortLista->IsRefreshUpdateProgress())
          FinishRefresh();
      });
    return;
  }
  // An update this dialog did not start just re-enables the controls.
  refresh_->setDown(false);
  refresh_->setEnabled(true);
  setEnabled(true);
}

// True only for a listed port whose item reports IsQorCompatible.
bool AddNetworkDialog::IsMakersModem(const std::string& port) const {
  const TCommunicationPortListItem* item = FCommunationPortLista ? FCommunationPortLista->FoundItemByComportNev(port) : nullptr;
  return item && item->IsQorCompatible();
}

void AddNetworkDialog::RefreshFollowUp(TStartRefreshMode reason) {
  TCommunicationPortList* list = FCommunationPortLista;
  if (!list) return;
  const std::string selected = SelectedComPort();
  const TCommunicationPortListItem* item = list->FoundItemByComportNev(selected);
  // Empty when the list has no unused modem of that kind.
  const std::string modem = list->GetFirstUnUsedMarlaxoModemComportName();
  switch (reason) {
    case tSRefM_ManualRefresh:
      // After a manual refresh, the first unused modem is chosen only when the list's
      // AutoSelectMarlaxoModem is set and the current port is not such a modem.
      if (!modem.empty() && list->AutoSelectMarlaxoModem && !IsMakersModem(selected)) SetSelectedComPort(modem);
      break;
    case tSRefM_ManualRefreshDevArrived:
    case tSRefM_AutoRefreshDevArrived:
      // A modem of the maker that has come is proposed unless a modem or a taken port is chosen.
      // Without one the choice stays as it is.
      if (!modem.empty() && (!item || (!item->IsQorCompatible() && !item->FUsed))) SetSelectedComPort(modem);
      break;
    case tSRefM_AutoRefreshDevRemoved:
      // Only while the dialog is shown, the chosen port has left the list, and no further modem
      // settings are open.
      if (Showing() && !item && !FMoreModemSettingsActive) SelectedPortRemoved();
      break;
    case tSRefM_FirstShow:
      port_->setCurrentIndex(port_->findData(QString::fromStdString(selected)));
      port_->setFocus();
      // On first show, a port already used by a network becomes the remembered port, so accept()
      // lets this network keep it.
      if (item && item->FUsed && !item->FDemoLine) FBelepoComport = selected;
      break;
    default: break;
  }
}

// Runs when the chosen port has left the list.
void AddNetworkDialog::SelectedPortRemoved() {
  TCommunicationPortList* list = FCommunationPortLista;
  // With no remembered port, the first unused port is chosen quietly. If the remembered port is
  // still listed, it is chosen back.
  if (FBelepoComport.empty() || list->FoundItemByComportNev(FBelepoComport)) {
    SetSelectedComPort(FBelepoComport.empty() ? list->GetFirstUnUsedComportName() : FBelepoComport);
    return;
  }
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Warning,
                    tr("The modem (port) it is used up to now has been removed, it can not be found!\r\nPlease select an "
                       "other one from the list!") +
                        QStringLiteral("\r\n") + tr("You want to select the first available port?"),
                    pb_Yes | pb_No | pb_Cancel, this},
      [this](int answer) {
        // The list is read again because it may have been destroyed while the question was open.
        // Yes prefers an unused modem over any unused port, No leaves no port chosen, and Cancel
        // changes nothing.
        TCommunicationPortList* list = FCommunationPortLista;
        if (!list) return;
        if (answer == pb_Yes) {
          const std::string modem = list->GetFirstUnUsedMarlaxoModemComportName();
          SetSelectedComPort(!modem.empty() ? modem : list->GetFirstUnUsedComportName());
        } else if (answer == pb_No) {
          SetSelectedComPort(std::string());
        }
      });
}

void AddNetworkDialog::DevicesArrived() {
  // Ignored while the list is updating or the dialog's own refresh runs, since that pass sees the
  // new devices anyway.
  if (!FCommunationPortLista || FCommunationPortLista->IsRefreshUpdateProgress() || FSelfRefreshProgress) return;
  if (FAktNetworkSettings.AutoRefreshComportList()) {
    StartRefresh(tSRefM_AutoRefreshDevArrived);
    return;
  }
  // Without automatic updates the user is asked, but only while the dialog is shown.
  if (!Showing()) return;
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Warning,
                    tr("New modem connected!\r\nDo you want to update the list of communication ports?"),
                    pb_Yes | pb_No, this},
      [this](int answer) {
        if (answer == pb_Yes) StartRefresh(tSRefM_ManualRefreshDevArrived);
      });
}

void AddNetworkDialog::DevicesRemoved() {
  if (!FCommunationPortLista || FCommunationPortLista->IsRefreshUpdateProgress() || FSelfRefreshProgress) return;
  // A removal always refreshes, since the chosen port may be among the removed ones.
  StartRefresh(tSRefM_AutoRefreshDevRemoved);
}

// A name not in the list is replaced by the first unused modem, or else by the first unused port.
// When there is neither, or no list, the name is kept as it is.
void AddNetworkDialog::SelectPortOrReplacement(const std::string& name) {
  std::string port = name;
  if (FCommunationPortLista && !FCommunationPortLista->FoundItemByComportNev(name)) {
    const std::string modem = FCommunationPortLista->GetFirstUnUsedMarlaxoModemComportName();
    const std::string any = FCommunationPortLista->GetFirstUnUsedComportName();
    if (!modem.empty() || !any.empty()) port = !modem.empty() ? modem : any;
  }
  SetSelectedComPort(port);
}

// Every control is filled under loading_, so none of their handlers writes back into the working
// copy.
void AddNetworkDialog::LoadControls() {
  loading_ = true;
  const TNodeNetworkSettingsHolder& s = FAktNetworkSettings;
  LoadTimes();
  fullRange_->setChecked(s.FullAddressRangeOn());
  endAtLastByte_->setChecked(s.EndAnswerAtLastByte());
  special_->setChecked(s.SpecialDetectOn());
  fullRange_->setEnabled(!s.SpecialDetectOn());
  // Order matters: the maxima first, then the start, then end's minimum, then the end. Otherwise
  // QSpinBox would clamp a stored value to the range left from before.
  start_->setMaximum(s.MaxPossibleSAddress());
  end_->setMaximum(s.MaxPossibleSAddress());
  start_->setValue(s.SDStartAddress());
  end_->setMinimum(s.SDStartAddress());
  end_->setValue(s.SDEndAddress());
  retry_->setValue(s.MaxRetryCount());
  onlyFirst_->setChecked(s.OnlyFirstDetect());
  autoUpdate_->setChecked(s.AutoRefreshComportList());
  onlyCompatible_->setChecked(s.ShowOnlyCompatible());
  port_->setCurrentIndex(port_->findData(QString::fromStdString(s.SelectedComPort())));
  loading_ = false;
  // Called after loading_ is cleared, because it only shows or hides widgets.
  UpdateMoreMode();
}

void AddNetworkDialog::UpdateMoreMode() {
  const bool on = FAktNetworkSettings.MoreModeOn();
  more_->setText(on ? tr("<< Less") : tr("More >>"));
  extended_->setVisible(on);
  // The special detect group also needs SetSpecialDetectModeEnabledAndVisible(true).
  special_->setVisible(on && FSpecialDetectModeEnabledAndVisible);
}

// Each showing starts with "Save settings as default" unchecked.
void AddNetworkDialog::showEvent(QShowEvent* event) {
  saveDefault_->setChecked(false);
  // With FAutoMoreModeCloseOn, the extended part closes unless special detect or the full range is
  // on, so a setting in effect is never hidden.
  if (FAutoMoreModeCloseOn && !FAktNetworkSettings.SpecialDetectOn() && !FAktNetworkSettings.FullAddressRangeOn())
    FAktNetworkSettings.SetMoreModeOn(false);
  RefreshPorts();
  UpdateMoreMode();
  port_->setFocus();
  QDialog::showEvent(event);
  // The first-show refresh starts after the dialog is shown; its follow-up selects the port again
  // and focuses the box.
  StartRefresh(tSRefM_FirstShow);
}

void AddNetworkDialog::accept() {
  TCommunicationPortListItem* item =
      FCommunationPortLista ? FCommunationPortLista->FoundItemByComportNev(SelectedComPort()) : nullptr;
  // The demo line is simulated per network: it is never taken.
  if (!item || item->FDisabled || item->FDemoLine) return QDialog::accept();
  // A free port is marked used (and the network's old port released) before the dialog closes.
  if (!item->FUsed && !item->FOutUsed) {
    AcceptFreePort(*item);
    return QDialog::accept();
  }
  // A used port that is this network's own remembered port is accepted without asking.
  if (item->FUsed && item->FComportNev == FBelepoComport) return QDialog::accept();
  const QString port = QString::fromStdString(item->FComportNev);
  const QString text = item->FUsed ? tr("The selected com port (%1) already in use!").arg(port)
                                   : tr("The selected com port (%1) already in use, this port use by another program!").arg(port);
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Warning, text + QStringLiteral("\r\n") + tr("Choose another port?"), pb_Yes | pb_No, this},
      [this](int answer) {
        // Yes keeps the dialog open with the box focused, so another port can be chosen; No closes
        // the dialog as rejected.
        if (answer == pb_Yes)
          port_->setFocus();
        else
          QDialog::reject();
      });
}

// When the network moves to another port, the old remembered port's used flag is cleared and the
// memory is dropped, and then the new port is marked used.
void AddNetworkDialog::AcceptFreePort(TCommunicationPortListItem& item) {
  if (!FBelepoComport.empty() && FBelepoComport != item.FComportNev) {
    if (TCommunicationPortListItem* old = FCommunationPortLista->FoundItemByComportNev(FBelepoComport); old && old->FUsed)
      old->FUsed = false;
    FBelepoComport.clear();
  }
  item.FUsed = true;
}

void AddNetworkDialog::Accepted() {
  // Runs only after acceptance. The defaults change only when "Save settings as default" is
  // checked, and they are marked changed.
  if (saveDefault_->isChecked() && FDefaultNetworkSettings) {
    FDefaultNetworkSettings->Assign(FAktNetworkSettings);
    FDefaultNetworkSettings->ChangedSettings = true;
  }
}

void AddNetworkDialog::UpdateMoreModemSettingsButton() {
  // The entry shown (the working copy may learn of it only after this).
  const std::string port = port_->currentData().toString().toStdString();
  const TCommunicationPortListItem* item = FCommunationPortLista ? FCommunationPortLista->FoundItemByComportNev(port) : nullptr;
  // The button is shown for visible items that have further modem settings. It is enabled only
  // when the item allows them, a handler is set, and none is open already.
  const bool shown = item && item->FVisible && item->FHasMoreModemSettings;
  moreModem_->setVisible(shown);
  moreModem_->setEnabled(shown && item->FEnabledMoreModemSettings && OnClickMoreModemSettingsGomb && !FMoreModemSettingsActive);
}

// The flag is set before the handler is called, so a second click cannot open the settings twice.
// The handler gets the chosen port and a completion callback.
void AddNetworkDialog::MoreModemSettings() {
  if (!OnClickMoreModemSettingsGomb || FMoreModemSettingsActive) return;
  FMoreModemSettingsActive = true;
  UpdateMoreModemSettingsButton();
  OnClickMoreModemSettingsGomb(SelectedComPort(), [this](int code, const std::string& port) { MoreModemSettingsEnded(code, port); });
}

// Codes 0 and 1 select the port or a replacement, 2 and 3 select the port as given, -2 rejects the
// dialog, and others keep the choice. Codes 1 and 3 then also run accept(): for example, code 3
// with "/dev/ttyUSB1" selects that port and accepts it.
void AddNetworkDialog::MoreModemSettingsEnded(int code, const std::string& port) {
  FMoreModemSettingsActive = false;
  switch (code) {
    case 0:
    case 1: SelectPortOrReplacement(port); break;
    case 2:
    case 3: SetSelectedComPort(port); break;
    case -2: reject(); return;
    default: break;
  }
  UpdateMoreModemSettingsButton();
  if (code == 1 || code == 3) accept();
}
