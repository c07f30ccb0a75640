/*
 * Shows the networks and their instruments either as a tree under one root item or as a table with
 * one row per network, switched through a stacked widget. The tree is the store: each item keeps
 * its kind, network number, port, device count and status in item data roles, and RebuildList
 * copies the network items into the table after each change. Changes made in code set updating_ so
 * that the item-changed handlers do not report them back as user edits. A user's check is emitted
 * as NodeCheckChanged or DeviceCheckChanged, and a network check made in either view is mirrored
 * to the other. The four actions share both views' context menus, and UpdateActions enables them
 * from the selection and checkedCount_.
 */
#include "app/project_window.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The roles start above Qt::UserRole; the network number is stored on tree items of both network
// and device kind and on the first cell of each table row.
enum ItemRole { kKindRole = Qt::UserRole + 1, kNodeRole, kDevRole, kPortRole, kDevNumRole, kStatusRole };
enum ItemKind { kRoot, kNode, kDevice };
// Table columns; lc_Count is both the column count and the size of the text array in RebuildList.
enum ListColumn { lc_No, lc_Port, lc_DeviceNum, lc_Status, lc_Count };
}  // namespace

ProjectWindow::ProjectWindow(QWidget* parent) : QWidget(parent) {
  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The root is the only top-level item; every network item is its child, and the table rows
  // follow their order.
  root_ = new QTreeWidgetItem(tree_);
  root_->setData(0, kKindRole, kRoot);
  root_->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
  root_->setExpanded(true);

  list_ = new QTableWidget(0, lc_Count, this);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  // Each row is the font's height plus 6 pixels, e.g. 22 with a 16-pixel font.
  list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  list_->horizontalHeader()->setMinimumSectionSize(40);
  list_->setColumnWidth(lc_No, 68);
  list_->setColumnWidth(lc_Port, 55);
  list_->setColumnWidth(lc_DeviceNum, 75);
  list_->horizontalHeader()->setStretchLastSection(true);

  views_ = new QStackedWidget(this);
  views_->addWidget(tree_);
  views_->addWidget(list_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(views_);

  add_ = new QAction(this);
  del_ = new QAction(this);
  delAll_ = new QAction(this);
  delSelected_ = new QAction(this);
  // Add starts disabled until SetAddNetworkEnabled turns it on; the other actions follow
  // UpdateActions.
  add_->setEnabled(false);
  tree_->addActions({add_, del_, delAll_, delSelected_});
  list_->addActions({add_, del_, delAll_, delSelected_});
  connect(add_, &QAction::triggered, this, &ProjectWindow::AddNetworkRequested);
  connect(del_, &QAction::triggered, this, [this] {
    const int id = SelectedNodeID();
    if (id >= 0) emit DeleteNetworkRequested(id);
  });
  connect(delAll_, &QAction::triggered, this, &ProjectWindow::DeleteAllNetworksRequested);
  // Collects the numbers of the checked network items; when none are checked, nothing is emitted.
  connect(delSelected_, &QAction::triggered, this, [this] {
    QList<int> ids;
    for (int i = 0; i < root_->childCount(); ++i)
      if (root_->child(i)->checkState(0) == Qt::Checked) ids << root_->child(i)->data(0, kNodeRole).toInt();
    if (!ids.isEmpty()) emit DeleteSelectedNetworksRequested(ids);
  });
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { ItemChanged(item); });
  // Only the first column has a check box, so changes in the other cells are ignored.
  connect(list_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (item->column() == lc_No) ListItemChanged(item->row());
  });
  connect(list_, &QTableWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  // A double click on any cell of a row reports that row's network.
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    if (QTableWidgetItem* item = list_->item(row, lc_No)) emit NodeDoubleClicked(item->data(kNodeRole).toInt());
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
  // Only network items react; a double click on the root or on an instrument emits nothing.
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    if (item->data(0, kKindRole).toInt() == kNode) emit NodeDoubleClicked(item->data(0, kNodeRole).toInt());
  });
  resize(220, 300);
  Retranslate();
  UpdateActions();
}

void ProjectWindow::Retranslate() {
  setWindowTitle(tr("Node list"));
  // Renaming the root raises itemChanged; the flag keeps ItemChanged from treating that as a
  // check.
  updating_ = true;
  root_->setText(0, tr("HOST PC"));
  updating_ = false;
  add_->setText(tr("Add network"));
  del_->setText(tr("Del network"));
  delAll_->setText(tr("Del all network"));
  delSelected_->setText(tr("Del selected network"));
  list_->setHorizontalHeaderLabels({tr("No."), tr("Port"), tr("Device Num."), tr("Status")});
}

void ProjectWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) Retranslate();
  QWidget::changeEvent(event);
}

// Two-digit, zero-padded number: network 3 on port COM4 reads "Node 03 [COM4]".
QString ProjectWindow::NodeCaption(int nodeID, const QString& port) {
  return QStringLiteral("Node %1 [%2]").arg(nodeID, 2, 10, QLatin1Char('0')).arg(port);
}

