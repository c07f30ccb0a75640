/*
 * Shows and edits the pairs of a TVMTHolder in a QTableWidget. SetVMTHolder registers an events
 * link whose callbacks mirror holder changes into the rows (FillRow per row, Rebuild for all), and
 * most changes end in UpdateCommands, which enables the buttons from the attached table, the
 * on/off state, the delete permission and whether any row shows values. Commands arrive from the
 * popup menu, the key filter, the buttons and double-click; they change the holder and emit
 * VMTChanged. The pair dialog, file-name prompts and confirmations all answer through callbacks,
 * so their results are handled after the calling method has returned.
 */
#include "windows/vmt_list_frame.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/format.h"
#include "windows/file_name_prompt.h"
#include "windows/prompt_service.h"
#include "windows/vmt_edit_dialog.h"

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
// Each filter alternates a description and its pattern, separated by '|'.
const char* const kLoadFilter = "VMT table file|*.lin|*.csv file|*.csv|All Supported file|*.lin;*.csv|Any file|*.*";
const char* const kSaveFilter = "VMT table file|*.lin|*.csv file|*.csv";
}  // namespace

VMTListFrame::VMTListFrame(Variant variant, QWidget* parent) : QWidget(parent), FVariant(variant) {
  // The last column, col_Hidden, stays empty and hidden.
  list_ = new QTableWidget(0, col_Count, this);
  list_->setHorizontalHeaderLabels({tr("No."), tr("Source"), tr("Dim"), tr("Output"), tr("Dim"), tr("Status"), QString()});
  list_->setColumnHidden(col_Hidden, true);
  list_->verticalHeader()->setVisible(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->setColumnWidth(col_No, 44);
  list_->setColumnWidth(col_SourceDim, 50);
  list_->setColumnWidth(col_OutputDim, 50);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Key presses on the list go to eventFilter, which runs the commands.
  list_->installEventFilter(this);
  connect(list_, &QTableWidget::customContextMenuRequested, this, &VMTListFrame::ShowMenu);
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this] { EditSelected(); });
  // Row background while the table is on (base colour) and while it is off (button colour);
  // FillRow applies one of them to each cell.
  FEnabledColor = list_->palette().color(QPalette::Base);
  FDisabledColor = list_->palette().color(QPalette::Button);
  // One dialog, created here and reused for every edit and add.
  dialog_ = new VMTEditDialog(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Only the on/off variants get the switch; otherwise switch_ stays null and
  // LinearizalasItemIndex reports 1.
  if (variant == vmt_OnOff || variant == vmt_OnOffWithButtons) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Linearization:"), this));
    switch_ = new QComboBox(this);
    switch_->addItems({tr("Linearization off"), tr("Linearization on")});
    // Set before the handler below is connected, so this first "on" sends no signal.
    switch_->setCurrentIndex(1);
    row->addWidget(switch_);
    row->addStretch(1);
    layout->addLayout(row);
    // Each change shows or hides the list and reports the index; only a user change (switching_
    // false) also sends parameter 47 with digit 1.
    connect(switch_, &QComboBox::currentIndexChanged, this, [this](int index) {
      ApplySwitch(index);
      emit LinItemChange(index);
      if (!switching_) emit ParameterChange(47, static_cast<float>(index), 1);
    });
  }
  auto* body = new QHBoxLayout;
  body->addWidget(list_, 1);
  // Only the button variants create the buttons; the others leave the pointers null, and
  // UpdateCommands checks each one before use.
  if (variant == vmt_WithButtons || variant == vmt_OnOffWithButtons) {
    auto button = [this](const QString& text, const QString& hint, auto slot) {
      auto* b = new QPushButton(text, this);
      b->setToolTip(hint);
      connect(b, &QPushButton::clicked, this, slot);
      return b;
    };
    auto* panel = new QVBoxLayout;
    auto* vmt = new QGroupBox(tr("VMT"), this);
    auto* vmtLayout = new QVBoxLayout(vmt);
    vmtLayout->addWidget(get_ = button(tr("Get"), tr("Get from device"), [this] { Get(); }));
    vmtLayout->addWidget(send_ = button(tr("Send"), tr("Send to device"), [this] { Send(); }));
    vmtLayout->addWidget(delAll_ = button(tr("Del All"), tr("Del all VMT item from device"), [this] { DeleteAll(); }));
    auto* file = new QGroupBox(tr("File"), this);
    auto* fileLayout = new QVBoxLayout(file);
    fileLayout->addWidget(load_ = button(tr("Load"), tr("VMT list load from file"), [this] { LoadFromFile(); }));
    fileLayout->addWidget(save_ = button(tr("Save"), tr("VMT list save to file"), [this] { SaveToFile(); }));
    panel->addWidget(vmt);
    panel->addWidget(file);
    panel->addStretch(1);
    body->addLayout(panel);
  }
  layout->addLayout(body);
  // Starts with no table: zero rows, the list disabled, and the commands set from that state.
  SetVMTHolder(nullptr);
}

