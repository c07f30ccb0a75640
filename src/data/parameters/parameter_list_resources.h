#pragma once
// The parameter lists compiled into the program, one XML document per instrument type, found by
// resource name (letter case does not matter). The names also prefix the translation keys of the
// parameter texts: "<resource name>.P04_Name", "<resource name>.P04_Description".
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

inline constexpr std::string_view kGenericParameterListResName = "DevQorGeneric_ParameterList";
inline constexpr std::string_view kUE500ParameterListResName = "DevQorUE500_ParameterList";
inline constexpr std::string_view kUP500ParameterListResName = "DevQorUP500_ParameterList";
inline constexpr std::string_view kK210ParameterListResName = "DevQorK210_ParameterList";
inline constexpr std::string_view kHL600ParameterListResName = "DevQorHL600_ParameterList";

struct TParameterListResource {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};

// Generated at build time from the files in lists/.
extern const TParameterListResource kParameterListResources[];
extern const std::size_t kParameterListResourceCount;

// The document of the list named `name`; false when there is none.
bool FindParameterListResource(std::string_view name, std::string_view& data);

// The translation key of a parameter text: ParameterTextKey("DevQorK210_ParameterList", 4, "Name")
// gives "DevQorK210_ParameterList.P04_Name".
std::string ParameterTextKey(std::string_view resourceName, int parameterNumber, std::string_view field);

class TParameterItems;
// Replaces the names and descriptions of the numbered items by their translations: `translate`
// gives the text of a key, or false when the key has none (the item then keeps its text). Name
// and description of one item change inside one update bracket. Returns the items changed.
int TranslateParameterTexts(TParameterItems& items, std::string_view resourceName,
                            const std::function<bool(const std::string& key, std::string& text)>& translate);
