#pragma once
// The device list of one network ("Node"), shown as a document tab: the instruments found on the
// line in a table, scanning with its progress window, polling, in-place writing of polling
// address, tag, descriptor and message, the connection state of the port, and the network's
// settings. It owns the network's engine and network object; the main window creates it, wires
// its signals and owns the log window beside it.
#include <QWidget>

#include <memory>

#include "core/event_loop.h"
#include "link/com_engine.h"
#include "link/log_model.h"
#include "network/hart_network.h"
#include "network/node_network_settings_holder.h"
#include "shell/device_list_rows.h"

class DeviceTableModel;
class DeviceWaitingForm;
class LinePorts;
class NodeTrendActions;
class QAction;
class QLabel;
class QTableView;
class QToolBar;
class ScanningNetworkForm;

class NodeListForm : public QWidget {
  Q_OBJECT
public:
  // `log` (the network's communication log) is not owned and must outlive the window.
  NodeListForm(EventLoop& loop, int nodeID, TLogModel& log, QWidget* parent = nullptr);
  ~NodeListForm() override;

  int NodeID() const { return FMyID; }
  // "Node 00[demo] - Device list..."
  QString Caption() const;
  QString FormTitleComName() const { return FComNev; }
  void SetFormTitleComName(const QString& port);

  THARTNetwork& Network() { return *FHartNetworks; }
  TComEngine& Engine() { return *engine_; }
  TDeviceListRows& Rows() { return rows_; }
  // The simulated lines this network's port names open.
  LinePorts& Ports() { return *ports_; }
  QTableView* Table() const { return table_; }
  ScanningNetworkForm* ScanningWindow() const { return scanning_; }
  // The waiting window of command batches on the instruments.
  DeviceWaitingForm* BatchWaitWindow() const { return batchWait_; }
  const TNodeNetworkSettingsHolder& MyNodeNetworkSettings() const { return FMyNodeNetworkSettings; }

  // The settings the network was created or reconfigured with: port and engine times applied
  // (the port reopened when it was open and changed; false when that failed).
  bool ApplyNodeSettings(const TNodeNetworkSettingsHolder& settings);
  void SetDevIDZeroMode(bool on) { FHartNetworks->SetDeviceIDPossibleZeroModeEnabled(on); }

  // ---- operations of the main and project windows ----
  void NodeDetectStart();
  void NodeDetectStop();
  void PollingON();
  void PollingOFF();
  void MeasWindowOnOFF(int devIndex, bool on);
  // On: opens the programming window of the row ("Device Settings"); off: closes an open one.
  void ProgWindowOnOFF(int devIndex, bool on);
  bool ProgWindowIsOpen() const { return FProgWindowOpen; }
  bool TryConnectToCommunicationPort();
  void DisconnectFromCommunicationPort();
  void SetEnableDisableFormAtModemError(bool enabled);
  bool IsFormDisabledAtModemError() const { return FErrorModem; }
  bool PollingIsOn() const { return FHartNetworks->PollingStateIsProgress(); }

  QAction* DetectAction() const { return detect_; }
  QAction* StopDetectAction() const { return stopDetect_; }
  QAction* PollingAction() const { return polling_; }
  QAction* NodeSettingsAction() const { return nodeSettings_; }
  QAction* DeviceSettingsAction() const { return deviceSettings_; }
  QAction* LogWindowAction() const { return logWindow_; }
  QAction* StatusWindowAction() const { return showStatus_; }
  QLabel* StatusPanel(int index) const { return panels_[index]; }
  NodeTrendActions* TrendActions() const { return trendActions_; }

  // Polling progress states of an instrument that waits (besides those of the network).
  enum { kPollStateWaitNextCmd = 9, kPollStateWaitNextDevice = 10, kPollStateWaitNextCycle = 11 };
  // The polling panel: "Polling progress...  <tag>, <state>" for states 0-2; for the waits the time
  // left (`remainingMs`, none when negative) in brackets; empty for other states (the panel keeps
  // its text).
  static QString PollingProgressText(const QString& tag, int state, qint64 remainingMs);
  // A wait's time left: hours:minutes.seconds,tenths ("%d:%0.2d.%0.2d,%d").
  static QString PollingWaitTimeText(qint64 ms);

