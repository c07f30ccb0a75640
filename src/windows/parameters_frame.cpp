/*
 * Shows the parameter list of a TParameterHolder in a ParameterTree with Get, Send, Load default,
 * Load and Save buttons and a popup menu. Rebuild fills the tree from the holder's used items that
 * are visible at the user level, and a link registered on the list sends each item change to
 * ItemChanged, which refreshes that row. The updating_ flag is set around the frame's own row
 * edits so neither the tree's check callback nor ItemChanged reacts to them. Get, Send and Load
 * default only mark items and emit signals; saving and loading go through FParameterSaveAndLoader,
 * and dialog answers are guarded with QPointer.
 */
#include "windows/parameters_frame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/format.h"
#include "devices/hart_qor_generic.h"
#include "windows/file_name_prompt.h"
#include "windows/parameter_edit_form.h"
#include "windows/parameter_file_prompts.h"
#include "windows/parameter_rows.h"
#include "windows/parameter_transfer.h"
#include "windows/parameter_tree.h"
#include "windows/prompt_service.h"

namespace {

// Converts the standard strings of the list and ParamRows to Qt text.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Groups 0-4 of the item classification have caption rows; test, simulation, user calibration
// and hidden items stand outside them.
int RowGroup(const TParameterItem& item) {
  return item.ParamGroup() <= pt_Service ? ParamRows::GroupOf(item) : -1;
}

// Every message goes through the shared PromptService with this widget as its parent.
void Tell(QWidget* parent, PromptKind kind, const QString& text) { PromptService::Instance().Tell(kind, text, parent); }

}  // namespace

TParameters_Frame::TParameters_Frame(QWidget* parent) : QWidget(parent), FUserSecurityLevel(ParamRows::kDefaultUserLevel) {
  // The saver works on the selected parameters only.
  FParameterSaveAndLoader.SaveAndLoadSettings().SetSavedModeSettings(SL_DownloadUploadSelected_param);
  // Four headers but three widths, so the status column takes what is left.
  tree_ = new ParameterTree({tr("P.No."), tr("Value"), tr("Dim."), tr("Status")}, {340, 110, 70}, this);
  tree_->OnEdit = [this] { EditSelected(); };
  // Check changes made while updating_ is set are ignored.
  tree_->OnCheckToggled = [this](QTreeWidgetItem* row) {
    if (!updating_) RowCheckToggled(row);
  };
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, &TParameters_Frame::ShowMenu);

  // Makes a button owned by the frame and connects its click to the given callable.
  auto button = [this](const QString& text, auto slot) {
    auto* b = new QPushButton(text, this);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  get_ = button(tr("Get"), [this] { ParametersGetButtonClick(); });
  send_ = button(tr("Send"), [this] { ParametersSendButtonClick(); });
  default_ = button(tr("Load default"), [this] { ParametersDefaultButtonClick(); });
  load_ = button(tr("Load"), [this] { LoadParamFromFileExecute(); });
  save_ = button(tr("Save"), [this] { SaveButtonClick(); });
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {get_, send_, default_}) buttons->addWidget(b);
  buttons->addStretch(1);
  for (QPushButton* b : {load_, save_}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_, 1);
  layout->addLayout(buttons);

  // The actions are owned by this frame as their QObject parent; the unique_ptr holds only the
  // struct of pointers.
  actions_ = std::make_unique<ParameterTableActions>(this);
  const ParameterTableActions& a = *actions_;
  connect(a.SelectAll, &QAction::triggered, this, [this] { tree_->SetAllChecked(true); });
  connect(a.DeselectAll, &QAction::triggered, this, [this] { tree_->SetAllChecked(false); });
  connect(a.SelectInvert, &QAction::triggered, this, [this] { tree_->InvertChecks(); });
  connect(a.OnlyParams, &QAction::triggered, this, [this] { OnlySelectGroup(ParamRows::grp_Parameters); });
  connect(a.OnlyInfo, &QAction::triggered, this, [this] { OnlySelectGroup(ParamRows::grp_Info); });
  connect(a.Edit, &QAction::triggered, this, &TParameters_Frame::EditSelected);
  connect(a.SetDefault, &QAction::triggered, this, [this] { ResetSelected(true); });
  connect(a.SetLast, &QAction::triggered, this, [this] { ResetSelected(false); });
  connect(a.GroupView, &QAction::triggered, this, [this](bool on) { SetGroupOnParameters(on); });
  // The tree starts empty, so every button starts disabled.
  UpdateButtons();
}

