#include "windows/parameter_list_frame.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/format.h"
#include "windows/edit_parameter_dialog.h"
#include "windows/parameter_rows.h"
#include "windows/prompt_service.h"

namespace {

constexpr int kNumberRole = Qt::UserRole + 1;  // parameter number (-1: group row)
constexpr int kReadOnlyRole = Qt::UserRole + 2;
constexpr int kChangeRole = Qt::UserRole + 3;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The state images: not checked yet, validated, ok, missing, (4 unused), out of range or wrong,
// (6 unused), read only, written.
QIcon StateImage(int index) {
  static const QColor kColours[] = {QColor(200, 200, 200), QColor(80, 160, 255), QColor(40, 170, 60),
                                    QColor(120, 120, 120), QColor(200, 200, 200), QColor(220, 50, 40),
                                    QColor(200, 200, 200), QColor(240, 170, 20), QColor(20, 120, 40)};
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(60, 60, 60));
  painter.setBrush(kColours[index >= 0 && index <= 8 ? index : 0]);
  painter.drawEllipse(1, 1, 10, 10);
  return QIcon(pixmap);
}

// The table: Enter edits the selected row.
class ParameterTree : public QTreeWidget {
public:
  using QTreeWidget::QTreeWidget;
  std::function<void()> OnEnter;

protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
        OnEnter) {
      OnEnter();
      return;
    }
    QTreeWidget::keyPressEvent(event);
  }
};

}  // namespace

ParameterListFrame::ParameterListFrame(QWidget* parent)
    : QWidget(parent), FUserSecurityLevel(ParamRows::kDefaultUserLevel) {
  auto* tree = new ParameterTree(this);
  tree_ = tree;
  tree_->setColumnCount(col_Count);
  tree_->setHeaderLabels({tr("P.No."), tr("Value"), tr("Units"), tr("Status")});
  tree_->setRootIsDecorated(true);
  tree_->setUniformRowHeights(true);
  tree_->setAlternatingRowColors(true);
  tree_->header()->setStretchLastSection(true);
  tree_->setColumnWidth(col_Number, 360);
  tree_->setColumnWidth(col_Value, 110);
  tree_->setColumnWidth(col_Units, 70);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  tree->OnEnter = [this] { EditSelected(); };
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, &ParameterListFrame::ShowMenu);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
    if (NumberOf(row) >= 0) EditSelected();
  });
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
    if (!updating_ && column == col_Number && NumberOf(row) >= 0) RowCheckToggled(row);
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);

  auto action = [this](const QString& text, auto slot) {
    auto* a = new QAction(text, this);
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    return a;
  };
  selectAll_ = action(tr("Select all"), [this] { SelectAll(); });
  deselectAll_ = action(tr("Deselect all"), [this] { DeselectAll(); });
  selectInvert_ = action(tr("Select invert"), [this] { SelectInvert(); });
  onlyParams_ = action(tr("Only select the parameters"), [this] { OnlySelectGroup(ParamRows::grp_Parameters); });
  onlyInfo_ = action(tr("Only select the Info parameters"), [this] { OnlySelectGroup(ParamRows::grp_Info); });
  edit_ = action(tr("Edit parameters"), [this] { EditSelected(); });
  setDefault_ = action(tr("Set to default value"), [this] { ResetSelected(true); });
  setLast_ = action(tr("Set to last value"), [this] { ResetSelected(false); });
  saveAction_ = new QAction(tr("Save to file..."), this);
  loadAction_ = new QAction(tr("Load from file..."), this);
  groupView_ = action(tr("Group view On"), [this](bool on) { SetGroupViewMode(on); });
  groupView_->setCheckable(true);
  groupView_->setChecked(true);
  selectAll_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  selectAll_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  UpdateActions();
}

ParameterListFrame::~ParameterListFrame() { SetParameterHolder(nullptr); }

