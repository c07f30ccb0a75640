#include "windows/device_windows.h"

#include "devices/dev_windows.h"

void RegisterDeviceWindows() {
  // Measured-value windows.

  // Device status windows.

  // Programming windows.

  // Parameter, table and echo map windows.
}
