#pragma once
// Asks for the host and port of a HART-IP line (UDP or TCP) and gives its port name
// ("hart-ip://HOST:PORT" or "hart-ip+tcp://HOST:PORT"). OK is taken only for an address the line
// can use; otherwise the dialog stays open and says what to change.
#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class HartIpDialog : public QDialog {
  Q_OBJECT

public:
  explicit HartIpDialog(QWidget* parent = nullptr);

  // Fills the fields from a port name (a name that does not parse leaves the defaults).
  void SetPortName(const std::string& name);
  // The port name of the accepted address.
  const std::string& PortName() const { return portName_; }

  QLineEdit* HostEdit() const { return host_; }
  QSpinBox* PortBox() const { return port_; }
  QComboBox* TransportBox() const { return transport_; }
  QLabel* ProblemLabel() const { return problem_; }

  void accept() override;

private:
  QLineEdit* host_;
  QSpinBox* port_;
  QComboBox* transport_;
  QLabel* problem_;
  std::string portName_;
};