void ParameterListFrame::SetParameterHolder(TParameterHolder* holder) {
  if (FParameterHolder && FParamHolderEventsLink) FParameterHolder->Parameters().UnRegisterLink(FParamHolderEventsLink.get());
  FParamHolderEventsLink.reset();
  FParameterHolder = holder;
  if (holder) {
    FParamHolderEventsLink = std::make_unique<TParameterHolderEventLinks>();
    FParamHolderEventsLink->OnAddItem = [this](TParameterItems&, int, TParameterItem& item) {
      if (ParamRows::Shown(item, FUserSecurityLevel)) AddRow(item);
      UpdateActions();
    };
    FParamHolderEventsLink->OnDelItem = [this](TParameterItems&, int) { Resynchronise(); };
    FParamHolderEventsLink->OnItemChanged = [this](TParameterItems&, int, TParameterItem& item) { ItemChanged(item); };
    FParamHolderEventsLink->OnChanged = [this](TParameterItems&) { Resynchronise(); };
    holder->Parameters().RegisterLink(FParamHolderEventsLink.get());
  }
  Rebuild();
}

void ParameterListFrame::SetUserSecurityLevel(std::uint8_t level) {
  FUserSecurityLevel = level;
  Rebuild();
}

void ParameterListFrame::SetGroupViewMode(bool on) {
  FGroupViewModeOn = on;
  groupView_->setChecked(on);
  Rebuild();
}

void ParameterListFrame::SetShowStatesImages(bool on) {
  FVisibleStatesImages = on;
  Rebuild();
}

void ParameterListFrame::SetEditableParameters(bool on) {
  FEditableParameters = on;
  UpdateActions();
}

void ParameterListFrame::SetFocusParameterListView() {
  if (isVisible() && isEnabled()) tree_->setFocus();
}

int ParameterListFrame::RowCount() const {
  int count = 0;
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) count += NumberOf(*it) >= 0 ? 1 : 0;
  return count;
}

QTreeWidgetItem* ParameterListFrame::RowOf(int number) const {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if (NumberOf(*it) == number) return *it;
  return nullptr;
}

int ParameterListFrame::NumberOf(const QTreeWidgetItem* row) {
  return row ? row->data(col_Number, kNumberRole).toInt() : -1;
}
QString ParameterListFrame::ReadOnlyMarkOf(const QTreeWidgetItem* row) {
  return row ? row->data(col_Number, kReadOnlyRole).toString() : QString();
}
QString ParameterListFrame::ChangeMarkOf(const QTreeWidgetItem* row) {
  return row ? row->data(col_Number, kChangeRole).toString() : QString();
}

TParameterItem* ParameterListFrame::ItemOf(const QTreeWidgetItem* row) const {
  const int number = NumberOf(row);
  return FParameterHolder && number >= 0 ? FParameterHolder->Parameters().GetItemByPID(number) : nullptr;
}

void ParameterListFrame::Rebuild() {
  updating_ = true;
  tree_->clear();
  for (auto& g : groups_) g = nullptr;
  if (FParameterHolder) {
    TParameterItems& items = FParameterHolder->Parameters();
    for (int i = 0; i < items.Count(); ++i)
      if (ParamRows::Shown(items[i], FUserSecurityLevel)) AddRow(items[i]);
  }
  tree_->expandAll();
  updating_ = false;
  UpdateActions();
}

void ParameterListFrame::Resynchronise() {
  if (!FParameterHolder) return Rebuild();
  updating_ = true;
  TParameterItems& items = FParameterHolder->Parameters();
  std::vector<QTreeWidgetItem*> rows;
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if (NumberOf(*it) >= 0) rows.push_back(*it);
  for (QTreeWidgetItem* row : rows) {
    TParameterItem* item = ItemOf(row);
    if (!item || !ParamRows::Shown(*item, FUserSecurityLevel))
      RemoveRow(row);
    else
      FillRow(row, *item);
  }
  for (int i = 0; i < items.Count(); ++i)
    if (ParamRows::Shown(items[i], FUserSecurityLevel) && !RowOf(items[i].ParameterNumberID())) AddRow(items[i]);
  tree_->expandAll();
  updating_ = false;
  UpdateActions();
}

