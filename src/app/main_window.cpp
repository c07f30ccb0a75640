/*
 * Runs the program's main window: a tab area with one NodeListForm per network, dock panels for
 * the project tree and the system log, one log dock per network, menus and a status bar. Each
 * network is a NodeEntry that owns its log model and points at its form, log window and dock.
 * nodes_ keeps the entries in creation order, and ids_ hands out and takes back node IDs. One port
 * list is shared by all networks: each network reserves its port in it, and the list's update
 * callbacks drive the splash screen or a waiting form. Settings changes reach a TSettingsWriter
 * only after the first show and while no quit runs. Quitting moves through Running, Asking and
 * Done and ends in FinishQuit, which saves, deletes every network and leaves the event loop.
 */
#include "app/main_window.h"

#include "app/add_network_dialog.h"
#include "app/log_window.h"
#include "app/modem_settings_launcher.h"
#include "app/node_list_form.h"
#include "app/node_parameter_actions.h"
#include "app/node_trend_actions.h"
#include "app/project_window.h"
#include "app/quit_questions.h"
#include "app/splash_screen.h"
#include "core/event_loop.h"
#include "core/format.h"
#include "windows/device_waiting_form.h"
#include "windows/device_windows.h"
#include "windows/prompt_service.h"
#include "windows/user_security_levels.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QDockWidget>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>

#ifndef HARTDESK_VERSION
// The version used when the build does not define one; it appears in the title, the About text and
// the saved settings.
#define HARTDESK_VERSION "1.0.0.0"
#endif

// One network. The entry owns the log model through Log. Form has no owner until it becomes a tab,
// and it is deleted explicitly; the log window lives inside LogDock and goes with it.
struct MainWindow::NodeEntry {
  int ID = -1;
  QString Port;
  std::unique_ptr<TLogModel> Log;
  NodeListForm* Form = nullptr;
  LogWindow* LogView = nullptr;
  QDockWidget* LogDock = nullptr;
  QAction* MenuItem = nullptr;
};

namespace {
constexpr const char* kMainLogSection = "MainLogForm";
constexpr const char* kProjectSection = "ProjectForm";
// Each row is a code and a display name; the code picks the translation file and is kept in the
// settings.
constexpr const char* kLanguages[][2] = {{"en", "English"}, {"de", "Deutsch"}};

// A function-local static, so a setup set by SetPortListSetup before any window exists is applied
// to the port list of every MainWindow built afterwards.
std::function<void(TCommunicationPortList&)>& PortListSetup() {
  static std::function<void(TCommunicationPortList&)> setup;
  return setup;
}

// Turns a stored site number into a dock area; 0 (floating) is handled by PlaceDock before this,
// and DockState writes the reverse mapping.
Qt::DockWidgetArea AreaOfSite(int site) {
  switch (site) {
    case 2: return Qt::RightDockWidgetArea;
    case 3: return Qt::BottomDockWidgetArea;
    default: return Qt::LeftDockWidgetArea;  // 1, and any unknown value
  }
}
}  // namespace

QSize MainWindow::FirstStartSize(const QRect& available) {
  // At most a 1366 × 768 screen's work area less the window frame: there the device list shows
  // its tag and measured-value columns. Later starts take the remembered geometry.
  const QRect area = available.isValid() ? available : QRect(0, 0, 1366, 740);
  // Example: a 1920 × 1040 work area gives 1340 × 680; a 1024 × 728 area gives 1004 × 678; an
  // invalid area falls back to 1366 × 740 and gives 1340 × 680.
  return QSize(std::min(1340, area.width() - 20), std::min(680, area.height() - 50));
}

MainWindow::MainWindow(EventLoop& loop, TProgramSettings& settings, const StartOptions& options)
    : loop_(loop), settings_(settings), options_(options) {
  setObjectName(QStringLiteral("MainForm"));
  // The writer calls this back to save; a failure goes to the system log with its reason and is
  // returned as false.
  settingsWriter_ = std::make_unique<TSettingsWriter>(loop_, [this] {
    QString error;
    if (SaveProgramSettings(&error)) return true;
    SysLog(QStringLiteral("The settings could not be written: ") + error);
    return false;
  });
  lastFolders_.Read(settings_.Ini());
  lastFolders_.OnChange = [this] { SettingsChanged(); };
  // PromptService keeps this pointer for its file dialogs; the destructor sets it back to null
  // before lastFolders_ goes.
  PromptService::SetLastFolders(&lastFolders_);
  RegisterDeviceWindows();
  TUserSecurityLevels::SetDigests(TUserSecurityDigests::FromIni(settings_.Ini()));
  InstallTrendWindows(settings_);
  mainForm_ = settings_.ReadMainForm(options_.LogFormOn);
  hartIpLines_.Read(settings_.Ini());
  // Default network settings are read only when their section exists; notes from reading them
  // become WARNING lines in the system log.
  if (settings_.Ini().SectionExists(TNodeNetworkSettingsHolder::kSectionName)) {
    std::vector<std::string> notes;
    FDefaultNetworkSettings.ReadFromIni(settings_.Ini(), &notes);
    for (const std::string& note : notes) systemLog_.Add_Log("WARNING", note);
  }
  FDefaultNetworkSettings.OnChanged = [this](TNodeNetworkSettingsHolder*) { SettingsChanged(); };
  docs_ = new QTabWidget(this);
  docs_->setDocumentMode(true);
  docs_->setTabBarAutoHide(true);  // the tab strip shows from two networks on
  setCentralWidget(docs_);
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);

  auto* status = statusBar();
  // Four permanent labels at the right of the status bar, with these minimum widths in pixels.
  const int widths[4] = {80, 50, 50, 80};
  for (int i = 0; i < 4; ++i) {
    panels_[i] = new QLabel(status);
    panels_[i]->setMinimumWidth(widths[i]);
    status->addPermanentWidget(panels_[i]);
  }
  ports_ = std::make_unique<TCommunicationPortList>(loop_);
  // Any setup registered beforehand is applied before the port list is linked to this window.
  if (PortListSetup()) PortListSetup()(*ports_);
  portWait_ = new DeviceWaitingForm(this);
  WirePortList();
  BuildActions();
  BuildDocks();
  RestoreLayout();
  // An unknown or unloadable saved language falls back to English.
  if (!SetLanguage(QString::fromStdString(mainForm_.Language))) SetLanguage(QStringLiteral("en"));
  UpdateNetworkActions();
  // The first-start size is set first; a remembered geometry, when stored, then replaces it.
  resize(FirstStartSize(screen() ? screen()->availableGeometry() : QRect()));
  if (settings_.Ini().ValueExists(TProgramSettings::kMainSection, "Window_Geometry"))
    restoreGeometry(QByteArray::fromBase64(
        QByteArray::fromStdString(settings_.Ini().ReadString(TProgramSettings::kMainSection, "Window_Geometry"))));
}