// Device numbers count from zero but are shown from one: device 0 named Level reads "1 [Level]".
QString ProjectWindow::DeviceCaption(int devID, const QString& name) {
  return QStringLiteral("%1 [%2]").arg(devID + 1).arg(name);
}

// A linear search over the root's children. With duplicate numbers the first match wins, and the
// result is nullptr when the number is absent, which every caller checks.
QTreeWidgetItem* ProjectWindow::NodeItem(int nodeID) const {
  for (int i = 0; i < root_->childCount(); ++i)
    if (root_->child(i)->data(0, kNodeRole).toInt() == nodeID) return root_->child(i);
  return nullptr;
}

// Adds the network checked or unchecked without emitting a check change, then rebuilds the table;
// a duplicate number is not refused.
void ProjectWindow::AddNode(int nodeID, const QString& port, bool enabled, int deviceNum) {
  updating_ = true;
  auto* item = new QTreeWidgetItem(root_);
  item->setData(0, kKindRole, kNode);
  item->setData(0, kNodeRole, nodeID);
  item->setData(0, kPortRole, port);
  item->setData(0, kDevNumRole, deviceNum);
  item->setText(0, NodeCaption(nodeID, port));
  item->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(0, enabled ? Qt::Checked : Qt::Unchecked);
  root_->setExpanded(true);
  updating_ = false;
  RebuildList();
}

bool ProjectWindow::DelNodeID(int nodeID) {
  QTreeWidgetItem* item = NodeItem(nodeID);
  if (!item) return false;
  delete item;  // with its instruments
  // The count is redone before the rebuild so that Del selected network reflects the removed
  // check.
  RecountChecked();
  RebuildList();
  return true;
}

void ProjectWindow::UpdateNodePortNevID(int nodeID, const QString& port) {
  QTreeWidgetItem* item = NodeItem(nodeID);
  if (!item) return;
  updating_ = true;
  item->setData(0, kPortRole, port);
  item->setText(0, NodeCaption(nodeID, port));
  updating_ = false;
  RebuildList();
}

// The status is shown only in the table's Status column.
void ProjectWindow::UpdateNodeStatusID(int nodeID, const QString& status) {
  QTreeWidgetItem* item = NodeItem(nodeID);
  if (!item) return;
  updating_ = true;
  item->setData(0, kStatusRole, status);
  updating_ = false;
  RebuildList();
}

void ProjectWindow::UpdateNodeEnabledStateID(int nodeID, bool enabled) {
  QTreeWidgetItem* item = NodeItem(nodeID);
  if (!item) return;
  updating_ = true;
  item->setCheckState(0, enabled ? Qt::Checked : Qt::Unchecked);
  updating_ = false;
  RebuildList();
}

void ProjectWindow::UpdateNodeDeviceNumID(int nodeID, int deviceNum) {
  QTreeWidgetItem* item = NodeItem(nodeID);
  if (!item) return;
  updating_ = true;
  item->setData(0, kDevNumRole, deviceNum);
  // The count also becomes the item's tooltip, which AddNode does not set.
  item->setToolTip(0, tr("Devices: %1").arg(deviceNum));
  updating_ = false;
  RebuildList();
}

// Instruments live only in the tree; the table is not rebuilt because it lists networks alone.
void ProjectWindow::AddDeviceByNode(int nodeID, int devID, const QString& deviceName, bool enabled) {
  QTreeWidgetItem* node = NodeItem(nodeID);
  if (!node) return;
  updating_ = true;
  auto* item = new QTreeWidgetItem(node);
  item->setData(0, kKindRole, kDevice);
  item->setData(0, kNodeRole, nodeID);
  item->setData(0, kDevRole, devID);
  item->setText(0, DeviceCaption(devID, deviceName));
  item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(0, enabled ? Qt::Checked : Qt::Unchecked);
  node->setExpanded(true);
  updating_ = false;
}

// Renames every instrument item with that number under the network; an unknown network does
// nothing.
void ProjectWindow::UpdateDeviceName(int nodeID, int devID, const QString& deviceName) {
  QTreeWidgetItem* node = NodeItem(nodeID);
  for (int i = 0; node && i < node->childCount(); ++i)
    if (node->child(i)->data(0, kDevRole).toInt() == devID) {
      updating_ = true;
      node->child(i)->setText(0, DeviceCaption(devID, deviceName));
      updating_ = false;
    }
}

bool ProjectWindow::DelAllDeviceByNode(int nodeID) {
  QTreeWidgetItem* node = NodeItem(nodeID);
  if (!node) return false;
  // takeChildren detaches the items and qDeleteAll frees them; the count is then set to 0, which
  // also rebuilds the table.
  qDeleteAll(node->takeChildren());
  UpdateNodeDeviceNumID(nodeID, 0);
  return true;
}

