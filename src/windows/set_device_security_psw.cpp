/*
 * Reuses the modem's PIN dialog unchanged except for its title and an OK button captioned Save.
 */
#include "windows/set_device_security_psw.h"

#include <QPushButton>

TSetDeviceSecurityPSW::TSetDeviceSecurityPSW(QWidget* parent) : TBTModulSetPINCodeForm(parent) {
  setWindowTitle(tr("Device write protection..."));
  OkButton()->setText(tr("Save"));
}