// Unregisters the link while the frame still exists, so the holder keeps no pointer to it.
TParameters_Frame::~TParameters_Frame() { SetParameterHolder(nullptr); }

void TParameters_Frame::SetParameterHolder(TParameterHolder* holder) {
  // The old link is unregistered before it is freed, otherwise the old holder would keep a pointer
  // to a deleted link.
  if (FParameterHolder && FLink) FParameterHolder->Parameters().UnRegisterLink(FLink.get());
  FLink.reset();
  FParameterHolder = holder;
  FParameterSaveAndLoader.SetSaveLoadParameterHolder(holder);
  if (holder) {
    FLink = std::make_unique<TParameterHolderEventLinks>();
    FLink->OnItemChanged = [this](TParameterItems&, int, TParameterItem& item) { ItemChanged(item); };
    holder->Parameters().RegisterLink(FLink.get());
  }
  // Rebuild(false) clears the check, the status and the user-set index of every shown item of the
  // new holder.
  Rebuild(false);
}

void TParameters_Frame::SetUserSecurityLevel(std::uint8_t level) {
  FUserSecurityLevel = level;
  // Visibility and the read-only marks depend on the level, so the rows are rebuilt, keeping the
  // item states.
  Rebuild(true);
}

void TParameters_Frame::SetGroupOnParameters(bool on) {
  FGroupViewOn = on;
  // Keeps the menu entry in step when the view is switched from code.
  actions_->GroupView->setChecked(on);
  Rebuild(true);
}

void TParameters_Frame::SetDefaultButtonEnabled(bool on) {
  FDefaultGombEnabled = on;
  UpdateButtons();
}

void TParameters_Frame::UpdateAllParameterItemFromParametersHolderAtUsedState() { Rebuild(true); }

QTreeWidgetItem* TParameters_Frame::RowOf(int number) const { return tree_->RowOf(number); }
QString TParameters_Frame::StatusOf(const QTreeWidgetItem* row) { return row ? row->text(col_Status) : QString(); }
QString TParameters_Frame::ValueOf(const QTreeWidgetItem* row) { return row ? row->text(col_Value) : QString(); }

TParameterItem* TParameters_Frame::ItemOf(const QTreeWidgetItem* row) const { return GetParameterItemATPIndexNum(ParameterTree::NumberOf(row)); }

TParameterItem* TParameters_Frame::GetParameterItemATPIndexNum(int number) const {
  // Negative numbers (group rows, no row) give null without a lookup.
  return FParameterHolder && number >= 0 ? FParameterHolder->Parameters().GetItemByPID(number) : nullptr;
}

int TParameters_Frame::GetParamCheckedNum() const {
  int checked = 0;
  // Counts checked rows, not items: items without a row never count.
  for (QTreeWidgetItem* row : tree_->Rows()) checked += row->checkState(col_Number) == Qt::Checked ? 1 : 0;
  return checked;
}

// ---- rows ----

void TParameters_Frame::Rebuild(bool keepStates) {
  // Set for the whole rebuild, so the checks set in AddRow and the item resets reach neither
  // RowCheckToggled nor ItemChanged.
  updating_ = true;
  tree_->ClearRows();
  if (FParameterHolder) {
    TParameterItems& items = FParameterHolder->Parameters();
    for (int i = 0; i < items.Count(); ++i)
      if (items[i].Used() && items[i].IsVisibleMe(FUserSecurityLevel)) AddRow(items[i], keepStates);
  }
  tree_->expandAll();
  updating_ = false;
  UpdateButtons();
}

