#pragma once
// The Bluetooth port selection dialog of the modem settings window ("Selected Bluetooth
// Comport..."): the Bluetooth ports the modem's link may be switched to, each shown with its
// alias and carrying its port name.
#include <QDialog>
#include <QString>

#include <string>

class QComboBox;
class QPushButton;

class TLNK330SelectedBTPortForm : public QDialog {
  Q_OBJECT
public:
  explicit TLNK330SelectedBTPortForm(QWidget* parent = nullptr);

  void ClearChoices();
  void AddChoice(const QString& text, const QString& hint, const std::string& portName);
  // Preselects `portName` (none when it is not a choice).
  void SetSelectedPort(const std::string& portName);
  // The chosen port name ("" when none).
  std::string SelectedPort() const;

  QComboBox* PortBox() const { return ports_; }
  QPushButton* OkButton() const { return ok_; }

public slots:
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QComboBox* ports_;
  QPushButton* ok_;
};
