#pragma once
// The program's frame: networks as document tabs, the project window, the system log and one log
// window per network as dock panels, the menus and the toolbar. It owns the list of networks (at
// most ten) and the program's one port list, creates and deletes networks (reserving and freeing
// their ports), relays events between the device lists, the project window and the port list (a
// network whose port goes away waits disabled until it comes back), and keeps the program
// settings and the docking layout in the settings file, written within a second of a change.
//
// Quitting (File > Exit, closing this window, or a stop signal) is one sequence: the windows
// with changes not sent yet ask first (a "Cancel" keeps everything), then the settings are
// written, every network stops (trend windows close their record files whole, the ports close
// with DTR and RTS dropped), every window of the program closes and the event loop ends with 0.
// Qt's own quit is not used for it: it asks every window to close and gives up at the first one
// that only hides itself (a trend window does), leaving the rest on the screen.
#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

#include "link/log_model.h"
#include "network/node_network_settings_holder.h"
#include "ports/comm_port_list.h"
#include "shell/file_dialog_memory.h"
#include "shell/hart_ip_lines.h"
#include "shell/network_node_ids.h"
#include "shell/program_settings.h"
#include "shell/settings_writer.h"

class AddNetworkDialog;
class DeviceWaitingForm;
class EventLoop;
class LogWindow;
class ModemSettingsLauncher;
class NodeListForm;
class ProjectWindow;
class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMenu;
class QTabWidget;
class QTranslator;
class SplashScreen;

struct StartOptions {
  bool DevIDZero = false;  // "DEVID=0" / --devid-zero
  bool LogFormOn = false;  // "LOG_FORM_ON" / --log
  bool Demo = false;       // --demo: a network on the demo line, scanned at start
  std::string Port;        // a port named on the command line: the start network's line instead of the demo line
  bool Poll = false;       // --poll: the start network polls every instrument it found
  std::string RecordFolder;  // --record FOLDER: ... and records each instrument's trend there
};

class MainWindow : public QMainWindow {
  Q_OBJECT
public:
  static constexpr const char* kApplicationTitle = "HART Commissioning";

  // The window's size at the first start, for a screen whose work area is `available`.
  static QSize FirstStartSize(const QRect& available);
  MainWindow(EventLoop& loop, TProgramSettings& settings, const StartOptions& options);
  ~MainWindow() override;

  // Applied to the port list of every main window made afterwards (tests give it fake sources).
  static void SetPortListSetup(std::function<void(TCommunicationPortList&)> setup);
  TCommunicationPortList& PortList() { return *ports_; }
  // The port list's first build: with the splash screen over the window (the program's start),
  // or at once without it.
  void StartPortList(bool withSplash);
  SplashScreen* Splash() const { return splash_; }
  DeviceWaitingForm* PortListWaitWindow() const { return portWait_; }

  // ---- networks ----
  // Opens the add-network dialog (nothing waits; the network is made when it closes with OK).
  void CreateNetwork();
  // Makes a network with these settings at once; null when ten exist.
  NodeListForm* CreateNetworkWith(const TNodeNetworkSettingsHolder& settings);
  bool DeleteNetworkAt(int position);
  bool DeleteNetworkByNodeID(int id);
  void DeleteAllNetworks();
  int NetworkCount() const { return static_cast<int>(nodes_.size()); }
  NodeListForm* NetworkAt(int position) const;
  NodeListForm* FindNetworkByNodeID(int id) const;
  NodeListForm* ActiveNetwork() const;
  // The first network whose engine uses `port`.
  NodeListForm* FindNetworkByPort(const std::string& port) const;
  QDockWidget* NodeLogDock(int id) const;
  LogWindow* NodeLogWindow(int id) const;
  bool PortInUse(const std::string& port) const;

  AddNetworkDialog* Dialog();
  ProjectWindow* Project() const { return project_; }
  QDockWidget* ProjectDock() const { return projectDock_; }
  QDockWidget* SystemLogDock() const { return systemLogDock_; }
  TLogModel& SystemLog() { return systemLog_; }
  TNodeNetworkSettingsHolder& DefaultNetworkSettings() { return FDefaultNetworkSettings; }
  const THartIpLines& HartIpLines() const { return hartIpLines_; }
  QTabWidget* Documents() const { return docs_; }

