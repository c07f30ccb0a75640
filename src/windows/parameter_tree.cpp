/*
 * A QTreeWidget that keeps parameter rows findable by the number stored in a custom data role on
 * column 0, with the read-only and change marks held in two further roles. Group caption rows are
 * made on demand by GroupRow and cached in groups_, and RemoveRow and ClearRows keep that cache in
 * step when rows are deleted. Rows, RowCount and RowOf scan every item on each call, so their cost
 * grows with the row count. Edits and check changes are passed out through the OnEdit and
 * OnCheckToggled callbacks, and ParameterTableActions builds the shared popup menu.
 */
#include "windows/parameter_tree.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QKeyEvent>
#include <QPainter>

namespace {
// Roles above Qt::UserRole do not clash with Qt's own roles; all three are stored on column 0.
constexpr int kNumberRole = Qt::UserRole + 1;  // parameter number (-1: group row)
constexpr int kReadOnlyRole = Qt::UserRole + 2;
constexpr int kChangeRole = Qt::UserRole + 3;
}  // namespace

ParameterTree::ParameterTree(const QStringList& headers, const QList<int>& widths, QWidget* parent) : QTreeWidget(parent) {
  // The header list sets the column count; `widths` may name fewer columns, the others keep Qt's
  // default width and the last one stretches.
  setColumnCount(static_cast<int>(headers.size()));
  setHeaderLabels(headers);
  for (int c = 0; c < widths.size(); ++c) setColumnWidth(c, widths[c]);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setAlternatingRowColors(true);
  header()->setStretchLastSection(true);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // Double clicks on group rows are ignored; nothing happens until OnEdit is set.
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
    if (NumberOf(row) >= 0 && OnEdit) OnEdit();
  });
  // itemChanged fires for any data change of a row, fonts and colours included, not only for
  // checks; only column 0 of parameter rows is passed on, so a receiver has to tell its own edits
  // apart.
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
    if (column == 0 && NumberOf(row) >= 0 && OnCheckToggled) OnCheckToggled(row);
  });
}

