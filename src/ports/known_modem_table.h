#pragma once
// The modems this program recognises by their USB identity (vendor and product ID, chip type,
// USB product description) or, for the Bluetooth link, by the name of their Bluetooth module;
// and the caption texts made from a row's patterns ("%ComportName%", "%BTName%").
#include <cstdint>
#include <string>

struct TKnownModemRow {
  std::uint16_t VID;
  std::uint16_t PID;
  std::uint16_t ChipType;  // 0 FT232BM, 5 FT232R, 1000 no chip (Bluetooth)
  const char* DescriptionPattern;  // ending in "\!": a prefix
  const char* Caption;
  const char* ShortCaptionPattern;
  bool DTRChangeDisabled;
  bool HasMoreSettings;
  int TypeID;
  int SubTypeID;
};

constexpr int kKnownModemRows = 11;
constexpr std::uint16_t kChipTypeBluetooth = 1000;
constexpr int kBluetoothModemRow = 8;
extern const TKnownModemRow KnownModemTable[kKnownModemRows];

// The first row matching the chip, or -1. The Bluetooth row never matches a chip.
int FindKnownModemRow(std::uint16_t vid, std::uint16_t pid, std::uint16_t chipType, const std::string& description);
// A description pattern matches exactly, or as a prefix when it ends in "\!" (case-sensitive).
bool DescriptionMatches(const std::string& pattern, const std::string& description);
// The pattern without its "\!" prefix mark ("LNK330-BT" for the Bluetooth row).
std::string PatternText(const std::string& pattern);
// The pattern with both placeholders removed.
std::string WithoutPlaceholders(std::string pattern);

// "PORT [LNK-330]", "PORT [LNK-330-BT (name)]", or the pattern itself when it names no port.
std::string ShortCaptionText(const std::string& pattern, const std::string& port, const std::string& name = "");
// "PORT [pattern]" with "%BTName%" replaced by "(name) ", or removed without a name.
std::string CaptionText(const std::string& pattern, const std::string& port, const std::string& btName = "");