  QAction* ExitAction() const { return exit_; }
  QAction* AddNetworkAction() const { return addNetwork_; }
  QAction* DelNetworkAction() const { return delNetwork_; }
  QAction* DelAllNetworkAction() const { return delAllNetwork_; }
  QAction* DetectAllAction() const { return detectAll_; }
  QMenu* LanguageMenu() const { return languageMenu_; }

  // Switches the texts to a language ("en", "de"); false when it is not built in.
  bool SetLanguage(const QString& code);
  QString Language() const { return language_; }
  // Writes the settings file now (it is also written within a second of a change and at the end).
  bool SaveProgramSettings(QString* error = nullptr);
  TSettingsWriter& SettingsWriter() { return *settingsWriter_; }
  // Something kept in the settings file changed (the window's place, a dock, a folder...).
  void SettingsChanged();

  // Ends the program (see above); `ask`: false for a stop signal, which nothing may hold up.
  void RequestQuit(bool ask = true);
  bool Quitting() const { return quit_ != QuitState::Running; }
  // The quit has run (the event loop, if it runs, is ending; one that had not started yet need
  // not start).
  bool QuitFinished() const { return quit_ == QuitState::Done; }
  // Brings the window to the front (a second start asked for it).
  void ComeForward();
  QString VersionString() const;

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  struct NodeEntry;
  void BuildActions();
  void BuildDocks();
  void Retranslate();
  void UpdateNetworkActions();
  void RebuildNodeLogMenu();
  void RebuildWindowMenu();
  void RestoreLayout();
  QDockWidget* MakeDock(QWidget* content, const QString& objectName, Qt::DockWidgetAreas allowed);
  void PlaceDock(QDockWidget* dock, const TOneDockedSettingsPersistent* saved, int defaultSite, bool visible);
  TOneDockedSettingsPersistent DockState(QDockWidget* dock) const;
  void WireNetwork(NodeListForm* form);
  void AskDeleteNetwork(int nodeID);
  void AskDeleteAll();
  void NodeSettingsRequested(int nodeID);
  void SetNodeLogVisible(NodeEntry& node, bool visible);
  NodeEntry* Entry(int nodeID) const;
  void SysLog(const QString& text);
  void WirePortList();
  void PortListProgress(const std::string& text, TCommUpdateProgressStates step);
  void PortListUpdated();
  // Marks a network's port taken or free in the port list (the demo line is never taken).
  void ReservePort(const std::string& port, bool used);
  void FinishQuit();

  EventLoop& loop_;
  std::unique_ptr<ModemSettingsLauncher> modemSettings_;  // made with the add-network dialog
  TProgramSettings& settings_;
  std::unique_ptr<TSettingsWriter> settingsWriter_;
  TLastFolders lastFolders_;
  enum class QuitState { Running, Asking, Done } quit_ = QuitState::Running;
  StartOptions options_;
  TMainFormSettings mainForm_;
  TNodeNetworkSettingsHolder FDefaultNetworkSettings;
  THartIpLines hartIpLines_;
  TNetworkNodeIDs ids_;
  std::vector<std::unique_ptr<NodeEntry>> nodes_;
  TLogModel systemLog_{-1};
  QString language_;
  std::unique_ptr<QTranslator> appTranslator_;
  std::unique_ptr<QTranslator> qtTranslator_;
  bool started_ = false;
  std::unique_ptr<TCommunicationPortList> ports_;
  TCommPortListEventLink portLink_;
  SplashScreen* splash_ = nullptr;
  DeviceWaitingForm* portWait_ = nullptr;

  QTabWidget* docs_;
  ProjectWindow* project_;
  QDockWidget* projectDock_;
  LogWindow* systemLogWindow_;
  QDockWidget* systemLogDock_;
  AddNetworkDialog* dialog_ = nullptr;
  QLabel* panels_[4];

  QMenu* fileMenu_;
  QMenu* networkMenu_;
  QMenu* viewMenu_;
  QMenu* nodeLogMenu_;
  QMenu* windowMenu_;
  QMenu* setupMenu_;
  QMenu* languageMenu_;
  QMenu* helpMenu_;
  QAction* exit_;
  QAction* addNetwork_;
  QAction* delNetwork_;
  QAction* delAllNetwork_;
  QAction* detectAll_;
  QAction* projectShow_;
  QAction* systemLogShow_;
  QAction* showAllLogs_;
  QAction* hideAllLogs_;
  QAction* nextWindow_;
  QAction* previousWindow_;
  QAction* about_;
  QActionGroup* languageGroup_;
};
