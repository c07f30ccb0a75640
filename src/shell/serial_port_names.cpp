/*
 * Lists, sorted by name, the entries of the tty class folder that have a "device" link, as /dev
 * paths. The error-code form of the iterator means a folder that cannot be opened yields an empty
 * list.
 */
#include "shell/serial_port_names.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

std::vector<std::string> ListSerialPortNames(const std::string& sysClassTty) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(sysClassTty, ec)) {
    const std::string name = entry.path().filename().string();
    if (!fs::exists(entry.path() / "device", ec)) continue;  // virtual terminals, pseudo-terminals
    if (name.rfind("ttyS", 0) == 0) {
      // A built-in UART slot without a UART reports type 0.
      std::ifstream type(entry.path() / "type");
      int value = 0;
      // A type file that is missing or not numeric also skips the port.
      if (!(type >> value) || value == 0) continue;
    }
    names.push_back("/dev/" + name);
  }
  std::sort(names.begin(), names.end());
  return names;
}
