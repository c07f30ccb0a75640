#pragma once
// "Enter the service mode...": asks for the password of a user security level. OK checks it
// (TUserSecurityLevels::Check); a wrong one is told and the dialog stays open, the fourth wrong
// one closes it as Cancel. The typed text is emptied by every check and when the dialog closes.
#include <QDialog>

#include <cstdint>

#include "windows/user_security_levels.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class TUserSecurityLevelUnlockForm : public QDialog {
  Q_OBJECT
public:
  static constexpr int kMaxWrongEntries = 4;

  TUserSecurityLevelUnlockForm(const TUserSecurityPossible& possible, QWidget* parent);
  ~TUserSecurityLevelUnlockForm() override;

  // The level the accepted password unlocked (usl_None until then).
  std::uint8_t Level() const { return FLevel; }
  int WrongEntries() const { return FWrongEntries; }

  QLineEdit* PasswordField() const { return FPassword; }
  QCheckBox* HidePasswordBox() const { return FHide; }
  QPushButton* OkButton() const { return FOk; }

protected:
  void done(int result) override;

private:
  void CheckPassword();

  TUserSecurityPossible FPossible;
  std::uint8_t FLevel = usl_None;
  int FWrongEntries = 0;
  QLineEdit* FPassword;
  QCheckBox* FHide;
  QPushButton* FOk;
};
