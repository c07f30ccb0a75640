#pragma once
// The add-network and node-settings dialog: the port of the network (the demo line is always
// offered, with the serial ports the machine has), the engine's times and the scan options. It
// edits its own copy of a network settings holder; OK reserves nothing by itself, the caller
// decides. It is opened window-modal without a nested event loop; `finished` tells the result.
#include <QDialog>

#include <functional>

#include "network/node_network_settings_holder.h"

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
  static constexpr const char* kDemoPort = "demo";

  explicit AddNetworkDialog(QWidget* parent = nullptr);

  // The program-wide defaults (not owned).
  void SetDefaultNetworkSettings(TNodeNetworkSettingsHolder* defaults) { FDefaultNetworkSettings = defaults; }
  // Tells whether a port is used by another network of this program.
  void SetPortInUseQuery(std::function<bool(const std::string& port)> query) { portInUse_ = std::move(query); }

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
  // Rebuilds the port entries (demo line first).
  void RefreshPorts();

  std::string SelectedComPort() const { return FAktNetworkSettings.SelectedComPort(); }
  const TNodeNetworkSettingsHolder& NetworkSettings() const { return FAktNetworkSettings; }
  // The first port that no network uses (the demo line when all are used).
  std::string FirstUnusedPort() const;

  QComboBox* PortBox() const { return port_; }
  QSpinBox* TimeoutBox() const { return timeout_; }
  QCheckBox* SaveAsDefaultBox() const { return saveDefault_; }
  QCheckBox* EndAnswerAtLastByteBox() const { return endAtLastByte_; }
  QPushButton* MoreButton() const { return more_; }
  void Retranslate();

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

public slots:
  void accept() override;

private:
  void LoadControls();
  void UpdateMoreMode();
  void Accepted();

  int FAktNodeID = -1;
  TNodeNetworkSettingsHolder FAktNetworkSettings;
  TNodeNetworkSettingsHolder* FDefaultNetworkSettings = nullptr;
  std::string FBelepoComport;
  bool FSpecialDetectModeEnabledAndVisible = false;
  bool loading_ = false;
  std::function<bool(const std::string&)> portInUse_;

  QLabel* portLabel_;
  QComboBox* port_;
  QPushButton* refresh_;
  QLabel* timeoutLabel_;
  QSpinBox* timeout_;
  QLabel* timeoutUnit_;
  QPushButton* more_;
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