void TParameters_Frame::AddRow(TParameterItem& item, bool keepStates) {
  if (!keepStates) {
    // A new list: no item is chosen and no transfer has happened yet.
    item.BeginUpdate();
    item.SetChecked(false);
    item.SetStatus("");
    item.SetIndexID_SetByUser(-1);
    item.EndUpdate();
  }
  // Items whose RowGroup is -1 go to the top level even in the grouped view.
  QTreeWidgetItem* row = tree_->NewRow(item.ParameterNumberID(), RowGroup(item), FGroupViewOn);
  row->setText(col_Number, Q(ParamRows::Caption(item)));
  row->setText(col_Value, Q(ParamRows::ValueText(item)));
  row->setText(col_Dim, Q(item.ValueUnitDim()));
  row->setText(col_Status, keepStates ? Q(item.Status()) : QString());
  row->setCheckState(col_Number, keepStates && item.Checked() ? Qt::Checked : Qt::Unchecked);
  ParameterTree::SetReadOnlyMark(row, Q(ParamRows::ReadOnlyMark(item, FUserSecurityLevel)));
  // A change mark survives only when states are kept and the item reports a changed value.
  ParameterTree::SetChangeMark(row, keepStates && item.ValueChanged());
  Style(row);
}

void TParameters_Frame::SetValueCell(QTreeWidgetItem* row, const TParameterItem& item) {
  // Integers use ParamRows::ValueText, singles the item's own text, and string4 values are shown
  // as numbers with three decimals.
  switch (item.ValueType()) {
    case t_pvalue_single: row->setText(col_Value, Q(item.ValueInStr())); break;
    case t_pvalue_integer: row->setText(col_Value, Q(ParamRows::ValueText(item))); break;
    case t_pvalue_string4: row->setText(col_Value, Q(Format("%0.3f", {item.Value()}))); break;
    default: break;  // a text keeps what the row shows
  }
}

void TParameters_Frame::ItemChanged(TParameterItem& item) {
  QTreeWidgetItem* row = tree_->RowOf(item.ParameterNumberID());
  // Rows are skipped while the frame itself is writing them, and items without a row need nothing.
  if (!row || updating_) return;
  updating_ = true;
  SetValueCell(row, item);
  row->setText(col_Dim, Q(item.ValueUnitDim()));
  row->setText(col_Status, Q(item.Status()));
  // An "OK!" status clears the change mark of the row.
  if (item.Status() == "OK!") ParameterTree::SetChangeMark(row, false);
  Style(row);
  updating_ = false;
}

void TParameters_Frame::Style(QTreeWidgetItem* row) {
  const TParameterItem* item = ItemOf(row);
  const QString status = row->text(col_Status);
  // An empty status or "OK!" is no problem; any other text, such as the refusal texts an answer
  // leaves, turns the row bold and red.
  const bool problem = !status.isEmpty() && status != "OK!";
  for (int c = 0; c < col_Count; ++c) {
    QFont font = tree_->font();
    font.setBold(problem || ParameterTree::ChangeMarkOf(row) == "*");
    row->setFont(c, font);
    QColor colour = problem ? QColor(Qt::red) : tree_->palette().color(QPalette::Text);
    // Service items are always blue, overriding the red of a problem.
    if (item && item->ParamGroup() == pt_Service) colour = QColor(Qt::blue);
    row->setForeground(c, colour);
  }
}

// Leaves the item untouched when its number is not in the list; the row is refreshed directly
// through ItemChanged after the update.
void TParameters_Frame::UpdateParameterItem(int index, const THART_QorGenericParamItem& entry) {
  TParameterItem* item = GetParameterItemATPIndexNum(index);
  if (!item) return;
  item->BeginUpdate();
  FParameterHolder->Parameters().SetPValue(index, entry.Value);
  item->SetStatus(entry.Status);
  item->SetValueUnitDim(entry.Dim);
  item->SetValueUnitDimCode(entry.DimCode);
  item->SetAttrib(entry.Attrib);
  item->EndUpdate();
  ItemChanged(*item);
}

void TParameters_Frame::UpdateParameterItemATError(int index, const QString& error) {
  TParameterItem* item = GetParameterItemATPIndexNum(index);
  if (!item) return;
  // The item's status is set first; the row's own edit is then guarded, because setting its font
  // on column 0 would otherwise reach the check handler.
  item->SetStatus(error.toStdString());
  if (QTreeWidgetItem* row = tree_->RowOf(index)) {
    updating_ = true;
    row->setText(col_Status, error);
    Style(row);
    updating_ = false;
  }
}

