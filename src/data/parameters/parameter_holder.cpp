/*
 * Reads and writes the whole parameter collection as one XML document, and exchanges values-only
 * item lists with another XML node. Every load path parses first and ends in LoadFromDocument,
 * which replaces the collection only after the root and data elements are found. Values are
 * exchanged in two ways: visible values are written out, and incoming ones are applied as one
 * transaction with roll-back.
 */
#include "data/parameters/parameter_holder.h"

#include "core/atomic_file.h"
#include "core/clock.h"
#include "core/format.h"
#include "data/parameters/param_number_format.h"
#include "data/parameters/parameter_item_xml.h"
#include "data/parameters/parameter_list_resources.h"

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

int TParameterHolder::SaveToStream(std::ostream& stream) const {
  if (FParameters.Count() == 0) return 0;
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  pugi::xml_node root = document.append_child(kParameterHolderRootName);
  root.append_child("Version").text() = "2.0.0.0";
  const TDateTimeParts now = LocalNow();
  pugi::xml_node creation = root.append_child("Creation");
  creation.append_attribute("Date") = Format("%0.4d.%0.2d.%0.2d", {now.Year, now.Month, now.Day}).c_str();
  creation.append_attribute("Time") = Format("%d:%0.2d:%0.2d", {now.Hour, now.Minute, now.Second}).c_str();
  root.append_child("Record_Number").text() = FParameters.Count();
  pugi::xml_node data = root.append_child("Parameters_Data");
  // Item values are written with the decimal separator of the current number format.
  const char sep = ParamNumberFormat().DecimalSeparator;
  for (int i = 0; i < FParameters.Count(); ++i) WriteParameterItemXml(FParameters[i], data.append_child("Item"), sep);
  document.save(stream, "  ", pugi::format_indent, pugi::encoding_utf8);
  return FParameters.Count();
}

int TParameterHolder::LoadFromDocument(const pugi::xml_document& document) {
  const pugi::xml_node root = document.child(kParameterHolderRootName);
  if (!root) return 0;
  const pugi::xml_node data = root.child("Parameters_Data");
  if (!data) return 0;
  int read = 0;
  FParameters.BeginUpdate();
  // Once the data element is found the collection is cleared, so a data element with no readable
  // Item leaves it empty and returns 0.
  FParameters.Clear();
  for (const pugi::xml_node element : data.children("Item"))
    if (ReadParameterItemXml(FParameters, element)) ++read;
  FParameters.EndUpdate();
  return read;
}

int TParameterHolder::LoadFromStream(std::istream& stream) {
  pugi::xml_document document;
  if (!document.load(stream)) return 0;
  return LoadFromDocument(document);
}

int TParameterHolder::LoadFromText(std::string_view text) {
  pugi::xml_document document;
  if (!document.load_buffer(text.data(), text.size())) return 0;
  return LoadFromDocument(document);
}

int TParameterHolder::SaveToFile(const std::string& fileName, bool overwrite) const {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fileName.empty() || FParameters.Count() == 0) return 0;
  // An error while testing whether the file exists counts as not existing, so the save goes ahead.
  if (fs::exists(fileName, error) && !overwrite) return 0;
  std::ostringstream text;
  // The document is rendered in memory first; the count is returned only if the atomic write
  // succeeds.
  const int written = SaveToStream(text);
  return WriteFileAtomically(fileName, text.str()) ? written : 0;
}

int TParameterHolder::LoadFromFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return 0;
  return LoadFromStream(in);
}

int TParameterHolder::LoadFromParameterList(std::string_view resourceName) {
  std::string_view data;
  // -1 tells a missing resource apart from a list that was found but gave 0 items.
  if (!FindParameterListResource(resourceName, data)) return -1;
  return LoadFromText(data);
}

bool TParameterHolder::GetParameterValuesInXmlNode(pugi::xml_node node, std::uint8_t userLevel) const {
  if (!node) return false;
  const char sep = ParamNumberFormat().DecimalSeparator;
  int added = 0;
  for (int i = 0; i < FParameters.Count(); ++i) {
    const TParameterItem& item = FParameters[i];
    if (!item.Used() || !item.IsVisibleMe(userLevel) || item.ParamGroup() == pt_Hidden) continue;
    WriteParameterValueXml(item, node, sep);
    ++added;
  }
  // The existing attribute is reused so the node never holds two Record_Number attributes; it
  // counts only the elements written by this call.
  pugi::xml_attribute count = node.attribute("Record_Number");
  if (!count) count = node.append_attribute("Record_Number");
  count = added;
  return true;
}

bool TParameterHolder::LoadParameterValuesFromXmlNode(const pugi::xml_node& node, bool createMissingItems) {
  if (!node) return false;
  FParameters.BeginUpdate();
  // Confirming the current values first makes them the last OK values, so a roll-back returns each
  // item to its state before this call.
  FParameters.ValuesChangedOK();
  // What a roll-back needs beyond the confirmed value: the value type and a free text.
  struct Saved {
    TParameterItem* item;
    TParamValueType type;
    std::string text;
  };
  // Returning to the last OK value restores only the stored real, so each item's value type and
  // free text are kept here as well.
  std::vector<Saved> saved;
  for (int i = 0; i < FParameters.Count(); ++i)
    saved.push_back({&FParameters[i], FParameters[i].ValueType(), FParameters[i].ValueInStr()});

  bool failed = false;
  long long applied = 0;
  for (const pugi::xml_node element : node.children("Item")) {
    long long number = -1, type = 0;
    if (!ParseParamInteger(element.attribute("ID").value(), number) || number < 0 || number > 0x7FFFFFFF) {
      failed = true;
      continue;
    }
    TParameterItem* item = FParameters.GetItemByPID(static_cast<int>(number));
    if (!item && createMissingItems) {
      item = &FParameters.AddUsed();
      item->SetParameterNumberID(static_cast<int>(number));
    }
    // An unknown ID without createMissingItems, or an unused item, is skipped without setting
    // failed, but it is not counted in applied. So a node with Record_Number 3, three elements and
    // one unknown ID gives applied 2 against 3 and is still refused.
    if (!item || !item->Used()) continue;
    if (!ParseParamInteger(element.attribute("Type").value(), type) || type < t_pvalue_single || type > t_pvalue_string) {
      failed = true;
      continue;
    }
    item->SetValueType(static_cast<TParamValueType>(type));
    if (!ApplyParamValueXmlText(*item, item->ValueType(), element.attribute("Value").value())) {
      failed = true;
      continue;
    }
    ++applied;
  }
  long long expected = -1;
  // A missing or unreadable Record_Number fails the check, so the node must state exactly how many
  // elements were applied.
  const bool ok = !failed && ParseParamInteger(node.attribute("Record_Number").value(), expected) && expected == applied;
  if (ok) {
    FParameters.ValuesChangedOK();
  } else {
    // Each type is restored before ResetValueToLastOkValue because the item chooses how to rewrite
    // its last OK value, as packed text or as a number, by its current type.
    for (const Saved& s : saved) {
      s.item->SetValueType(s.type);
      if (s.type == t_pvalue_string) s.item->SetValueInStr(s.text);
    }
    FParameters.ResetValueToLastOkValue();
  }
  FParameters.EndUpdate();
  return ok;
}
