#pragma once
// Opens the modem settings window from the add-network dialog's "Further modem settings...": on
// the port of the running network that uses the modem, or else on a private port of the window,
// and tells the dialog which port to select afterwards (the Bluetooth or USB port the modem's
// link was switched to).
#include "app/add_network_dialog.h"
#include "link/comport_lnk330.h"
#include "ports/comm_port_list.h"
#include "sim/line_ports.h"
#include "windows/lnk330_additional_modem_settings_form.h"

#include <QPointer>

#include <functional>
#include <string>

class QWidget;

class ModemSettingsLauncher {
public:
  // `portOfNetwork` gives the port of a running network on a port name (null when none).
  ModemSettingsLauncher(EventLoop& loop, TCommunicationPortList& list, QWidget* parent,
                        std::function<TCustomComportLNK330*(const std::string&)> portOfNetwork);
  ~ModemSettingsLauncher();

  void Open(const std::string& port, AddNetworkDialog::MoreModemSettingsDone done);
  TLNK330AdditionalModemSettingsForm* Window() const { return window_; }

private:
  LinePorts ports_;
  TCommunicationPortList& list_;
  std::function<TCustomComportLNK330*(const std::string&)> portOfNetwork_;
  QPointer<TLNK330AdditionalModemSettingsForm> window_;
};
