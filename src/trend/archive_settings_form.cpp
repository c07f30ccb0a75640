/*
 * Builds a dialog that edits a caller-owned TArchiveSettings in place, and a check-list frame that
 * mirrors a data-field mapping. The save mode, path, header and unit controls write into the
 * settings as soon as they change. The date, time and separator fields are checked when editing
 * ends and are written only by Accept, so Cancel keeps the other edits. FillFromSettings reloads
 * every control each time the dialog is shown. The frame registers a link on its mapping:
 * additions and removals rebuild the list, and a change updates one row, with FFilling guarding
 * its own itemChanged handler.
 */
#include "trend/archive_settings_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "trend/trend_prompt.h"

TArchiveSettingsForm::TArchiveSettingsForm(TArchiveSettings& settings, QWidget* parent)
    : QDialog(parent), FArchiveSettings(settings) {
  setWindowTitle(tr("Archive settings..."));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  FSaveTo = new QComboBox;
  FSaveTo->addItem(tr(".csv File"), 0);
  top->addRow(tr("Save to..."), FSaveTo);
  layout->addLayout(top);

  auto* page = new QGroupBox(tr(".csv - File settings"));
  auto* form = new QFormLayout(page);
  auto* pathRow = new QHBoxLayout;
  FPath = new QLineEdit;
  // The path changes only through Browse or FillFromSettings; both emit textChanged, which stores
  // the path.
  FPath->setReadOnly(true);
  auto* browse = new QPushButton(tr("Browse..."));
  pathRow->addWidget(FPath, 1);
  pathRow->addWidget(browse);
  form->addRow(tr("File path:"), pathRow);
  FDate = new QLineEdit;
  FTime = new QLineEdit;
  FDecimal = new QLineEdit;
  // Accept stores a separator only when exactly one character is present.
  FDecimal->setMaxLength(1);
  FList = new QLineEdit;
  FList->setMaxLength(1);
  form->addRow(tr("Date format:"), FDate);
  form->addRow(tr("Time format:"), FTime);
  form->addRow(tr("Decimal separator:"), FDecimal);
  form->addRow(tr("List item separator:"), FList);
  layout->addWidget(page);

  auto* mapping = new QGroupBox(tr("Mapping of datafields"));
  auto* mappingLayout = new QVBoxLayout(mapping);
  FGrid = new QTableWidget(0, 2);
  FGrid->setHorizontalHeaderLabels({tr("Field Name"), tr("Value")});
  FGrid->horizontalHeader()->setStretchLastSection(true);
  FGrid->verticalHeader()->hide();
  mappingLayout->addWidget(FGrid);
  FHeader = new QCheckBox(tr("Include datafields header"));
  FUnits = new QCheckBox(tr("Attach unit to datafield"));
  mappingLayout->addWidget(FHeader);
  mappingLayout->addWidget(FUnits);
  layout->addWidget(mapping);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);

  FSaveTo->setCurrentIndex(0);
  // Set directly because the index-change handler is connected only below.
  FArchiveSettings.SetFileSaveMode(sfMode_CSV);
  connect(FSaveTo, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Index i maps to mode value i + 1, and no selection (-1) maps to sfMode_none_def.
    FArchiveSettings.SetFileSaveMode(index < 0 ? sfMode_none_def : static_cast<TArchiveSettingsSaveFileModes>(index + 1));
  });
  connect(browse, &QPushButton::clicked, this, &TArchiveSettingsForm::Browse);
  connect(FPath, &QLineEdit::textChanged, this,
          [this](const QString& path) { FArchiveSettings.CSV_FileSettings().SetFilePath(path.toStdString()); });
  connect(FHeader, &QCheckBox::toggled, this, [this](bool on) {
    FArchiveSettings.SetIncludeDateFieldHeader(on);
    // Units belong to the header, so the unit box is disabled while the header is off.
    FUnits->setEnabled(on);
  });
  connect(FUnits, &QCheckBox::toggled, this, [this](bool on) { FArchiveSettings.SetAttachUnitToDataFieldHeader(on); });
  // Each format field is checked when editing ends, and a failed check shows an error.
  for (QLineEdit* edit : {FDate, FTime, FDecimal, FList})
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { CheckEntry(edit); });
  // Enter moves on: date, time, decimal, list separator, then Ok.
  connect(FDate, &QLineEdit::returnPressed, FTime, qOverload<>(&QWidget::setFocus));
  connect(FTime, &QLineEdit::returnPressed, FDecimal, qOverload<>(&QWidget::setFocus));
  connect(FDecimal, &QLineEdit::returnPressed, FList, qOverload<>(&QWidget::setFocus));
  connect(FList, &QLineEdit::returnPressed, buttons->button(QDialogButtonBox::Ok), qOverload<>(&QWidget::setFocus));
  connect(buttons, &QDialogButtonBox::accepted, this, &TArchiveSettingsForm::Accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  FillFromSettings();
}

