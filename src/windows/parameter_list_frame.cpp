/*
 * The table mirrors one parameter list. SetParameterHolder registers event links on that list, and
 * the list's add, delete, item-change and change events drive AddRow, Resynchronise and
 * ItemChanged, which fill every row through FillRow. ParamRows decides which items get a row at
 * the current user level and what the row shows. The updating_ flag is raised while this class
 * sets check states itself, so the tree's toggle callback does not write them back. Toggles made
 * while it is down, by the user or by SetRowChecked and the select actions, reach RowCheckToggled,
 * which updates the item and emits CheckedChanged.
 */
#include "windows/parameter_list_frame.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/format.h"
#include "windows/edit_parameter_dialog.h"
#include "windows/parameter_tree.h"
#include "windows/parameter_rows.h"
#include "windows/prompt_service.h"

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

ParameterListFrame::ParameterListFrame(QWidget* parent)
    : QWidget(parent), FUserSecurityLevel(ParamRows::kDefaultUserLevel) {
  tree_ = new ParameterTree({tr("P.No."), tr("Value"), tr("Units"), tr("Status")}, {360, 110, 70}, this);
  tree_->OnEdit = [this] { EditSelected(); };
  // The tree reports every check-state change, including those FillRow makes; the guard drops
  // those so filling a row does not feed its own check back into the item.
  tree_->OnCheckToggled = [this](QTreeWidgetItem* row) {
    if (!updating_) RowCheckToggled(row);
  };
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, &ParameterListFrame::ShowMenu);
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);

  // Created before UpdateActions runs at the end of the constructor, since UpdateActions and
  // SetGroupViewMode dereference actions_.
  actions_ = std::make_unique<ParameterTableActions>(this);
  const ParameterTableActions& a = *actions_;
  connect(a.SelectAll, &QAction::triggered, this, &ParameterListFrame::SelectAll);
  connect(a.DeselectAll, &QAction::triggered, this, &ParameterListFrame::DeselectAll);
  connect(a.SelectInvert, &QAction::triggered, this, &ParameterListFrame::SelectInvert);
  connect(a.OnlyParams, &QAction::triggered, this, [this] { OnlySelectGroup(ParamRows::grp_Parameters); });
  connect(a.OnlyInfo, &QAction::triggered, this, [this] { OnlySelectGroup(ParamRows::grp_Info); });
  connect(a.Edit, &QAction::triggered, this, &ParameterListFrame::EditSelected);
  connect(a.SetDefault, &QAction::triggered, this, [this] { ResetSelected(true); });
  connect(a.SetLast, &QAction::triggered, this, [this] { ResetSelected(false); });
  connect(a.GroupView, &QAction::triggered, this, [this](bool on) { SetGroupViewMode(on); });
  addActions({a.SelectAll, a.DeselectAll, a.SelectInvert, a.OnlyParams, a.OnlyInfo, a.Edit, a.SetDefault, a.SetLast, a.GroupView});
  // These two actions are created here but not connected or added to the widget; the owner
  // connects them.
  saveAction_ = new QAction(tr("Save to file..."), this);
  loadAction_ = new QAction(tr("Load from file..."), this);
  a.SelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  // With this context, Ctrl+A fires only while the focus is in this frame or its tree.
  a.SelectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  UpdateActions();
}

// Dropping the holder unregisters the event link, so the list stops calling lambdas that capture
// this frame.
ParameterListFrame::~ParameterListFrame() { SetParameterHolder(nullptr); }

void ParameterListFrame::SetParameterHolder(TParameterHolder* holder) {
  // The previous list is unregistered before the link is freed; otherwise it would keep calling
  // lambdas bound to this frame after the switch.
  if (FParameterHolder && FParamHolderEventsLink) FParameterHolder->Parameters().UnRegisterLink(FParamHolderEventsLink.get());
  FParamHolderEventsLink.reset();
  FParameterHolder = holder;
  if (holder) {
    FParamHolderEventsLink = std::make_unique<TParameterHolderEventLinks>();
    // One added item adds one row instead of a rebuild; a hidden item gets no row, but the actions
    // are still refreshed.
    FParamHolderEventsLink->OnAddItem = [this](TParameterItems&, int, TParameterItem& item) {
      if (ParamRows::Shown(item, FUserSecurityLevel)) AddRow(item);
      UpdateActions();
    };
    // A deletion reports only an index, so the rows are reconciled against the list rather than
    // looking up a single row.
    FParamHolderEventsLink->OnDelItem = [this](TParameterItems&, int) { Resynchronise(); };
    FParamHolderEventsLink->OnItemChanged = [this](TParameterItems&, int, TParameterItem& item) { ItemChanged(item); };
    FParamHolderEventsLink->OnChanged = [this](TParameterItems&) { Resynchronise(); };
    holder->Parameters().RegisterLink(FParamHolderEventsLink.get());
  }
  // Runs even for a null holder, which empties the table.
  Rebuild();
}

