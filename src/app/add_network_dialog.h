#pragma once
// The add-network and node-settings dialog: the port of the network (the entries of the program's
// port list: serial ports, the maker's modems, and the demo line, which is always offered), the
// engine's times and the scan options. It edits its own copy of a network settings holder, keeps
// its port entries current while ports come and go, and on OK reserves the chosen port in the
// port list (the port of the network being edited is released when another one is chosen). It
// is opened window-modal without a nested event loop; `finished` tells the result.
#include <QDialog>

#include <functional>
#include <string>

#include "network/node_network_settings_holder.h"
#include "ports/comm_port_list.h"

class HartIpDialog;
class THartIpLines;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

class AddNetworkDialog : public QDialog {
  Q_OBJECT
public:
  static constexpr const char* kDemoPort = TCommunicationPortList::kDemoPortName;
  // The data of the port entry that asks for a new HART-IP line (never a port name).
  static constexpr const char* kNewHartIpEntry = "hart-ip:new";

  // Why the dialog refreshes the port list; the follow-up at its end depends on it.
  enum TStartRefreshMode {
    tSRefM_Idle, tSRefM_ManualRefresh, tSRefM_ManualRefreshDevArrived, tSRefM_ManualRefreshDevRemoved,
    tSRefM_AutoRefreshDevArrived, tSRefM_AutoRefreshDevRemoved, tSRefM_FirstShow
  };

  explicit AddNetworkDialog(QWidget* parent = nullptr);
  ~AddNetworkDialog() override;

  // The program-wide defaults (not owned).
  void SetDefaultNetworkSettings(TNodeNetworkSettingsHolder* defaults) { FDefaultNetworkSettings = defaults; }
  // The HART-IP lines offered after the ports (not owned); a line the user adds is remembered there.
  void SetHartIpLines(THartIpLines* lines);
  // The dialog that asks for a HART-IP line's host and port (made on first use).
  HartIpDialog* HartIpLineDialog();

  // The port list (not owned); the dialog listens to it while it is set.
  void SetCommunicationPortList(TCommunicationPortList* list);
  TCommunicationPortList* CommunicationPortList() const { return FCommunationPortLista; }

  // ---- preparing ----
  void SetSpecialDetectModeEnabledAndVisible(bool on);
  // Working copy := defaults; entry port forgotten.
  void RefreshNetworkSettings();
  // Working copy := a network's settings (node-settings mode); its port becomes the entry port.
  void SetNetworkSettings(const TNodeNetworkSettingsHolder& settings);
  void SetSelectedComPort(const std::string& port);
  // -1: add mode ("Add networks..."); otherwise "Node settings [Node 03]".
  void SetNodeID(int nodeID);
  int NodeID() const { return FAktNodeID; }
  // Rebuilds the port entries from the port list (visible, enabled entries; the demo line last).
  void RefreshPorts();
  // Refreshes the port list for `reason` (one step later on the event loop); ignored while one
  // of the dialog's refreshes runs.
  void StartRefresh(TStartRefreshMode reason);
  bool RefreshRunning() const { return FSelfRefreshProgress; }

  std::string SelectedComPort() const { return FAktNetworkSettings.SelectedComPort(); }
  // The port list's entry of the selected port (null when the list does not know it).
  const TCommunicationPortListItem* SelectedComPortListItem() const;
  const TNodeNetworkSettingsHolder& NetworkSettings() const { return FAktNetworkSettings; }
  // The port of the network being edited ("" in add mode).
  const std::string& EntryPort() const { return FBelepoComport; }

  QComboBox* PortBox() const { return port_; }
  QSpinBox* TimeoutBox() const { return timeout_; }
  QSpinBox* GapBox() const { return cycle_; }
  QSpinBox* ScanTriesBox() const { return tries_; }
  // Which kind's defaults apply (or that the times are the user's own), and the button that
  // restores the kind's defaults.
  QLabel* LineKindLabel() const { return lineKind_; }
  QPushButton* RestoreLineDefaultsButton() const { return restoreDefaults_; }
  QCheckBox* SaveAsDefaultBox() const { return saveDefault_; }
  QCheckBox* EndAnswerAtLastByteBox() const { return endAtLastByte_; }
  QPushButton* MoreButton() const { return more_; }
  QPushButton* MoreModemSettingsButton() const { return moreModem_; }
  QPushButton* RefreshButton() const { return refresh_; }
  QCheckBox* AutoUpdateBox() const { return autoUpdate_; }
  QCheckBox* OnlyCompatibleBox() const { return onlyCompatible_; }
  void Retranslate();