MainWindow::~MainWindow() {
  // The writer goes first, so no save is scheduled while the parts it reads are taken down.
  settingsWriter_.reset();
  FDefaultNetworkSettings.OnChanged = nullptr;
  lastFolders_.OnChange = nullptr;
  PromptService::SetLastFolders(nullptr);
  // The docks report their visibility while the base class takes them down; by then this object
  // is no main window any more, so its handlers must not be called.
  projectDock_->disconnect(this);
  systemLogDock_->disconnect(this);
  // The device lists go first: they stop their networks, whose logs live in the entries.
  for (auto& node : nodes_) delete node->Form;
  // The form pointers are cleared after all forms are deleted, so no entry keeps a pointer to a
  // deleted form.
  for (auto& node : nodes_) node->Form = nullptr;
  // The log windows go before the log models they show, which the entries own.
  for (auto& node : nodes_) delete node->LogDock;
  // Clearing the entries destroys the log models; their docks were deleted just before.
  nodes_.clear();
  delete systemLogDock_;
  // The dialog, the modem settings window and the splash listen to the port list: they go before it.
  modemSettings_.reset();
  delete dialog_;
  delete splash_;
  // The link is unregistered before the port list is destroyed, since the list holds a pointer to
  // it.
  ports_->UnRegisterEventLink(&portLink_);
  ports_.reset();
  // The trend windows go after the networks whose trends they show.
  RemoveTrendWindows();
}

void MainWindow::SetPortListSetup(std::function<void(TCommunicationPortList&)> setup) { PortListSetup() = std::move(setup); }

void MainWindow::WirePortList() {
  portLink_.OnStartUpdateCommList = [this] {
    // While the splash shows, progress is shown there, and no waiting form opens.
    if (splash_ && splash_->isVisible()) return;
    portWait_->Start(QString::fromLatin1(kApplicationTitle), tr("Update Communication Ports list is in progress..."),
                     QString(), 0, false);
  };
  portLink_.OnUpdateProgressCommList = [this](const std::string& text, TCommUpdateProgressStates step) {
    PortListProgress(text, step);
  };
  portLink_.OnEndUpdateCommList = [this] { PortListUpdated(); };
  // A network whose port has gone waits disabled; it is enabled again when the port comes back.
  portLink_.OnDevicesPortRemove = [this](const std::string& port) {
    // The network is looked up by the port its engine uses, not by the port in its settings.
    if (NodeListForm* form = FindNetworkByPort(port)) form->SetEnableDisableFormAtModemError(false);
  };
  portLink_.OnDevicesPortArrived = [this](const std::string& port) {
    if (NodeListForm* form = FindNetworkByPort(port)) form->SetEnableDisableFormAtModemError(true);
  };
  ports_->RegisterEventLink(&portLink_);
}

void MainWindow::PortListProgress(const std::string& text, TCommUpdateProgressStates step) {
  if (splash_ && splash_->isVisible())
    splash_->Progress(QString::fromStdString(text), step);
  else if (portWait_->isVisible())
    portWait_->Update(QString::fromStdString(text));
}

void MainWindow::PortListUpdated() {
  // A port that went and came again is a new entry: the networks' ports are taken again.
  for (auto& node : nodes_) ReservePort(node->Form->Engine().Port(), true);
  // The build ends more than once (the ports, then the maker's modems, which may be asked
  // something over later steps): the splash completes when no pass follows.
  if (splash_ && splash_->isVisible())
    QTimer::singleShot(0, splash_, [this, splash = splash_] {
      // The check is deferred to a later loop turn, so a pass that starts right after this one is
      // seen as in progress. Because splash_ is the context, a splash deleted meanwhile drops the
      // call.
      if (!ports_->IsRefreshUpdateProgress()) splash->Complete();
    });
  portWait_->Stop();
}

void MainWindow::ReservePort(const std::string& port, bool used) {
  // The demo port is never marked used in the port list.
  if (port != TCommunicationPortList::kDemoPortName) ports_->SetComportNameUsedState(port, used);
}

void MainWindow::StartPortList(bool withSplash) {
  if (!withSplash) {
    // Without a splash, no splash is made and the list is built with the call that has no thread
    // in its name; main passes false here when taking pictures.
    ports_->CreateComportListAndRefreshUSBModemToList();
    return;
  }
  if (!splash_) {
    // The splash is made once; when it closes it is deleted later and the pointer cleared, so a
    // later call builds a new one.
    splash_ = new SplashScreen(loop_, QString::fromLatin1(kApplicationTitle), VersionString(), QStringLiteral(__DATE__));
    connect(splash_, &SplashScreen::Closed, this, [this] {
      splash_->deleteLater();
      splash_ = nullptr;
    });
  }
  splash_->show();
  splash_->raise();
  ports_->CreateComportListAndRefreshUSBModemToListWithThread();
}

