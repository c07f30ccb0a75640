/*
 * Builds the pair dialog: a number label, two spin boxes with three decimals (each in a titled
 * group beside its unit label) and Ok/Cancel buttons wired to accept and reject. SetPair fills
 * every field before the dialog is shown, then Input and Output read the spin boxes back once it
 * has closed.
 */
#include "windows/vmt_edit_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The field takes the row's stretch, so the unit label keeps only the width it needs.
QGroupBox* ValueGroup(const QString& title, QDoubleSpinBox* field, QLabel* unit, QWidget* parent) {
  auto* group = new QGroupBox(title, parent);
  auto* row = new QHBoxLayout(group);
  row->addWidget(field, 1);
  row->addWidget(unit);
  return group;
}
}  // namespace

VMTEditDialog::VMTEditDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Edit VMT values pair"));
  name_ = new QLabel(QStringLiteral("No. 00"), this);
  input_ = new QDoubleSpinBox(this);
  input_->setDecimals(3);
  // Source 0 to 200000 and output 0 to 1000000; QDoubleSpinBox clamps any value set outside its
  // range.
  input_->setRange(0, 200000);
  output_ = new QDoubleSpinBox(this);
  output_->setDecimals(3);
  output_->setRange(0, 1000000);
  inputUnit_ = new QLabel(this);
  outputUnit_ = new QLabel(this);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(name_);
  layout->addWidget(ValueGroup(tr("Source"), input_, inputUnit_, this));
  layout->addWidget(ValueGroup(tr("Output"), output_, outputUnit_, this));
  layout->addWidget(buttons);
}

void VMTEditDialog::SetPair(const QString& name, double input, const QString& inputUnit, double output,
                            const QString& outputUnit) {
  name_->setText(name);
  input_->setValue(input);
  inputUnit_->setText(inputUnit);
  output_->setValue(output);
  outputUnit_->setText(outputUnit);
  // The source value gets the focus with its text selected, so typing replaces it.
  input_->setFocus();
  input_->selectAll();
}

double VMTEditDialog::Input() const { return input_->value(); }
double VMTEditDialog::Output() const { return output_->value(); }