void ParameterListFrame::ItemChanged(TParameterItem& item) {
  QTreeWidgetItem* row = RowOf(item.ParameterNumberID());
  updating_ = true;
  if (!ParamRows::Shown(item, FUserSecurityLevel)) {
    if (row) RemoveRow(row);
  } else if (row) {
    FillRow(row, item);
    if (item.Status() == "OK!") row->setData(col_Number, kChangeRole, QString());
  } else {
    AddRow(item);
  }
  updating_ = false;
  UpdateActions();
  emit CheckedChanged();
}

QTreeWidgetItem* ParameterListFrame::GroupRow(int group) {
  if (!groups_[group]) {
    auto* row = new QTreeWidgetItem;
    row->setText(col_Number, tr(ParamRows::GroupCaption(group)));
    row->setData(col_Number, kNumberRole, -1);
    row->setFlags(Qt::ItemIsEnabled);
    QFont font = row->font(col_Number);
    font.setBold(true);
    row->setFont(col_Number, font);
    // Groups keep their display order whatever order their first rows come in.
    int at = 0;
    for (int g = 0; g < group; ++g) at += groups_[g] ? 1 : 0;
    tree_->insertTopLevelItem(at, row);
    row->setExpanded(true);
    groups_[group] = row;
  }
  return groups_[group];
}

void ParameterListFrame::AddRow(TParameterItem& item) {
  const bool was = updating_;
  updating_ = true;
  auto* row = new QTreeWidgetItem;
  row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  if (FGroupViewModeOn)
    GroupRow(ParamRows::GroupOf(item))->addChild(row);
  else
    tree_->addTopLevelItem(row);
  FillRow(row, item);
  row->setData(col_Number, kChangeRole, item.ValueChanged() ? QStringLiteral("*") : QString());
  updating_ = was;
}

void ParameterListFrame::FillRow(QTreeWidgetItem* row, TParameterItem& item) {
  row->setData(col_Number, kNumberRole, item.ParameterNumberID());
  row->setCheckState(col_Number, item.Checked() ? Qt::Checked : Qt::Unchecked);
  row->setText(col_Number, Q(ParamRows::Caption(item)));
  row->setText(col_Value, Q(ParamRows::ValueText(item)));
  row->setText(col_Units, Q(item.ValueUnitDim()));
  const std::string status = ParamRows::StatusText(item);
  row->setText(col_Status, Q(status));
  row->setIcon(col_Number, FVisibleStatesImages ? StateImage(ParamRows::StateImage(item.StatusIndex())) : QIcon());
  row->setData(col_Number, kReadOnlyRole, Q(ParamRows::ReadOnlyMark(item, FUserSecurityLevel)));
  if (item.ValueChanged()) row->setData(col_Number, kChangeRole, QStringLiteral("*"));
  item.SetIndexID_SetByUser(tree_->indexFromItem(row).row());
  const bool problem = ParamRows::StatusIsProblem(status);
  for (int c = 0; c < col_Count; ++c) {
    QFont font = tree_->font();
    font.setBold(problem || ChangeMarkOf(row) == "*");
    row->setFont(c, font);
    QColor colour = problem ? QColor(Qt::red) : tree_->palette().color(QPalette::Text);
    if (item.ParamGroup() == pt_Service) colour = QColor(Qt::blue);
    row->setForeground(c, colour);
  }
}

void ParameterListFrame::RemoveRow(QTreeWidgetItem* row) {
  QTreeWidgetItem* parent = row->parent();
  delete row;
  if (parent && parent->childCount() == 0) {
    for (auto& g : groups_)
      if (g == parent) g = nullptr;
    delete parent;
  }
}

