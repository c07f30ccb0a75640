/*
 * Finds compiled-in parameter list documents by name, ignoring letter case, and rewrites item
 * names and descriptions from a translation callback. Each text is keyed by resource name,
 * two-digit parameter number and field.
 */
#include "data/parameters/parameter_list_resources.h"

#include "core/format.h"
#include "data/parameters/parameter_items.h"

#include <cctype>

namespace {
// Lengths are compared first. Each byte goes through unsigned char because tolower is undefined
// for negative char values.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

// Scans in table order and takes the first match. `data` is left untouched when nothing is found.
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
  // "%0.2d" pads to at least two digits: 4 becomes "P04", and 123 stays "P123".
  return Format("%s.P%0.2d_", {resourceName, parameterNumber}) + std::string(field);
}

// Items numbered -1 are skipped. Both keys are requested for every other item. An item counts
// once, even when only one of its two texts is replaced.
int TranslateParameterTexts(TParameterItems& items, std::string_view resourceName,
                            const std::function<bool(const std::string& key, std::string& text)>& translate) {
  if (!translate) return 0;
  int changed = 0;
  for (int i = 0; i < items.Count(); ++i) {
    TParameterItem& item = items[i];
    if (item.ParameterNumberID() == -1) continue;
    std::string name, description;
    const bool hasName = translate(ParameterTextKey(resourceName, item.ParameterNumberID(), "Name"), name);
    const bool hasDescription =
        translate(ParameterTextKey(resourceName, item.ParameterNumberID(), "Description"), description);
    if (!hasName && !hasDescription) continue;
    item.BeginUpdate();
    if (hasName) item.SetName(name);
    if (hasDescription) item.SetDescription(description);
    item.EndUpdate();
    ++changed;
  }
  return changed;
}
