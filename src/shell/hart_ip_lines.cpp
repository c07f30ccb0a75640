/*
 * Keeps at most kMaxLines HART-IP port names, most recent first. Each name is stored in its
 * canonical form, so two spellings of the same address are one entry. Read walks Line1 onward and
 * drops names that do not parse, as well as duplicates. Write renumbers from Line1, so gaps in the
 * file close up.
 */
#include "shell/hart_ip_lines.h"

#include <algorithm>

#include "link/hart_ip_address.h"

namespace {
std::string KeyOf(std::size_t index) { return "Line" + std::to_string(index + 1); }

// The name in its one written form ("hart-ip://127.0.0.1:5094"); empty when it is not usable.
std::string Canonical(const std::string& name) {
  THartIpAddress address;
  std::string error;
  return ParseHartIpPortName(name, address, error) ? HartIpPortName(address) : std::string();
}
}  // namespace

void THartIpLines::Read(const IniFile& ini) {
  names_.clear();
  for (std::size_t i = 0; i < kMaxLines; ++i) {
    const std::string name = Canonical(ini.ReadString(kSection, KeyOf(i)));
    if (!name.empty() && std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
  }
}

void THartIpLines::Write(IniFile& ini) const {
  ini.EraseSection(kSection);
  for (std::size_t i = 0; i < names_.size(); ++i) ini.WriteString(kSection, KeyOf(i), names_[i]);
}

bool THartIpLines::Remember(const std::string& name) {
  const std::string canonical = Canonical(name);
  if (canonical.empty()) return false;
  // Removing the earlier copy first moves a known name to the front instead of listing it twice.
  // The resize then drops the oldest names at the tail.
  names_.erase(std::remove(names_.begin(), names_.end(), canonical), names_.end());
  names_.insert(names_.begin(), canonical);
  if (names_.size() > kMaxLines) names_.resize(kMaxLines);
  return true;
}
