/*
 * Holds the known-modem table and its text helpers. A USB port is matched to a row by VID, PID,
 * chip type and product description, and a row's caption patterns are then filled in with the port
 * name and a Bluetooth name. FindKnownModemRow never returns a Bluetooth row.
 */
#include "ports/known_modem_table.h"

const TKnownModemRow KnownModemTable[kKnownModemRows] = {
    {0x0403, 0x6001, 0, "USB <-> Serial", "FERRIK LINKPORT", "%ComportName%FERRIK LINKPORT", false, false, 0, -1},
    {0x0403, 0x6001, 5, "HART-USB/RS485 BRIDGE", "Marlaxo TZD-418 HART-USB/RS485 BRIDGE", "%ComportName%TZD-418", false,
     false, 1, -1},
    {0x0403, 0x6001, 5, "HART-USB/RS485 BRIDGE Ex", "Marlaxo TZD-418 Ex HART-USB/RS485 BRIDGE", "%ComportName%TZD-418 Ex",
     false, false, 1, -1},
    {0x0403, 0x6001, 5, "LNK330-0\\!", "Marlaxo LNK-330-0 HART-USB MODEM", "%ComportName%LNK-330", true, false, 100, 0},
    {0x0403, 0x6001, 5, "LNK330-1\\!", "Marlaxo LNK-330-1 HART-USB MODEM With PS", "%ComportName%LNK-330", true, true, 100, 1},
    {0x0403, 0x6001, 5, "LNK330-2\\!", "Marlaxo LNK-330-2 HART-USB/Bluetooth MODEM With PS", "%ComportName%LNK-330", true,
     true, 100, 2},
    {0x0403, 0x6001, 5, "LNK330-3\\!", "Marlaxo LNK-330-3 HART-USB MODEM With PS & Prog. Intf.", "%ComportName%LNK-330",
     true, true, 100, 3},
    {0x0403, 0x6001, 5, "LNK330-4\\!", "Marlaxo LNK-330-4 HART-USB/Bluetooth MODEM With PS & Prog. Intf.",
     "%ComportName%LNK-330", true, true, 100, 4},
    {0, 0, kChipTypeBluetooth, "LNK330-BT\\!", "Marlaxo LNK-330-BT %BTName%HART-Bluetooth MODEM", "%ComportName%LNK-330-BT",
     true, true, 101, 2000},
    {0x0403, 0x6001, 5, "HART-USB/RS485 BRIDGE QT", "HART-USB/RS485 BRIDGE", "%ComportName%HART-USB/RS485 BRIDGE", false,
     false, 1, -1},
    {0x0403, 0x6001, 5, "HART-USB/RS485 BRIDGE Ex QT", "HART-USB/RS485 BRIDGE Ex", "%ComportName%HART-USB/RS485 BRIDGE Ex",
     false, false, 1, -1},
};

namespace {

const std::string kPortPlaceholder = "%ComportName%";
const std::string kNamePlaceholder = "%BTName%";

std::string Remove(std::string text, const std::string& what) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what)) text.erase(at, what.size());
  return text;
}

}  // namespace

bool DescriptionMatches(const std::string& pattern, const std::string& description) {
  // A pattern ending in \! matches any description that starts with the rest of the pattern, so
  // LNK330-0\! matches both "LNK330-0" and "LNK330-0X". Any other pattern must match the
  // description exactly.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, "\\!") == 0)
    return description.compare(0, pattern.size() - 2, pattern, 0, pattern.size() - 2) == 0 &&
           description.size() >= pattern.size() - 2;
  return pattern == description;
}

std::string PatternText(const std::string& pattern) {
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, "\\!") == 0) return pattern.substr(0, pattern.size() - 2);
  return pattern;
}

// Removes every occurrence of both placeholders, not just the first one.
std::string WithoutPlaceholders(std::string pattern) { return Remove(Remove(std::move(pattern), kPortPlaceholder), kNamePlaceholder); }

int FindKnownModemRow(std::uint16_t vid, std::uint16_t pid, std::uint16_t chipType, const std::string& description) {
  for (int i = 0; i < kKnownModemRows; ++i) {
    const auto& row = KnownModemTable[i];
    // The first matching row wins, so the order of the table decides between rows that could both
    // match.
    if (row.ChipType == kChipTypeBluetooth) continue;
    if (row.VID == vid && row.PID == pid && row.ChipType == chipType && DescriptionMatches(row.DescriptionPattern, description))
      return i;
  }
  return -1;
}

std::string ShortCaptionText(const std::string& pattern, const std::string& port, const std::string& name) {
  // With the pattern "%ComportName%LNK-330", the port "/dev/ttyUSB0" and the name "A", the result
  // is "/dev/ttyUSB0 [LNK-330 (A)]". A pattern without the port placeholder is returned as it is,
  // with only the name appended.
  const std::string named = name.empty() ? "" : " (" + name + ")";
  if (pattern.find(kPortPlaceholder) == std::string::npos) return pattern + named;
  return port + " [" + Remove(pattern, kPortPlaceholder) + named + "]";
}

std::string CaptionText(const std::string& pattern, const std::string& port, const std::string& btName) {
  std::string text = pattern;
  const auto at = text.find(kNamePlaceholder);
  // Only the first %BTName% is replaced, and an empty name simply removes it. With the name "A",
  // "Marlaxo LNK-330-BT %BTName%HART-Bluetooth MODEM" becomes "Marlaxo LNK-330-BT (A)
  // HART-Bluetooth MODEM". %ComportName% is left in the text.
  if (at != std::string::npos) text.replace(at, kNamePlaceholder.size(), btName.empty() ? "" : "(" + btName + ") ");
  return port + " [" + text + "]";
}