void TParameters_Frame::RefreshAllParameterItemFromParametersHolder() {
  updating_ = true;
  // Guarded, so setting each check from its item does not run RowCheckToggled.
  for (QTreeWidgetItem* row : tree_->Rows()) {
    TParameterItem* item = ItemOf(row);
    if (!item) continue;
    const QString value = Q(ParamRows::ValueText(*item));
    if (row->text(col_Value) != value) {
      row->setText(col_Value, value);
      // The change mark is only ever set here, never cleared, so earlier marks stay.
      if (item->ValueChanged()) ParameterTree::SetChangeMark(row, true);
    }
    // Every status cell is cleared, whether the value changed or not.
    row->setText(col_Status, QString());
    row->setText(col_Dim, Q(item->ValueUnitDim()));
    row->setCheckState(col_Number, item->Checked() ? Qt::Checked : Qt::Unchecked);
    Style(row);
  }
  updating_ = false;
  UpdateButtons();
}

// ---- checks and buttons ----

void TParameters_Frame::RowCheckToggled(QTreeWidgetItem* row) {
  // Only unchecking reaches the item: a checked row is the user's choice for the next transfer.
  if (row->checkState(col_Number) != Qt::Checked)
    if (TParameterItem* item = ItemOf(row)) item->SetChecked(false);
  UpdateButtons();
}

void TParameters_Frame::SetRowChecked(int number, bool checked) {
  // Not guarded: the change reaches RowCheckToggled like a user click.
  if (QTreeWidgetItem* row = tree_->RowOf(number)) row->setCheckState(col_Number, checked ? Qt::Checked : Qt::Unchecked);
}

void TParameters_Frame::SelectRow(int number) {
  if (QTreeWidgetItem* row = tree_->RowOf(number)) tree_->setCurrentItem(row);
}

void TParameters_Frame::OnlySelectGroup(int group) {
  for (QTreeWidgetItem* row : tree_->Rows()) {
    const TParameterItem* item = ItemOf(row);
    // Not guarded, so each row unchecked here clears its item's check through RowCheckToggled,
    // while a row checked here leaves its item as it was.
    row->setCheckState(col_Number, item && RowGroup(*item) == group ? Qt::Checked : Qt::Unchecked);
  }
}

void TParameters_Frame::UpdateButtons() {
  const bool rows = tree_->RowCount() > 0;
  const bool checked = GetParamCheckedNum() > 0;
  // Get, Send and Save need a checked row; Load default also needs its flag and Load needs any
  // row.
  for (QPushButton* b : {get_, send_, save_}) b->setEnabled(checked);
  default_->setEnabled(FDefaultGombEnabled && rows);
  load_->setEnabled(rows);
}

void TParameters_Frame::ClearMarksForTransfer() {
  updating_ = true;
  for (QTreeWidgetItem* row : tree_->Rows())
    if (row->checkState(col_Number) == Qt::Checked) {
      row->setText(col_Status, QString());
      Style(row);
    }
  updating_ = false;
  if (FParameterHolder) FParameterHolder->Parameters().ClearAll_DownloadUploadCheckedState();
}

void TParameters_Frame::ParametersGetButtonClick() {
  if (!FParameterHolder) return;
  ClearMarksForTransfer();
  for (QTreeWidgetItem* row : tree_->Rows()) {
    TParameterItem* item = ItemOf(row);
    // Only checked rows that have an item are marked; their status is blanked before the read.
    if (!item || row->checkState(col_Number) != Qt::Checked) continue;
    item->SetStatus("");
    item->SetCheckedForDownloadUpload(true);
  }
  emit GetParametersGomb();
}

void TParameters_Frame::ParametersSendButtonClick() {
  if (!FParameterHolder) return;
  ClearMarksForTransfer();
  TParameterItems& items = FParameterHolder->Parameters();
  for (int i = 0; i < items.Count(); ++i) {
    TParameterItem& item = items[i];
    // Items without a row (unused or not shown) are skipped.
    QTreeWidgetItem* row = item.Used() ? tree_->RowOf(item.ParameterNumberID()) : nullptr;
    if (!row) continue;
    const bool rowChecked = row->checkState(col_Number) == Qt::Checked;
    // An editable item checked in its row or in the list is marked, and its row is checked to
    // match; checking a row through RowCheckToggled leaves the item alone.
    if (item.IsEditableMe(FUserSecurityLevel)) {
      if (rowChecked || item.Checked()) {
        item.SetCheckedForDownloadUpload(true);
        if (!rowChecked) row->setCheckState(col_Number, Qt::Checked);
      }
    } else if (rowChecked) {
      // What the user may not change is never written.
      row->setCheckState(col_Number, Qt::Unchecked);
    }
  }
  // The signal goes out only when at least one row is still checked.
  if (GetParamCheckedNum() > 0) emit SendParametersGomb();
}

