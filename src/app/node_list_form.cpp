/*
 * Shows one node's HART network as a device table with a toolbar, a four-panel status bar and a
 * row menu, and turns the user's actions into calls on its own communication engine and network.
 * The constructor wires the engine and network callbacks into this form, so progress, errors and
 * device changes come back as row updates, scanning or waiting windows and prompts. UpdateActions
 * recomputes every action's enabled state from polling, detection, FErrorModem, FProgWindowOpen
 * and batchRunning_, and is called after each change to them. Errors the user must decide are
 * deferred with DecideLater and answered later by Decide or DecideCancel from a non-blocking
 * prompt.
 */
#include "app/node_list_form.h"
#include "app/row_focus_delegate.h"
#include "app/node_parameter_actions.h"

#include "app/device_table_model.h"
#include "app/node_trend_actions.h"
#include "app/scanning_network_form.h"
#include "core/format.h"
#include "devices/dev_windows.h"
#include "sim/line_ports.h"
#include "trend/gen_trend_window.h"
#include "windows/device_waiting_form.h"
#include "windows/engine_state_panel.h"
#include "windows/prompt_service.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <map>

namespace {

// Turns the std::string texts of the engine, network and devices into QString for the widgets.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Initial pixel width of one table column; kWidths is keyed by logical column, not by display
// order.
struct ColumnWidth {
  TDeviceListColumn Column;
  int Width;
};
constexpr ColumnWidth kWidths[] = {
    {dlc_No, 40},         {dlc_Address, 60},  {dlc_Factory, 90},   {dlc_DevTypeID, 90}, {dlc_DevID, 70},
    {dlc_Tag, 80},        {dlc_Descriptor, 140}, {dlc_Date, 80},   {dlc_Message, 150},  {dlc_Status, 180},
    {dlc_TimeStamp, 140}, {dlc_TxCount, 60},  {dlc_RxCount, 60},   {dlc_Value, 150},
};

}  // namespace

// The engine is built on the factory of ports_, and the network is handed the engine before any
// widget exists, since the wiring below and UpdateActions read both.
NodeListForm::NodeListForm(EventLoop& loop, int nodeID, TLogModel& log, QWidget* parent)
    : QWidget(parent), loop_(loop), FMyID(nodeID), log_(log) {
  ports_ = std::make_unique<LinePorts>(loop_);
  engine_ = std::make_unique<TComEngine>(loop_, ports_->Factory());
  engine_->SetLogForm(&log_);
  FHartNetworks = std::make_unique<THARTNetwork>(loop_, nodeID);
  FHartNetworks->SetComEngine(engine_.get());
  FHartNetworks->FOnlyFirstDetect = false;
  FHartNetworks->SetSlotFactory(&THARTNetwork::AnyInstrumentSlotFactory);

  model_ = new DeviceTableModel(rows_, this);
  table_ = new QTableView(this);
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // A double click edits editable cells; on any other cell it opens the programming window instead
  // (see BuildActions).
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  table_->verticalHeader()->hide();
  // Row height follows the font with 8 pixels of room, e.g. a 14-pixel font gives rows of 22.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(table_, &QWidget::customContextMenuRequested, this, &NodeListForm::ShowRowMenu);
  table_->setWordWrap(false);
  // Widths go by logical column, so each still fits its column after the Value column is moved
  // below.
  for (const ColumnWidth& w : kWidths) table_->setColumnWidth(w.Column, w.Width);
  table_->horizontalHeader()->setStretchLastSection(true);
  // The measured value sits beside the tag, where a narrow window still shows it.
  table_->horizontalHeader()->moveSection(table_->horizontalHeader()->visualIndex(dlc_Value),
                                          table_->horizontalHeader()->visualIndex(dlc_Tag) + 1);
  table_->setItemDelegate(new RowFocusDelegate(table_));
  // The filter feeds eventFilter, which picks a first row when the table gets the keyboard focus.
  table_->installEventFilter(this);
  // Check changes are applied at once, while edits are deferred through a zero timer.
  model_->OnCheckChanged = [this](int row, bool on) { CheckChanged(row, on); };
  model_->OnEdited = [this](int row, TDeviceListColumn column, const QString& text) {
    // The edit closes first; questions and the write follow once the editor is gone.
    QTimer::singleShot(0, this, [this, row, column, text] { CellEdited(row, column, text); });
  };

  toolbar_ = new QToolBar(this);
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  // Panel 0 shows engine messages, 1 the engine state, 2 polling progress and 3 the polling max
  // timer; the last two stretch, the first two keep their minimum width.
  const int widths[4] = {110, 60, 300, 300};
  for (int i = 0; i < 4; ++i) {
    panels_[i] = new QLabel(status);
    panels_[i]->setMinimumWidth(widths[i]);
    status->addWidget(panels_[i], i >= 2 ? 1 : 0);
  }
  panels_[1]->setAlignment(Qt::AlignCenter);
  panels_[1]->setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar_);
  layout->addWidget(table_, 1);
  layout->addWidget(status);

  // The scanning and batch waiting windows are made once and reused for each detection or batch;
  // their abort buttons lead to confirmation prompts.
  scanning_ = new ScanningNetworkForm(this);
  connect(scanning_, &ScanningNetworkForm::AbortRequested, this, &NodeListForm::AskAbortDetection);
  batchWait_ = new DeviceWaitingForm(this);
  connect(batchWait_, &DeviceWaitingForm::AbortRequested, this, [this] {
    // multiBatch_, set by BatchStarted, chooses which kind of run to cancel: the tag reading over
    // all devices or a one-device run.
    if (multiBatch_)
      FHartNetworks->CancelMultiBatchProgress();
    else
      FHartNetworks->CancelSingleBatch();
  });

  BuildActions();
  // Made after BuildActions, since it works with the form's toolbar and actions, and before
  // Retranslate and UpdateActions, which both call into trendActions_.
  trendActions_ = new NodeTrendActions(*this);
  // Not kept in a member: the destructor finds it among this form's children by its type and
  // deletes it before the network.
  new NodeParameterActions(*this);
  connect(trendActions_, &NodeTrendActions::WindowsChanged, this, &NodeListForm::UpdateActions);
  WireEngine();
  WireNetwork();
  Retranslate();
  UpdateActions();
}

// Stops and cancels the running process and hides the measuring windows while the network and its
// devices still exist; the engine, which the network was given by SetComEngine, is closed and
// freed only after the network is reset.
NodeListForm::~NodeListForm() {
  FHartNetworks->TerminatedInProgressProcess();
  FHartNetworks->CancelInProgressProcess();
  FHartNetworks->HideAllDeviceMeroAblak();
  // Nothing of this window may be called any more.
  engine_->OnMessage = nullptr;
  engine_->OnStateChanged = nullptr;
  engine_->OnComEngineTerminatedError = nullptr;
  engine_->OnConnectingEnd = nullptr;
  FHartNetworks->SetComEngine(nullptr);
  // What this list opened on its network (parameter editors, table and echo map windows, the
  // parameter actions with their runs) follows the network's events: it goes first.
  const QObjectList kids = children();
  for (QObject* child : kids)
    if ((child->isWidgetType() && static_cast<QWidget*>(child)->isWindow()) || qobject_cast<NodeParameterActions*>(child))
      delete child;
  FHartNetworks.reset();
  engine_->Close();
  engine_.reset();
  // The model is a child of this widget and outlives this body, so its callbacks into the form are
  // cleared as well.
  model_->OnCheckChanged = nullptr;
  model_->OnEdited = nullptr;
}