QString MainWindow::VersionString() const { return QStringLiteral("V") + QStringLiteral(HARTDESK_VERSION); }

void MainWindow::BuildActions() {
  fileMenu_ = menuBar()->addMenu(QString());
  networkMenu_ = menuBar()->addMenu(QString());
  viewMenu_ = menuBar()->addMenu(QString());
  windowMenu_ = menuBar()->addMenu(QString());
  setupMenu_ = menuBar()->addMenu(QString());
  helpMenu_ = menuBar()->addMenu(QString());
  AddParameterToolsMenu(*this);

  // Exit closes the window, and closeEvent turns that into a quit request with questions.
  exit_ = fileMenu_->addAction(QString(), this, &QWidget::close);
  exit_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

  addNetwork_ = networkMenu_->addAction(QString(), this, &MainWindow::CreateNetwork);
  addNetwork_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  delNetwork_ = networkMenu_->addAction(QString(), this, [this] {
    // Deletion asks first and acts on the current tab's network only.
    if (NodeListForm* form = ActiveNetwork()) AskDeleteNetwork(form->NodeID());
  });
  delNetwork_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  delAllNetwork_ = networkMenu_->addAction(QString(), this, &MainWindow::AskDeleteAll);
  detectAll_ = new QAction(this);
  connect(detectAll_, &QAction::triggered, this, [this] {
    // Detection starts on every network at once.
    for (auto& node : nodes_) node->Form->NodeDetectStart();
  });
  networkMenu_->addAction(detectAll_);

  projectShow_ = viewMenu_->addAction(QString());
  projectShow_->setCheckable(true);
  projectShow_->setShortcut(QKeySequence(Qt::Key_F3));
  systemLogShow_ = viewMenu_->addAction(QString());
  systemLogShow_->setCheckable(true);
  nodeLogMenu_ = viewMenu_->addMenu(QString());
  showAllLogs_ = new QAction(this);
  hideAllLogs_ = new QAction(this);
  connect(showAllLogs_, &QAction::triggered, this, [this] {
    for (auto& node : nodes_) SetNodeLogVisible(*node, true);
  });
  connect(hideAllLogs_, &QAction::triggered, this, [this] {
    for (auto& node : nodes_) SetNodeLogVisible(*node, false);
  });
  // The node log menu is built anew each time it opens, so it lists the networks present then.
  connect(nodeLogMenu_, &QMenu::aboutToShow, this, &MainWindow::RebuildNodeLogMenu);

  nextWindow_ = new QAction(this);
  previousWindow_ = new QAction(this);
  nextWindow_->setShortcut(QKeySequence::NextChild);
  previousWindow_->setShortcut(QKeySequence::PreviousChild);
  connect(nextWindow_, &QAction::triggered, this, [this] {
    // The tabs wrap around. Example with 3 tabs: next from 2 goes to 0; previous from 0 is (0 + 3
    // - 1) % 3 = 2.
    if (docs_->count() > 0) docs_->setCurrentIndex((docs_->currentIndex() + 1) % docs_->count());
  });
  connect(previousWindow_, &QAction::triggered, this, [this] {
    if (docs_->count() > 0) docs_->setCurrentIndex((docs_->currentIndex() + docs_->count() - 1) % docs_->count());
  });
  connect(windowMenu_, &QMenu::aboutToShow, this, &MainWindow::RebuildWindowMenu);
  RebuildWindowMenu();

  languageMenu_ = setupMenu_->addMenu(QString());
  languageGroup_ = new QActionGroup(this);
  for (const auto& language : kLanguages) {
    QAction* a = languageMenu_->addAction(QString::fromUtf8(language[1]));
    a->setCheckable(true);
    a->setData(QString::fromLatin1(language[0]));
    languageGroup_->addAction(a);
    // Each language action carries its code as data; SetLanguage checks the matching action and
    // clears the others.
    connect(a, &QAction::triggered, this, [this, a] { SetLanguage(a->data().toString()); });
  }

  about_ = helpMenu_->addAction(QString(), this, [this] {
    PromptService::Instance().Tell(PromptKind::Information,
                                   QStringLiteral("%1\r\n%2\r\n%3").arg(QString::fromLatin1(kApplicationTitle),
                                                                       VersionString(), QStringLiteral(__DATE__)),
                                   this);
  });

  auto* toolbar = addToolBar(QString());
  toolbar->setObjectName(QStringLiteral("MainToolBar"));
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The toolbar cannot be moved, so its place is not part of the saved layout choices.
  toolbar->setMovable(false);
  toolbar->addAction(addNetwork_);
  toolbar->addAction(detectAll_);
}

// The dock takes the content's title and follows its changes. Moving, floating or showing the dock
// counts as a settings change.
QDockWidget* MainWindow::MakeDock(QWidget* content, const QString& objectName, Qt::DockWidgetAreas allowed) {
  auto* dock = new QDockWidget(this);
  dock->setObjectName(objectName);
  dock->setWidget(content);
  dock->setAllowedAreas(allowed);
  dock->setWindowTitle(content->windowTitle());
  connect(content, &QWidget::windowTitleChanged, dock, &QWidget::setWindowTitle);
  // Where the dock is and whether it shows are kept in the settings file.
  connect(dock, &QDockWidget::dockLocationChanged, this, &MainWindow::SettingsChanged);
  connect(dock, &QDockWidget::topLevelChanged, this, &MainWindow::SettingsChanged);
  connect(dock, &QDockWidget::visibilityChanged, this, &MainWindow::SettingsChanged);
  return dock;
}

