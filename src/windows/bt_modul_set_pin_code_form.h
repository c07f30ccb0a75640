#pragma once
// The PIN dialog of the modem settings window ("Set PIN code..."): the new Bluetooth pairing PIN
// typed twice, masked while "Hide password" is checked. "Ok" checks the two entries and names the
// first fault; only four digits leave the dialog. The PIN is never logged.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

// What is wrong with a PIN typed twice (pinOk when nothing is).
enum TPinEntryFault { pinOk, pinFirstEmpty, pinSecondEmpty, pinMismatch, pinTooLong, pinNotANumber };
TPinEntryFault CheckPinEntry(const QString& first, const QString& second);

class TBTModulSetPINCodeForm : public QDialog {
  Q_OBJECT
public:
  explicit TBTModulSetPINCodeForm(QWidget* parent = nullptr);

  // After OK: the PIN as a number and as four digits with leading zeros.
  int PIN() const { return pin_; }
  QString PINText() const;

  QLineEdit* FirstEdit() const { return first_; }
  QLineEdit* SecondEdit() const { return second_; }
  QCheckBox* HideBox() const { return hide_; }
  QPushButton* OkButton() const { return ok_; }

public slots:
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void UpdateEchoMode();

  QLineEdit* first_;
  QLineEdit* second_;
  QCheckBox* hide_;
  QPushButton* ok_;
  int pin_ = -1;
};