VMTListFrame::~VMTListFrame() {
  // The holder must not keep calling callbacks that capture this frame after it is gone.
  if (FVMTHolder && FLinkVMTHolder) FVMTHolder->UnRegisterLink(FLinkVMTHolder.get());
}

void VMTListFrame::SetVMTHolder(TVMTHolder* table) {
  // The old link is unregistered before the new one is made, so only one holder calls back into
  // this frame.
  if (FVMTHolder && FLinkVMTHolder) FVMTHolder->UnRegisterLink(FLinkVMTHolder.get());
  FLinkVMTHolder.reset();
  FVMTHolder = table;
  if (table) {
    FLinkVMTHolder = std::make_unique<TVMTHolderEventsLink>();
    FLinkVMTHolder->OnChanged = [this](TVMTHolder*) { Rebuild(); };
    FLinkVMTHolder->OnItemChanged = [this](TVMTHolder*, int index, TVMTItem*) {
      // An item change refreshes just that row, and only if the list has it.
      if (index >= 0 && index < list_->rowCount()) FillRow(index);
      UpdateCommands();
    };
    FLinkVMTHolder->OnItemAdd = [this](TVMTHolder*, int index, TVMTItem*) {
      // Add and insert share this handler: a row is inserted at the index the holder reports and
      // filled from its pair.
      list_->insertRow(index);
      FillRow(index);
      UpdateCommands();
    };
    FLinkVMTHolder->OnItemInsert = FLinkVMTHolder->OnItemAdd;
    FLinkVMTHolder->OnItemDel = [this](TVMTHolder*, int index) {
      if (index >= 0 && index < list_->rowCount()) list_->removeRow(index);
      UpdateCommands();
    };
    table->RegisterLink(FLinkVMTHolder.get());
  }
  // Marks whether a table is attached; Get, Load, Send, Save and Del All all require it.
  FGombokEnabled = table != nullptr;
  // The list is usable only with both a table and the table switched on.
  list_->setEnabled(table != nullptr && FVMTEnabled);
  Rebuild();
}

void VMTListFrame::Rebuild() {
  list_->setRowCount(FVMTHolder ? FVMTHolder->GetTableSize() : 0);
  for (int row = 0; row < list_->rowCount(); ++row) FillRow(row);
  UpdateCommands();
}