  void Retranslate();

signals:
  void ChangeNodeSettings(const QString& oldPort, int nodeID, const QString& newPort);
  void NodeSettingsRequested(int nodeID);
  void DeviceDetectEnded(int nodeID, int count);
  void DeviceAdded(int nodeID, int count, const QString& tag, int devIndex);
  void DeviceTagChanged(int nodeID, int devIndex, const QString& tag);
  void MeasWindowCheckChanged(int nodeID, bool on, int devIndex);
  void LogWindowToggleRequested(int nodeID);
  void EngineMessage(const QString& text);
  void CaptionChanged();
  // The row menu is about to open: actions that depend on the row bring their state up to date.
  void RowMenuAboutToShow();

protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildActions();
  void ShowRowMenu(const QPoint& at);
  void WireEngine();
  void WireNetwork();
  void Tell(int kind, const QString& text);
  bool OpenPortForActivity();
  void UpdateActions();
  void DetectStarted(bool special);
  void DetectFinished(int count, bool cancelled, const QString& error);
  void AddFoundDevices(int count);
  void AskAbortDetection();
  void StartPolling();
  void StopPolling();
  void PollingProgress(int devIndex, int state);
  void BatchStarted(const QString& title, int progressMax, bool multi);
  void BatchEnded();
  void AskAbortBatch(THARTNetwork& sender, bool& enabledCancel);
  // An activity that ended because the port went away: the user hears it once, from the engine.
  static bool IsPortLost(const std::string& text);
  void CheckChanged(int row, bool on);
  void CellEdited(int row, TDeviceListColumn column, const QString& text);
  void WriteAddress(int row, int address, int conflictRow);
  void ReopenEditor(int row, TDeviceListColumn column, const QString& text);
  void DeviceChanged(THART_Generic& device);
  void EnterModemErrorMode(bool portVanished);
  void LeaveModemErrorMode();
  void ShowValues(int devIndex);
  void ProgWindowClosed(int devIndex);
  // The measured-value window of a row goes when its row is unchecked, when all of them close,
  // before a scan and in modem-error mode.
  void ReleaseMeasWindow(int devIndex);
  void ReleaseAllMeasWindows();
  TDevWindowPlace MeasWindowPlace(int devIndex) const;
  void ShowStatusWindow();

  EventLoop& loop_;
  int FMyID;
  QString FComNev;
  TLogModel& log_;
  TNodeNetworkSettingsHolder FMyNodeNetworkSettings;
  std::unique_ptr<LinePorts> ports_;
  std::unique_ptr<TComEngine> engine_;
  std::unique_ptr<THARTNetwork> FHartNetworks;
  TDeviceListRows rows_;
  DeviceTableModel* model_;
  QTableView* table_;
  QToolBar* toolbar_;
  QLabel* panels_[4];
  ScanningNetworkForm* scanning_;
  DeviceWaitingForm* batchWait_;
  bool multiBatch_ = false;  // the batch window waits for the multi-instrument batch
  bool batchRunning_ = false;
  bool FErrorModem = false;
  bool scanning_active_ = false;
  bool abortAsked_ = false;
  std::vector<TDevice> unsupported_;  // answered the running scan, not supported
  int FAktEditedDeviceIndex = -1;
  int FAktEditedOtherDevIndex = -1;
  // A programming window is open: it handles the command runs of its instrument.
  bool FProgWindowOpen = false;

  QAction* detect_;
  QAction* stopDetect_;
  QAction* polling_;
  QAction* nodeSettings_;
  QAction* deviceSettings_;
  QAction* connect_;
  QAction* disconnect_;
  QAction* logWindow_;
  QAction* clearCounters_;
  QAction* clearAllCounters_;
  QAction* measOn_;
  QAction* allMeasOn_;
  QAction* allMeasClose_;
  QAction* selectInvert_;
  QAction* showStatus_;
  NodeTrendActions* trendActions_ = nullptr;
};
