/*
 * Shows a fixed table of gases with their speeds of sound, kept in metres per second and converted
 * to feet per second when the check box is cleared. FillValues rewrites the header and the value
 * column each time the unit changes, and SelectedValue also computes from kGases rather than
 * reading the cells. The constructor preselects the row matching the caller's value; Ask opens the
 * dialog without blocking and hands the chosen value back through a callback.
 */
#include "windows/sound_velocity_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

const TSoundVelocityGas TSoundVelocityForm::kGases[] = {
    {"Acetaldehyde", "C2H4O", 252.8},
    {"Acetylene", "C2H2", 340.8},
    {"Ammonia", "NH3", 429.9},
    {"Argon", "Ar", 319.1},
    {"Bensol", "C6H6", 183.4},
    {"Carbon dioxide", "CO2", 268.3},
    {"Carbon monoxide", "CO", 349.2},
    {"Carbon tetrachloride", "CCl4", 150.2},
    {"Chlorine", "Cl2", 212.7},
    {"Dimethyl ether", "CH3OCH3", 213.4},
    {"Ethane", "C2H6", 327.4},
    {"Ethanol", "C2H3OH", 267.3},
    {"Ethylene", "C2H4", 329.4},
    {"Helium", "He", 994.5},
    {"Hydrogen sulphide", "H2S", 321.1},
    {"Methane", "CH4", 445.5},
    {"Methanol", "CH3OH", 347},
    {"Neon", "Ne", 449.6},
    {"Nitrogen", "N2", 349.1},
    {"Nitrogen monoxide", "NO", 346},
    {"Oxygen", "O2", 328.6},
    {"Propane", "C3H8", 246.5},
    {"Sulphur hexafluoride", "SF6", 137.8},
};
// Follows the array's length, so adding a gas needs no other change.
const int TSoundVelocityForm::kGasCount = static_cast<int>(std::size(TSoundVelocityForm::kGases));

TSoundVelocityForm::TSoundVelocityForm(bool metric, double current, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Sound Velocity...");
  auto* layout = new QVBoxLayout(this);
  FTable = new QTableWidget(kGasCount, 3, this);
  FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  FTable->setSelectionMode(QAbstractItemView::SingleSelection);
  FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTable->verticalHeader()->hide();
  FTable->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < kGasCount; ++row) {
    FTable->setItem(row, 0, new QTableWidgetItem(kGases[row].Name));
    FTable->setItem(row, 1, new QTableWidgetItem(kGases[row].Formula));
    // Empty value cells, filled by FillValues below in the chosen unit.
    FTable->setItem(row, 2, new QTableWidgetItem);
  }
  layout->addWidget(FTable);
  FMetric = new QCheckBox("meter/ft", this);
  FMetric->setChecked(metric);
  layout->addWidget(FMetric);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A double click on any cell accepts the dialog with the current row.
  connect(FTable, &QTableWidget::cellDoubleClicked, this, [this](int, int) { accept(); });
  connect(FMetric, &QCheckBox::toggled, this, &TSoundVelocityForm::FillValues);
  FillValues();

  // The row whose value (in metres, one decimal) is the present one.
  const double metres = metric ? current : current / kFeetPerMetre;
  // Matching is to one decimal in metres: a current 1118.1 ft/s becomes 340.797 m, lround gives
  // 3408, equal to Acetylene's 340.8 times 10, so row 1 is preselected.
  int preselect = 0;
  for (int row = 0; row < kGasCount; ++row)
    if (std::lround(kGases[row].MetresPerSecond * 10) == std::lround(metres * 10)) {
      preselect = row;
      break;
    }
  FTable->selectRow(preselect);
  // Setting the current cell too makes SelectedRow, which reads currentRow, return the preselected
  // row even if the user never clicks.
  FTable->setCurrentCell(preselect, 0);
}

bool TSoundVelocityForm::Metric() const { return FMetric->isChecked(); }
void TSoundVelocityForm::SetMetric(bool on) { FMetric->setChecked(on); }

void TSoundVelocityForm::FillValues() {
  const bool metric = Metric();
  FTable->setHorizontalHeaderLabels(
      {"Material (Gas) Name", "Formula", QString("Sound Velocity") + (metric ? "[m/s]" : "[ft/s]")});
  for (int row = 0; row < kGasCount; ++row) {
    const double value = metric ? kGases[row].MetresPerSecond : kGases[row].MetresPerSecond * kFeetPerMetre;
    FTable->item(row, 2)->setText(QString::number(value, 'f', 1));
  }
}

int TSoundVelocityForm::SelectedRow() const { return FTable->currentRow(); }

double TSoundVelocityForm::SelectedValue() const {
  const int row = SelectedRow();
  // No current row gives -1, the same value Ask reports for a cancel.
  if (row < 0 || row >= kGasCount) return -1;
  // The unit is read at call time, so toggling the box before OK changes the returned number.
  return Metric() ? kGases[row].MetresPerSecond : kGases[row].MetresPerSecond * kFeetPerMetre;
}

TSoundVelocityForm* TSoundVelocityForm::Ask(bool metric, double current, QWidget* parent,
                                            std::function<void(double)> done) {
  auto* form = new TSoundVelocityForm(metric, current, parent);
  // The form deletes itself once closed; the finished handler runs while it still exists, so it
  // can still read SelectedValue.
  form->setAttribute(Qt::WA_DeleteOnClose);
  connect(form, &QDialog::finished, form, [form, done = std::move(done)](int result) {
    // An empty callback is skipped; any close other than Accepted, such as the window's close
    // button, reports -1.
    if (done) done(result == QDialog::Accepted ? form->SelectedValue() : -1);
  });
  // open() shows the dialog window-modally and returns at once.
  form->open();
  return form;
}