// Saved state replaces both the default site and the given visibility. Site 0 is floating: the
// dock is first added at the bottom so it belongs to the window, then floated at its saved
// geometry when a size was stored.
void MainWindow::PlaceDock(QDockWidget* dock, const TOneDockedSettingsPersistent* saved, int defaultSite, bool visible) {
  const int site = saved ? saved->FDockedStateIndex : defaultSite;
  if (saved) visible = saved->FVisible;
  if (site == 0) {
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->setFloating(true);
    if (saved && saved->FWidth > 0 && saved->FHeight > 0)
      dock->setGeometry(saved->FFloatLeft, saved->FFloatTop, saved->FWidth, saved->FHeight);
  } else {
    const Qt::DockWidgetArea area = AreaOfSite(site);
    // A site that holds a panel already takes the new one as a tab.
    QDockWidget* existing = nullptr;
    // The first shown, docked dock that is a direct child and sits in the same area is kept as the
    // tab partner; later matches do not replace it.
    for (QDockWidget* other : findChildren<QDockWidget*>())
      if (other != dock && other->parent() == this && !other->isFloating() && dockWidgetArea(other) == area &&
          !other->isHidden())
        existing = existing ? existing : other;
    addDockWidget(area, dock);
    if (existing) tabifyDockWidget(existing, dock);
    if (saved && saved->FWidth > 0 && saved->FHeight > 0) {
      // A bottom dock gets back its height; a side dock gets back its width.
      if (area == Qt::BottomDockWidgetArea)
        resizeDocks({dock}, {saved->FHeight}, Qt::Vertical);
      else
        resizeDocks({dock}, {saved->FWidth}, Qt::Horizontal);
    }
  }
  dock->setVisible(visible);
}

TOneDockedSettingsPersistent MainWindow::DockState(QDockWidget* dock) const {
  TOneDockedSettingsPersistent state;
  // Floating is 0, left 1, right 2, bottom 3, and any other area -1. The floating position and the
  // docked position are both taken from the current geometry.
  if (dock->isFloating()) {
    state.FDockedStateIndex = 0;
  } else {
    switch (dockWidgetArea(dock)) {
      case Qt::LeftDockWidgetArea: state.FDockedStateIndex = 1; break;
      case Qt::RightDockWidgetArea: state.FDockedStateIndex = 2; break;
      case Qt::BottomDockWidgetArea: state.FDockedStateIndex = 3; break;
      default: state.FDockedStateIndex = -1; break;
    }
  }
  state.FVisible = dock->isVisible();
  const QRect g = dock->geometry();
  state.FTop = g.top();
  state.FLeft = g.left();
  state.FWidth = g.width();
  state.FHeight = g.height();
  state.FFloatTop = g.top();
  state.FFloatLeft = g.left();
  return state;
}

void MainWindow::BuildDocks() {
  project_ = new ProjectWindow(this);
  project_->SetAddNetworkEnabled(true);
  projectDock_ = MakeDock(project_, QString::fromLatin1(kProjectSection), Qt::AllDockWidgetAreas);
  projectDock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                            QDockWidget::DockWidgetFloatable);
  systemLogWindow_ = new LogWindow(systemLog_, this);
  systemLogDock_ = MakeDock(systemLogWindow_, QString::fromLatin1(kMainLogSection), Qt::AllDockWidgetAreas);

  TOneDockedSettingsPersistent saved;
  saved.FVisible = mainForm_.ProjectFormVisible;
  // The main-form visibility seeds the state, so it stays in force when the section cannot be
  // read.
  const bool projectSaved = LoadDockedSettings(settings_.Ini(), kProjectSection, saved);
  PlaceDock(projectDock_, projectSaved ? &saved : nullptr, 1, mainForm_.ProjectFormVisible);
  TOneDockedSettingsPersistent savedLog;
  savedLog.FVisible = mainForm_.MainLogVisible;
  const bool logSaved = LoadDockedSettings(settings_.Ini(), kMainLogSection, savedLog);
  // With a saved section, the system log shows when either its auto-hide flag or the main-form
  // flag is set.
  if (logSaved) savedLog.FVisible = savedLog.FAutoHide || mainForm_.MainLogVisible;
  PlaceDock(systemLogDock_, logSaved ? &savedLog : nullptr, 3, mainForm_.MainLogVisible);
  // Default sizes apply only without saved state: the system log 150 pixels high, the project
  // panel 190 wide.
  if (!logSaved) resizeDocks({systemLogDock_}, {150}, Qt::Vertical);
  if (!projectSaved) resizeDocks({projectDock_}, {190}, Qt::Horizontal);

  // The window is not shown yet, so the check is taken from the dock's own state relative to this
  // window, not from whether it is on screen.
  projectShow_->setChecked(projectDock_->isVisibleTo(this));
  connect(projectShow_, &QAction::triggered, projectDock_, &QDockWidget::setVisible);
  connect(projectDock_, &QDockWidget::visibilityChanged, this,
          [this] { projectShow_->setChecked(!projectDock_->isHidden()); });
  systemLogShow_->setChecked(!systemLogDock_->isHidden());
  connect(systemLogShow_, &QAction::triggered, systemLogDock_, &QDockWidget::setVisible);
  connect(systemLogDock_, &QDockWidget::visibilityChanged, this,
          [this] { systemLogShow_->setChecked(!systemLogDock_->isHidden()); });

  connect(project_, &ProjectWindow::AddNetworkRequested, this, [this] {
    // Requests from the project tree follow the action's enabled state, so the network limit holds
    // there too.
    if (addNetwork_->isEnabled()) CreateNetwork();
  });
  connect(project_, &ProjectWindow::DeleteNetworkRequested, this, &MainWindow::AskDeleteNetwork);
  connect(project_, &ProjectWindow::DeleteAllNetworksRequested, this, &MainWindow::AskDeleteAll);
  connect(project_, &ProjectWindow::DeleteSelectedNetworksRequested, this, [this](const QList<int>& ids) {
    PromptService::Instance().Ask(
        PromptRequest{PromptKind::Warning, tr("Are you sure you want to delete all selected Node?"), pb_Yes | pb_No, this},
        [this, ids](int answer) {
          if (answer != pb_Yes) return;
          // Each ID is deleted on its own; an ID already gone is skipped.
          for (int id : ids) DeleteNetworkByNodeID(id);
        });
  });
  connect(project_, &ProjectWindow::NodeDoubleClicked, this, [this](int id) {
    if (NodeListForm* form = FindNetworkByNodeID(id)) docs_->setCurrentWidget(form);
  });
  connect(project_, &ProjectWindow::DeviceCheckChanged, this, [this](int nodeID, int devID, bool on) {
    // A device's check in the project tree opens or closes its measured-value window in that
    // network.
    if (NodeListForm* form = FindNetworkByNodeID(nodeID)) form->MeasWindowOnOFF(devID, on);
  });
}