void ParameterListFrame::SetUserSecurityLevel(std::uint8_t level) {
  FUserSecurityLevel = level;
  Rebuild();
}

void ParameterListFrame::SetGroupViewMode(bool on) {
  FGroupViewModeOn = on;
  actions_->GroupView->setChecked(on);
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

QTreeWidget* ParameterListFrame::Tree() const { return tree_; }
int ParameterListFrame::RowCount() const { return tree_->RowCount(); }
QTreeWidgetItem* ParameterListFrame::RowOf(int number) const { return tree_->RowOf(number); }
int ParameterListFrame::NumberOf(const QTreeWidgetItem* row) { return ParameterTree::NumberOf(row); }
QString ParameterListFrame::ReadOnlyMarkOf(const QTreeWidgetItem* row) { return ParameterTree::ReadOnlyMarkOf(row); }
QString ParameterListFrame::ChangeMarkOf(const QTreeWidgetItem* row) { return ParameterTree::ChangeMarkOf(row); }

TParameterItem* ParameterListFrame::ItemOf(const QTreeWidgetItem* row) const {
  const int number = NumberOf(row);
  // Group rows have number -1 and map to no item; with no list, or a number the list lacks, the
  // result is also null.
  return FParameterHolder && number >= 0 ? FParameterHolder->Parameters().GetItemByPID(number) : nullptr;
}

void ParameterListFrame::Rebuild() {
  updating_ = true;
  tree_->ClearRows();
  if (FParameterHolder) {
    TParameterItems& items = FParameterHolder->Parameters();
    for (int i = 0; i < items.Count(); ++i)
      if (ParamRows::Shown(items[i], FUserSecurityLevel)) AddRow(items[i]);
  }
  // Every group is expanded after each rebuild, so groups the user collapsed open again.
  tree_->expandAll();
  updating_ = false;
  UpdateActions();
}

void ParameterListFrame::Resynchronise() {
  // Without a list there is nothing to reconcile, and Rebuild simply clears the table.
  if (!FParameterHolder) return Rebuild();
  updating_ = true;
  TParameterItems& items = FParameterHolder->Parameters();
  // First pass: rows whose item is gone or no longer shown are removed, and the others are
  // refilled in place. The second pass adds rows for shown items that still lack one.
  for (QTreeWidgetItem* row : tree_->Rows()) {
    TParameterItem* item = ItemOf(row);
    if (!item || !ParamRows::Shown(*item, FUserSecurityLevel))
      tree_->RemoveRow(row);
    else
      FillRow(row, *item);
  }
  for (int i = 0; i < items.Count(); ++i)
    if (ParamRows::Shown(items[i], FUserSecurityLevel) && !RowOf(items[i].ParameterNumberID())) AddRow(items[i]);
  tree_->expandAll();
  updating_ = false;
  UpdateActions();
}

// Three cases: a hidden item loses its row, an existing row is refilled, and a newly shown item
// gets a row. CheckedChanged is emitted in every case.
void ParameterListFrame::ItemChanged(TParameterItem& item) {
  QTreeWidgetItem* row = RowOf(item.ParameterNumberID());
  updating_ = true;
  if (!ParamRows::Shown(item, FUserSecurityLevel)) {
    if (row) tree_->RemoveRow(row);
  } else if (row) {
    FillRow(row, item);
    // FillRow only ever sets the change mark, so a marked row keeps its "*" until its item's
    // status becomes exactly "OK!".
    if (item.Status() == "OK!") ParameterTree::SetChangeMark(row, false);
  } else {
    AddRow(item);
  }
  updating_ = false;
  UpdateActions();
  emit CheckedChanged();
}

void ParameterListFrame::AddRow(TParameterItem& item) {
  // Called both from Rebuild, where the guard is already up, and from the add event, where it is
  // down; restoring the old value keeps the outer caller's guard in place.
  const bool was = updating_;
  updating_ = true;
  QTreeWidgetItem* row = tree_->NewRow(item.ParameterNumberID(), ParamRows::GroupOf(item), FGroupViewModeOn);
  FillRow(row, item);
  // Unlike FillRow, a new row takes the mark from ValueChanged in both directions.
  ParameterTree::SetChangeMark(row, item.ValueChanged());
  updating_ = was;
}

void ParameterListFrame::FillRow(QTreeWidgetItem* row, TParameterItem& item) {
  row->setCheckState(col_Number, item.Checked() ? Qt::Checked : Qt::Unchecked);
  row->setText(col_Number, Q(ParamRows::Caption(item)));
  row->setText(col_Value, Q(ParamRows::ValueText(item)));
  row->setText(col_Units, Q(item.ValueUnitDim()));
  const std::string status = ParamRows::StatusText(item);
  row->setText(col_Status, Q(status));
  row->setIcon(col_Number, FVisibleStatesImages ? ParameterTree::StateIcon(ParamRows::StateImage(item.StatusIndex())) : QIcon());
  ParameterTree::SetReadOnlyMark(row, Q(ParamRows::ReadOnlyMark(item, FUserSecurityLevel)));
  if (item.ValueChanged()) ParameterTree::SetChangeMark(row, true);
  // The row's position is stored in the item; indexFromItem gives the position within its parent,
  // so in group view this is the index inside its group.
  item.SetIndexID_SetByUser(tree_->indexFromItem(row).row());
  // Bold for a problem status or a change mark, red for a problem, and blue for service items
  // whatever their status. For example, status index 2 gives the "too small" text, which
  // StatusIsProblem flags, so the row turns bold red.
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

void ParameterListFrame::UpdateActions() {
  // Selection actions need any row. Edit and reset need editing switched on, a current item and a
  // status other than pstNotFound. Save needs at least one checked item in the whole list, shown
  // or not.
  const bool rows = RowCount() > 0;
  const ParameterTableActions& a = *actions_;
  for (QAction* action : {a.SelectAll, a.DeselectAll, a.SelectInvert, a.OnlyParams, a.OnlyInfo}) action->setEnabled(rows);
  TParameterItem* item = ItemOf(tree_->currentItem());
  const bool editable = FEditableParameters && item && ParamRows::MayCheckOrEdit(*item);
  for (QAction* action : {a.Edit, a.SetDefault, a.SetLast}) action->setEnabled(editable);
  saveAction_->setEnabled(FParameterHolder && FParameterHolder->Parameters().GetParamCheckedNum() > 0);
}

void ParameterListFrame::RowCheckToggled(QTreeWidgetItem* row) {
  TParameterItem* item = ItemOf(row);
  if (!item) return;
  const bool checked = row->checkState(col_Number) == Qt::Checked;
  // Checking an item the instrument lacks is undone under the guard, so the undo does not
  // re-enter; unchecking is always taken over.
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
  // Goes through the tree's check state, so the same refusal and item update apply as for a click;
  // a number without a row does nothing.
  if (QTreeWidgetItem* row = RowOf(number)) row->setCheckState(col_Number, checked ? Qt::Checked : Qt::Unchecked);
}

void ParameterListFrame::SelectRow(int number) {
  if (QTreeWidgetItem* row = RowOf(number)) tree_->setCurrentItem(row);
}

void ParameterListFrame::SelectAll() { tree_->SetAllChecked(true); }
void ParameterListFrame::DeselectAll() { tree_->SetAllChecked(false); }
void ParameterListFrame::SelectInvert() { tree_->InvertChecks(); }

// Rows of `group` are checked and every other item row is unchecked; each change passes through
// RowCheckToggled, so items the instrument lacks stay unchecked.
void ParameterListFrame::OnlySelectGroup(int group) {
  for (QTreeWidgetItem* row : tree_->Rows()) {
    TParameterItem* item = ItemOf(row);
    if (item) row->setCheckState(col_Number, ParamRows::GroupOf(*item) == group ? Qt::Checked : Qt::Unchecked);
  }
}

// Returns null silently when editing is off, there is no current item, or the item was not found;
// only the level or read-only refusal is shown to the user.
TParameterItem* ParameterListFrame::EditableSelected() {
  TParameterItem* item = ItemOf(tree_->currentItem());
  if (!FEditableParameters || !item || !ParamRows::MayCheckOrEdit(*item)) return nullptr;
  const std::string refusal = ParamRows::EditRefusal(*item, FUserSecurityLevel);
  if (refusal.empty()) return item;
  PromptService::Instance().Tell(PromptKind::Warning, Q(refusal), this);
  return nullptr;
}

void ParameterListFrame::EditSelected() {
  TParameterItem* item = EditableSelected();
  // Only one value dialog at a time; a second request while one is open is ignored.
  if (!item || dialog_) return;
  const int number = item->ParameterNumberID();
  auto* dialog = new EditParameterDialog(*item, this);
  dialog_ = dialog;
  // The dialog deletes itself on close, and the finished handler clears dialog_ so a later edit
  // can open a new one.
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
  // Status index -1 afterwards gives state image 0, and StatusText falls back to the item's own
  // status text.
  item->SetStatusIndex(-1);
}

void ParameterListFrame::ShowMenu(const QPoint& at) {
  // The menu appears only when there are rows; the requested point is relative to the tree's
  // viewport, hence the mapping from the viewport.
  if (RowCount() > 0) actions_->Popup(this, tree_->viewport()->mapToGlobal(at));
}
