/*
 * Checks a typed device password and runs the dialog that asks for it. CheckDevicePasswordEntry
 * holds the rule. Text mode takes exactly nine characters, each E, R or U in either case. Number
 * mode takes one to four digits and gives the number and a four-digit zero-padded text. The
 * dialog's accept applies that check, shows an error and stays open on a refused entry, and
 * otherwise stores the results; done empties the field on every close and resets the results
 * unless the dialog was accepted.
 */
#include "windows/open_device_password_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "windows/prompt_service.h"

namespace {
// These limits bound both the edit field's length and the check.
constexpr int kNumberLength = 4;
constexpr int kTextLength = 9;

// Empty text counts as all allowed, so callers check the length separately.
bool AllOf(const QString& text, const QString& allowed) {
  for (const QChar c : text)
    if (!allowed.contains(c)) return false;
  return true;
}
}  // namespace

TDevicePasswordEntry CheckDevicePasswordEntry(TDevicePasswordMode mode, const QString& typed) {
  TDevicePasswordEntry entry;
  if (mode == dpm_Text) {
    // The text is kept as typed, case included.
    if (typed.size() == kTextLength && AllOf(typed, QStringLiteral("ERUeru")))
      entry.Text = typed;
    else
      entry.Fault = QObject::tr("Wrong password input!\r\nThe password is only contain E, R, U characters and Must be 9 characters long!");
    return entry;
  }
  // For example, "7" gives 7 and "0007"; "12345", "" and "-1" are refused because only one to four
  // plain digits pass.
  if (!typed.isEmpty() && typed.size() <= kNumberLength && AllOf(typed, QStringLiteral("0123456789"))) {
    entry.Number = typed.toInt();
    entry.Text = QStringLiteral("%1").arg(entry.Number, kNumberLength, 10, QLatin1Char('0'));
  } else {
    entry.Fault = QObject::tr("Wrong password input!\r\nThe password can only: be a number between 0000-9999!");
  }
  return entry;
}

TOpenDevicePasswordForm::TOpenDevicePasswordForm(TDevicePasswordMode mode, QWidget* parent) : QDialog(parent), FMode(mode) {
  setWindowTitle(tr("Device password..."));
  auto* layout = new QVBoxLayout(this);
  auto* headline = new QLabel(tr("The device is protected by passwords!"), this);
  QFont bold = headline->font();
  bold.setBold(true);
  headline->setFont(bold);
  layout->addWidget(headline);
  layout->addWidget(new QLabel(tr("The password needed to access:"), this));
  FField = new QLineEdit(this);
  // The field's maximum length matches the check for the mode.
  FField->setMaxLength(mode == dpm_Number ? kNumberLength : kTextLength);
  layout->addWidget(FField);
  FHide = new QCheckBox(tr("Hide password"), this);
  FHide->setChecked(true);
  layout->addWidget(FHide);
  auto* buttons = new QDialogButtonBox(this);
  FOk = buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  // With auto-default off, Return in the field reaches accept only through returnPressed, not also
  // through a default button.
  FOk->setAutoDefault(false);
  cancel->setAutoDefault(false);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TOpenDevicePasswordForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TOpenDevicePasswordForm::reject);
  connect(FField, &QLineEdit::returnPressed, this, &TOpenDevicePasswordForm::accept);
  auto echo = [this] { FField->setEchoMode(FHide->isChecked() ? QLineEdit::Password : QLineEdit::Normal); };
  connect(FHide, &QCheckBox::toggled, this, echo);
  // Applies the checked "Hide password" box once so the field starts masked.
  echo();
  FField->setFocus();
}

void TOpenDevicePasswordForm::accept() {
  const TDevicePasswordEntry entry = CheckDevicePasswordEntry(FMode, FField->text());
  if (!entry.Fault.isEmpty()) {
    // A refused entry is cleared before the error is shown.
    FField->clear();
    // Focus returns to the field after the error is answered, unless the field is already gone.
    PromptService::Instance().Tell(PromptKind::Error, entry.Fault, this, [field = QPointer<QLineEdit>(FField)](int) {
      if (field) field->setFocus();
    });
    return;
  }
  FPassword = entry.Number;
  FPasswordText = entry.Text;
  QDialog::accept();
}

void TOpenDevicePasswordForm::done(int result) {
  // The typed text does not outlive the dialog.
  FField->clear();
  // Any close other than an accepted one resets the results, so a cancelled dialog reads -1 and an
  // empty text.
  if (result != QDialog::Accepted) {
    FPassword = -1;
    FPasswordText.clear();
  }
  QDialog::done(result);
}