void TParameters_Frame::ParametersDefaultButtonClick() {
  if (FDefaultGombEnabled) emit DefaultParametersGomb();
}

// ---- editing ----

void TParameters_Frame::EditSelected() {
  QTreeWidgetItem* row = tree_->currentItem();
  // One dialog at a time; a group row or no current row does nothing.
  if (dialog_ || ParameterTree::NumberOf(row) < 0) return;
  TParameterItem* item = ItemOf(row);
  if (!item) {
    Tell(this, PromptKind::Error, tr("ERROR: Parameter Holder empty! Err. Code: 91007"));
    return;
  }
  const std::string refusal = ParamRows::EditRefusal(*item, FUserSecurityLevel);
  if (!refusal.empty()) {
    Tell(this, PromptKind::Warning, Q(refusal));
    return;
  }
  bool isNumber = false;
  // The cell is parsed with the current QLocale, so the decimal separator follows the locale; if
  // the text is no number, the item's value is used.
  float value = QLocale().toFloat(row->text(col_Value), &isNumber);
  if (!isNumber) value = item->Value();
  const int number = item->ParameterNumberID();
  dialog_ = new TParameterEditForm(row->text(col_Number), row->text(col_Dim), value, item->ValueType() == t_pvalue_integer, this);
  // The dialog deletes itself when closed, so the finished handler reads the value first and then
  // forgets the pointer.
  dialog_->setAttribute(Qt::WA_DeleteOnClose);
  // The handler captures the number, not the row or the item, and looks both up again, because the
  // tree may be rebuilt while the dialog is open.
  connect(dialog_, &QDialog::finished, this, [this, number](int result) {
    const float entered = dialog_->ParameterValue();
    dialog_ = nullptr;
    tree_->setFocus();
    if (result != QDialog::Accepted) return;
    TParameterItem* edited = GetParameterItemATPIndexNum(number);
    QTreeWidgetItem* row = tree_->RowOf(number);
    if (!edited || !row) return;
    edited->SetValue(entered);
    // SetValue may keep another value than the one entered; then the two differ, a warning is
    // shown and the row is left as it was.
    if (edited->Value() != entered) {
      Tell(this, PromptKind::Warning, tr("The entered parameter value is not correct!"));
      return;
    }
    // An accepted edit checks the item and the row, clears the status, sets the change mark and
    // emits ParametersChange.
    edited->SetChecked(true);
    updating_ = true;
    SetValueCell(row, *edited);
    row->setCheckState(col_Number, Qt::Checked);
    row->setText(col_Status, QString());
    ParameterTree::SetChangeMark(row, true);
    Style(row);
    updating_ = false;
    UpdateButtons();
    emit ParametersChange(number, entered);
  });
  dialog_->open();
}

void TParameters_Frame::ResetSelected(bool toDefault) {
  // No current row, or a group row, gives no item.
  TParameterItem* item = ItemOf(tree_->currentItem());
  if (!item) return;
  const std::string refusal = ParamRows::EditRefusal(*item, FUserSecurityLevel);
  if (!refusal.empty()) {
    Tell(this, PromptKind::Warning, Q(refusal));
    return;
  }
  if (toDefault)
    item->ResetValueDefault();
  else
    item->ResetValueToLastOkValue();
  // Status index -1 after either reset.
  item->SetStatusIndex(-1);
}