// The node number is padded to two digits, e.g. node 3 on COM4 gives "Node 03[COM4] - Device
// list...".
QString NodeListForm::Caption() const {
  return tr("Node %1[%2] - Device list...").arg(FMyID, 2, 10, QLatin1Char('0')).arg(FComNev);
}

// The caption is also rebuilt on a language change; CaptionChanged tells listeners to pick up the
// new text.
void NodeListForm::SetFormTitleComName(const QString& port) {
  FComNev = port;
  setWindowTitle(Caption());
  emit CaptionChanged();
}

bool NodeListForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // Reached by the keyboard with no row chosen yet: the first row is the one the keys act on.
    if (event->type() == QEvent::FocusIn && !table_->currentIndex().isValid() && model_->rowCount() > 0)
      table_->setCurrentIndex(model_->index(0, dlc_Tag));
    table_->viewport()->update();  // the current row's frame comes and goes with the focus
  }
  // The event is never swallowed, so the table still does its own focus handling.
  return QWidget::eventFilter(watched, event);
}

// RowMenuAboutToShow comes before the menu is built, so listeners can bring the actions' states
// and tooltips up to date first.
void NodeListForm::ShowRowMenu(const QPoint& at) {
  emit RowMenuAboutToShow();
  // The table's actions, with the tooltips that say why one is not available.
  QMenu menu(this);
  menu.setToolTipsVisible(true);
  menu.addActions(table_->actions());
  menu.exec(table_->viewport()->mapToGlobal(at));
}

void NodeListForm::BuildActions() {
  // Every action goes on the table, whose action list the row menu shows; those made with true
  // also go on the toolbar, in the order made.
  auto make = [this](bool onToolbar) {
    auto* action = new QAction(this);
    table_->addAction(action);
    if (onToolbar) toolbar_->addAction(action);
    return action;
  };
  detect_ = make(true);
  detect_->setShortcut(QKeySequence(Qt::Key_F5));
  stopDetect_ = make(false);
  nodeSettings_ = make(true);
  polling_ = make(true);
  polling_->setCheckable(true);
  polling_->setShortcut(QKeySequence(Qt::Key_F6));
  deviceSettings_ = make(true);
  toolbar_->addSeparator();
  connect_ = make(true);
  disconnect_ = make(true);
  logWindow_ = make(true);
  logWindow_->setCheckable(true);
  clearCounters_ = make(false);
  clearAllCounters_ = make(false);
  measOn_ = make(false);
  allMeasOn_ = make(false);
  allMeasClose_ = make(false);
  selectInvert_ = make(false);
  showStatus_ = make(false);
  // F5 and F6 act only while the focus is within this form or its children.
  for (QAction* a : {detect_, polling_}) a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

  connect(detect_, &QAction::triggered, this, &NodeListForm::NodeDetectStart);
  connect(stopDetect_, &QAction::triggered, this, &NodeListForm::NodeDetectStop);
  // Polling is stopped first, so no polling is running when the node settings are requested.
  connect(nodeSettings_, &QAction::triggered, this, [this] {
    if (PollingIsOn()) StopPolling();
    emit NodeSettingsRequested(FMyID);
  });
  connect(polling_, &QAction::triggered, this, [this] {
    if (PollingIsOn())
      StopPolling();
    else
      StartPolling();
  });
  // Acts on the current row; UpdateActions keeps this disabled while busy, polling or with an
  // empty list.
  connect(deviceSettings_, &QAction::triggered, this, [this] { ProgWindowOnOFF(table_->currentIndex().row(), true); });
  // A double click on a cell that cannot be edited opens the programming window.
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && !(model_->flags(index) & Qt::ItemIsEditable)) ProgWindowOnOFF(index.row(), true);
  });
  // The keyboard's ways to the same: Enter opens the row's programming window (as "Device
  // Settings" does), Shift+F10 the row's menu (as the Menu key does).
  auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), table_, nullptr, nullptr, Qt::WidgetShortcut);
  auto* keypadEnter = new QShortcut(QKeySequence(Qt::Key_Enter), table_, nullptr, nullptr, Qt::WidgetShortcut);
  for (QShortcut* key : {enter, keypadEnter})
    connect(key, &QShortcut::activated, this, [this] {
      // Goes through the action, so its enabled state set by UpdateActions also gates the Enter
      // keys.
      if (deviceSettings_->isEnabled()) deviceSettings_->trigger();
    });
  auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), table_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(menuKey, &QShortcut::activated, this, [this] {
    // With no current cell the menu opens at the viewport's top-left corner; the made-up keyboard
    // event reaches ShowRowMenu through the table's custom context menu policy, the same way the
    // Menu key does.
    const QRect cell = table_->visualRect(table_->currentIndex());
    const QPoint at = cell.isValid() ? cell.bottomLeft() : QPoint(0, 0);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, table_->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(table_->viewport(), &event);
  });
  connect(connect_, &QAction::triggered, this, &NodeListForm::TryConnectToCommunicationPort);
  connect(disconnect_, &QAction::triggered, this, &NodeListForm::DisconnectFromCommunicationPort);
  connect(logWindow_, &QAction::triggered, this, [this] { emit LogWindowToggleRequested(FMyID); });
  connect(clearCounters_, &QAction::triggered, this, [this] {
    const int row = table_->currentIndex().row();
    // The row index is also the device index in the network; a row with no device object is left
    // alone.
    if (THART_Generic* device = FHartNetworks->GetDevice(row)) {
      device->ClearTxRxCounter();
      rows_.SetCounters(row, 0, 0);
    }
  });
  connect(clearAllCounters_, &QAction::triggered, this, [this] {
    // Rows whose state IsUsable rejects keep their counters, even when a device object exists.
    for (int i = 0; i < rows_.Count(); ++i)
      if (THART_Generic* device = FHartNetworks->GetDevice(i); device && TDeviceListRows::IsUsable(rows_.Row(i).State)) {
        device->ClearTxRxCounter();
        rows_.SetCounters(i, 0, 0);
      }
  });
  connect(measOn_, &QAction::triggered, this, [this] {
    const int row = table_->currentIndex().row();
    // Flips the current row's check; CheckChanged then shows or hides its measuring window.
    if (row >= 0) CheckChanged(row, !rows_.Row(row).Checked);
  });
  connect(allMeasOn_, &QAction::triggered, this, [this] {
    for (int i = 0; i < rows_.Count(); ++i) CheckChanged(i, true);
  });
  connect(allMeasClose_, &QAction::triggered, this, [this] {
    for (int i = 0; i < rows_.Count(); ++i) CheckChanged(i, false);
  });
  connect(showStatus_, &QAction::triggered, this, &NodeListForm::ShowStatusWindow);
  // A new current row changes which device the status and settings actions apply to, so all states
  // are recomputed.
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &NodeListForm::UpdateActions);
  connect(selectInvert_, &QAction::triggered, this, [this] {
    // Polling is stopped before every row's check is flipped, so the inversion never races a
    // running poll.
    if (PollingIsOn()) StopPolling();
    for (int i = 0; i < rows_.Count(); ++i) CheckChanged(i, !rows_.Row(i).Checked);
  });
}

