#pragma once
// The project window ("Node list"): a tree of the program's networks and the instruments found on
// each, mirrored from what the main window tells it. It owns nothing; the user's actions (double
// click, check boxes, add and delete) go back to the main window, which decides.
#include <QWidget>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

class ProjectWindow : public QWidget {
  Q_OBJECT
public:
  explicit ProjectWindow(QWidget* parent = nullptr);

  void AddNode(int nodeID, const QString& port, bool enabled, int deviceNum);
  bool DelNodeID(int nodeID);
  void UpdateNodePortNevID(int nodeID, const QString& port);
  void UpdateNodeEnabledStateID(int nodeID, bool enabled);
  void UpdateNodeDeviceNumID(int nodeID, int deviceNum);
  void AddDeviceByNode(int nodeID, int devID, const QString& deviceName, bool enabled);
  void UpdateDeviceName(int nodeID, int devID, const QString& deviceName);
  bool DelAllDeviceByNode(int nodeID);
  void UpdateDeviceCheckedState(int nodeID, int devID, bool checked);
  void SetAddNetworkEnabled(bool on);

  QTreeWidget* Tree() const { return tree_; }
  QTreeWidgetItem* NodeItem(int nodeID) const;
  static QString NodeCaption(int nodeID, const QString& port);
  static QString DeviceCaption(int devID, const QString& name);
  void Retranslate();

signals:
  void NodeDoubleClicked(int nodeID);
  void DeviceCheckChanged(int nodeID, int devID, bool on);
  void AddNetworkRequested();
  void DeleteNetworkRequested(int nodeID);
  void DeleteAllNetworksRequested();

protected:
  void changeEvent(QEvent* event) override;

private:
  void ItemChanged(QTreeWidgetItem* item);
  void UpdateActions();

  QTreeWidget* tree_;
  QTreeWidgetItem* root_;
  QAction* add_;
  QAction* del_;
  QAction* delAll_;
  bool updating_ = false;
};
