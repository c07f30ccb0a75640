#include "windows/device_windows.h"

#include "devices/dev_windows.h"
#include "windows/programming_windows.h"

void RegisterDeviceWindows() {
  // Measured-value windows.

  // Device status windows.

  // Programming windows.
  RegisterProgrammingWindows();

  // Parameter, table and echo map windows.
}