// Runs at construction and on each language change; the caption is rebuilt too, since it is
// translated.
void NodeListForm::Retranslate() {
  detect_->setText(tr("Detect"));
  detect_->setToolTip(tr("Search device"));
  stopDetect_->setText(tr("Stop detect"));
  nodeSettings_->setText(tr("Node Settings"));
  polling_->setText(tr("Polling"));
  deviceSettings_->setText(tr("Device Settings"));
  deviceSettings_->setToolTip(tr("Remote Programming"));
  connect_->setText(tr("Connect"));
  disconnect_->setText(tr("Disconnect"));
  logWindow_->setText(tr("Log Window On/Off"));
  clearCounters_->setText(tr("Clear Device counters"));
  clearAllCounters_->setText(tr("Clear all device counters"));
  measOn_->setText(tr("Measuring window On"));
  allMeasOn_->setText(tr("All measuring window On"));
  allMeasClose_->setText(tr("Close all measure window"));
  selectInvert_->setText(tr("Select invert"));
  showStatus_->setText(tr("Show Device Status Window"));
  trendActions_->Retranslate();
  setWindowTitle(Caption());
  emit CaptionChanged();
}

void NodeListForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) Retranslate();
  QWidget::changeEvent(event);
}

// kind is a PromptKind passed as int; callers write int(PromptKind::...).
void NodeListForm::Tell(int kind, const QString& text) {
  PromptService::Instance().Tell(static_cast<PromptKind>(kind), text, this);
}

void NodeListForm::UpdateActions() {
  // busy covers detection, the modem error and an open programming window; polling is kept apart
  // so that Polling stays usable to switch itself off. Example: polling on with no checked rows
  // still enables Polling, because polling is true.
  const bool polling = PollingIsOn();
  const bool detecting = FHartNetworks->DetectingIsProgress();
  const bool busy = detecting || FErrorModem || FProgWindowOpen;
  detect_->setEnabled(!busy && !polling);
  stopDetect_->setEnabled(detecting);
  nodeSettings_->setEnabled(!detecting && !FProgWindowOpen);
  polling_->setEnabled(!busy && (polling || rows_.AnyChecked() || FHartNetworks->TrendWindowNumbers() > 0));
  deviceSettings_->setEnabled(!busy && !polling && rows_.Count() > 0);
  polling_->setChecked(polling);
  connect_->setEnabled(!engine_->Connected());
  disconnect_->setEnabled(engine_->Connected());
  logWindow_->setEnabled(!detecting);
  for (QAction* a : {allMeasOn_, allMeasClose_, selectInvert_, measOn_, clearCounters_, clearAllCounters_})
    a->setEnabled(!busy && rows_.Count() > 0);
  // When no slot exists for the current row, selected is null and the && stops before rows_.Row is
  // read.
  const TDev_HartGeneric* selected = FHartNetworks->GetDevice_(table_->currentIndex().row());
  showStatus_->setEnabled(!busy && selected && TDeviceListRows::IsUsable(rows_.Row(table_->currentIndex().row()).State) &&
                          selected->IsDeviceHasStatusWindow());
  // Cells may be edited only while neither polling nor detection holds the line; the table is
  // greyed during a modem error.
  model_->SetEditingAllowed(!polling && !detecting);
  model_->SetGreyed(FErrorModem);
  // While a batch runs its waiting window is the only thing to press.
  table_->setEnabled(!FErrorModem && !batchRunning_);
  toolbar_->setEnabled(!batchRunning_);
  // The trend actions get the same busy flag as the rest.
  trendActions_->Refresh(!busy);
}

void NodeListForm::WireEngine() {
  // Each callback ignores the engine argument, since this form owns a single engine.
  engine_->OnMessage = [this](TComEngine*, const std::string& message) {
    panels_[0]->setText(Q(message));
    emit EngineMessage(Q(message));
  };
  engine_->OnStateChanged = [this](TComEngine*, const std::string& state) { ShowEngineState(panels_[1], state); };
  engine_->OnComEngineTerminatedError = [this](TComEngine*, const std::string&, int) {
    // The network has ended its activity already (quietly, see IsPortLost); this is the one message.
    for (int i = 0; i < 3; ++i) panels_[i]->clear();
    // Named, since another network's page may be the one in front.
    Tell(int(PromptKind::Error),
         tr("Node %1: the communication port %2 disappeared or no longer exists!\r\nCheck the Modem and / or the "
            "communication port, then press \"Connect\" (or choose the port again in Node Settings).")
             .arg(FMyID, 2, 10, QLatin1Char('0'))
             .arg(Q(engine_->Port())));
    EnterModemErrorMode(true);
  };
  // Whether connecting succeeded or not, Connect and Disconnect are re-enabled from Connected().
  engine_->OnConnectingEnd = [this](TComEngine*, bool) { UpdateActions(); };
}

