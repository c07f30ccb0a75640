#pragma once
// The parameter list of one instrument type (or one instrument): owns the collection and reads
// and writes it as a whole document, as the embedded lists are stored.
#include "data/parameters/parameter_items.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace pugi {
class xml_node;
class xml_document;
}

class TParameterHolder {
public:
  TParameterHolder() : FParameters(this) {}
  TParameterHolder(const TParameterHolder&) = delete;
  TParameterHolder& operator=(const TParameterHolder&) = delete;

  TParameterItems& Parameters() { return FParameters; }
  const TParameterItems& Parameters() const { return FParameters; }
  // Copies the items of `source`.
  void SetParameters(const TParameterItems& source) { FParameters.Assign(source); }

  // The holder document ("Zelvo_Parameter_Settings_Data_Block"); the number of items written,
  // nothing written when the collection is empty.
  int SaveToStream(std::ostream& stream) const;
  // Number of "Item" elements read; 0 (and the collection untouched) for a document that does
  // not parse or has no root of ours.
  int LoadFromStream(std::istream& stream);
  int LoadFromText(std::string_view text);
  // 0 and nothing written when the file exists and `overwrite` is false, or nothing to write.
  // The file is replaced only by a complete new one.
  int SaveToFile(const std::string& fileName, bool overwrite) const;
  // 0 when the file does not exist or does not hold a parameter list.
  int LoadFromFile(const std::string& fileName);
  // Reads an embedded parameter list by its resource name; -1 when no such list exists.
  int LoadFromParameterList(std::string_view resourceName);

  // Values-only elements of the used items visible at `userLevel` (not hidden), and the node's
  // "Record_Number".
  bool GetParameterValuesInXmlNode(pugi::xml_node node, std::uint8_t userLevel) const;
  // Applies values-only elements as one transaction: either every value is taken and confirmed,
  // or every item returns to its confirmed value (and value type) and the result is false.
  bool LoadParameterValuesFromXmlNode(const pugi::xml_node& node, bool createMissingItems);

private:
  int LoadFromDocument(const pugi::xml_document& document);

  TParameterItems FParameters;
};

// The root element of the holder document.
inline constexpr const char* kParameterHolderRootName = "Zelvo_Parameter_Settings_Data_Block";
