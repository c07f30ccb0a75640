/*
 * Edits the value of one TParameterItem, held by reference, so the item must outlive the dialog.
 * LoadFromItem picks the page from the value type: a spin box for single and integer values, a
 * line edit for everything else. Ok runs Confirm, which checks the value, writes it and accepts.
 * The context menu resets the item to its default or last good value and reloads the fields.
 */
#include "windows/edit_parameter_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <limits>

#include "data/parameters/parameter_item.h"
#include "windows/prompt_service.h"

EditParameterDialog::EditParameterDialog(TParameterItem& item, QWidget* parent) : QDialog(parent), FParamItem(item) {
  setWindowTitle(tr("Edit parameter value"));
  caption_ = new QLabel(this);
  number_ = new QDoubleSpinBox(this);
  text_ = new QLineEdit(this);
  unit_ = new QLabel(this);
  pages_ = new QStackedWidget(this);
  pages_->addWidget(number_);
  pages_->addWidget(text_);
  auto* row = new QHBoxLayout;
  row->addWidget(caption_);
  row->addWidget(pages_, 1);
  row->addWidget(unit_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &EditParameterDialog::Confirm);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);

  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction(tr("Set to default value"), this, &EditParameterDialog::ResetToDefault);
    menu.addAction(tr("Set to last value"), this, &EditParameterDialog::ResetToLastValue);
    menu.exec(mapToGlobal(at));
  });
  LoadFromItem();
}

void EditParameterDialog::LoadFromItem() {
  caption_->setText(QString::fromStdString(FParamItem.NumStr()) + " =");
  unit_->setText(QString::fromStdString(FParamItem.ValueUnitDim()));
  const TParamValueType type = FParamItem.ValueType();
  if (type == t_pvalue_single || type == t_pvalue_integer) {
    pages_->setCurrentWidget(number_);
    number_->setToolTip(QString::fromStdString(FParamItem.Name()));
    // Integer values get 0 decimals; other values get the item's count, never below 0.
    number_->setDecimals(type == t_pvalue_integer ? 0 : std::max(0, FParamItem.ValueDecimalNum()));
    // The value is stored as a float, so the float limits are the widest range that can be
    // entered.
    const double lowest = std::numeric_limits<float>::lowest(), highest = std::numeric_limits<float>::max();
    // The limits are enforced on "Ok" with a message, so the field itself does not clamp.
    number_->setRange(lowest, highest);
    number_->setValue(FParamItem.Value());
    number_->setFocus();
  } else {
    pages_->setCurrentWidget(text_);
    // A maximum length of 0 or less falls back to 32767.
    text_->setMaxLength(FParamItem.ValueInStrMaxLength() > 0 ? FParamItem.ValueInStrMaxLength() : 32767);
    text_->setText(QString::fromStdString(FParamItem.ValueInStr()));
    text_->setFocus();
  }
}

void EditParameterDialog::Confirm() {
  bool assigned = false;
  if (pages_->currentWidget() == number_) {
    // The value is narrowed to float before the check, since that is the value that gets assigned.
    const float value = static_cast<float>(number_->value());
    if (!FParamItem.ThisValueIsPossibleAssignIn(value)) {
      PromptService::Instance().Tell(PromptKind::Warning, tr("The entered parameter value is not correct!"), this);
      return;
    }
    // An unchanged value is not written, and assigned takes SetValue's result.
    if (value != FParamItem.Value()) assigned = FParamItem.SetValue(value);
  } else {
    const std::string text = text_->text().toStdString();
    if (text != FParamItem.ValueInStr()) {
      FParamItem.SetValueInStr(text);
      assigned = true;
    }
  }
  // Only a value that was actually written resets the status index to -1; an unchanged value keeps
  // the item's status.
  if (assigned) FParamItem.SetStatusIndex(-1);
  accept();
}

void EditParameterDialog::ResetToDefault() {
  // The item is changed at once, so Cancel afterwards does not undo the reset.
  FParamItem.ResetValueDefault();
  LoadFromItem();
}

void EditParameterDialog::ResetToLastValue() {
  FParamItem.ResetValueToLastOkValue();
  LoadFromItem();
}