void NodeListForm::WireNetwork() {
  // Routes detection to the scanning window, batch and one-device runs to the waiting window, and
  // polling to the status panels and rows. Callbacks whose answer may come after this form is gone
  // capture a QPointer and check it.
  THARTNetwork& net = *FHartNetworks;
  net.OnDeviceSearchingStart = [this](THARTNetwork&, int, bool special) { DetectStarted(special); };
  net.OnDeviceSearchingProgress = [this](THARTNetwork& sender, int position, int, TFoundTypes found) {
    scanning_->Progress(position, found);
    // Only devices found but not supported are collected, and each only once: one already in the
    // network with the same DevID, or already seen with the same DevID and DevFactID, is skipped;
    // DetectFinished later adds them as rows.
    if (found != f_found_but_not_supported || !sender.DetectionProbe()) return;
    const TDevice ident = sender.DetectionProbe()->GetDeviceIDData();
    for (int i = 0; i < sender.DeviceCount(); ++i)
      if (sender.GetDevice(i)->GetDeviceIDData().DevID == ident.DevID) return;  // listed already
    for (const TDevice& seen : unsupported_)
      if (seen.DevID == ident.DevID && seen.DevFactID == ident.DevFactID) return;
    unsupported_.push_back(ident);
  };
  net.OnEndOfDetect = [this](THARTNetwork&, int count) { DetectFinished(count, false, QString()); };
  net.OnDetectCancelByUser = [this](THARTNetwork&, int count) { DetectFinished(count, true, QString()); };
  net.OnErrorByDeviceDetect = [this](THARTNetwork&, int count, const std::string& error, bool processEnd) {
    if (processEnd) DetectFinished(count, false, Q(error));
  };
  net.OnDevicesBatchCMDStart = [this](THARTNetwork& sender, int, int) {
    BatchStarted(tr("Reading the devices \"Tag\" processing..."), sender.DeviceCount(), true);
  };
  net.OnDevicesBatchCMDProgress = [this](THARTNetwork& sender, bool, int devIndex, int, int, int, int command,
                                         const std::string&) {
    const THART_Generic* device = sender.GetDevice(devIndex);
    if (!device) return;
    batchWait_->Update(Q(Format("Device: %0.2d [%s], %s",
                                {devIndex, Format("%0.6x", {device->GetDeviceIDData().DevID}),
                                 device->GetCommandNameStr(static_cast<std::uint16_t>(command))})),
                       devIndex);
  };
  net.OnDevicesBatchCMDCancel = [this](THARTNetwork& sender, int, int, int, bool& enabledCancel) {
    AskAbortBatch(sender, enabledCancel);
  };
  net.OnDevicesBatchCMDError = [this](THARTNetwork& sender, const std::string& error, int devIndex, int& mode) {
    // The row shows the error in every mode, before any question.
    rows_.SetStatus(devIndex, error);
    // The immediate-end mode asks nothing; a lost port is reported once by the engine's
    // terminated-error callback, so it is not told again here.
    if (mode == rt_errMode_immediately_end_process) {
      if (!IsPortLost(error)) Tell(int(PromptKind::Error), tr("Error: ") + Q(error));
      return;
    }
    // The user decides; the line waits meanwhile and nothing blocks.
    sender.DecideLater();
    // A write-protect error offers OK or Ignore; any other error offers Retry, Abort and Cancel.
    const bool locked = error == "INWRITE PROTECT!";
    const QString text = locked ? tr("The device is password protected!\r\nThe given password is wrong, enter the correct "
                                     "password and try again!")
                                : Q(error);
    PromptService::Instance().Ask(
        PromptRequest{PromptKind::Error, text, locked ? pb_OK | pb_Ignore : pb_Retry | pb_Abort | pb_Cancel, this},
        [self = QPointer<NodeListForm>(this), locked](int answer) {
          if (!self) return;
          THARTNetwork* net = self->FHartNetworks.get();
          // Password case: OK retries, anything else ends. Otherwise Retry retries, Abort moves on
          // to the next device and Cancel or a closed prompt ends the run.
          if (locked)
            net->Decide(answer == pb_OK ? rt_errMode_Retry : rt_errMode_End);
          else
            net->Decide(answer == pb_Retry ? rt_errMode_Retry : answer == pb_Abort ? rt_errMode_Next : rt_errMode_End);
        });
  };
  net.OnDevicesBatchCMDEnd = [this](THARTNetwork&, bool) { BatchEnded(); };
  net.OnDevicesBatchCMDEndCancel = [this](THARTNetwork&, int, int, int) { BatchEnded(); };
  net.OnOneDeviceCMDStart = [this](THARTNetwork&, int, int count, TSystemStatus status) {
    // The title stays empty for any status not listed here.
    if (FProgWindowOpen) return;  // the programming window handles its runs
    QString title;
    if (status == sys_stat_GetDevSTATUS) title = tr("The device status query...");
    if (status == sys_stat_GETParams || status == sys_stat_ReadSettings) title = tr("Device parameters, settings reading...");
    if (status == sys_stat_SendParams) title = tr("Downloading the device settings...");
    BatchStarted(title, count, false);
  };
  net.OnOneDeviceCMDProgress = [this](THARTNetwork& sender, bool, const std::string&, int command, int step, int,
                                      int devIndex) {
    if (FProgWindowOpen) return;  // the programming window handles its runs
    const THART_Generic* device = sender.GetDevice(devIndex);
    if (!device) return;
    // The device number is shown counting from 1 and the position is step + 1, so the first step
    // shows as 1.
    batchWait_->Update(Q(Format("Device: %0.2d [%s], %s",
                                {devIndex + 1, Format("%0.6x", {device->GetDeviceIDData().DevID}),
                                 device->GetCommandNameStr(static_cast<std::uint16_t>(command))})),
                       step + 1);
  };
  net.OnOneDeviceCMDCancel = [this](THARTNetwork& sender, int, bool& enabledCancel, int, int) {
    if (FProgWindowOpen) return;  // the programming window handles its runs
    AskAbortBatch(sender, enabledCancel);
  };
  net.OnOndeDeviceCMDEndCancel = [this](THARTNetwork&, int, int, int) {
    if (!FProgWindowOpen) BatchEnded();
  };
  net.OnDeviceChanged = [this](THARTNetwork&, THART_Generic& device, TSystemStatus) { DeviceChanged(device); };
  net.OnDeviceFrameError = [this](THARTNetwork&, THART_Generic& device, TSystemStatus) {
    // Prefers the device's HART error text; when that is "OK!" but the last frame failed, the row
    // shows "HART: " plus the frame error and " error".
    const int index = device.GetIndex();
    std::string text = device.GetHARTErrorStr();
    if (text == "OK!" && device.GetLastFrameErrorStr() != "OK") text = "HART: " + device.GetLastFrameErrorStr() + " error";
    rows_.SetCounters(index, device.GetTxCount(), device.GetRxCount());
    rows_.SetStatus(index, text);
  };
  net.OnOneDeviceCMDError = [this](THARTNetwork& sender, const std::string& error, TRetryErrorMode& mode, int) {
    if (FProgWindowOpen) return;  // the programming window handles its runs
    if (mode == rt_errMode_immediately_end_process) {
      if (!IsPortLost(error)) Tell(int(PromptKind::Error), tr("Error: ") + Q(error));
      return;
    }
    sender.DecideLater();
    PromptService::Instance().Ask(PromptRequest{PromptKind::Error, tr("Error: ") + Q(error), pb_Retry | pb_Cancel, this},
                                  [self = QPointer<NodeListForm>(this)](int answer) {
                                    if (!self) return;
                                    THARTNetwork* net = self->FHartNetworks.get();
                                    net->Decide(answer == pb_Retry ? rt_errMode_Retry : rt_errMode_End);
                                  });
  };
  net.OnOneDeviceCMDEnd = [this](THARTNetwork&, bool) {
    if (!FProgWindowOpen) BatchEnded();
  };
  net.OnPollingDevicesStart = [this](THARTNetwork&, int) { UpdateActions(); };
  net.OnPollingDeviceProgress = [this](THARTNetwork&, int devIndex, int, int state) { PollingProgress(devIndex, state); };
  net.OnPollingDeviceError = [this](THARTNetwork& sender, const std::string& error, int devIndex) {
    // This one error text is kept off the Status cell, but it still reaches the measuring window
    // and the counters are still updated.
    if (error != "Zero bytes sent!") rows_.SetStatus(devIndex, error);
    if (TDev_HartGeneric* slot = sender.GetDevice_(devIndex)) {
      slot->UpdateDevMeasWinErrorMode(error);
      rows_.SetCounters(devIndex, slot->GetDeviceHARTEngine().GetTxCount(), slot->GetDeviceHARTEngine().GetRxCount());
    }
  };
  // The Status cell follows every exchange: a silent instrument says so from its first failed turn.
  net.OnPollingDeviceUnanswered = [this](THARTNetwork&, const std::string& error, int devIndex) {
    rows_.SetStatus(devIndex, error);
  };
  // Clears the measuring window's error display once the device answers again; the row's status is
  // left as it is.
  net.OnPollingDeviceNoMoreError = [](THARTNetwork& sender, int devIndex) {
    if (TDev_HartGeneric* slot = sender.GetDevice_(devIndex)) slot->UpdateDevMeasWinErrorMode("OK!");
  };
  net.OnPollingDeviceEnd = [this](THARTNetwork&) {
    // Both polling panels are cleared at the end; panels 0 and 1 stay with the engine.
    panels_[2]->clear();
    panels_[3]->clear();
    UpdateActions();
  };
}

