/*
 * Builds the manufacturer and device-type name tables and looks names and IDs up in both
 * directions. Plain tables are used as declared. The labelled ones are copies built once on first
 * use, with the maker's entry and its main models renamed and the labelled manufacturer appended.
 * Every ID look-up first maps the partner pair onto the maker. Name comparisons ignore letter
 * case. MakeIdentNameLookup binds the four look-ups of one table into the identity record's
 * callbacks.
 */
#include "devices/factory_name_and_id.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/format.h"

namespace {
constexpr std::uint16_t kPartnerFactoryID = 69;
constexpr std::uint16_t kPartnerTypeID = 236;

// The maker's device types under their own names.
constexpr TFactoryNameAndID kMakerTypes[] = {
    {1, "UE100"},  {2, "UE200"},  {3, "UE500"},  {4, "UP500"},  {5, "UP300"},  {6, "UE600"},
    {7, "UP600"},  {8, "K110"},   {9, "K220"},   {10, "K230"},  {11, "HL500"}, {12, "K210"},
    {18, "UE700"}, {19, "UP700"}, {20, "RD800"}, {21, "RD810"}, {30, "HL600"}, {31, "HL610"},
    {236, "UE400"},
};

// The four main models under the labelled edition's names.
constexpr TFactoryNameAndID kLabelledModelNames[] = {{3, "RQL-4"}, {4, "RQL-7"}, {12, "VNX"}, {30, "TRM"}};
// The same name goes to the maker's code and to the appended labelled code, so in the labelled
// table both IDs read alike.
constexpr const char* kLabelledFactoryName = "Ferrik";

const std::vector<TFactoryNameAndID>& LabelledFactories() {
  // Initialised once, by the first call; the plain table itself stays untouched.
  static const std::vector<TFactoryNameAndID> table = [] {
    std::vector<TFactoryNameAndID> t(kHARTFactoryNames, kHARTFactoryNames + kHARTFactoryNameCount);
    for (auto& entry : t)
      if (entry.ID == kMakerFactoryID) entry.Name = kLabelledFactoryName;
    // The labelled code is appended last, after the published codes, regardless of its numeric
    // order.
    t.push_back({kLabelledFactoryID, kLabelledFactoryName});
    return t;
  }();
  return table;
}

const std::vector<TFactoryNameAndID>& LabelledMakerTypes() {
  static const std::vector<TFactoryNameAndID> table = [] {
    std::vector<TFactoryNameAndID> t(std::begin(kMakerTypes), std::end(kMakerTypes));
    // Each maker type whose ID is in the labelled model list takes that name; every other type
    // keeps its own.
    for (auto& entry : t)
      for (const auto& labelled : kLabelledModelNames)
        if (entry.ID == labelled.ID) entry.Name = labelled.Name;
    return t;
  }();
  return table;
}

// Compares with tolower character by character; "abc" against "ABCD" fails at the final check
// because b[3] is not the terminator.
bool SameText(const std::string& a, const char* b) {
  const std::size_t n = a.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Stops before reading past b's end when b is shorter than a.
    if (b[i] == '\0') return false;
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return b[n] == '\0';
}

const char* FindName(std::span<const TFactoryNameAndID> table, std::uint16_t id) {
  // The first match wins; a later duplicate ID in a table is never returned.
  const auto it = std::find_if(table.begin(), table.end(), [id](const auto& e) { return e.ID == id; });
  return it == table.end() ? nullptr : it->Name;
}

std::optional<std::uint16_t> FindID(std::span<const TFactoryNameAndID> table, const std::string& name) {
  const auto it = std::find_if(table.begin(), table.end(), [&](const auto& e) { return SameText(name, e.Name); });
  if (it == table.end()) return std::nullopt;
  return it->ID;
}

bool IsPartnerModel(std::uint16_t factoryID, std::uint16_t typeID) {
  return factoryID == kPartnerFactoryID && typeID == kPartnerTypeID;
}
}  // namespace