void TArchiveSettingsForm::showEvent(QShowEvent* event) {
  // Refilling on every show discards unaccepted text in the format fields and picks up settings
  // changed while the dialog was hidden.
  FillFromSettings();
  QDialog::showEvent(event);
}

void TArchiveSettingsForm::FillFromSettings() {
  const TCSV_FileSettings& csv = FArchiveSettings.CSV_FileSettings();
  FPath->setText(QString::fromStdString(csv.FilePath()));
  FDate->setText(QString::fromStdString(csv.DateFormat()));
  FTime->setText(QString::fromStdString(csv.TimeFormat()));
  FDecimal->setText(QString(QChar(csv.DecimalSeparator())));
  FList->setText(QString(QChar(csv.ListItemSeparator())));
  FHeader->setChecked(FArchiveSettings.IncludeDateFieldHeader());
  // With no header, the box shows checked regardless of the stored flag, and setChecked emits
  // toggled, which writes that value back into the settings.
  FUnits->setChecked(FArchiveSettings.AttachUnitToDataFieldHeader() || !FArchiveSettings.IncludeDateFieldHeader());
  FUnits->setEnabled(FArchiveSettings.IncludeDateFieldHeader());
  const TDataFieldsMapping& fields = FArchiveSettings.DataFieldsMap();
  // Row i holds Item(i), and UpdateMappingDataFieldItemMeasureUnitByFieldName relies on that
  // order.
  FGrid->setRowCount(fields.GetCount());
  for (int i = 0; i < fields.GetCount(); ++i) {
    FGrid->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(fields.Item(i)->FieldName())));
    FGrid->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(fields.Item(i)->FieldValue())));
  }
}

bool TArchiveSettingsForm::CheckEntry(QLineEdit* edit) {
  const std::string text = edit->text().toStdString();
  // An empty entry always fails; a separator also needs exactly one character.
  bool ok = !text.empty();
  if (ok && edit == FDate) ok = TMyLocalSettingsInfo::IsValidDateFormat(text);
  if (ok && edit == FTime) ok = TMyLocalSettingsInfo::IsValidTimeFormat(text);
  if (ok && edit == FDecimal) ok = text.size() == 1 && TMyLocalSettingsInfo::IsValidDecimalSeparator(text[0]);
  if (ok && edit == FList) ok = text.size() == 1 && TMyLocalSettingsInfo::IsValidListItemSeparator(text[0]);
  if (!ok) {
    // Whatever button closes the prompt, its callback returns focus to the field that failed.
    TrendAsk(this, TTrendPromptKind::Error, tr(kFormatError), tpb_OK, [edit](int) { edit->setFocus(); });
  }
  return ok;
}

void TArchiveSettingsForm::Browse() {
  // A path names the file to start at; a bare name is proposed in the folder last used.
  QString start = FPath->text();
  if (start.isEmpty()) start = FDefaultName;
  TrendChooseFile(this, start, [this](const QString& chosen) {
    if (chosen.isEmpty()) return;
    QString path = chosen;
    // Example: "data" becomes "data.csv", "data.txt" stays as it is, and "a.b/data" gets ".csv",
    // since the pattern sees an extension only after the last slash.
    if (!path.endsWith('/') && !path.contains(QRegularExpression("\\.[^/.]+$"))) path += ".csv";
    FPath->setText(path);
  });
}

void TArchiveSettingsForm::Accept() {
  TCSV_FileSettings& csv = FArchiveSettings.CSV_FileSettings();
  csv.SetDateFormat(FDate->text().toStdString());
  csv.SetTimeFormat(FTime->text().toStdString());
  // toLatin1 keeps one byte per character; a text of any other length leaves the stored separator
  // unchanged.
  if (FDecimal->text().size() == 1) csv.SetDecimalSeparator(FDecimal->text().toLatin1()[0]);
  if (FList->text().size() == 1) csv.SetListItemSeparator(FList->text().toLatin1()[0]);
  accept();
}

void TArchiveSettingsForm::AddNewMappingDataFieldItem(const QString& fieldName, const QString& fieldValue, bool active) {
  // The item is appended to the mapping and a row to the end of the grid, which keeps row i
  // aligned with Item(i).
  TMappingDataFieldsItem& item = FArchiveSettings.DataFieldsMap().AddItem();
  item.SetFieldName(fieldName.toStdString());
  item.SetFieldValue(fieldValue.toStdString());
  item.SetFieldActive(active);
  const int row = FGrid->rowCount();
  FGrid->setRowCount(row + 1);
  FGrid->setItem(row, 0, new QTableWidgetItem(fieldName));
  FGrid->setItem(row, 1, new QTableWidgetItem(fieldValue));
}