void TParameters_Frame::ShowMenu(const QPoint& at) {
  const bool rows = tree_->RowCount() > 0;
  QTreeWidgetItem* row = tree_->currentItem();
  // Editing needs a parameter row that is not marked "RDO".
  const bool editable = rows && ParameterTree::NumberOf(row) >= 0 && ParameterTree::ReadOnlyMarkOf(row) != "RDO";
  const ParameterTableActions& a = *actions_;
  for (QAction* action : {a.SelectAll, a.DeselectAll, a.SelectInvert, a.OnlyParams, a.OnlyInfo, a.GroupView})
    action->setEnabled(rows);
  a.Edit->setEnabled(editable);
  // Without rows only the value resets stay usable (they have nothing to act on).
  a.SetDefault->setEnabled(!rows || editable);
  a.SetLast->setEnabled(!rows || editable);
  // The menu position arrives in viewport coordinates, so it is mapped from the viewport.
  a.Popup(this, tree_->viewport()->mapToGlobal(at));
}

// ---- files ----

void TParameters_Frame::ShowSaveDialogAndGetSaveFileName(std::function<void(const QString& name)> answer) {
  // Files get ".par" as their default suffix.
  AskSaveFileName(this, tr("Save parameters to file..."), tr(kParameterSaveFilter), QStringLiteral(".par"), std::move(answer));
}

void TParameters_Frame::SaveButtonClick() {
  // Needs a holder and at least one checked row.
  if (!FParameterHolder || GetParamCheckedNum() <= 0) return;
  QPointer<TParameters_Frame> self(this);
  // The answer may come after the frame is gone, hence the QPointer.
  ShowSaveDialogAndGetSaveFileName([self](const QString& name) {
    if (!self || name.isEmpty() || !self->FParameterHolder) return;
    // The marks are rebuilt from the checked rows when the name arrives, so checks changed while
    // the dialog was open count.
    self->FParameterHolder->Parameters().ClearAll_DownloadUploadCheckedState();
    for (QTreeWidgetItem* row : self->tree_->Rows())
      if (TParameterItem* item = self->ItemOf(row); item && row->checkState(col_Number) == Qt::Checked)
        item->SetCheckedForDownloadUpload(true);
    self->SaveMarkedToFile(name);
  });
}

// `after` runs once the save is done or declined. Marked items whose numbers are in FNotRead are
// collected first; with no FNotRead, every marked item counts as read.
void TParameters_Frame::SaveMarkedToFile(const QString& fileName, const std::function<void()>& after) {
  if (!FParameterHolder) return;
  TParameterItems& items = FParameterHolder->Parameters();
  std::set<int> notRead;
  int marked = 0;
  for (int i = 0; i < items.Count(); ++i) {
    const TParameterItem& item = items[i];
    if (!item.Used() || !item.CheckedForDownloadUpload()) continue;
    ++marked;
    if (FNotRead && FNotRead->count(item.ParameterNumberID())) notRead.insert(item.ParameterNumberID());
  }
  if (notRead.empty()) {
    SaveParamToFileExecute(fileName);
    if (after) after();
    return;
  }
  // Example: 5 marked, 2 not read gives read = 3 and a Yes/Cancel question; Yes unmarks the 2 and
  // saves the 3. With all 5 unread, read is 0, only OK is offered and nothing is saved.
  const int read = marked - static_cast<int>(notRead.size());
  QString question = tr("%1 of the %2 parameters to save were not read from the instrument (%3): their values here are "
                        "not the instrument's.")
                         .arg(notRead.size())
                         .arg(marked)
                         .arg(Q(ParameterNumbersText(notRead)));
  question += QStringLiteral("\r\n") + (read > 0 ? tr("Save only the %1 parameters that were read?").arg(read)
                                                    : tr("Nothing can be saved; press \"Refresh\" to read them first."));
  QPointer<TParameters_Frame> self(this);
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Warning, question, read > 0 ? pb_Yes | pb_Cancel : pb_OK, this},
      [self, fileName, notRead, after](int answer) {
        // Only Yes saves; `after` runs on any answer while the frame still exists.
        if (self && answer == pb_Yes && self->FParameterHolder) {
          TParameterItems& items = self->FParameterHolder->Parameters();
          for (int number : notRead)
            if (TParameterItem* item = items.GetItemByPID(number)) item->SetCheckedForDownloadUpload(false);
          self->SaveParamToFileExecute(fileName);
        }
        if (self && after) after();
      });
}