void MainWindow::RestoreLayout() {
  const std::string state = settings_.Ini().ReadString(TProgramSettings::kMainSection, "Window_State");
  // The layout is restored after the toolbar and the docks exist, since restoreState matches them
  // by object name.
  if (!state.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
}

void MainWindow::Retranslate() {
  setWindowTitle(QString::fromLatin1(kApplicationTitle) + QStringLiteral(" - ") + VersionString());
  fileMenu_->setTitle(tr("&File"));
  networkMenu_->setTitle(tr("&Network"));
  viewMenu_->setTitle(tr("&View"));
  windowMenu_->setTitle(tr("&Window"));
  setupMenu_->setTitle(tr("&Setup"));
  helpMenu_->setTitle(tr("&Help"));
  exit_->setText(tr("Exit"));
  addNetwork_->setText(tr("Add Network"));
  delNetwork_->setText(tr("Del Network"));
  delAllNetwork_->setText(tr("Del All Network"));
  detectAll_->setText(tr("Detect start all node"));
  detectAll_->setToolTip(tr("Detect all node"));
  projectShow_->setText(tr("Project"));
  systemLogShow_->setText(tr("System Log window"));
  nodeLogMenu_->setTitle(tr("Node Log Window(s)"));
  showAllLogs_->setText(tr("Show All"));
  hideAllLogs_->setText(tr("Hide All"));
  nextWindow_->setText(tr("Next window"));
  previousWindow_->setText(tr("Previous window"));
  languageMenu_->setTitle(tr("Language"));
  about_->setText(tr("About..."));
  // Each network tab takes its form's caption again in the new language.
  for (auto& node : nodes_) {
    const int index = docs_->indexOf(node->Form);
    if (index >= 0) docs_->setTabText(index, node->Form->Caption());
  }
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) Retranslate();
  // Minimising, maximising and restoring also count as settings changes, like moving and resizing.
  if (event->type() == QEvent::WindowStateChange) SettingsChanged();
  QMainWindow::changeEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  SettingsChanged();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  SettingsChanged();
}

void MainWindow::SettingsChanged() {
  // Only what the user changed after the start is news; nothing is written once the end began.
  if (settingsWriter_ && started_ && quit_ == QuitState::Running && settings_.Writable()) settingsWriter_->Changed();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only the first show starts things: from here on, SettingsChanged passes changes to the writer,
  // so the building done in the constructor causes no save.
  if (started_) return;
  started_ = true;
  SysLog(QStringLiteral("Program started."));
  if (!settings_.Writable())
    PromptService::Instance().Tell(
        PromptKind::Warning,
        tr("Your settings cannot be kept: %1\r\nThe program runs with its default settings and will not save "
           "changes. Check that the folder exists and that you may write to it.")
            .arg(QString::fromStdString(settings_.WriteProblem())),
        this);
}

