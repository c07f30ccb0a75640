/*
 * Builds a dialog that edits one number. A real field and a whole-number field sit in the same
 * grid cell, and only the one matching isInt is shown; whole numbers also get a hexadecimal
 * switch. accept reads the visible field, stores the value as a float, and closes with Accepted
 * only when it differs from the value given at construction, otherwise with kNoChange.
 */
#include "windows/parameter_edit_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <limits>

TParameterEditForm::TParameterEditForm(const QString& name, const QString& unit, float value, bool isInt, QWidget* parent)
    : QDialog(parent), FParameterValue(value), FParameterOldValue(value), FParamIsInt(isInt) {
  setWindowTitle(tr("Edit parameter value"));
  // Only the first three characters of the name are kept, so "P05 Name" becomes the caption "P05
  // =".
  caption_ = new QLabel(name.left(3) + QStringLiteral(" ="), this);
  real_ = new QDoubleSpinBox(this);
  real_->setDecimals(6);
  // The range covers every finite float in both directions, so any value passed in is shown
  // unclipped.
  real_->setRange(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
  real_->setValue(value);
  int_ = new QSpinBox(this);
  int_->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  // The value is truncated toward zero, so 7.9 shows as 7 and -2.7 as -2.
  int_->setValue(static_cast<int>(std::trunc(value)));
  for (QAbstractSpinBox* field : {static_cast<QAbstractSpinBox*>(real_), static_cast<QAbstractSpinBox*>(int_)}) {
    field->setToolTip(name);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setMinimumWidth(140);
  }
  real_->setVisible(!isInt);
  int_->setVisible(isInt);
  hex_ = new QCheckBox(tr("Hexadecimal"), this);
  hex_->setVisible(isInt);
  connect(hex_, &QCheckBox::toggled, this, [this](bool on) {
    // The number is read before the base changes and set again afterwards. The value stays the
    // same and only its text switches between decimal and hexadecimal.
    const int kept = int_->value();
    int_->setDisplayIntegerBase(on ? 16 : 10);
    int_->setValue(kept);
  });
  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &TParameterEditForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TParameterEditForm::reject);
  // Enter in the field moves on to "Ok".
  for (QAbstractSpinBox* field : {static_cast<QAbstractSpinBox*>(real_), static_cast<QAbstractSpinBox*>(int_)})
    connect(field->findChild<QLineEdit*>(), &QLineEdit::returnPressed, ok_, qOverload<>(&QWidget::setFocus));

  auto* layout = new QGridLayout(this);
  layout->addWidget(caption_, 0, 0);
  layout->addWidget(real_, 0, 1);
  // Both fields share cell (0, 1); the visibility set above decides which one the user sees.
  layout->addWidget(int_, 0, 1);
  layout->addWidget(new QLabel(unit, this), 0, 2);
  layout->addWidget(hex_, 1, 1);
  layout->addWidget(buttons, 2, 0, 1, 3);
  (isInt ? static_cast<QWidget*>(int_) : real_)->setFocus();
}

void TParameterEditForm::accept() {
  FParameterValue = FParamIsInt ? static_cast<float>(int_->value()) : static_cast<float>(real_->value());
  // The comparison is exact. An old value of 5 and an entered 5 close with kNoChange (2), while
  // 5.000001 closes with Accepted.
  done(FParameterValue != FParameterOldValue ? QDialog::Accepted : kNoChange);
}