bool NodeListForm::OpenPortForActivity() {
  // Checks Connected rather than trusting Open, so a port already open also counts as success;
  // while polling runs no open is tried.
  if (!engine_->Connected() && !PollingIsOn()) engine_->Open();
  if (engine_->Connected()) {
    UpdateActions();
    return true;
  }
  QString text = tr("Could not open port!\r\nCheck the settings and the port!");
  const std::string reason = engine_->ComPort().LastOpenError();
  // Searched without its first letter so that "Permission" and "permission" both match; other
  // reasons are appended in brackets.
  if (reason.find("ermission denied") != std::string::npos) {
    text += tr("\r\n\r\nYour account may not use the serial ports: it needs to be a member of the group "
               "\"dialout\". Add it with\r\n    sudo adduser $USER dialout\r\nthen log out and in again.");
  } else if (!reason.empty()) {
    text += QStringLiteral("\r\n(") + Q(reason) + QStringLiteral(")");
  }
  Tell(int(PromptKind::Warning), text);
  UpdateActions();
  return false;
}

void NodeListForm::NodeDetectStart() {
  // Refused while detection runs or a trend archive is recording; otherwise the measuring windows
  // are released and polling stopped before the rows are cleared and the port opened.
  if (!detect_->isEnabled() || FHartNetworks->DetectingIsProgress()) return;
  if (trendActions_->AnyArchiveBusy()) {
    Tell(int(PromptKind::Warning), NodeTrendActions::tr(NodeTrendActions::kDetectWhileRecording));
    return;
  }
  ReleaseAllMeasWindows();
  if (PollingIsOn()) FHartNetworks->DevicesPollingStop();
  rows_.Clear();
  // No scan runs on a port that is not open: the step stops here with everything as it was.
  if (!OpenPortForActivity()) return;
  const TNodeNetworkSettingsHolder& s = FMyNodeNetworkSettings;
  FHartNetworks->FDetectTries = s.ScanTries();
  // Special detection takes the end address before the start address; ordinary detection scans up
  // to GetAktMaxSAddressBy.
  if (s.SpecialDetectOn())
    FHartNetworks->SpecialDetect(s.MaxRetryCount(), s.OnlyFirstDetect(), s.SDEndAddress(), s.SDStartAddress());
  else
    FHartNetworks->Detect(s.GetAktMaxSAddressBy());
  UpdateActions();
}

void NodeListForm::NodeDetectStop() {
  if (FHartNetworks->DetectingIsProgress()) AskAbortDetection();
}

void NodeListForm::DetectStarted(bool special) {
  // Resets abortAsked_ and the unsupported list for the new scan; the scanning window's range uses
  // the same highest address that NodeDetectStart gave the network.
  log_.Add_Log("SYS", special ? "Detection process started... (Advanced detection mode...)" : "Detection process started...");
  scanning_active_ = true;
  abortAsked_ = false;
  unsupported_.clear();
  const TNodeNetworkSettingsHolder& s = FMyNodeNetworkSettings;
  const int maxAddress = s.SpecialDetectOn() ? s.SDEndAddress() : s.GetAktMaxSAddressBy();
  scanning_->Start(tr("Scanning network...") + QStringLiteral(" (") +
                       tr("Node %1[%2]").arg(FMyID, 2, 10, QLatin1Char('0')).arg(FComNev) + QStringLiteral(")"),
                   maxAddress);
  scanning_->adjustSize();
  // Centres the scanning window over this form in global coordinates.
  scanning_->move(mapToGlobal(rect().center()) - scanning_->rect().center());
  scanning_->show();
  UpdateActions();
}

void NodeListForm::AskAbortDetection() {
  // abortAsked_ keeps a second question from opening while one is pending; the answer checks
  // detection again, since it may have ended while the question was shown.
  if (!FHartNetworks->DetectingIsProgress() || abortAsked_) return;
  abortAsked_ = true;
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Confirmation, tr("Are you sure the process terminated?"), pb_Yes | pb_No, this},
      [this](int answer) {
        abortAsked_ = false;
        if (answer != pb_Yes || !FHartNetworks->DetectingIsProgress()) return;
        scanning_->ShowAborting();
        FHartNetworks->DetectCancel();
      });
}

void NodeListForm::DetectFinished(int count, bool cancelled, const QString& error) {
  // Serves normal end, user cancel and process-ending errors alike. Found and unsupported devices
  // become rows only when there is no error; a lost port is left to the engine's own message.
  scanning_active_ = false;
  scanning_->hide();
  emit DeviceDetectEnded(FMyID, count);
  if (!error.isEmpty()) {
    log_.Add_Log("SYS", "Detection process is aborted! Error while searching: " + error.toStdString());
    if (!IsPortLost(error.toStdString())) Tell(int(PromptKind::Error), error);
  } else {
    log_.Add_Log("SYS", Format(cancelled ? "Detection aborted by the User, the number of devices found: %d"
                                         : "Detection process is complete, the number of devices found: %d",
                               {count}));
    if (count > 0) AddFoundDevices(count);
    for (const TDevice& ident : unsupported_) rows_.AddUnsupported(ident);
  }
  UpdateActions();
}

