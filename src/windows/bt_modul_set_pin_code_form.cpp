/*
 * Checks a PIN typed twice and runs the dialog that takes it. CheckPinEntry names the first fault
 * in a fixed order. accept() turns that fault into a prompt and puts focus back on a field, and
 * only a clean entry becomes a number in pin_ before the dialog closes. showEvent clears both
 * fields and pin_ on every showing, so PIN() reads -1 until OK succeeds again. The hide box
 * switches both fields between masked and plain echo together.
 */
#include "windows/bt_modul_set_pin_code_form.h"

#include "windows/prompt_service.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The checks run in order and the first that fails wins: an empty first field is reported before
// an empty second one, and a mismatch before length or digits, so "12a" typed against "12b" gives
// pinMismatch.
TPinEntryFault CheckPinEntry(const QString& first, const QString& second) {
  if (first.isEmpty()) return pinFirstEmpty;
  if (second.isEmpty()) return pinSecondEmpty;
  if (first != second) return pinMismatch;
  // Only reached when both fields match, so the first stands for both; the edits cap typing at
  // four characters, and this catches text set by other means.
  if (first.size() > 4) return pinTooLong;
  // Each character must be an ASCII digit, so a sign or a space fails and toInt in accept() only
  // ever sees plain digits.
  for (const QChar c : first)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return pinNotANumber;
  return pinOk;
}

TBTModulSetPINCodeForm::TBTModulSetPINCodeForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Set PIN code..."));
  first_ = new QLineEdit(this);
  second_ = new QLineEdit(this);
  for (QLineEdit* e : {first_, second_}) e->setMaxLength(4);
  hide_ = new QCheckBox(tr("Hide password"), this);
  hide_->setChecked(true);
  auto* form = new QFormLayout;
  form->addRow(tr("Password:"), first_);
  form->addRow(tr("Password retry:"), second_);
  form->addRow(QString(), hide_);
  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  // Neither button is a default, so Enter in a field is left to the returnPressed handlers below.
  ok_->setAutoDefault(false);
  cancel->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TBTModulSetPINCodeForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TBTModulSetPINCodeForm::reject);
  connect(hide_, &QCheckBox::toggled, this, [this] { UpdateEchoMode(); });
  // Enter moves on from a filled first field and confirms from a filled second one.
  connect(first_, &QLineEdit::returnPressed, this, [this] {
    if (!first_->text().isEmpty()) second_->setFocus();
  });
  connect(second_, &QLineEdit::returnPressed, this, [this] {
    if (!second_->text().isEmpty()) accept();
  });
  // Applies the initial checked state, since toggled only fires on a change.
  UpdateEchoMode();
}

void TBTModulSetPINCodeForm::UpdateEchoMode() {
  const auto mode = hide_->isChecked() ? QLineEdit::Password : QLineEdit::Normal;
  first_->setEchoMode(mode);
  second_->setEchoMode(mode);
}

void TBTModulSetPINCodeForm::showEvent(QShowEvent* event) {
  first_->clear();
  second_->clear();
  // Drops a PIN from an earlier showing, so a cancelled second use leaves PIN() at -1 and
  // PINText() empty.
  pin_ = -1;
  first_->setFocus();
  QDialog::showEvent(event);
}

QString TBTModulSetPINCodeForm::PINText() const {
  // Pads back to four digits: "0042" became 42 in accept() and comes back here as "0042".
  return pin_ < 0 ? QString() : QStringLiteral("%1").arg(pin_, 4, 10, QLatin1Char('0'));
}

void TBTModulSetPINCodeForm::accept() {
  const TPinEntryFault fault = CheckPinEntry(first_->text(), second_->text());
  QString text;
  PromptKind kind = PromptKind::Error;
  QLineEdit* focus = first_;
  switch (fault) {
    case pinOk: break;
    case pinFirstEmpty: text = tr("Wrong password input!\r\nThe input field can not be empty!"); break;
    case pinSecondEmpty:
      text = tr("Wrong password input!\r\nThe input field can not be empty!");
      kind = PromptKind::Warning;
      focus = second_;
      break;
    case pinMismatch: text = tr("Wrong password input!\r\nThe two passwords do not match!"); break;
    case pinTooLong: text = tr("Wrong password input!\r\nThe password length is max 4!"); break;
    case pinNotANumber: text = tr("Wrong password input!\r\nThe password can only: be a number between 0000-9999!"); break;
  }
  if (fault != pinOk) {
    // The answer arrives later, so the focus target is held by QPointer; if the edit is gone by
    // then, the callback does nothing.
    PromptService::Instance().Tell(kind, text, this, [focus = QPointer<QLineEdit>(focus)](int) {
      if (focus) focus->setFocus();
    });
    return;
  }
  // The text here is one to four ASCII digits, so toInt gives 0 to 9999.
  pin_ = first_->text().toInt();
  // The typed text leaves the edits at once; only the number is kept until it is sent.
  first_->clear();
  second_->clear();
  QDialog::accept();
}