void ProjectWindow::UpdateDeviceCheckedState(int nodeID, int devID, bool checked) {
  QTreeWidgetItem* node = NodeItem(nodeID);
  for (int i = 0; node && i < node->childCount(); ++i) {
    QTreeWidgetItem* item = node->child(i);
    if (item->data(0, kDevRole).toInt() != devID) continue;
    // An item already in the requested state returns at once; otherwise it is set with the flag
    // on, so no DeviceCheckChanged goes back out.
    if ((item->checkState(0) == Qt::Checked) == checked) return;
    updating_ = true;
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
  }
}

void ProjectWindow::SetAddNetworkEnabled(bool on) { add_->setEnabled(on); }

// Reacts only to user edits. A network's check also rebuilds the table so that its first cell
// follows, and every change recounts the checked networks.
void ProjectWindow::ItemChanged(QTreeWidgetItem* item) {
  if (updating_) return;
  const bool on = item->checkState(0) == Qt::Checked;
  switch (item->data(0, kKindRole).toInt()) {
    case kDevice:
      emit DeviceCheckChanged(item->data(0, kNodeRole).toInt(), item->data(0, kDevRole).toInt(), on);
      break;
    case kNode:
      emit NodeCheckChanged(item->data(0, kNodeRole).toInt(), on);
      RebuildList();
      break;
    default: break;
  }
  RecountChecked();
}

// A table check is copied onto the network item under the flag, so ItemChanged stays silent and
// the signal is emitted once, here. A cell whose state already matches the tree does nothing.
void ProjectWindow::ListItemChanged(int row) {
  if (updating_) return;
  QTableWidgetItem* cell = list_->item(row, lc_No);
  QTreeWidgetItem* node = cell ? NodeItem(cell->data(kNodeRole).toInt()) : nullptr;
  const bool on = cell && cell->checkState() == Qt::Checked;
  if (!node || (node->checkState(0) == Qt::Checked) == on) return;
  updating_ = true;
  node->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  updating_ = false;
  emit NodeCheckChanged(cell->data(kNodeRole).toInt(), on);
  RecountChecked();
}

void ProjectWindow::RecountChecked() {
  checkedCount_ = 0;
  // Counts only network items; the checks on instruments are not included.
  for (int i = 0; i < root_->childCount(); ++i) checkedCount_ += root_->child(i)->checkState(0) == Qt::Checked;
  UpdateActions();
}

// Sizes the table to the number of networks and reuses existing cells, setting text only where it
// differs; the whole pass runs under the flag, including the check copied into the first cell.
void ProjectWindow::RebuildList() {
  updating_ = true;
  list_->setRowCount(root_->childCount());
  for (int row = 0; row < root_->childCount(); ++row) {
    const QTreeWidgetItem* node = root_->child(row);
    const int id = node->data(0, kNodeRole).toInt();
    // Texts in column order; e.g. network 7 shows "Node 07" in the first cell, without the port
    // suffix the tree uses.
    const QString texts[lc_Count] = {QStringLiteral("Node %1").arg(id, 2, 10, QLatin1Char('0')),
                                     node->data(0, kPortRole).toString(),
                                     QString::number(node->data(0, kDevNumRole).toInt()),
                                     node->data(0, kStatusRole).toString()};
    for (int column = 0; column < lc_Count; ++column) {
      QTableWidgetItem* cell = list_->item(row, column);
      if (!cell) {
        cell = new QTableWidgetItem;
        list_->setItem(row, column, cell);
      }
      if (cell->text() != texts[column]) cell->setText(texts[column]);
    }
    QTableWidgetItem* first = list_->item(row, lc_No);
    first->setData(kNodeRole, id);
    first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
    first->setCheckState(node->checkState(0));
  }
  updating_ = false;
  UpdateActions();
}

// The table is rebuilt before it can become visible, so it matches the tree at the switch.
void ProjectWindow::SetTreeViewMode(bool tree) {
  treeMode_ = tree;
  RebuildList();
  views_->setCurrentWidget(tree ? static_cast<QWidget*>(tree_) : list_);
  UpdateActions();
}

// In table mode, the row of the first selected cell gives the network from its first-column cell.
// In tree mode only a current network item counts, so a selected instrument or the root yields -1.
int ProjectWindow::SelectedNodeID() const {
  if (!treeMode_) {
    const QList<QTableWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return -1;
    const QTableWidgetItem* cell = list_->item(selected.first()->row(), lc_No);
    return cell ? cell->data(kNodeRole).toInt() : -1;
  }
  const QTreeWidgetItem* item = tree_->currentItem();
  return item && item->data(0, kKindRole).toInt() == kNode ? item->data(0, kNodeRole).toInt() : -1;
}

// Del network needs a network selected in the current view, Del all network needs any network, and
// Del selected network needs at least one checked network.
void ProjectWindow::UpdateActions() {
  const bool any = root_->childCount() > 0;
  del_->setEnabled(any && SelectedNodeID() >= 0);
  delAll_->setEnabled(any);
  delSelected_->setEnabled(any && checkedCount_ != 0);
}
