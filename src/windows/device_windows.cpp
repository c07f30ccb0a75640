#include "windows/device_windows.h"

#include "devices/dev_windows.h"
#include "windows/meas_wforms.h"
#include "windows/programming_windows.h"
#include "windows/status_windows.h"

void RegisterDeviceWindows() {
  // Measured-value windows.
  RegisterMeasWindows();

  // Device status windows.
  RegisterStatusWindows();

  // Programming windows.
  RegisterProgrammingWindows();

  // Parameter, table and echo map windows.
}
