#pragma once
// A serial device the user names by its path (a port the port list does not show, or one that
// came back under another name): whether it is a tty this program can open, and if not, why.
#include <string>

// True when `path` is a character device that opens as a tty; else false with `reason` in the
// user's words (missing, not a serial device, no access, ...).
bool CheckSerialDevicePath(const std::string& path, std::string& reason);