bool TParameters_Frame::SaveParamToFileExecute(const QString& fileName) {
  // Returns false without a message when nothing is marked.
  if (!FParameterHolder || FParameterHolder->Parameters().GetDownloadUploadCheckedNum() <= 0) return false;
  FParameterSaveAndLoader.SetDeviceInfo(FDeviceInfo);
  FParameterSaveAndLoader.SetSaveLoadParameterHolder(FParameterHolder);
  const int written = FParameterSaveAndLoader.SaveToFile(fileName.toStdString(), true);
  TellParameterSaveResult(this, written, FParameterSaveAndLoader.LastErrorCodeATSave());
  // The holder is released so the saver keeps it only for the save.
  FParameterSaveAndLoader.SetSaveLoadParameterHolder(nullptr);
  return written > 0;
}

bool TParameters_Frame::LoadParamFromFileExecute(const QString& fileName) {
  if (!FParameterHolder) return false;
  // Given a name, the load runs at once and the result tells whether its code is Ok.
  if (!fileName.isEmpty()) {
    RunLoad(fileName, false);
    return FParameterSaveAndLoader.LastErrorCodeATLoad() == FileResult::Ok;
  }
  // Without a name the load happens when the dialog answers, so the result is always false.
  QPointer<TParameters_Frame> self(this);
  AskLoadFileName(this, tr("Load parameters from file..."),
                  tr("Parameters list file|*.par|Parameters text list file|*.txt|*.csv file|*.csv|Any file|*.*"),
                  [self](const QString& name) {
                    if (self && !name.isEmpty()) self->RunLoad(name, false);
                  });
  return false;
}

void TParameters_Frame::RunLoad(const QString& fileName, bool acceptOtherType) {
  TParameterSaveAndLoader& saver = FParameterSaveAndLoader;
  saver.SetDeviceInfo(FDeviceInfo);
  saver.SetSaveLoadParameterHolder(FParameterHolder);
  bool mismatch = false;
  // The callback captures locals by reference, so it is removed right after LoadFromFile returns.
  saver.OnLoadedDeviceInfoMismatch = [&](TSaveAndLoader&, const TDeviceIdentData&, const TDeviceIdentData&, bool& go) {
    // A first attempt refuses another device type and notes it; the rerun after the user says Yes
    // accepts it.
    go = acceptOtherType;
    mismatch = !acceptOtherType;
  };
  const int taken = saver.LoadFromFile(fileName.toStdString());
  saver.OnLoadedDeviceInfoMismatch = nullptr;
  const int code = saver.LastErrorCodeATLoad();
  saver.SetSaveLoadParameterHolder(nullptr);
  // On a mismatch nothing else is reported; a Yes reruns the whole load with acceptOtherType set.
  if (mismatch) {
    QPointer<TParameters_Frame> self(this);
    PromptService::Instance().Ask(
        PromptRequest{PromptKind::Warning,
                      tr("The device type does not match the current one!\r\nAre you sure you want to continue loading the data "
                         "from the file?"),
                      pb_Yes | pb_No, this},
        [self, fileName](int answer) {
          if (self && answer == pb_Yes) self->RunLoad(fileName, true);
        });
    return;
  }
  // When some values were taken the rows are refreshed; a code other than Ok picks the
  // partial-load text.
  if (taken > 0) {
    RefreshAllParameterItemFromParametersHolder();
    const char* text = code != FileResult::Ok ? "The loading parameters are now complete! (Loaded num: %0.2d)"
                                              : "The parameters are loaded successfully! (Loaded num: %0.2d)";
    Tell(this, PromptKind::Information, Q(Format(text, {taken})));
    emit ParametersLoaded(taken);
  }
  // Errors other than a device mismatch are shown as errors; an Ok load that left values out shows
  // a warning with the first of them.
  if (code != FileResult::Ok && code != FileResult::DeviceMismatch)
    Tell(this, PromptKind::Error, tr("The parameters failed to load!\r\nCheck the file!") + "\r\n" + Q(saver.LoadErrorText()));
  else if (code == FileResult::Ok && !saver.LoadProblem().Empty())
    Tell(this, PromptKind::Warning, Q(saver.LoadErrorText()) + "\r\n" + tr("The values that do not fit were left out; this is the first of them."));
}
