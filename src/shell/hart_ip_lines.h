#pragma once
// The HART-IP lines the user has added networks on, most recent first, kept in the settings file
// (section "HartIpLines", keys "Line1" …), so the add-network dialog offers them again. Only
// well-formed HART-IP port names are kept; a name that no longer parses is dropped on reading.
#include <string>
#include <vector>

#include "core/ini_file.h"

class THartIpLines {
public:
  static constexpr const char* kSection = "HartIpLines";
  static constexpr std::size_t kMaxLines = 8;

  void Read(const IniFile& ini);
  void Write(IniFile& ini) const;

  // Puts `name` first (moving it up when it is known, dropping the oldest beyond kMaxLines);
  // false (and nothing changes) when it is not a usable HART-IP port name.
  bool Remember(const std::string& name);
  const std::vector<std::string>& Names() const { return names_; }

private:
  std::vector<std::string> names_;
};