void NodeListForm::AddFoundDevices(int count) {
  for (int i = 0; i < count; ++i) {
    THART_Generic* device = FHartNetworks->GetDevice(i);
    if (!device) continue;
    const bool zeroAccepted = device->GetDevIDIsPossibleZeroModeOn();
    const int row = rows_.Add(*device, zeroAccepted);
    const TDevice ident = device->GetDeviceIDData();
    std::string line = Format("Add Device to list and create device object: saddr: %d; type: %d; DeviceId: %d",
                              {ident.Saddress, ident.DevTypeID, ident.DevID});
    // A DevID of 0 is still listed, but its log line is a warning with kInvalidDeviceID appended.
    if (ident.DevID == 0)
      log_.Add_Log("SYS", line + " --> " + TDeviceListRows::kInvalidDeviceID, LogClass_Warning);
    else
      log_.Add_Log("SYS", line);
    emit DeviceAdded(FMyID, count, Q(device->GetTag()), row);
  }
  // The tags and messages are read once the scan has handed the line back.
  loop_.Post([this] {
    // Checked again when the posted call runs, so it does nothing if another process took the line
    // meanwhile.
    if (FHartNetworks->IsSystemIdle()) FHartNetworks->GetTagsMessage();
  });
}

void NodeListForm::ReleaseMeasWindow(int devIndex) {
  // Looked up again: hiding the window may have ended polling and reached the listeners.
  if (TDev_HartGeneric* slot = FHartNetworks->GetDevice_(devIndex)) slot->CloseDevMeasWin(true);
}

void NodeListForm::ReleaseAllMeasWindows() {
  // The windows are hidden through the network first, then each device's window is closed.
  FHartNetworks->HideAllDeviceMeroAblak();
  for (int i = 0; i < FHartNetworks->DeviceCount(); ++i) ReleaseMeasWindow(i);
}

TDevWindowPlace NodeListForm::MeasWindowPlace(int devIndex) const {
  // Just below the device list, one step further right and down for each row, so that the
  // windows of several instruments do not cover each other.
  // Kept on the screen: a window below a tall device list would open out of sight.
  const QPoint corner = mapToGlobal(QPoint(0, height()));
  // The 1024x768 rectangle is used only when the form has no screen.
  const QRect screenArea = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  constexpr int kStep = 28, kRoomNeeded = 360;
  TDevWindowPlace place;
  // Example: corner x 100 and row 3 give 100 + 84 = 184; with the screen's right edge at 1279 the
  // upper bound is 879, so 184 stays. qMax keeps the upper bound from falling below the left edge;
  // Top works alike, leaving kRoomNeeded pixels below.
  place.Left = qBound(screenArea.left(), corner.x() + kStep * devIndex, qMax(screenArea.left(), screenArea.right() - 400));
  place.Top = qBound(screenArea.top(), corner.y() + kStep * devIndex, qMax(screenArea.top(), screenArea.bottom() - kRoomNeeded));
  return place;
}

void NodeListForm::ShowStatusWindow() {
  TDev_HartGeneric* slot = FHartNetworks->GetDevice_(table_->currentIndex().row());
  if (!slot || !slot->IsDeviceHasStatusWindow()) return;
  // Opened with the last status the instrument reported; "Refresh" reads a fresh one.
  if (!slot->ShowDevStatusWin(true) && !slot->GetLastErrorStr().empty())
    Tell(int(PromptKind::Error), tr("The status window could not be opened: %1\r\nTry again; if it fails again, "
                                    "restart the program.")
                                     .arg(Q(slot->GetLastErrorStr())));
}

void NodeListForm::ProgWindowOnOFF(int devIndex, bool on) {
  TDev_HartGeneric* slot = FHartNetworks->GetDevice_(devIndex);
  if (!slot) return;
  if (!on) {
    slot->CloseDevProgWin();
    return;
  }
  // Refused silently while another programming window is open, polling or detection runs, the
  // modem is in error, the row is out of range or unusable, or no programming window class is
  // registered for the device.
  if (FProgWindowOpen || PollingIsOn() || FHartNetworks->DetectingIsProgress() || FErrorModem ||
      devIndex >= rows_.Count() || !TDeviceListRows::IsUsable(rows_.Row(devIndex).State) ||
      !TDevWindowFactories::IsRegistered(dwk_Prog, slot->GetProgWindowClass()))
    return;
  const TDevice ident = slot->GetDeviceHARTEngine().GetDeviceIDData();
  const std::string idText = Format("(%0.2x.%0.2x.%0.6x)", {ident.DevFactID, ident.DevTypeID, ident.DevID});
  log_.Add_Log("SYS", "Open device prog. window... " + idText);
  // -1 means no conflicting row; only WriteAddress sets one.
  FAktEditedDeviceIndex = devIndex;
  FAktEditedOtherDevIndex = -1;
  FProgWindowOpen = true;
  // The slot calls back with its own index when its window closes, and ProgWindowClosed refreshes
  // that row.
  slot->OnPrgWinClosed = [this, idText](TDev_HartGeneric&, int, int index) {
    log_.Add_Log("SYS", "Close device prog. window... " + idText);
    ProgWindowClosed(index);
  };
  // Runs before the window shows, so FProgWindowOpen already disables the other actions.
  UpdateActions();
  slot->ShowDevProgWin();
  if (!slot->GetProgWindow()) ProgWindowClosed(devIndex);  // no window could be made
}

void NodeListForm::ProgWindowClosed(int devIndex) {
  // Refreshes the row from the device, marks address conflicts against any recorded other row,
  // announces the tag, then resets the edit indexes and batchRunning_.
  FProgWindowOpen = false;
  if (TDev_HartGeneric* slot = FHartNetworks->GetDevice_(devIndex)) {
    const THART_Generic& device = slot->GetDeviceHARTEngine();
    rows_.RefreshFromDevice(devIndex, device, device.GetDevIDIsPossibleZeroModeOn());
    rows_.MarkAddressConflicts(devIndex, FAktEditedOtherDevIndex);
    emit DeviceTagChanged(FMyID, devIndex, Q(device.GetTag()));
  }
  FAktEditedDeviceIndex = FAktEditedOtherDevIndex = -1;
  batchRunning_ = false;
  UpdateActions();
}

void NodeListForm::DeviceChanged(THART_Generic& device) {
  const int index = device.GetIndex();
  const int command = device.GetCmdReceived();
  rows_.DeviceChanged(index, device, command);
  // In HART, command 6 writes the polling address: its answer for the edited row applies the
  // conflict marks once and resets the edit indexes. Commands 13 and 18 read and write the tag, so
  // the tag is announced.
  if (command == 6 && index == FAktEditedDeviceIndex) {
    rows_.MarkAddressConflicts(FAktEditedDeviceIndex, FAktEditedOtherDevIndex);
    FAktEditedDeviceIndex = FAktEditedOtherDevIndex = -1;
  }
  if (command == 13 || command == 18) emit DeviceTagChanged(FMyID, index, Q(device.GetTag()));
}