void ParameterListFrame::UpdateActions() {
  const bool rows = RowCount() > 0;
  for (QAction* a : {selectAll_, deselectAll_, selectInvert_, onlyParams_, onlyInfo_}) a->setEnabled(rows);
  TParameterItem* item = ItemOf(tree_->currentItem());
  const bool editable = FEditableParameters && item && ParamRows::MayCheckOrEdit(*item);
  for (QAction* a : {edit_, setDefault_, setLast_}) a->setEnabled(editable);
  saveAction_->setEnabled(FParameterHolder && FParameterHolder->Parameters().GetParamCheckedNum() > 0);
}

void ParameterListFrame::RowCheckToggled(QTreeWidgetItem* row) {
  TParameterItem* item = ItemOf(row);
  if (!item) return;
  const bool checked = row->checkState(col_Number) == Qt::Checked;
  if (checked && !ParamRows::MayCheckOrEdit(*item)) {
    updating_ = true;
    row->setCheckState(col_Number, Qt::Unchecked);
    updating_ = false;
    return;
  }
  item->SetChecked(checked);
  UpdateActions();
  emit CheckedChanged();
}

void ParameterListFrame::SetRowChecked(int number, bool checked) {
  if (QTreeWidgetItem* row = RowOf(number)) row->setCheckState(col_Number, checked ? Qt::Checked : Qt::Unchecked);
}

void ParameterListFrame::SelectRow(int number) {
  if (QTreeWidgetItem* row = RowOf(number)) tree_->setCurrentItem(row);
}

void ParameterListFrame::SelectAll() {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if (NumberOf(*it) >= 0) (*it)->setCheckState(col_Number, Qt::Checked);
}

void ParameterListFrame::DeselectAll() {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if (NumberOf(*it) >= 0) (*it)->setCheckState(col_Number, Qt::Unchecked);
}

void ParameterListFrame::SelectInvert() {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if (NumberOf(*it) >= 0)
      (*it)->setCheckState(col_Number, (*it)->checkState(col_Number) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void ParameterListFrame::OnlySelectGroup(int group) {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    TParameterItem* item = ItemOf(*it);
    if (item) (*it)->setCheckState(col_Number, ParamRows::GroupOf(*item) == group ? Qt::Checked : Qt::Unchecked);
  }
}

TParameterItem* ParameterListFrame::EditableSelected() {
  TParameterItem* item = ItemOf(tree_->currentItem());
  if (!FEditableParameters || !item || !ParamRows::MayCheckOrEdit(*item)) return nullptr;
  if (item->IsEditableMe(FUserSecurityLevel)) return item;
  const int number = item->ParameterNumberID();
  const QString text = item->ReadOnlyParameter()
                           ? Q(Format("The selected parameter (P%0.2d) is read only!", {number}))
                           : Q(Format("The selected parameters (P%0.2d) can not be edited!\r\nCheck your eligibility level!",
                                      {number}));
  PromptService::Instance().Tell(PromptKind::Warning, text, this);
  return nullptr;
}

void ParameterListFrame::EditSelected() {
  TParameterItem* item = EditableSelected();
  if (!item || dialog_) return;
  const int number = item->ParameterNumberID();
  auto* dialog = new EditParameterDialog(*item, this);
  dialog_ = dialog;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this, [this, number](int result) {
    dialog_ = nullptr;
    tree_->setFocus();
    if (result == QDialog::Accepted) emit ItemEdited(number);
  });
  dialog->open();
}

void ParameterListFrame::ResetSelected(bool toDefault) {
  TParameterItem* item = EditableSelected();
  if (!item) return;
  if (toDefault)
    item->ResetValueDefault();
  else
    item->ResetValueToLastOkValue();
  item->SetStatusIndex(-1);
}

void ParameterListFrame::ShowMenu(const QPoint& at) {
  if (RowCount() == 0) return;
  QMenu menu(this);
  menu.addActions({selectAll_, deselectAll_, selectInvert_});
  menu.addSeparator();
  menu.addActions({onlyParams_, onlyInfo_});
  menu.addSeparator();
  menu.addActions({edit_, setDefault_, setLast_});
  menu.addSeparator();
  menu.addAction(groupView_);
  menu.exec(tree_->viewport()->mapToGlobal(at));
}
