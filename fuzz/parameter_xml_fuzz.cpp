// Any parameter list document.
#include "data/parameters/parameter_holder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TParameterHolder holder;
  holder.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