// Any value other than dnt_Labelled gets the plain table.
std::span<const TFactoryNameAndID> FactoryNameTable(TDevNameTable table) {
  if (table == dnt_Labelled) return LabelledFactories();
  return {kHARTFactoryNames, kHARTFactoryNameCount};
}

std::span<const TFactoryNameAndID> DeviceTypeNameTable(TDevNameTable table, std::uint16_t factoryID) {
  // Only the maker has types in both tables, and the labelled code only in the labelled one; every
  // other manufacturer gets an empty span, so its type look-ups fail.
  if (factoryID == kMakerFactoryID) {
    if (table == dnt_Labelled) return LabelledMakerTypes();
    return kMakerTypes;
  }
  if (factoryID == kLabelledFactoryID && table == dnt_Labelled) return kLabelledModelNames;
  return {};
}

std::string GetFactoryNameByID(TDevNameTable table, std::uint16_t factoryID, std::uint16_t typeID) {
  // The partner pair is mapped to the maker first, so it reads the maker's name.
  if (IsPartnerModel(factoryID, typeID)) factoryID = kMakerFactoryID;
  if (const char* name = FindName(FactoryNameTable(table), factoryID)) return name;
  // For an unknown manufacturer, type 0 gives an empty text; otherwise the ID is formatted with at
  // least two digits, so 7 gives "07" and 200 gives "200".
  if (typeID == 0) return {};
  return Format("%0.2d", {static_cast<int>(factoryID)});
}

std::string GetDeviceTypeNameByID(TDevNameTable table, std::uint16_t factoryID, std::uint16_t typeID) {
  if (IsPartnerModel(factoryID, typeID)) factoryID = kMakerFactoryID;
  // An empty type table makes FindName return null and the result empty.
  const char* name = FindName(DeviceTypeNameTable(table, factoryID), typeID);
  return name ? name : "";
}

bool DeviceTypeIsListed(TDevNameTable table, std::uint16_t factoryID, std::uint16_t typeID) {
  if (IsPartnerModel(factoryID, typeID)) factoryID = kMakerFactoryID;
  return FindName(DeviceTypeNameTable(table, factoryID), typeID) != nullptr;
}

std::optional<std::uint16_t> GetFactoryIDByName(TDevNameTable table, const std::string& name, std::uint16_t typeID) {
  const auto factories = FactoryNameTable(table);
  // The partner's manufacturer name maps to the maker only with the partner's type; with any other
  // type it resolves to its own code below.
  if (typeID == kPartnerTypeID) {
    const char* partner = FindName(factories, kPartnerFactoryID);
    if (partner && SameText(name, partner)) return kMakerFactoryID;
  }
  return FindID(factories, name);
}

std::optional<std::uint16_t> GetDeviceTypeIDByName(TDevNameTable table, const std::string& name,
                                                   std::uint16_t factoryID) {
  // Under the partner code only the name of the maker's type 236 is accepted; any other name gives
  // no result.
  if (factoryID == kPartnerFactoryID) {
    const char* partnerModel = FindName(DeviceTypeNameTable(table, kMakerFactoryID), kPartnerTypeID);
    if (partnerModel && SameText(name, partnerModel)) return kPartnerTypeID;
    return std::nullopt;
  }
  return FindID(DeviceTypeNameTable(table, factoryID), name);
}

// Each lambda captures the table by value, so the callbacks stay usable after this function
// returns.
TIdentNameLookup MakeIdentNameLookup(TDevNameTable table) {
  TIdentNameLookup lookup;
  lookup.FactoryName = [table](std::uint16_t f, std::uint16_t t) { return GetFactoryNameByID(table, f, t); };
  lookup.TypeName = [table](std::uint16_t f, std::uint16_t t) { return GetDeviceTypeNameByID(table, f, t); };
  lookup.FactoryIDByName = [table](const std::string& n, std::uint16_t t) { return GetFactoryIDByName(table, n, t); };
  lookup.TypeIDByName = [table](const std::string& n, std::uint16_t f) { return GetDeviceTypeIDByName(table, n, f); };
  return lookup;
}

void InstallDevIdentNameLookup() { SetDefaultIdentNameLookup(MakeIdentNameLookup(dnt_Labelled)); }