bool MainWindow::SetLanguage(const QString& code) {
  bool known = false;
  // The code must be one listed in kLanguages; anything else returns false and changes nothing.
  for (const auto& language : kLanguages) known |= code == QLatin1String(language[0]);
  if (!known) return false;
  if (appTranslator_) QApplication::removeTranslator(appTranslator_.get());
  if (qtTranslator_) QApplication::removeTranslator(qtTranslator_.get());
  appTranslator_.reset();
  qtTranslator_.reset();
  if (code != QLatin1String("en")) {
    appTranslator_ = std::make_unique<QTranslator>();
    // When the application file cannot be loaded, false is returned with the earlier translators
    // already removed; the constructor then asks for English.
    if (!appTranslator_->load(QStringLiteral(":/i18n/hartdesk_%1.qm").arg(code))) return false;
    QApplication::installTranslator(appTranslator_.get());
    qtTranslator_ = std::make_unique<QTranslator>();
    // Qt's own texts are optional: a missing qtbase file leaves only the application's translation
    // installed.
    if (qtTranslator_->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QApplication::installTranslator(qtTranslator_.get());
  }
  language_ = code;
  mainForm_.Language = code.toStdString();
  SettingsChanged();
  for (QAction* a : languageGroup_->actions()) a->setChecked(a->data().toString() == code);
  // Every window takes the new texts now, not only once the event loop runs again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  Retranslate();  // also when no change event comes (English after English)
  return true;
}

void MainWindow::UpdateNetworkActions() {
  const int count = NetworkCount();
  detectAll_->setEnabled(count > 0);
  // Adding follows ids_ alone; the other actions need at least one network.
  addNetwork_->setEnabled(ids_.CanAdd());
  delNetwork_->setEnabled(count > 0);
  delAllNetwork_->setEnabled(count > 0);
  project_->SetAddNetworkEnabled(ids_.CanAdd());
}

void MainWindow::RebuildNodeLogMenu() {
  nodeLogMenu_->clear();
  nodeLogMenu_->addAction(showAllLogs_);
  nodeLogMenu_->addAction(hideAllLogs_);
  showAllLogs_->setEnabled(!nodes_.empty());
  hideAllLogs_->setEnabled(!nodes_.empty());
  nodeLogMenu_->addSeparator();
  for (auto& node : nodes_) {
    QAction* item = nodeLogMenu_->addAction(node->LogView->Caption());
    item->setCheckable(true);
    item->setChecked(!node->LogDock->isHidden());
    const int id = node->ID;  // found again by node ID
    connect(item, &QAction::triggered, this, [this, id](bool on) {
      if (NodeEntry* entry = Entry(id)) SetNodeLogVisible(*entry, on);
    });
  }
}

void MainWindow::RebuildWindowMenu() {
  windowMenu_->clear();
  windowMenu_->addAction(nextWindow_);
  windowMenu_->addAction(previousWindow_);
  if (docs_->count() > 0) windowMenu_->addSeparator();
  for (int i = 0; i < docs_->count(); ++i) {
    QAction* item = windowMenu_->addAction(docs_->tabText(i));
    item->setCheckable(true);
    item->setChecked(i == docs_->currentIndex());
    // The tab index is captured, and the menu is rebuilt each time it opens, so the index matches
    // the tabs shown then.
    connect(item, &QAction::triggered, this, [this, i] { docs_->setCurrentIndex(i); });
  }
}

void MainWindow::SysLog(const QString& text) { systemLog_.Add_Log("SYS", text.toStdString()); }

// Linear search by node ID; null when no entry has it.
MainWindow::NodeEntry* MainWindow::Entry(int nodeID) const {
  for (auto& node : nodes_)
    if (node->ID == nodeID) return node.get();
  return nullptr;
}

// The position is the index in creation order, not the node ID.
NodeListForm* MainWindow::NetworkAt(int position) const {
  return position >= 0 && position < NetworkCount() ? nodes_[position]->Form : nullptr;
}

NodeListForm* MainWindow::FindNetworkByNodeID(int id) const {
  NodeEntry* entry = Entry(id);
  return entry ? entry->Form : nullptr;
}

NodeListForm* MainWindow::FindNetworkByPort(const std::string& port) const {
  for (auto& node : nodes_)
    if (node->Form->Engine().Port() == port) return node->Form;
  return nullptr;
}

// Null when there is no tab or the current page is not a network form.
NodeListForm* MainWindow::ActiveNetwork() const { return qobject_cast<NodeListForm*>(docs_->currentWidget()); }

QDockWidget* MainWindow::NodeLogDock(int id) const {
  NodeEntry* entry = Entry(id);
  return entry ? entry->LogDock : nullptr;
}

LogWindow* MainWindow::NodeLogWindow(int id) const {
  NodeEntry* entry = Entry(id);
  return entry ? entry->LogView : nullptr;
}

bool MainWindow::PortInUse(const std::string& port) const { return FindNetworkByPort(port) != nullptr; }

// Built once on first use. The modem settings launcher made with it finds, for a port, the comport
// of the network that uses it, or null.
AddNetworkDialog* MainWindow::Dialog() {
  if (!dialog_) {
    dialog_ = new AddNetworkDialog(this);
    dialog_->SetDefaultNetworkSettings(&FDefaultNetworkSettings);
    dialog_->SetCommunicationPortList(ports_.get());
    dialog_->SetHartIpLines(&hartIpLines_);
    modemSettings_ = std::make_unique<ModemSettingsLauncher>(loop_, *ports_, this, [this](const std::string& port) {
      NodeListForm* form = FindNetworkByPort(port);
      return form ? &form->Engine().ComPort() : nullptr;
    });
    dialog_->OnClickMoreModemSettingsGomb = [this](const std::string& port, AddNetworkDialog::MoreModemSettingsDone done) {
      modemSettings_->Open(port, std::move(done));
    };
  }
  return dialog_;
}

void MainWindow::CreateNetwork() {
  AddNetworkDialog* dialog = Dialog();
  if (!ids_.CanAdd()) {
    PromptService::Instance().Tell(
        PromptKind::Information,
        tr("The maximum number of nodes: %1, you can not create more!").arg(TNetworkNodeIDs::kMaxNetworks), this);
    return;
  }
  if (dialog->isVisible()) return;
  // The port list is built here, without a thread, if the start did not build it.
  if (!ports_->ListCreateOk()) ports_->CreateComportListAndRefreshUSBModemToList();
  dialog->SetSpecialDetectModeEnabledAndVisible(true);
  dialog->RefreshNetworkSettings();
  dialog->RefreshPorts();  // applies the entries' visibility, which the proposal follows
  // The default port from the settings is set right before the first unused port is asked for,
  // which becomes the dialog's proposal.
  ports_->DefaultCommPortName = FDefaultNetworkSettings.SelectedComPort();
  dialog->SetSelectedComPort(ports_->GetFirstUnUsedComportName());
  dialog->SetNodeID(-1);
  // The dialog is shared with node settings, so any earlier finished handler is removed first; the
  // new one also removes itself when it runs.
  disconnect(dialog, &QDialog::finished, this, nullptr);
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    disconnect(dialog, &QDialog::finished, this, nullptr);
    // An accepted dialog with no port selected creates nothing.
    if (result == QDialog::Accepted && !dialog->SelectedComPort().empty()) CreateNetworkWith(dialog->NetworkSettings());
  });
  dialog->open();
}