void VMTListFrame::FillRow(int row) {
  // With no holder, or no pair for the row, the row is left as it is.
  const TVMTItem* pair = FVMTHolder ? FVMTHolder->Items(row) : nullptr;
  if (!pair) return;
  // A pair without valid values shows only its number; its other cells are emptied, which is what
  // FilledRowsExist looks for.
  const bool data = pair->ValueOkValid();
  const QString cells[col_Count] = {
      Q(Format("%0.2d", {pair->NoIndex()})),
      data ? Q(Format("%0.3f", {pair->InputValue()})) : QString(),
      data ? Q(pair->InputDimStr()) : QString(),
      data ? Q(Format("%0.3f", {pair->OutputValue()})) : QString(),
      data ? Q(pair->OutputDimStr()) : QString(),
      data ? Q(pair->Status()) : QString(),
      QString(),
  };
  // SetVMTEnabled rebuilds every row, so all backgrounds follow the on/off state.
  const QColor back = FVMTEnabled ? FEnabledColor : FDisabledColor;
  for (int c = 0; c < col_Count; ++c) {
    auto* cell = list_->item(row, c);
    // Cells are created on the first fill and reused on every later one.
    if (!cell) list_->setItem(row, c, cell = new QTableWidgetItem);
    cell->setText(cells[c]);
    cell->setBackground(back);
    // The number and status cells keep the default alignment.
    if (c != col_No && c != col_Status) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
}

// True when any row shows a source or output value, that is, when some pair has valid values.
bool VMTListFrame::FilledRowsExist() const {
  for (int row = 0; row < list_->rowCount(); ++row) {
    const auto* source = list_->item(row, col_Source);
    const auto* output = list_->item(row, col_Output);
    if ((source && !source->text().isEmpty()) || (output && !output->text().isEmpty())) return true;
  }
  return false;
}

void VMTListFrame::UpdateCommands() {
  const bool usable = FGombokEnabled;
  // Only the on/off-with-buttons variant makes Send, Save and Del All depend on the switch; the
  // other variants ignore FVMTEnabled here.
  const bool tableOn = FVariant == vmt_OnOffWithButtons ? FVMTEnabled : true;
  const bool filled = FilledRowsExist();
  if (get_) get_->setEnabled(usable);
  if (load_) load_->setEnabled(usable);
  if (send_) send_->setEnabled(usable && filled && tableOn);
  if (save_) save_->setEnabled(usable && filled && tableOn);
  // Del All also needs rows and the permission given through SetDeleteAllEnabled.
  if (delAll_) delAll_->setEnabled(usable && list_->rowCount() > 0 && FDeleteGombEnabled && tableOn);
}

void VMTListFrame::SetDeleteAllEnabled(bool on) {
  FDeleteGombEnabled = on;
  UpdateCommands();
}

void VMTListFrame::SetVMTEnabled(bool on) {
  FVMTEnabled = on;
  list_->setEnabled(on && FVMTHolder);
  Rebuild();
}

void VMTListFrame::ApplySwitch(int index) {
  // Only index 1 means on; any other index hides the list and turns the table off.
  const bool on = index == 1;
  list_->setVisible(on);
  SetVMTEnabled(on);
}

void VMTListFrame::SetLinearizalasItemIndex(int index) {
  if (!switch_) return;
  // switching_ stops the switch handler from emitting ParameterChange, so a value set by the
  // program is not sent back as a parameter.
  switching_ = true;
  // Setting the index that is already current would emit no signal, so the switch is applied and
  // reported here directly.
  if (switch_->currentIndex() == index) {
    ApplySwitch(index);
    emit LinItemChange(index);
  } else {
    switch_->setCurrentIndex(index);
  }
  switching_ = false;
}

int VMTListFrame::LinearizalasItemIndex() const { return switch_ ? switch_->currentIndex() : 1; }

void VMTListFrame::SelectVMTItem(int itemIndex) {
  // itemIndex is 1-based: 1 selects row 0, while 0, negative numbers and numbers past the last row
  // do nothing.
  if (itemIndex <= 0 || itemIndex > list_->rowCount() || !list_->isEnabled() || !isVisible()) return;
  list_->clearSelection();
  list_->setFocus();
  list_->selectRow(itemIndex - 1);
  list_->setCurrentCell(itemIndex - 1, col_No);
}

std::vector<int> VMTListFrame::SelectedRowsDescending() {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
  // Sorting through reverse iterators gives descending order; for example, rows 1, 4, 2 become 4,
  // 2, 1.
  std::sort(rows.rbegin(), rows.rend());
  if (FVMTHolder)
    for (int i = 0; i < FVMTHolder->GetTableSize(); ++i)
      FVMTHolder->Items(i)->SetSelected(std::find(rows.begin(), rows.end(), i) != rows.end());
  return rows;
}

// ---- commands ----

void VMTListFrame::OpenPairDialog(int row, bool add, int insertAt) {
  if (!FVMTHolder) return;
  // No holder counts as nothing to do; a full table refuses an add with a warning.
  if (add && FVMTHolder->TableIsFull()) {
    PromptService::Instance().Tell(PromptKind::Warning,
                                   tr("You can not add more items, reached the maximum number of items!"), this);
    return;
  }
  if (add) {
    // A new pair starts at 0/0 with the holder's units and is numbered one past the current size,
    // so five pairs give number 6.
    dialog_->SetPair(Q(Format("No. %0.2d", {FVMTHolder->GetTableSize() + 1})), 0, Q(FVMTHolder->InputDimStr()), 0,
                     Q(FVMTHolder->OutputDimStr()));
  } else {
    const TVMTItem* pair = FVMTHolder->Items(row);
    if (!pair) return;
    dialog_->SetPair(Q(Format("No. %0.2d", {row + 1})), pair->InputValue(), Q(pair->InputDimStr()), pair->OutputValue(),
                     Q(pair->OutputDimStr()));
  }
  // Any earlier finished handler is dropped first, so each dialog result runs exactly one handler.
  disconnect(dialog_, &QDialog::finished, this, nullptr);
  connect(dialog_, &QDialog::finished, this, [this, row, add, insertAt](int result) {
    // The handler removes itself on its first run, so it fires only once.
    disconnect(dialog_, &QDialog::finished, this, nullptr);
    // Cancel, or a holder detached while the dialog was open, ends here without a change.
    if (result != QDialog::Accepted || !FVMTHolder) return;
    // The spin boxes' doubles are narrowed to float for the holder.
    const float input = static_cast<float>(dialog_->Input()), output = static_cast<float>(dialog_->Output());
    if (!add) {
      const TVMTItem* pair = FVMTHolder->Items(row);
      if (!pair) return;
      // An edit keeps the pair's own units and empties its status.
      FVMTHolder->UpdateItem(row, input, pair->InputDimStr(), output, pair->OutputDimStr(), "");
    } else if (insertAt >= 0) {
      FVMTHolder->InsertNewItem(insertAt, input, output, "");
      // An insert shifts the rows below it, so the number cells are rewritten.
      Renumber();
    } else {
      FVMTHolder->AddNewItem(input, output, "");
    }
    UpdateCommands();
    emit VMTChanged();
  });
  // open() returns at once; the result arrives later through finished.
  dialog_->open();
}

void VMTListFrame::EditSelected() {
  const int row = list_->currentRow();
  // Editing needs a current row that has a pair, plus a non-empty selection.
  if (!FVMTHolder || row < 0 || !FVMTHolder->Items(row) || list_->selectionModel()->selectedRows().isEmpty()) return;
  OpenPairDialog(row, false, -1);
}

void VMTListFrame::AddNew() { OpenPairDialog(-1, true, -1); }

void VMTListFrame::InsertNew() {
  const bool selection = !list_->selectionModel()->selectedRows().isEmpty();
  // Inserts before the current row only when something is selected; otherwise -1 turns the insert
  // into an append.
  OpenPairDialog(-1, true, FVMTHolder && selection ? list_->currentRow() : -1);
}

void VMTListFrame::ClearSelected() {
  if (!FVMTHolder) return;
  for (int row : SelectedRowsDescending()) {
    // Clearing only marks the values invalid and keeps the pairs; VMTChanged is emitted once per
    // row.
    FVMTHolder->Items(row)->SetValueOkValid(false);
    emit VMTChanged();
  }
}

void VMTListFrame::DeleteSelected() {
  if (!FVMTHolder) return;
  // From the highest row down, so the rows still to go keep their places.
  for (int row : SelectedRowsDescending()) {
    FVMTHolder->DelItem(row);
    emit VMTChanged();
  }
}

void VMTListFrame::ClearAll() {
  if (!FVMTHolder) return;
  for (int i = 0; i < FVMTHolder->GetTableSize(); ++i) {
    // Every pair is marked invalid, with one VMTChanged per pair.
    FVMTHolder->Items(i)->SetValueOkValid(false);
    emit VMTChanged();
  }
}

void VMTListFrame::DeleteEmpty() {
  if (!FVMTHolder) return;
  const int before = FVMTHolder->GetTableSize();
  FVMTHolder->DelEmptyItems();
  // VMTChanged is emitted only when some pair was actually removed.
  if (FVMTHolder->GetTableSize() != before) emit VMTChanged();
}

void VMTListFrame::Renumber() {
  // Only the number cells are rewritten, from each row's position; the holder's pairs are not
  // touched.
  for (int row = 0; row < list_->rowCount(); ++row)
    if (auto* cell = list_->item(row, col_No)) cell->setText(Q(Format("%0.2d", {row + 1})));
}

void VMTListFrame::Get() {
  if (!FVMTHolder) return;
  // All pairs are marked invalid before the window is asked to read the device, so no old values
  // stay on show.
  for (int i = 0; i < FVMTHolder->GetTableSize(); ++i) FVMTHolder->Items(i)->SetValueOkValid(false);
  UpdateCommands();
  emit GetRequested();
}

void VMTListFrame::Send() {
  if (!FVMTHolder) return;
  // Empty pairs are dropped and the rows renumbered, and the statuses are emptied in both the
  // holder and the cells; the window is asked to send only if pairs remain.
  FVMTHolder->DelEmptyItems();
  Renumber();
  for (int i = 0; i < FVMTHolder->GetTableSize(); ++i) FVMTHolder->Items(i)->SetStatus("");
  for (int row = 0; row < list_->rowCount(); ++row)
    if (auto* cell = list_->item(row, col_Status)) cell->setText(QString());
  if (FVMTHolder->GetTableSize() > 0) emit SendRequested();
}

void VMTListFrame::DeleteAll() {
  if (!FVMTHolder || !FDeleteGombEnabled) return;
  // Starts as permitted; a directly connected slot may set it false before the emit returns.
  bool permitted = true;
  emit DeleteAllRequested(permitted);
  // On this side only the values are marked invalid; the pairs stay in the table.
  if (permitted)
    for (int i = 0; i < FVMTHolder->GetTableSize(); ++i) FVMTHolder->Items(i)->SetValueOkValid(false);
}

void VMTListFrame::LoadFromFile(const QString& fileName) {
  auto load = [this](const QString& name) {
    if (name.isEmpty()) return;
    if (!FVMTHolder) {
      PromptService::Instance().Tell(PromptKind::Warning, tr("The file failed to load!\r\nCheck the file!"), this);
      return;
    }
    // The loader is given the holder for this call only and released from it right after.
    FVMTSaveLoaders.SetSavingVMTHolder(FVMTHolder);
    FVMTSaveLoaders.SetDeviceInfo(FDeviceInfo);
    // A file of another instrument type is loaded only after the user agreed: answered no
    // first, then loaded again when the answer is yes.
    bool mismatch = false;
    // A mismatch is recorded and this load refused; the user's answer decides on a second load.
    FVMTSaveLoaders.OnLoadedDeviceInfoMismatch = [&mismatch](TSaveAndLoader&, const TDeviceIdentData&,
                                                             const TDeviceIdentData&, bool& go) {
      mismatch = true;
      go = false;
    };
    const int loaded = FVMTSaveLoaders.LoadFromFile(name.toStdString());
    const int code = FVMTSaveLoaders.LastErrorCodeATLoad();
    // Reset here because the callback refers to the local flag, which ends with this call.
    FVMTSaveLoaders.OnLoadedDeviceInfoMismatch = nullptr;
    FVMTSaveLoaders.SetSavingVMTHolder(nullptr);
    if (mismatch) {
      // The answer may come after the frame is destroyed, and QPointer shows that.
      QPointer<VMTListFrame> self(this);
      PromptService::Instance().Ask(
          PromptRequest{PromptKind::Warning,
                        tr("The device type does not match the current one!\r\nAre you sure you want to continue loading the "
                           "data from the file?"),
                        pb_Yes | pb_No, this},
          [self, name](int answer) {
            if (!self || answer != pb_Yes || !self->FVMTHolder) return;
            self->FVMTSaveLoaders.SetSavingVMTHolder(self->FVMTHolder);
            // The identity check is off for the second load only and turned back on right after
            // it.
            self->FVMTSaveLoaders.SetMonitoringDeviceInfoIsMatchOn(false);
            const int again = self->FVMTSaveLoaders.LoadFromFile(name.toStdString());
            self->FVMTSaveLoaders.SetMonitoringDeviceInfoIsMatchOn(true);
            self->FVMTSaveLoaders.SetSavingVMTHolder(nullptr);
            if (again > 0) {
              self->UpdateCommands();
              emit self->VMTChanged();
            } else {
              PromptService::Instance().Tell(PromptKind::Warning,
                                             tr("The file failed to load!\r\nCheck the file!") + "\r\n" +
                                                 QString::fromStdString(self->FVMTSaveLoaders.LoadErrorText()),
                                             self);
            }
          });
      return;
    }
    if (loaded > 0) {
      UpdateCommands();
      emit VMTChanged();
    } else if (code != FileResult::Ok && code != FileResult::DeviceMismatch) {
      PromptService::Instance().Tell(PromptKind::Warning,
                                     tr("The file failed to load!\r\nCheck the file!") + "\r\n" +
                                         QString::fromStdString(FVMTSaveLoaders.LoadErrorText()),
                                     this);
    }
  };
  // A given name loads at once; otherwise the name comes from the prompt, and load ignores an
  // empty answer.
  if (!fileName.isEmpty()) return load(fileName);
  QPointer<VMTListFrame> self(this);
  AskLoadFileName(this, tr("Load VMT list from file..."), tr(kLoadFilter), [self, load](const QString& name) {
    if (self) load(name);
  });
}

void VMTListFrame::SaveNamed(const QString& name) {
  if (name.isEmpty() || !FVMTHolder) return;
  FVMTSaveLoaders.SetSavingVMTHolder(FVMTHolder);
  FVMTSaveLoaders.SetDeviceInfo(FDeviceInfo);
  FVMTSaveLoaders.SaveToFile(name.toStdString(), true);
  FVMTSaveLoaders.SetSavingVMTHolder(nullptr);
  // The result, success or error, is reported from the saver's last error code.
  TellSaveResult(this, FVMTSaveLoaders.LastErrorCodeATSave(), name);
}

void VMTListFrame::SaveToFile(const QString& fileName) {
  if (!fileName.isEmpty()) return SaveNamed(fileName);
  QPointer<VMTListFrame> self(this);
  // The default name is built from the device tag when an identity is set.
  AskSaveFileName(this, tr("Save VMT list to file..."), tr(kSaveFilter), QStringLiteral(".lin"), [self](const QString& name) {
    if (self) self->SaveNamed(name);
  }, FDeviceInfo ? DefaultFileName(FDeviceInfo->GetTag(), QStringLiteral(".lin")) : QString());
}

// ---- popup and keys ----

void VMTListFrame::ShowMenu(const QPoint& at) {
  // The menu is built afresh on each request, and each entry is enabled from the current state.
  QMenu menu(this);
  const bool rows = list_->rowCount() > 0;
  // No holder counts as full, which disables add and insert.
  const bool full = !FVMTHolder || FVMTHolder->TableIsFull();
  const int selected = static_cast<int>(list_->selectionModel()->selectedRows().size());
  auto add = [&](const QString& text, const QKeySequence& keys, bool enabled, auto slot) {
    QAction* a = menu.addAction(text, this, slot);
    a->setShortcut(keys);
    a->setEnabled(enabled);
  };
  add(tr("Edit item"), QKeySequence(Qt::Key_Return), rows && selected == 1, [this] { EditSelected(); });
  add(tr("Add new item"), QKeySequence(Qt::CTRL | Qt::Key_Insert), !full, [this] { AddNew(); });
  add(tr("Insert new item"), QKeySequence(Qt::SHIFT | Qt::Key_Insert), !full, [this] { InsertNew(); });
  menu.addSeparator();
  add(tr("Delete the item(s) contents"), QKeySequence(Qt::SHIFT | Qt::Key_D), rows, [this] { ClearSelected(); });
  add(tr("Delete item(s)"), QKeySequence(Qt::CTRL | Qt::Key_D), rows, [this] { DeleteSelected(); });
  add(tr("Delete the contents of the all items"), {}, rows, [this] { ClearAll(); });
  add(tr("Delete \"Empty\" items"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_D), rows, [this] { DeleteEmpty(); });
  menu.addSeparator();
  add(tr("Select all"), QKeySequence(Qt::CTRL | Qt::Key_A), rows, [this] { list_->selectAll(); });
  add(tr("Deselect all"), {}, rows, [this] { list_->clearSelection(); });
  add(tr("Select invert"), {}, rows, [this] {
    // Toggles the block from the first cell to the last cell of the last row, flipping every cell;
    // the entry is enabled only with rows, so the last index is at least 0.
    QItemSelection all(list_->model()->index(0, 0), list_->model()->index(list_->rowCount() - 1, col_Count - 1));
    list_->selectionModel()->select(all, QItemSelectionModel::Toggle);
  });
  add(tr("Renumbering"), {}, rows, [this] { Renumber(); });
  menu.addSeparator();
  const bool usable = FGombokEnabled;
  add(tr("Get VMT items from the device..."), {}, usable, [this] { Get(); });
  add(tr("Send VMT items to the device..."), {}, usable && rows && FilledRowsExist(), [this] { Send(); });
  add(tr("Deletes All VMT items from the device..."), {}, usable && rows && FDeleteGombEnabled, [this] { DeleteAll(); });
  menu.addSeparator();
  add(tr("Load VMT list items from file..."), {}, usable, [this] { LoadFromFile(); });
  add(tr("Save VMT list items to file..."), {}, usable && rows && FilledRowsExist(), [this] { SaveToFile(); });
  // The request position is in viewport coordinates, so it is mapped from the viewport; exec
  // blocks until the menu closes.
  menu.exec(list_->viewport()->mapToGlobal(at));
}

bool VMTListFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out, so keypad Enter, Insert and Delete match as well.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Handled keys return true so the table does not also act on them.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) return EditSelected(), true;
    if (key->key() == Qt::Key_Insert && mods == Qt::ControlModifier) return AddNew(), true;
    if (key->key() == Qt::Key_Insert && mods == Qt::ShiftModifier) return InsertNew(), true;
    if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier) return ClearSelected(), true;
    if (key->key() == Qt::Key_Delete && mods == Qt::ControlModifier) return DeleteSelected(), true;
  }
  // Other events and other keys go on to the normal handling.
  return QWidget::eventFilter(watched, event);
}
