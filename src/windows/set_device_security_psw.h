#pragma once
// "Device write protection...": the new password of one of the maker's instruments, typed twice,
// number mode (up to four digits, 0-9999). The entry rules and their messages are those of the
// modem's PIN dialog, so the two dialogs share them; only the captions differ.
#include "windows/bt_modul_set_pin_code_form.h"

class TSetDeviceSecurityPSW : public TBTModulSetPINCodeForm {
  Q_OBJECT
public:
  explicit TSetDeviceSecurityPSW(QWidget* parent = nullptr);

  // After "Save": the new password (-1 before).
  int NewPassword() const { return PIN(); }
};
