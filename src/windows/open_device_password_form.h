#pragma once
// "Device password...": asks for the password of a locked instrument before a write. In number
// mode (the one the programming windows and the parameter editor use) up to four digits, taken as
// a number 0-9999; in text mode nine letters, each E, R or U in either case. A refused entry is
// told and the dialog stays open. The typed text is emptied when the dialog closes and never logged.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

enum TDevicePasswordMode { dpm_Number, dpm_Text };

// What an entry of the password dialog gives: the number (number mode) or the text (text mode);
// Fault is the message telling why it was refused, empty when accepted.
struct TDevicePasswordEntry {
  int Number = -1;
  QString Text;
  QString Fault;
};
TDevicePasswordEntry CheckDevicePasswordEntry(TDevicePasswordMode mode, const QString& typed);

class TOpenDevicePasswordForm : public QDialog {
  Q_OBJECT
public:
  explicit TOpenDevicePasswordForm(TDevicePasswordMode mode = dpm_Number, QWidget* parent = nullptr);

  // After OK: the number (number mode), the four digits "%0.4d" (number mode) or the text.
  int Password() const { return FPassword; }
  QString PasswordText() const { return FPasswordText; }

  QLineEdit* PasswordField() const { return FField; }
  QCheckBox* HidePasswordBox() const { return FHide; }
  QPushButton* OkButton() const { return FOk; }

public slots:
  void accept() override;

protected:
  void done(int result) override;

private:
  TDevicePasswordMode FMode;
  int FPassword = -1;
  QString FPasswordText;
  QLineEdit* FField;
  QCheckBox* FHide;
  QPushButton* FOk;
};
