// Any settings file text.
#include "core/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  IniFile ini;
  ini.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)ini.SaveToText();
  return 0;
}
