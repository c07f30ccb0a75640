/*
 * Builds a password dialog whose OK button does not close it directly but runs CheckPassword,
 * which either accepts with the unlocked level or counts a wrong entry. The field is emptied on
 * every check, on every close through done and in the destructor.
 */
#include "windows/user_security_level_unlock_form.h"

#include "windows/prompt_service.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TUserSecurityLevelUnlockForm::TUserSecurityLevelUnlockForm(const TUserSecurityPossible& possible, QWidget* parent)
    : QDialog(parent), FPossible(possible) {
  setWindowTitle(tr("Enter the service mode..."));
  auto* label = new QLabel(tr("Password:"), this);
  FPassword = new QLineEdit(this);
  FPassword->setEchoMode(QLineEdit::Password);
  FPassword->setMinimumWidth(260);
  // Nothing of the typed text may be offered to other programs.
  FPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  FPassword->setContextMenuPolicy(Qt::NoContextMenu);
  FHide = new QCheckBox(tr("Hide password"), this);
  FHide->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FOk = buttons->button(QDialogButtonBox::Ok);
  // No button is auto-default, so Enter in the field does not press OK; the returnPressed handler
  // below only moves focus to it.
  FOk->setAutoDefault(false);
  buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(FPassword);
  layout->addWidget(FHide);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(FHide, &QCheckBox::toggled, this,
          [this](bool hide) { FPassword->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal); });
  // Enter in the field moves to OK once something is typed.
  connect(FPassword, &QLineEdit::returnPressed, this, [this] {
    if (!FPassword->text().isEmpty()) FOk->setFocus();
  });
  // OK is wired to the check, not to accept; the box's accepted signal stays unconnected.
  connect(FOk, &QPushButton::clicked, this, &TUserSecurityLevelUnlockForm::CheckPassword);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TUserSecurityLevelUnlockForm::~TUserSecurityLevelUnlockForm() { FPassword->setText(QString()); }

void TUserSecurityLevelUnlockForm::done(int result) {
  FPassword->setText(QString());  // unlike clear(), also drops the undo history
  QDialog::done(result);
}

void TUserSecurityLevelUnlockForm::CheckPassword() {
  QString typed = FPassword->text();
  FPassword->setText(QString());  // unlike clear(), also drops the undo history
  // Check also wipes the copy held in typed.
  FLevel = TUserSecurityLevels::Check(typed, FPossible);
  if (FLevel != usl_None) {
    accept();
    return;
  }
  ++FWrongEntries;
  PromptService::Instance().Tell(PromptKind::Warning, tr("Wrong password input!"), this);
  // With kMaxWrongEntries at 4, the first three wrong entries leave the dialog open and the fourth
  // rejects it, leaving Level at usl_None.
  if (FWrongEntries >= kMaxWrongEntries) reject();
}