void ParameterTree::keyPressEvent(QKeyEvent* event) {
  // Unlike the double click, Enter does not check the current row, so the receiver must. Other
  // keys go to the base class for navigation.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier && OnEdit) {
    OnEdit();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

int ParameterTree::NumberOf(const QTreeWidgetItem* row) {
  // isValid tells a row that never got a number apart from number 0; a null row also gives -1.
  return row && row->data(0, kNumberRole).isValid() ? row->data(0, kNumberRole).toInt() : -1;
}
QString ParameterTree::ReadOnlyMarkOf(const QTreeWidgetItem* row) {
  return row ? row->data(0, kReadOnlyRole).toString() : QString();
}
QString ParameterTree::ChangeMarkOf(const QTreeWidgetItem* row) {
  return row ? row->data(0, kChangeRole).toString() : QString();
}
void ParameterTree::SetReadOnlyMark(QTreeWidgetItem* row, const QString& mark) { row->setData(0, kReadOnlyRole, mark); }
void ParameterTree::SetChangeMark(QTreeWidgetItem* row, bool changed) {
  row->setData(0, kChangeRole, changed ? QStringLiteral("*") : QString());
}

// The state images: not checked yet, validated, ok, missing, (4 unused), out of range or wrong,
// (6 unused), read only, written.
QIcon ParameterTree::StateIcon(int index) {
  // Nine colours for indexes 0 to 8; any other index falls back to the first.
  static const QColor kColours[] = {QColor(200, 200, 200), QColor(80, 160, 255), QColor(40, 170, 60),
                                    QColor(120, 120, 120), QColor(200, 200, 200), QColor(220, 50, 40),
                                    QColor(200, 200, 200), QColor(240, 170, 20), QColor(20, 120, 40)};
  QPixmap pixmap(12, 12);
  // The transparent fill leaves only the circle visible.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(60, 60, 60));
  painter.setBrush(kColours[index >= 0 && index <= 8 ? index : 0]);
  painter.drawEllipse(1, 1, 10, 10);
  return QIcon(pixmap);
}

std::vector<QTreeWidgetItem*> ParameterTree::Rows() const {
  std::vector<QTreeWidgetItem*> rows;
  // QTreeWidgetItemIterator walks depth first, so the rows under a caption follow it directly; the
  // const_cast is needed because the iterator takes a non-const tree.
  for (QTreeWidgetItemIterator it(const_cast<ParameterTree*>(this)); *it; ++it)
    if (NumberOf(*it) >= 0) rows.push_back(*it);
  return rows;
}

// Builds the whole row list just to count it.
int ParameterTree::RowCount() const { return static_cast<int>(Rows().size()); }

QTreeWidgetItem* ParameterTree::RowOf(int number) const {
  for (QTreeWidgetItemIterator it(const_cast<ParameterTree*>(this)); *it; ++it)
    if (NumberOf(*it) == number) return *it;
  return nullptr;
}

QTreeWidgetItem* ParameterTree::GroupRow(int group) {
  // GroupRow trusts its caller for the range of `group`; NewRow checks it.
  if (!groups_[group]) {
    auto* row = new QTreeWidgetItem;
    row->setText(0, tr(ParamRows::GroupCaption(group)));
    row->setData(0, kNumberRole, -1);
    // Enabled only: a caption row can be neither selected nor checked.
    row->setFlags(Qt::ItemIsEnabled);
    QFont font = row->font(0);
    font.setBold(true);
    row->setFont(0, font);
    // Groups keep their display order whatever order their first rows come in.
    int at = 0;
    // Example: with captions for groups 0 and 3 present, a new group 2 counts one earlier caption
    // and goes in at index 1, before group 3. Captions thus always hold the first top-level
    // places, ahead of ungrouped rows, which are appended.
    for (int g = 0; g < group; ++g) at += groups_[g] ? 1 : 0;
    insertTopLevelItem(at, row);
    row->setExpanded(true);
    groups_[group] = row;
  }
  return groups_[group];
}

QTreeWidgetItem* ParameterTree::NewRow(int number, int group, bool grouped) {
  auto* row = new QTreeWidgetItem;
  row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  row->setData(0, kNumberRole, number);
  // A group out of range, or grouped set to false, puts the row at the top level.
  if (grouped && group >= 0 && group < ParamRows::grp_Count)
    GroupRow(group)->addChild(row);
  else
    addTopLevelItem(row);
  return row;
}

void ParameterTree::RemoveRow(QTreeWidgetItem* row) {
  QTreeWidgetItem* parent = row->parent();
  delete row;
  // The cache entry is nulled before the caption is deleted, so a later row of that group builds a
  // new caption instead of using a deleted one.
  if (parent && parent->childCount() == 0) {
    for (auto& g : groups_)
      if (g == parent) g = nullptr;
    delete parent;
  }
}

void ParameterTree::SetAllChecked(bool checked) {
  // Each setCheckState emits itemChanged, so OnCheckToggled runs once for every row.
  for (QTreeWidgetItem* row : Rows()) row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void ParameterTree::InvertChecks() {
  for (QTreeWidgetItem* row : Rows()) row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void ParameterTree::ClearRows() {
  clear();
  // clear() deletes every item, captions included, so the cached pointers must be dropped.
  for (auto& g : groups_) g = nullptr;
}

ParameterTableActions::ParameterTableActions(QWidget* owner) {
  // The actions are children of `owner`, which deletes them; their texts are translated in the
  // "ParameterTree" context.
  auto make = [owner](const char* text) { return new QAction(QCoreApplication::translate("ParameterTree", text), owner); };
  SelectAll = make("Select all");
  DeselectAll = make("Deselect all");
  SelectInvert = make("Select invert");
  OnlyParams = make("Only select the parameters");
  OnlyInfo = make("Only select the Info parameters");
  Edit = make("Edit parameters");
  SetDefault = make("Set to default value");
  SetLast = make("Set to last value");
  GroupView = make("Group view On");
  GroupView->setCheckable(true);
  // Starts checked, matching the grouped display that tables start with.
  GroupView->setChecked(true);
}

void ParameterTableActions::Popup(QWidget* owner, const QPoint& globalAt) const {
  // The menu lives only for this call: exec blocks until it closes, and the actions outlive it
  // because their owner holds them.
  QMenu menu(owner);
  menu.addActions({SelectAll, DeselectAll, SelectInvert});
  menu.addSeparator();
  menu.addActions({OnlyParams, OnlyInfo});
  menu.addSeparator();
  menu.addActions({Edit, SetDefault, SetLast});
  menu.addSeparator();
  menu.addAction(GroupView);
  menu.exec(globalAt);
}