void NodeListForm::ShowValues(int devIndex) {
  THART_Generic* device = FHartNetworks->GetDevice(devIndex);
  if (!device) return;
  const THART_GenericMeasBlock& values = device->GetMeasBlock();
  // Example: PV 12.3456 bar at 8.5 mA shows as "12.346 bar, 8.500 mA".
  rows_.SetValue(devIndex, FormatFixed(values.GetPV(), 3) + " " + values.GetPVUnit() + ", " +
                               FormatFixed(values.GetCurrent(), 3) + " mA");
}

void NodeListForm::PollingProgress(int devIndex, int state) {
  // Values are refreshed only for answered turns; the state also drives panel 2, and panel 3 shows
  // the remaining time while the global max timer runs.
  if (state == kPollStateAnswered || state == kPollStateTurnAllOk || state == kPollStateTurnPartial) ShowValues(devIndex);
  const THART_Generic* device = FHartNetworks->GetDevice(devIndex);
  // The network reports no remaining time with its progress: the waits show none.
  const QString text = PollingProgressText(device ? Q(device->GetTag()) : QString(), state, -1);
  if (!text.isEmpty()) panels_[2]->setText(text);
  if (FHartNetworks->PollingSystemMaxTimerActive())
    panels_[3]->setText(tr("Polling Max Timer Active! - Remaining time: %1")
                            .arg(Q(THARTNetwork::RemainingTimeText(FHartNetworks->AktPollingGlobalMaxTimerValue()))));
}

QString NodeListForm::PollingWaitTimeText(qint64 ms) {
  // Truncates to tenths and prints hours:minutes.seconds,tenths, with negatives as zero. Example:
  // 3723456 ms is 37234 tenths, giving "1:02.03,4"; hours are not padded.
  const qint64 tenths = qMax<qint64>(ms, 0) / 100;
  return QStringLiteral("%1:%2.%3,%4")
      .arg(tenths / 36000)
      .arg(tenths / 600 % 60, 2, 10, QLatin1Char('0'))
      .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
      .arg(tenths % 10);
}

QString NodeListForm::PollingProgressText(const QString& tag, int state, qint64 remainingMs) {
  // States 0 to 2 show the state number after the tag; the wait states show a time only when
  // remainingMs is not negative, and any other state gives an empty text, which PollingProgress
  // leaves unshown.
  if (state >= 0 && state <= 2) return tr("Polling progress...  %1, %2").arg(tag).arg(state);
  const QString time = remainingMs < 0 ? QString() : PollingWaitTimeText(remainingMs);
  switch (state) {
    case kPollStateWaitNextCmd: return tr("Polling progress...  %1, wait next cmd (%2)").arg(tag, time);
    case kPollStateWaitNextDevice: return tr("Polling progress...  %1, wait next device (%2)").arg(tag, time);
    case kPollStateWaitNextCycle: return tr("Polling progress...  %1, wait next cycle time (%2)").arg(tag, time);
    default: return QString();
  }
}

void NodeListForm::BatchStarted(const QString& title, int progressMax, bool multi) {
  multiBatch_ = multi;
  // The waiting window gets the node label padded to two digits, the title, an empty text and
  // progressMax as its range.
  batchWait_->Start(QStringLiteral("Node [%1]").arg(FMyID, 2, 10, QLatin1Char('0')), title, QString(), progressMax, true);
  batchRunning_ = true;
  UpdateActions();
}

void NodeListForm::BatchEnded() {
  batchWait_->Stop();
  batchRunning_ = false;
  UpdateActions();
  // Focus returns to the table once the waiting window is gone.
  table_->setFocus();
  panels_[2]->clear();
}

void NodeListForm::AskAbortBatch(THARTNetwork& sender, bool& enabledCancel) {
  // With the waiting window hidden, or when the network will not defer (DecideLater false), the
  // run goes on without a question.
  if (!batchWait_->isVisible()) return;  // no cancel button: the batch goes on
  // From here the network's cancel is held (enabledCancel false) until DecideCancel passes the
  // answer; nothing happens if the form is gone by then.
  if (!sender.DecideLater()) return;
  enabledCancel = false;
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Confirmation, tr("Are you sure the process terminated?"), pb_Yes | pb_No, this},
      [self = QPointer<NodeListForm>(this)](int answer) {
        if (self) self->FHartNetworks->DecideCancel(answer == pb_Yes);
      });
}

bool NodeListForm::IsPortLost(const std::string& text) {
  // Matched as a substring, so any longer error text containing kPortLostText also counts.
  return text.find(THARTNetwork::kPortLostText) != std::string::npos;
}

void NodeListForm::StartPolling() {
  if (PollingIsOn() || FHartNetworks->DetectingIsProgress()) return;
  if (!OpenPortForActivity()) {
    // The checkable action toggled itself on the click, so its check is undone when the port
    // fails.
    polling_->setChecked(false);
    return;
  }
  for (int i = 0; i < rows_.Count(); ++i)
    if (rows_.Row(i).Checked) FHartNetworks->ShowDeviceMeroAblak(i, MeasWindowPlace(i));
  FHartNetworks->DevicesPollingOn_ATMeasWindowMode();
  UpdateActions();
}

void NodeListForm::StopPolling() {
  if (PollingIsOn()) FHartNetworks->DevicesPollingStop();
  UpdateActions();
}

void NodeListForm::PollingON() {
  // Unlike StartPolling, this honours the Polling action's enabled state.
  if (polling_->isEnabled() && !PollingIsOn()) StartPolling();
}

void NodeListForm::PollingOFF() {
  if (PollingIsOn()) StopPolling();
}

void NodeListForm::CheckChanged(int row, bool on) {
  // Nothing more happens when SetChecked reports no change; the state is then read back from the
  // row rather than taken from on.
  if (!rows_.SetChecked(row, on)) return;
  if (rows_.Row(row).Checked) {
    // A newly checked row gets its window at once only while polling runs; otherwise StartPolling
    // shows it later.
    if (PollingIsOn()) FHartNetworks->ShowDeviceMeroAblak(row, MeasWindowPlace(row));
  } else {
    FHartNetworks->HideDeviceMeroAblak(row);
    ReleaseMeasWindow(row);
  }
  emit MeasWindowCheckChanged(FMyID, rows_.Row(row).Checked, row);
  UpdateActions();
}

void NodeListForm::MeasWindowOnOFF(int devIndex, bool on) {
  CheckChanged(devIndex, on);
  // Polling stops once no row is left checked.
  if (!rows_.AnyChecked() && PollingIsOn()) StopPolling();
}

void NodeListForm::ReopenEditor(int row, TDeviceListColumn column, const QString&) {
  // Puts the editor back on the rejected cell so the value can be corrected.
  const QModelIndex index = model_->index(row, column);
  table_->setCurrentIndex(index);
  table_->edit(index);
}