NodeListForm* MainWindow::CreateNetworkWith(const TNodeNetworkSettingsHolder& settings) {
  // A negative ID means the network limit is reached; nothing is built then.
  const int id = ids_.Add();
  if (id < 0) return nullptr;
  if (hartIpLines_.Remember(settings.SelectedComPort())) SettingsChanged();  // a HART-IP line is offered again next time
  auto node = std::make_unique<NodeEntry>();
  node->ID = id;
  node->Port = QString::fromStdString(settings.SelectedComPort());
  node->Log = std::make_unique<TLogModel>(id);
  node->Log->SetCaption(Format(" - Node [%0.2d]", {id}));
  // The form starts without a parent; addTab below makes it a page of the tab area, and it is
  // deleted explicitly.
  node->Form = new NodeListForm(loop_, id, *node->Log, nullptr);
  node->Form->SetDevIDZeroMode(options_.DevIDZero);
  node->Form->SetFormTitleComName(node->Port);
  node->Form->ApplyNodeSettings(settings);
  // The DTR setting is taken from the port list's entry when the port is listed there.
  if (const TCommunicationPortListItem* item = ports_->FoundItemByComportNev(settings.SelectedComPort()))
    node->Form->Engine().SetDTRChangeDisabled(item->FDisabledDTRChanged);
  ReservePort(settings.SelectedComPort(), true);
  node->LogView = new LogWindow(*node->Log, this);
  node->LogDock = MakeDock(node->LogView, QStringLiteral("NodeLog_%1").arg(id), Qt::AllDockWidgetAreas);
  // A new network's log dock gets its place and visibility from the main-form defaults, not from
  // saved per-node state.
  PlaceDock(node->LogDock, nullptr, mainForm_.NodeLogDefaultDocked, mainForm_.NodeLogVisible);
  // With the form as context, this link ends when the form is deleted.
  connect(node->LogDock, &QDockWidget::visibilityChanged, node->Form,
          [form = node->Form, dock = node->LogDock] { form->LogWindowAction()->setChecked(!dock->isHidden()); });
  node->Form->LogWindowAction()->setChecked(mainForm_.NodeLogVisible);
  NodeListForm* form = node->Form;
  // The entry moves into nodes_ before the tab and the links are made, so lookups by ID already
  // find it.
  nodes_.push_back(std::move(node));
  docs_->addTab(form, form->Caption());
  docs_->setCurrentWidget(form);
  WireNetwork(form);
  project_->AddNode(id, QString::fromStdString(settings.SelectedComPort()), true, 0);
  SysLog(QString::fromStdString(
      Format("H\u00e1l\u00f3zat (Network) hozz\u00e1adva: Node [%0.2d], com port: %s", {id, settings.SelectedComPort()})));
  UpdateNetworkActions();
  return form;
}

void MainWindow::WireNetwork(NodeListForm* form) {
  connect(form, &NodeListForm::CaptionChanged, this, [this, form] {
    const int index = docs_->indexOf(form);
    if (index >= 0) docs_->setTabText(index, form->Caption());
  });
  connect(form, &NodeListForm::EngineMessage, this, &MainWindow::SysLog);
  connect(form, &NodeListForm::ChangeNodeSettings, this, [this](const QString& oldPort, int id, const QString& newPort) {
    project_->UpdateNodePortNevID(id, newPort);
    SysLog(QString::fromStdString(
        Format("Node: Node [%0.2d], com port changed: %s to %s", {id, oldPort.toStdString(), newPort.toStdString()})));
  });
  // When detection ends, the project tree drops that node's devices; DeviceAdded fills them in
  // again.
  connect(form, &NodeListForm::DeviceDetectEnded, this, [this](int id, int) { project_->DelAllDeviceByNode(id); });
  connect(form, &NodeListForm::DeviceAdded, this, [this](int id, int count, const QString& tag, int devIndex) {
    project_->UpdateNodeDeviceNumID(id, count);
    project_->AddDeviceByNode(id, devIndex, tag, false);
  });
  connect(form, &NodeListForm::DeviceTagChanged, project_, &ProjectWindow::UpdateDeviceName);
  connect(form, &NodeListForm::MeasWindowCheckChanged, this,
          [this](int id, bool on, int devIndex) { project_->UpdateDeviceCheckedState(id, devIndex, on); });
  connect(form, &NodeListForm::LogWindowToggleRequested, this, [this](int id) {
    // The toggle shows a hidden log and hides a shown one.
    if (NodeEntry* entry = Entry(id)) SetNodeLogVisible(*entry, entry->LogDock->isHidden());
  });
  connect(form, &NodeListForm::NodeSettingsRequested, this, &MainWindow::NodeSettingsRequested);
}

void MainWindow::SetNodeLogVisible(NodeEntry& node, bool visible) {
  node.LogDock->setVisible(visible);
  if (visible) node.LogDock->raise();
  node.Form->LogWindowAction()->setChecked(visible);
}

void MainWindow::NodeSettingsRequested(int nodeID) {
  NodeListForm* form = FindNetworkByNodeID(nodeID);
  AddNetworkDialog* dialog = Dialog();
  // Nothing opens when the node is unknown or the shared dialog is already open.
  if (!form || dialog->isVisible()) return;
  dialog->SetNodeID(nodeID);
  dialog->SetNetworkSettings(form->MyNodeNetworkSettings());
  dialog->RefreshPorts();
  dialog->SetSelectedComPort(form->Engine().Port());
  disconnect(dialog, &QDialog::finished, this, nullptr);
  connect(dialog, &QDialog::finished, this, [this, dialog, nodeID](int result) {
    disconnect(dialog, &QDialog::finished, this, nullptr);
    // The node is looked up again, as it may have been deleted while the dialog was open.
    NodeListForm* target = FindNetworkByNodeID(nodeID);
    if (!target) return;
    // Cancel keeps everything, unless the network's settings had lost the port its line still
    // uses: then the dialog's settings (on that port) are taken, so the two agree again.
    const std::string enginePort = target->Engine().Port();
    // Example: the engine uses /dev/ttyUSB0, the settings say /dev/ttyUSB1, and the dialog still
    // shows /dev/ttyUSB0; Cancel then applies the dialog's settings all the same.
    const bool repair = dialog->SelectedComPort() == enginePort &&
                        target->MyNodeNetworkSettings().SelectedComPort() != enginePort;
    if (result != QDialog::Accepted && !repair) return;
    target->ApplyNodeSettings(dialog->NetworkSettings());
    if (const TCommunicationPortListItem* item = ports_->FoundItemByComportNev(dialog->SelectedComPort()))
      target->Engine().SetDTRChangeDisabled(item->FDisabledDTRChanged);
    // The entry's port follows the dialog's choice, whether it was applied by OK or by the repair.
    if (NodeEntry* entry = Entry(nodeID)) entry->Port = QString::fromStdString(dialog->SelectedComPort());
  });
  dialog->open();
}

