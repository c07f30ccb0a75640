/*
 * Shows the echo map holder's records in a table and keeps it in step through an events link
 * registered with the holder. A whole-map change rebuilds every row, while item events refill,
 * insert or remove just one row and update whether saving is possible. The Get button, the Auto
 * Refresh box and the interval turn into GetRequested modes, and the window that receives them
 * does the reading. Saving goes through TEchomapSaveAndLoader, either to a given name or after a
 * file-name prompt. The link must be unregistered before the frame goes, so the destructor
 * detaches the holder.
 */
#include "windows/echo_map_frame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/format.h"
#include "windows/file_name_prompt.h"
#include "windows/prompt_service.h"

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
// The column order must match both the header labels and the cells array in FillRow, and col_Count
// sizes both. The hidden col_Peak holds "*" for the selected peak.
enum Column { col_No, col_Distance, col_Dim, col_Amplitude, col_dB, col_Status, col_Peak, col_Count };
}  // namespace

EchoMapFrame::EchoMapFrame(QWidget* parent) : QWidget(parent) {
  list_ = new QTableWidget(0, col_Count, this);
  list_->setHorizontalHeaderLabels({tr("No."), tr("Distance"), tr("Dim"), tr("Amplitude"), tr("[dB]"), tr("Status"), QString()});
  list_->setColumnHidden(col_Peak, true);
  list_->verticalHeader()->setVisible(false);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->setColumnWidth(col_No, 40);
  list_->setColumnWidth(col_Dim, 40);
  list_->setColumnWidth(col_dB, 40);

  get_ = new QPushButton(tr("Get"), this);
  auto_ = new QCheckBox(tr("Auto Refresh"), this);
  interval_ = new QSpinBox(this);
  interval_->setRange(1, 30);
  // The spin box starts at FRefreshEchoMapTime's initial 10, inside the 1 to 30 range.
  interval_->setValue(FRefreshEchoMapTime);
  intervalLabel_ = new QLabel(tr("Refresh time in seconds"), this);
  secLabel_ = new QLabel(tr("sec"), this);
  save_ = new QPushButton(tr("Save to file..."), this);
  diagram_ = new QPushButton(tr("Show Diagram"), this);
  connect(get_, &QPushButton::clicked, this, &EchoMapFrame::GetClicked);
  // With Auto Refresh on, Get becomes a toggle, where pressed means read repeatedly and released
  // means stop. Turning it off makes Get a plain button again and releases it.
  connect(auto_, &QCheckBox::toggled, this, [this](bool on) {
    get_->setCheckable(on);
    if (!on) get_->setChecked(false);
  });
  // The window reads this value only when a repeated read starts, so a change applies from the
  // next start.
  connect(interval_, &QSpinBox::valueChanged, this, [this](int seconds) { FRefreshEchoMapTime = seconds; });
  connect(save_, &QPushButton::clicked, this, [this] { SaveToFile(); });
  connect(diagram_, &QPushButton::clicked, this, &EchoMapFrame::ShowDiagram);

  auto* read = new QGroupBox(tr("Echo map"), this);
  auto* readLayout = new QVBoxLayout(read);
  readLayout->addWidget(get_);
  readLayout->addWidget(auto_);
  readLayout->addWidget(intervalLabel_);
  auto* intervalRow = new QHBoxLayout;
  intervalRow->addWidget(interval_);
  intervalRow->addWidget(secLabel_);
  readLayout->addLayout(intervalRow);
  auto* file = new QGroupBox(tr("File"), this);
  (new QVBoxLayout(file))->addWidget(save_);
  auto* chart = new QGroupBox(tr("Echo map Diagram"), this);
  (new QVBoxLayout(chart))->addWidget(diagram_);
  auto* panel = new QVBoxLayout;
  panel->addWidget(read);
  panel->addWidget(file);
  panel->addWidget(chart);
  panel->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_, 1);
  layout->addLayout(panel);

  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    // Going through click() sends the menu entry through the same GetClicked logic as the button,
    // toggle state included.
    menu.addAction(tr("Get"), this, [this] { get_->click(); });
    QAction* autoRefresh = menu.addAction(tr("Auto Refresh"), auto_, &QCheckBox::setChecked);
    autoRefresh->setCheckable(true);
    autoRefresh->setChecked(auto_->isChecked());
    // During a repeated read GetClicked disables the Auto Refresh box, so the menu entry is
    // disabled too.
    autoRefresh->setEnabled(auto_->isEnabled());
    menu.addSeparator();
    menu.addAction(tr("Save to file..."), this, [this] { SaveToFile(); })->setEnabled(save_->isEnabled());
    menu.addAction(tr("Show Diagram"), this, &EchoMapFrame::ShowDiagram);
    menu.exec(list_->viewport()->mapToGlobal(at));
  });
  Rebuild();
}

// Detaching here unregisters the link before the members its lambdas capture are destroyed.
EchoMapFrame::~EchoMapFrame() { SetEchoMapHolder(nullptr); }

