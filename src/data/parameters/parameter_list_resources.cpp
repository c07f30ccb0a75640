#include "data/parameters/parameter_list_resources.h"

#include "core/format.h"

#include <cctype>

namespace {
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

bool FindParameterListResource(std::string_view name, std::string_view& data) {
  for (std::size_t i = 0; i < kParameterListResourceCount; ++i) {
    const TParameterListResource& resource = kParameterListResources[i];
    if (SameIgnoringCase(resource.Name, name)) {
      data = std::string_view(reinterpret_cast<const char*>(resource.Data), resource.Size);
      return true;
    }
  }
  return false;
}

std::string ParameterTextKey(std::string_view resourceName, int parameterNumber, std::string_view field) {
  return Format("%s.P%0.2d_", {resourceName, parameterNumber}) + std::string(field);
}
