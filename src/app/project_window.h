#pragma once
// The project window ("Node list"): the program's networks and the instruments found on each,
// mirrored from what the main window tells it, as a tree (networks with their instruments) or as
// a list (one row per network). The tree's network items hold the networks' states; the list is
// built from them. It owns nothing; the user's actions (double click, check boxes, add and
// delete) go back to the main window, which decides.
#include <QWidget>

class QAction;
class QStackedWidget;
class QTableWidget;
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
  void UpdateNodeStatusID(int nodeID, const QString& status);
  void AddDeviceByNode(int nodeID, int devID, const QString& deviceName, bool enabled);
  void UpdateDeviceName(int nodeID, int devID, const QString& deviceName);
  bool DelAllDeviceByNode(int nodeID);
  void UpdateDeviceCheckedState(int nodeID, int devID, bool checked);
  void SetAddNetworkEnabled(bool on);

  // true: the tree shows; false: the list.
  void SetTreeViewMode(bool tree);
  bool TreeViewMode() const { return treeMode_; }

  QTreeWidget* Tree() const { return tree_; }
  QTableWidget* List() const { return list_; }
  QAction* DelNetworkAction() const { return del_; }
  QAction* DelAllNetworkAction() const { return delAll_; }
  QAction* DelSelectedNetworkAction() const { return delSelected_; }
  // Networks checked, as counted after the user last changed a check in the tree.
  int CheckedNetworkCount() const { return checkedCount_; }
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
  // "Del selected network": the checked networks, in list order.
  void DeleteSelectedNetworksRequested(const QList<int>& nodeIDs);
  void NodeCheckChanged(int nodeID, bool on);

protected:
  void changeEvent(QEvent* event) override;

private:
  void ItemChanged(QTreeWidgetItem* item);
  void ListItemChanged(int row);
  void RecountChecked();
  void RebuildList();
  void UpdateActions();
  int SelectedNodeID() const;

  QStackedWidget* views_;
  QTreeWidget* tree_;
  QTreeWidgetItem* root_;
  QTableWidget* list_;
  QAction* add_;
  QAction* del_;
  QAction* delAll_;
  QAction* delSelected_;
  bool updating_ = false;
  bool treeMode_ = true;
  int checkedCount_ = 0;
};
