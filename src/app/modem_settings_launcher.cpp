/*
 * Owns one modem settings window, made once as window-modal over the parent with private line
 * ports and the shared port list, and reused by each Open. Open points it at the port of a running
 * network when the lookup finds one, shows it without blocking, and hands the callback the
 * switched Bluetooth or USB port on acceptance, or the original port with -1.
 */
#include "app/modem_settings_launcher.h"

#include "windows/lnk330_additional_modem_settings_form.h"

ModemSettingsLauncher::ModemSettingsLauncher(EventLoop& loop, TCommunicationPortList& list, QWidget* parent,
                                             std::function<TCustomComportLNK330*(const std::string&)> portOfNetwork)
    : ports_(loop), list_(list), portOfNetwork_(std::move(portOfNetwork)) {
  window_ = new TLNK330AdditionalModemSettingsForm(loop, ports_.Factory(), parent);
  window_->setWindowModality(Qt::WindowModal);
  window_->SetCommunicationPortList(&list_);
}

ModemSettingsLauncher::~ModemSettingsLauncher() { delete window_; }

void ModemSettingsLauncher::Open(const std::string& port, AddNetworkDialog::MoreModemSettingsDone done) {
  if (!window_) return done(-1, port);
  // Drops the handler left by an earlier Open, so that only this call's done runs when the window
  // finishes.
  window_->disconnect(window_, &QDialog::finished, nullptr, nullptr);
  window_->SetComPortLNK330(portOfNetwork_ ? portOfNetwork_(port) : nullptr);
  window_->SetComPortName(port);
  QObject::connect(window_, &QDialog::finished, window_, [this, port, done](int result) {
    window_->disconnect(window_, &QDialog::finished, nullptr, nullptr);
    const std::string bt = window_->GetSwitchedToBTSerialPortName();
    const std::string usb = window_->GetSwitchedToUsbSerialPortName();
    if (result == QDialog::Accepted && !bt.empty()) return done(0, bt);
    if (result == QDialog::Accepted && !usb.empty()) return done(0, usb);
    done(-1, port);
  });
  window_->open();
}