void NodeListForm::CellEdited(int row, TDeviceListColumn column, const QString& text) {
  THART_Generic* device = FHartNetworks->GetDevice(row);
  // Runs after the editor has closed. Edits are dropped silently during polling or detection, and
  // refused with a warning while another process holds the line.
  if (!device || PollingIsOn() || FHartNetworks->DetectingIsProgress()) return;
  if (!FHartNetworks->IsSystemIdle()) {
    Tell(int(PromptKind::Warning), tr("The network is busy now; the change was not written.\r\nTry again when the "
                                      "running process has ended."));
    return;
  }
  if (column == dlc_Address) {
    // HART 7 devices may take addresses up to kMaxPollingAddress, older ones up to 15.
    const int maxAddress = device->IsHART7Device() ? THARTNetwork::kMaxPollingAddress : 15;
    const TDeviceListRows::TEditCheck check = rows_.CheckAddress(row, text.trimmed().toStdString(), maxAddress);
    if (check.Verdict == TDeviceListRows::ev_Error) {
      PromptService::Instance().Tell(PromptKind::Error, Q(check.Message), this,
                                     [this, row, column, text](int) { ReopenEditor(row, column, text); });
      return;
    }
    // Yes writes the address anyway and records the conflicting row, No reopens the editor, Cancel
    // drops the edit.
    if (check.Verdict == TDeviceListRows::ev_AddressConflict) {
      PromptService::Instance().Ask(
          PromptRequest{PromptKind::Warning, Q(check.Message), pb_Yes | pb_No | pb_Cancel, this},
          [this, row, column, text, check](int answer) {
            if (answer == pb_Yes) WriteAddress(row, check.Address, check.ConflictRow);
            if (answer == pb_No) ReopenEditor(row, column, text);
          });
      return;
    }
    WriteAddress(row, check.Address, -1);
    return;
  }
  const std::string value = text.toStdString();
  const TDeviceListRows::TEditCheck check = TDeviceListRows::CheckText(column, value);
  if (check.Verdict != TDeviceListRows::ev_OK) {
    PromptService::Instance().Tell(PromptKind::Error, Q(check.Message), this,
                                   [this, row, column, text](int) { ReopenEditor(row, column, text); });
    return;
  }
  bool built = false;
  // The Message column is written by WrMessage, Tag and Descriptor both by WrTagDescDate; a
  // command is sent only when one was built.
  if (column == dlc_Message) {
    device->SetMessage(value);
    built = device->WrMessage();
  } else {
    if (column == dlc_Tag) device->SetTag(value);
    if (column == dlc_Descriptor) device->SetDescriptor(value);
    built = device->WrTagDescDate();
  }
  if (built) FHartNetworks->SendOneCmd(row);
}

void NodeListForm::WriteAddress(int row, int address, int conflictRow) {
  THART_Generic* device = FHartNetworks->GetDevice(row);
  if (!device || !FHartNetworks->IsSystemIdle()) return;
  // Records the edited and conflicting rows so DeviceChanged can mark conflicts once the address
  // write is answered; the address is already range-checked by CheckAddress.
  FAktEditedDeviceIndex = row;
  FAktEditedOtherDevIndex = conflictRow;
  device->GetDeviceIdentData().SetShortAddress(static_cast<std::uint8_t>(address));
  if (device->WrPollAddr()) FHartNetworks->SendOneCmd(row);
}

bool NodeListForm::TryConnectToCommunicationPort() {
  // The error mode is left first so the table becomes usable again; while polling runs only the
  // connection state is returned.
  if (FErrorModem) LeaveModemErrorMode();
  if (!PollingIsOn() && !engine_->Connected()) return OpenPortForActivity();
  return engine_->Connected();
}

void NodeListForm::DisconnectFromCommunicationPort() {
  // Refused while polling or any other process holds the line.
  if (PollingIsOn() || !FHartNetworks->IsSystemIdle()) {
    Tell(int(PromptKind::Warning), tr("You can not disconnect because the polling is progressing now!"));
    return;
  }
  engine_->Close();
  UpdateActions();
}

void NodeListForm::SetEnableDisableFormAtModemError(bool enabled) {
  // enabled false enters the error mode without treating the port as vanished, so the scanning and
  // waiting windows are left as they are.
  if (enabled)
    LeaveModemErrorMode();
  else
    EnterModemErrorMode(false);
}

void NodeListForm::EnterModemErrorMode(bool portVanished) {
  // Only when the port vanished are the scanning and waiting windows closed here.
  if (portVanished) {
    scanning_->hide();
    batchWait_->Stop();
    batchRunning_ = false;
  }
  // The running process is cancelled and terminated and the engine closed; FErrorModem then greys
  // the table and disables the actions until LeaveModemErrorMode.
  FHartNetworks->CancelInProgressProcess();
  FHartNetworks->TerminatedInProgressProcess();
  // The measured-value windows stay too, saying so; they go on when polling runs again.
  for (int i = 0; i < FHartNetworks->DeviceCount(); ++i)
    if (TDev_HartGeneric* slot = FHartNetworks->GetDevice_(i); slot && slot->GetMeasWindow())
      slot->UpdateDevMeasWinErrorMode(tr("The line is lost").toStdString());
  // The trend windows stay with their samples and record files, say that the line is lost and
  // go on once polling runs again.
  for (int i = 0; i < FHartNetworks->DeviceCount(); ++i)
    if (TGenTrendWindow* trend = trendActions_->Window(i)) trend->LineGone();
  FErrorModem = true;
  engine_->Close();
  UpdateActions();
}

void NodeListForm::LeaveModemErrorMode() {
  // Does nothing unless in error mode; otherwise clears the row statuses left from the failure.
  if (!FErrorModem) return;
  FErrorModem = false;
  rows_.ClearStatuses();
  UpdateActions();
}

bool NodeListForm::ApplyNodeSettings(const TNodeNetworkSettingsHolder& settings) {
  // Stores the settings; with no port selected it stops there and reports success. A port change
  // is announced with both names, and false comes only when an engine that was open cannot be
  // reopened. Example: COM3 open, COM5 chosen: close, set COM5, apply the settings, open.
  const std::string oldPort = engine_->Port();
  FMyNodeNetworkSettings.Assign(settings);
  const std::string newPort = settings.SelectedComPort();
  if (newPort.empty()) return true;
  bool ok = true;
  if (!oldPort.empty() && oldPort != newPort) emit ChangeNodeSettings(Q(oldPort), FMyID, Q(newPort));
  SetFormTitleComName(Q(newPort));
  const bool wasOpen = engine_->Connected();
  // With the same port the engine stays open and only the settings are applied.
  if (wasOpen && oldPort != newPort) engine_->Close();
  engine_->SetPort(newPort);
  settings.ApplyToEngine(*engine_);
  if (wasOpen && !engine_->Connected()) {
    engine_->Open();
    if (!engine_->Connected()) {
      Tell(int(PromptKind::Error), tr("Error! Unable to open com port!"));
      ok = false;
    }
  }
  // Any modem error state is left, since the port settings have just been applied.
  LeaveModemErrorMode();
  UpdateActions();
  return ok;
}