void MainWindow::AskDeleteNetwork(int nodeID) {
  if (!Entry(nodeID)) return;
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Warning,
                    tr("Are you sure you want to delete %1 Node?").arg(nodeID, 2, 10, QLatin1Char('0')), pb_Yes | pb_No,
                    this},
      [this, nodeID](int answer) {
        if (answer == pb_Yes) DeleteNetworkByNodeID(nodeID);
      });
}

void MainWindow::AskDeleteAll() {
  if (nodes_.empty()) return;
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Warning, tr("Are you sure you want to delete all the Node?"), pb_Yes | pb_No, this},
      [this](int answer) {
        if (answer == pb_Yes) DeleteAllNetworks();
      });
}

bool MainWindow::DeleteNetworkByNodeID(int id) {
  for (int i = 0; i < NetworkCount(); ++i)
    if (nodes_[i]->ID == id) return DeleteNetworkAt(i);
  return false;
}

bool MainWindow::DeleteNetworkAt(int position) {
  if (position < 0 || position >= NetworkCount()) return false;
  // The entry leaves nodes_ first, so lookups during the teardown no longer find it. It still owns
  // the log model until it goes out of scope, after the form and dock are deleted.
  std::unique_ptr<NodeEntry> node = std::move(nodes_[position]);
  nodes_.erase(nodes_.begin() + position);
  const int id = node->ID;
  // The port from the settings and the port the engine uses are both released, as they can differ.
  const std::string port = node->Form->MyNodeNetworkSettings().SelectedComPort();
  // Whether the port is listed is checked before it is released; it chooses which log message
  // names the port.
  const bool known = ports_->FoundItemByComportNev(port) != nullptr;
  ReservePort(port, false);
  ReservePort(node->Form->Engine().Port(), false);
  docs_->removeTab(docs_->indexOf(node->Form));
  delete node->Form;  // stops its network and closes its port
  removeDockWidget(node->LogDock);
  delete node->LogDock;  // with its log window
  project_->DelNodeID(id);
  // ids_ is told only that one network fewer exists; it is not given the ID.
  ids_.Remove();
  UpdateNetworkActions();
  SysLog(QString::fromStdString(known ? Format("Network delete: Node [%0.2d], com port is free again (%s).", {id, port})
                                      : Format("Network delete: Node [%0.2d], com port is free again.", {id})));
  return true;
}

void MainWindow::DeleteAllNetworks() {
  while (!nodes_.empty()) DeleteNetworkAt(0);
}

void MainWindow::ComeForward() {
  // A minimised window is restored before it is raised and activated.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

bool MainWindow::SaveProgramSettings(QString* error) {
  IniFile& ini = settings_.Ini();
  // The project panel's visibility is read from the dock at save time.
  mainForm_.ProjectFormVisible = !projectDock_->isHidden();
  settings_.WriteMainForm(mainForm_, HARTDESK_VERSION);
  ini.WriteString(TProgramSettings::kMainSection, "Window_Geometry", saveGeometry().toBase64().toStdString());
  ini.WriteString(TProgramSettings::kMainSection, "Window_State", saveState().toBase64().toStdString());
  SaveDockedSettings(ini, kProjectSection, DockState(projectDock_));
  // The default network settings are written only after they changed.
  if (FDefaultNetworkSettings.ChangedSettings) FDefaultNetworkSettings.WriteToIni(ini);
  hartIpLines_.Write(ini);
  lastFolders_.Write(ini);
  std::string reason;
  const bool ok = settings_.Save(&reason);
  if (!ok && error) *error = QString::fromStdString(reason);
  return ok;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Only a quit that has finished lets the window close; any other close becomes a quit request
  // with questions.
  if (quit_ == QuitState::Done) {
    event->accept();
    return;
  }
  event->ignore();  // the window goes with the rest, once nothing holds the program
  RequestQuit(true);
}

void MainWindow::RequestQuit(bool ask) {
  if (quit_ == QuitState::Done) return;
  // States: Running, then Asking while the questions are out, then Done. A second request while
  // asking is ignored, unless it does not ask (a stop signal), which finishes at once.
  if (quit_ == QuitState::Asking) {
    if (!ask) FinishQuit();  // a stop signal does not wait for the questions
    return;
  }
  quit_ = QuitState::Asking;
  if (!ask) return FinishQuit();
  // The QPointer drops the answer if the window is gone; the state check drops it once a stop
  // signal has finished the quit.
  QPointer<MainWindow> self(this);
  AskWindowsBeforeQuit([self](bool mayQuit) {
    if (!self || self->quit_ != QuitState::Asking) return;
    if (mayQuit)
      self->FinishQuit();
    else
      self->quit_ = QuitState::Running;  // the user stays: everything as it was
  });
}

void MainWindow::FinishQuit() {
  quit_ = QuitState::Done;
  // The settings as they are now (the docks of the networks' logs are still in place).
  QString error;
  if (settings_.Writable() && !SaveProgramSettings(&error))
    qWarning("hartdesk: the settings could not be written: %s", qPrintable(error));
  // The writer goes after the final save, so no scheduled write follows it.
  settingsWriter_.reset();
  // Every network stops: its trend windows close their record files whole, its measured-value,
  // status and programming windows go, its port closes (DTR and RTS dropped).
  DeleteAllNetworks();
  if (dialog_) dialog_->reject();
  // Whatever else is open (the modem settings, the parameter viewer, a question) goes with the
  // program; hiding cannot be refused.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != this && top->isVisible()) top->hide();
  hide();
  // The event loop ends with code 0; the window's own close is not used, so no close event starts
  // another quit.
  QCoreApplication::exit(0);
}
