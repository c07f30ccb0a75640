#include "app/project_window.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
enum ItemRole { kKindRole = Qt::UserRole + 1, kNodeRole, kDevRole };
enum ItemKind { kRoot, kNode, kDevice };
}  // namespace

ProjectWindow::ProjectWindow(QWidget* parent) : QWidget(parent) {
  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
  root_ = new QTreeWidgetItem(tree_);
  root_->setData(0, kKindRole, kRoot);
  root_->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
  root_->setExpanded(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);

  add_ = new QAction(this);
  del_ = new QAction(this);
  delAll_ = new QAction(this);
  add_->setEnabled(false);
  tree_->addActions({add_, del_, delAll_});
  connect(add_, &QAction::triggered, this, &ProjectWindow::AddNetworkRequested);
  connect(del_, &QAction::triggered, this, [this] {
    QTreeWidgetItem* item = tree_->currentItem();
    if (item && item->data(0, kKindRole).toInt() == kNode) emit DeleteNetworkRequested(item->data(0, kNodeRole).toInt());
  });
  connect(delAll_, &QAction::triggered, this, &ProjectWindow::DeleteAllNetworksRequested);
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { ItemChanged(item); });
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    if (item->data(0, kKindRole).toInt() == kNode) emit NodeDoubleClicked(item->data(0, kNodeRole).toInt());
  });
  resize(220, 300);
  Retranslate();
  UpdateActions();
}

void ProjectWindow::Retranslate() {
  setWindowTitle(tr("Node list"));
  updating_ = true;
  root_->setText(0, tr("HOST PC"));
  updating_ = false;
  add_->setText(tr("Add network"));
  del_->setText(tr("Del network"));
  delAll_->setText(tr("Del all network"));
}

void ProjectWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) Retranslate();
  QWidget::changeEvent(event);
}

QString ProjectWindow::NodeCaption(int nodeID, const QString& port) {
  return QStringLiteral("Node %1 [%2]").arg(nodeID, 2, 10, QLatin1Char('0')).arg(port);
}

QString ProjectWindow::DeviceCaption(int devID, const QString& name) {
  return QStringLiteral("%1 [%2]").arg(devID + 1).arg(name);
}

QTreeWidgetItem* ProjectWindow::NodeItem(int nodeID) const {
  for (int i = 0; i < root_->childCount(); ++i)
    if (root_->child(i)->data(0, kNodeRole).toInt() == nodeID) return root_->child(i);
  return nullptr;
}

void ProjectWindow::AddNode(int nodeID, const QString& port, bool enabled, int) {
  updating_ = true;
  auto* item = new QTreeWidgetItem(root_);
  item->setData(0, kKindRole, kNode);
  item->setData(0, kNodeRole, nodeID);
  item->setText(0, NodeCaption(nodeID, port));
  item->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(0, enabled ? Qt::Checked : Qt::Unchecked);
  root_->setExpanded(true);
  updating_ = false;
  UpdateActions();
}

bool ProjectWindow::DelNodeID(int nodeID) {
  QTreeWidgetItem* item = NodeItem(nodeID);
  if (!item) return false;
  delete item;
  UpdateActions();
  return true;
}

void ProjectWindow::UpdateNodePortNevID(int nodeID, const QString& port) {
  if (QTreeWidgetItem* item = NodeItem(nodeID)) item->setText(0, NodeCaption(nodeID, port));
}

void ProjectWindow::UpdateNodeEnabledStateID(int nodeID, bool enabled) {
  QTreeWidgetItem* item = NodeItem(nodeID);
  if (!item) return;
  updating_ = true;
  item->setCheckState(0, enabled ? Qt::Checked : Qt::Unchecked);
  updating_ = false;
}

void ProjectWindow::UpdateNodeDeviceNumID(int nodeID, int deviceNum) {
  if (QTreeWidgetItem* item = NodeItem(nodeID)) item->setToolTip(0, tr("Devices: %1").arg(deviceNum));
}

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
  qDeleteAll(node->takeChildren());
  UpdateNodeDeviceNumID(nodeID, 0);
  return true;
}

void ProjectWindow::UpdateDeviceCheckedState(int nodeID, int devID, bool checked) {
  QTreeWidgetItem* node = NodeItem(nodeID);
  for (int i = 0; node && i < node->childCount(); ++i) {
    QTreeWidgetItem* item = node->child(i);
    if (item->data(0, kDevRole).toInt() != devID) continue;
    if ((item->checkState(0) == Qt::Checked) == checked) return;
    updating_ = true;
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
  }
}

void ProjectWindow::SetAddNetworkEnabled(bool on) { add_->setEnabled(on); }

void ProjectWindow::ItemChanged(QTreeWidgetItem* item) {
  if (updating_) return;
  if (item->data(0, kKindRole).toInt() == kDevice)
    emit DeviceCheckChanged(item->data(0, kNodeRole).toInt(), item->data(0, kDevRole).toInt(),
                            item->checkState(0) == Qt::Checked);
}

void ProjectWindow::UpdateActions() {
  QTreeWidgetItem* item = tree_->currentItem();
  del_->setEnabled(item && item->data(0, kKindRole).toInt() == kNode);
  delAll_->setEnabled(root_->childCount() > 0);
}
