#pragma once
// The serial ports this machine has, as device paths (/dev/ttyUSB0, /dev/ttyACM0, /dev/ttyS0 ...),
// sorted. Built-in UART ports are listed only when a UART is really there. Until the full port
// list (modems, their kinds and states) takes over, the add-network dialog offers these and the
// demo line.
#include <string>
#include <vector>

// `sysClassTty`: the kernel's tty class folder (tests pass a fake one).
std::vector<std::string> ListSerialPortNames(const std::string& sysClassTty = "/sys/class/tty");