  // "Further modem settings...": called with the selected port; its `done(code, port)` then
  // selects the port returned (0: or its replacement, 1: the same and OK; 2: as it is, 3: the
  // same and OK), -2 cancels the dialog, any other code changes nothing.
  using MoreModemSettingsDone = std::function<void(int, const std::string&)>;
  std::function<void(const std::string&, MoreModemSettingsDone)> OnClickMoreModemSettingsGomb;
  // Shown for a port whose modem has further settings, enabled when they can be reached now.
  void UpdateMoreModemSettingsButton();

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

public slots:
  void accept() override;

private:
  void LoadControls();
  // The times, the tries and the line kind's line from the working copy.
  void LoadTimes();
  // The kind of the line on `port`: the port list's word for it, else what the name tells.
  TLineKind LineKindOfPort(const std::string& port) const;
  void UpdateMoreMode();
  void Accepted();
  void RunRefresh();
  void FinishRefresh();
  void PortListUpdateStarted();
  void PortListUpdateEnded();
  void RefreshFollowUp(TStartRefreshMode reason);
  void DevicesArrived();
  void DevicesRemoved();
  void SelectedPortRemoved();
  // Selects `name`, or when the list does not know it the first free modem of the maker, else the
  // first free port.
  void SelectPortOrReplacement(const std::string& name);
  bool IsMakersModem(const std::string& port) const;
  void MoreModemSettings();
  void MoreModemSettingsEnded(int code, const std::string& port);
  void AddHartIpEntries();
  // The path typed into the port box: taken (and chosen) when it is a serial device, else the
  // user is told why and the box shows the chosen port again.
  void TakeTypedPort();
  void AskHartIpLine();
  bool Showing() const;
  void AcceptFreePort(TCommunicationPortListItem& item);

  int FAktNodeID = -1;
  TNodeNetworkSettingsHolder FAktNetworkSettings;
  TNodeNetworkSettingsHolder* FDefaultNetworkSettings = nullptr;
  std::string FBelepoComport;
  bool FSpecialDetectModeEnabledAndVisible = false;
  bool loading_ = false;
  bool FAutoMoreModeCloseOn = true;
  TCommunicationPortList* FCommunationPortLista = nullptr;
  THartIpLines* hartIpLines_ = nullptr;
  HartIpDialog* hartIpDialog_ = nullptr;
  TCommPortListEventLink FCommPortListEventLink;
  bool FSelfRefreshProgress = false;
  bool FRefreshCalling = false;  // inside the list's refresh call
  TStartRefreshMode FRefreshModeState = tSRefM_Idle;

  QLabel* portLabel_;
  QComboBox* port_;
  QPushButton* refresh_;
  QLabel* timeoutLabel_;
  QSpinBox* timeout_;
  QLabel* timeoutUnit_;
  QPushButton* more_;
  QLabel* lineKind_;
  QPushButton* restoreDefaults_;
  QLabel* triesLabel_;
  QSpinBox* tries_;
  QPushButton* moreModem_;
  bool FMoreModemSettingsActive = false;
  QWidget* extended_;
  QLabel* cycleLabel_;
  QSpinBox* cycle_;
  QLabel* cycleUnit_;
  QCheckBox* fullRange_;
  QCheckBox* endAtLastByte_;
  QGroupBox* special_;
  QLabel* startLabel_;
  QSpinBox* start_;
  QLabel* endLabel_;
  QSpinBox* end_;
  QLabel* retryLabel_;
  QSpinBox* retry_;
  QCheckBox* onlyFirst_;
  QCheckBox* saveDefault_;
  QPushButton* clearDefault_;
  QCheckBox* autoUpdate_;
  QCheckBox* onlyCompatible_;
  QPushButton* ok_;
  QPushButton* cancel_;
};
