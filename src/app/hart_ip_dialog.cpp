/*
 * Collects a HART-IP address in host, port and transport fields. On OK it rebuilds the address
 * into a port name and runs that through the port-name parser; only a name that parses is kept and
 * the dialog accepted. Otherwise a red message stays shown until the host is edited.
 */
#include "app/hart_ip_dialog.h"

#include "link/hart_ip_address.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

HartIpDialog::HartIpDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("HART-IP line"));
  host_ = new QLineEdit(QStringLiteral("127.0.0.1"), this);
  host_->setMinimumWidth(220);
  host_->setToolTip(tr("An IPv4 address, localhost or an IPv6 address"));
  port_ = new QSpinBox(this);
  port_->setRange(1, 65535);
  // The port starts at the port of a default-constructed address.
  port_->setValue(THartIpAddress{}.Port);
  port_->setAlignment(Qt::AlignRight);
  transport_ = new QComboBox(this);
  transport_->addItem(tr("UDP"));
  transport_->addItem(tr("TCP"));
  problem_ = new QLabel(this);
  problem_->setWordWrap(true);
  problem_->setStyleSheet(QStringLiteral("color: #b00020"));
  problem_->hide();

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  form->addRow(tr("Host:"), host_);
  form->addRow(tr("Port:"), port_);
  form->addRow(tr("Connection:"), transport_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &HartIpDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &HartIpDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(problem_);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Editing the host hides the last complaint; textEdited fires for user edits only, not for
  // setText.
  connect(host_, &QLineEdit::textEdited, problem_, &QLabel::hide);
}

void HartIpDialog::SetPortName(const std::string& name) {
  THartIpAddress address;
  std::string error;
  if (!ParseHartIpPortName(name, address, error)) return;
  host_->setText(QString::fromStdString(address.Host));
  port_->setValue(address.Port);
  // Index 1 is TCP, following the order the items were added.
  transport_->setCurrentIndex(address.Tcp ? 1 : 0);
}

void HartIpDialog::accept() {
  THartIpAddress address;
  address.Tcp = transport_->currentIndex() == 1;
  address.Host = host_->text().trimmed().toStdString();
  address.Port = static_cast<std::uint16_t>(port_->value());
  // Any colon in the host marks it as IPv6, such as "::1"; localhost and IPv4 addresses have none.
  address.V6 = address.Host.find(':') != std::string::npos;
  // Through the parser, so the dialog takes exactly what a line can open.
  THartIpAddress parsed;
  std::string error;
  // An empty host is refused without parsing.
  if (address.Host.empty() || !ParseHartIpPortName(HartIpPortName(address), parsed, error)) {
    problem_->setText(tr("\"%1\" is not an address a HART-IP line can use. Give an IPv4 address (such as "
                         "192.168.0.10), localhost or an IPv6 address; host names are not looked up.")
                          .arg(host_->text().trimmed()));
    problem_->show();
    host_->setFocus();
    host_->selectAll();
    return;
  }
  // The stored name is rebuilt from the parsed address rather than the typed one, so it is in the
  // parser's form.
  portName_ = HartIpPortName(parsed);
  QDialog::accept();
}