bool TArchiveSettingsForm::UpdateMappingDataFieldItemMeasureUnitByFieldName(const QString& fieldName, const QString& unit) {
  for (int row = 0; row < FGrid->rowCount(); ++row) {
    // Only the first matching row counts, and true is returned even when the mapping has no item
    // at that row.
    if (FGrid->item(row, 0) && FGrid->item(row, 0)->text() == fieldName) {
      if (TMappingDataFieldsItem* item = FArchiveSettings.DataFieldsMap().Item(row)) item->SetFieldMUnit(unit.toStdString());
      return true;
    }
  }
  return false;
}

// ---- check list ----

TArchiveCheckListFrame::TArchiveCheckListFrame(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FList = new QListWidget;
  layout->addWidget(FList);
  FList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FList, &QListWidget::itemChanged, this, [this](QListWidgetItem* row) {
    // FFilling stops rows set by code from writing back; the row data holds the item's Index(),
    // not its position in the list.
    if (FFilling || !FMapping) return;
    const int index = row->data(Qt::UserRole).toInt();
    for (int i = 0; i < FMapping->GetCount(); ++i)
      if (FMapping->Item(i)->Index() == index) FMapping->Item(i)->SetFieldActive(row->checkState() == Qt::Checked);
  });
  connect(FList, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu;
    // With a mapping, the mapping's bulk setters are used and no row is touched here; only without
    // a mapping are the check boxes set directly.
    auto all = [this](Qt::CheckState state, bool invert) {
      if (FMapping) {
        if (invert)
          FMapping->SetAllInvert();
        else if (state == Qt::Checked)
          FMapping->SetAllActive();
        else
          FMapping->SetAllInActive();
        return;
      }
      for (int r = 0; r < FList->count(); ++r) {
        QListWidgetItem* row = FList->item(r);
        row->setCheckState(invert ? (row->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked) : state);
      }
    };
    menu.addAction(tr("Select All"), [all] { all(Qt::Checked, false); });
    menu.addAction(tr("Deselect All"), [all] { all(Qt::Unchecked, false); });
    menu.addAction(tr("Select Invert"), [all] { all(Qt::Checked, true); });
    // Offered only when FSeries is set, since it pairs each series title with whether the series
    // is shown.
    if (FSeries) menu.addAction(tr("Select Visible Series"), [this] { SelectVisibleSeries(); });
    menu.exec(FList->mapToGlobal(at));
  });
  // An addition or removal rebuilds the whole list, while a change updates only its own row.
  FLinks.FOnAddItem = [this](TDataFieldsMapping&, TMappingDataFieldsItem&) { Rebuild(); };
  FLinks.FOnDelItem = [this](TDataFieldsMapping&, int, const std::string&) { Rebuild(); };
  FLinks.FOnChangedItem = [this](TDataFieldsMapping&, TMappingDataFieldsItem& item) {
    const int row = RowOf(item.Index());
    if (row < 0) return;
    FFilling = true;
    FList->item(row)->setText(QString::fromStdString(item.FieldName()));
    FList->item(row)->setCheckState(item.FieldActive() ? Qt::Checked : Qt::Unchecked);
    FFilling = false;
  };
}

// Detaching unregisters the link, so the mapping no longer calls into this frame.
TArchiveCheckListFrame::~TArchiveCheckListFrame() { SetDataFieldsMapping(nullptr); }

void TArchiveCheckListFrame::SetDataFieldsMapping(TDataFieldsMapping* mapping) {
  // Unregistering from the old mapping first keeps a single registration, and nullptr just empties
  // the list.
  if (FMapping) FMapping->UnRegisterLink(&FLinks);
  FMapping = mapping;
  if (FMapping) FMapping->RegisterLink(&FLinks);
  Rebuild();
}

void TArchiveCheckListFrame::SelectVisibleSeries() {
  if (!FMapping || !FSeries) return;
  // Titles that match no field name are skipped.
  for (const auto& [title, shown] : FSeries())
    if (TMappingDataFieldsItem* item = FMapping->GetItemByFieldName(title)) item->SetFieldActive(shown);
}

void TArchiveCheckListFrame::Rebuild() {
  FFilling = true;
  FList->clear();
  for (int i = 0; FMapping && i < FMapping->GetCount(); ++i) {
    const TMappingDataFieldsItem& item = *FMapping->Item(i);
    auto* row = new QListWidgetItem(QString::fromStdString(item.FieldName()), FList);
    row->setData(Qt::UserRole, item.Index());
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(item.FieldActive() ? Qt::Checked : Qt::Unchecked);
  }
  FFilling = false;
}

int TArchiveCheckListFrame::RowOf(int itemIndex) const {
  for (int r = 0; r < FList->count(); ++r)
    if (FList->item(r)->data(Qt::UserRole).toInt() == itemIndex) return r;
  // Returns -1 when no row carries that index.
  return -1;
}