void EchoMapFrame::SetEchoMapHolder(TEchoMapHolder* map) {
  // The holder keeps the link's raw pointer, so the link is unregistered before it is freed.
  if (FEchoMapHolder && FLinkEchoMapHolder) FEchoMapHolder->UnRegisterLink(FLinkEchoMapHolder.get());
  FLinkEchoMapHolder.reset();
  FEchoMapHolder = map;
  if (map) {
    FLinkEchoMapHolder = std::make_unique<TEchomapEventsLink>();
    FLinkEchoMapHolder->OnChanged = [this](TEchoMapHolder*) { Rebuild(); };
    FLinkEchoMapHolder->OnItemChanged = [this](TEchoMapHolder*, int index, TEchoMapItem*) {
      // Events for rows the table does not have, such as before the first rebuild, are ignored.
      if (index >= 0 && index < list_->rowCount()) FillRow(index);
    };
    FLinkEchoMapHolder->OnItemAdd = [this](TEchoMapHolder*, int index, TEchoMapItem*) {
      // A new record is inserted at its own index, so later rows shift down just as in the holder.
      list_->insertRow(index);
      FillRow(index);
      save_->setEnabled(true);
    };
    FLinkEchoMapHolder->OnItemDel = [this](TEchoMapHolder*, int index) {
      if (index >= 0 && index < list_->rowCount()) list_->removeRow(index);
      save_->setEnabled(list_->rowCount() > 0);
    };
    map->RegisterLink(FLinkEchoMapHolder.get());
  }
  // This runs even when map is null, so detaching empties the list and disables saving.
  Rebuild();
}

void EchoMapFrame::Rebuild() {
  // The row count comes straight from the holder's table size, and FillRow then fills every row.
  list_->setRowCount(FEchoMapHolder ? FEchoMapHolder->GetTableSize() : 0);
  for (int row = 0; row < list_->rowCount(); ++row) FillRow(row);
  save_->setEnabled(list_->rowCount() > 0);
}

void EchoMapFrame::FillRow(int row) {
  const TEchoMapItem* record = FEchoMapHolder ? FEchoMapHolder->Items(row) : nullptr;
  // A row whose record cannot be fetched keeps its old cells.
  if (!record) return;
  // A record without valid values shows only its number, and it is never bolded as the peak.
  const bool data = record->ValueValidOk();
  const QString cells[col_Count] = {
      Q(Format("%0.2d", {record->NoIndex()})),
      data ? Q(Format("%f", {record->DistValue()})) : QString(),
      data ? Q(record->DistUnitStr()) : QString(),
      data ? Q(Format("%f", {record->AmplValue()})) : QString(),
      data ? Q(record->AmplUnitStr()) : QString(),
      data ? Q(record->Status()) : QString(),
      data && record->IsSelectedPeak() ? QStringLiteral("*") : QString(),
  };
  QFont font = list_->font();
  font.setBold(data && record->IsSelectedPeak());
  for (int c = 0; c < col_Count; ++c) {
    auto* cell = list_->item(row, c);
    // Cells are created on first use, which covers rows added by setRowCount or insertRow.
    if (!cell) list_->setItem(row, c, cell = new QTableWidgetItem);
    cell->setText(cells[c]);
    cell->setFont(font);
    if (c == col_Distance || c == col_Amplitude) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
}

// Has three cases. Without Auto Refresh it clears the values and asks for one read (mode 1). With
// Auto Refresh and Get pressed it clears the values, locks the refresh controls and asks for
// repeated reads (mode 2). A release unlocks them and asks to stop (mode 0). `down` is the
// button's checked state.
void EchoMapFrame::GetClicked(bool down) {
  if (!auto_->isChecked()) {
    if (FEchoMapHolder) FEchoMapHolder->ClearAllItemsValue();
    FAutoRefreshModeIndex = 1;
    emit GetRequested(1);
    return;
  }
  if (down) {
    if (FEchoMapHolder) FEchoMapHolder->ClearAllItemsValue();
    for (QWidget* w : std::initializer_list<QWidget*>{auto_, interval_, intervalLabel_, secLabel_}) w->setEnabled(false);
    FAutoRefreshModeIndex = 2;
    emit GetRequested(2);
    return;
  }
  StopLekeres();
  FAutoRefreshModeIndex = 0;
  emit GetRequested(0);
}

// The window also calls this when a repeated read ends or cannot start, so the locked controls
// come back and Get is released.
void EchoMapFrame::StopLekeres() {
  for (QWidget* w : std::initializer_list<QWidget*>{auto_, interval_, intervalLabel_, secLabel_}) w->setEnabled(true);
  get_->setChecked(false);
}

void EchoMapFrame::SaveNamed(const QString& name) {
  // An empty name means the prompt was cancelled.
  if (name.isEmpty() || !FEchoMapHolder) return;
  // The holder is attached to the saver only for this one save, then detached again.
  FEchomapSaveAndLoader.SetSavingEchomapHolder(FEchoMapHolder);
  FEchomapSaveAndLoader.SetDeviceInfo(FDeviceInfo);
  FEchomapSaveAndLoader.SaveToFile(name.toStdString(), true);
  FEchomapSaveAndLoader.SetSavingEchomapHolder(nullptr);
  TellSaveResult(this, FEchomapSaveAndLoader.LastErrorCodeATSave(), name);
}

void EchoMapFrame::SaveToFile(const QString& fileName) {
  if (!fileName.isEmpty()) return SaveNamed(fileName);
  // The prompt answers later, so the QPointer makes the callback do nothing if the frame has been
  // destroyed by then.
  QPointer<EchoMapFrame> self(this);
  AskSaveFileName(this, tr("Echo Map save to file..."), tr("Echo map files|*.map|*.csv file|*.csv"), QStringLiteral(".map"),
                  [self](const QString& name) {
                    if (self) self->SaveNamed(name);
                  },
                  FDeviceInfo ? DefaultFileName(FDeviceInfo->GetTag(), QStringLiteral(".map")) : QString());
}
