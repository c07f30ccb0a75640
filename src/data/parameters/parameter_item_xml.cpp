/*
 * Converts parameter items to and from pugixml elements in two forms: a full description element
 * per item, and a short ID/Type/Value element used for value exchange. Reals are written with the
 * given decimal separator. On reading, each attribute is applied only when it is present,
 * non-empty and parseable; otherwise that field keeps the state the item had before the read. The
 * collection methods at the end write and read a whole text document, touching only items that are
 * used and not read-only.
 */
#include "data/parameters/parameter_item_xml.h"

#include "core/format.h"
#include "data/parameters/param_number_format.h"

#include <sstream>

namespace {

const char* BoolText(bool value) { return value ? "true" : "false"; }

// The attribute's text when it is present and not empty.
bool AttributeText(const pugi::xml_node& element, const char* name, std::string_view& text) {
  const pugi::xml_attribute attribute = element.attribute(name);
  if (!attribute) return false;
  text = attribute.value();
  // An empty attribute counts as absent, so callers skip it exactly like a missing one.
  return !text.empty();
}

// Parses as a double and narrows to float. On failure `value` is left untouched.
bool ToFloat(std::string_view text, float& value) {
  double parsed = 0;
  if (!ParseParamReal(text, parsed)) return false;
  value = static_cast<float>(parsed);
  return true;
}

// Bounds are inclusive: "255" within 0–255 passes, "256" fails. Callers use `value` only when this
// returns true.
bool ToIntIn(std::string_view text, long long low, long long high, long long& value) {
  return ParseParamInteger(text, value) && value >= low && value <= high;
}

}  // namespace

std::string ParamRealXmlText(float value, char decimalSeparator) {
  return FloatToStr(static_cast<double>(value), decimalSeparator);
}

// Single reals use the separator and integers go through TruncParamValue. Every other type, both
// text types included, uses the stored value text.
std::string ParamValueXmlText(const TParameterItem& item, char decimalSeparator) {
  switch (item.ValueType()) {
    case t_pvalue_single: return ParamRealXmlText(item.Value(), decimalSeparator);
    case t_pvalue_integer: return std::to_string(TruncParamValue(item.Value()));
    default: return item.ValueInStr();
  }
}

// Text types take the raw text without parsing and always report success. The result of a numeric
// type tells only whether the text parsed; a value that SetValue refuses by its limits still
// returns true.
bool ApplyParamValueXmlText(TParameterItem& item, TParamValueType type, std::string_view text) {
  if (type == t_pvalue_string || type == t_pvalue_string4) {
    item.SetValueInStr(text);
    return true;
  }
  float value = 0;
  if (!ToFloat(text, value)) return false;
  if (type == t_pvalue_integer) value = static_cast<float>(TruncParamValue(value));
  item.SetValue(value);
  return true;
}

// The unit text and code come from the visible-aware getters, so a hidden unit is written as ""
// with code 0. MaxStrLength is written only for t_pvalue_string items, and ExceptTimeStampON only
// when it is on.
void WriteParameterItemXml(const TParameterItem& item, pugi::xml_node element, char sep) {
  element.append_attribute("ID") = item.ParameterNumberID();
  element.append_attribute("Used") = BoolText(item.Used());
  element.append_attribute("Name") = item.Name().c_str();
  element.append_attribute("Description") = item.Description().c_str();
  element.append_attribute("DigitSegmentedType") = static_cast<int>(item.DigitSegmentedType());
  element.append_attribute("Group") = static_cast<int>(item.ParamGroup());
  element.append_attribute("Type") = static_cast<int>(item.ValueType());
  element.append_attribute("DefaultValue") = item.ValueType() == t_pvalue_string
                                                 ? item.DefaultValueInStr().c_str()
                                                 : ParamRealXmlText(item.DefaultValue(), sep).c_str();
  element.append_attribute("MaxValue") = ParamRealXmlText(item.MaxValue(), sep).c_str();
  element.append_attribute("MaxValueCheck") = BoolText(item.MaxValueCheck());
  element.append_attribute("MinValue") = ParamRealXmlText(item.MinValue(), sep).c_str();
  element.append_attribute("MinValueCheck") = BoolText(item.MinValueCheck());
  element.append_attribute("Value") = ParamValueXmlText(item, sep).c_str();
  if (item.ValueType() == t_pvalue_string) element.append_attribute("MaxStrLength") = item.ValueInStrMaxLength();
  element.append_attribute("Decimal") = item.ValueDecimalNum();
  element.append_attribute("Unit") = item.ValueUnitDim().c_str();
  element.append_attribute("UnitCode") = static_cast<int>(item.ValueUnitDimCode());
  element.append_attribute("UnitVisible") = BoolText(item.ValueUnitDimVisible());
  element.append_attribute("SLCode") = static_cast<int>(item.SecurityLevel());
  if (item.LastChangedExcludedOn()) element.append_attribute("ExceptTimeStampON") = "true";
}

// Returns null for an element not named "Item", or for an ID outside the accepted range. An ID
// already in the collection re-initialises and reuses that item, so repeated IDs in one file
// overwrite the same item. A missing or negative ID always appends a new item.
TParameterItem* ReadParameterItemXml(TParameterItems& items, const pugi::xml_node& element) {
  if (std::string_view(element.name()) != "Item") return nullptr;
  std::string_view text;
  long long number = -1;
  if (AttributeText(element, "ID", text)) {
    // The lower bound excludes the most negative int. Any negative value is then treated as "no
    // number".
    if (!ToIntIn(text, -0x7FFFFFFF, 0x7FFFFFFF, number)) return nullptr;
    if (number < 0) number = -1;  // written for an item without a number
  }

  TParameterItem* item = number >= 0 ? items.GetItemByPID(static_cast<int>(number)) : nullptr;
  if (item) {
    item->Init();
  } else {
    item = &items.AddUsed();
    item->SetParameterNumberID(static_cast<int>(number));
  }

  TParameterItem& it = *item;
  // Every setter below runs in update mode, which the collection hook receives as its third
  // argument. EndUpdate closes that mode after the value is confirmed.
  it.BeginUpdate();
  // Used stays false unless the attribute parses to true.
  it.SetUsed(false);
  bool flag = false;
  float real = 0;
  long long whole = 0;
  if (AttributeText(element, "Used", text) && ParseParamBool(text, flag)) it.SetUsed(flag);
  if (AttributeText(element, "Name", text)) it.SetName(text);
  if (AttributeText(element, "Description", text)) it.SetDescription(text);
  if (AttributeText(element, "DigitSegmentedType", text) && ToIntIn(text, 0, kParamDigitSegmentedTypeCount - 1, whole))
    it.SetDigitSegmentedType(static_cast<TParamDigitSegmentedType>(whole));
  // Group is pt_NotDefined when absent or when its number is out of range. Non-numeric text is
  // tried as a group name.
  it.SetParamGroup(pt_NotDefined);
  if (AttributeText(element, "Group", text)) {
    TParamItemBesorolasType group = pt_NotDefined;
    if (ParseParamInteger(text, whole)) {
      if (whole >= pt_NotDefined && whole <= pt_Hidden) group = static_cast<TParamItemBesorolasType>(whole);
    } else {
      ParamGroupFromName(text, group);
    }
    it.SetParamGroup(group);
  }
  // Type is read before DefaultValue and Value because both are interpreted by it.
  if (AttributeText(element, "Type", text) && ToIntIn(text, t_pvalue_single, t_pvalue_string, whole))
    it.SetValueType(static_cast<TParamValueType>(whole));
  if (AttributeText(element, "DefaultValue", text)) {
    if (it.ValueType() == t_pvalue_string)
      it.SetDefaultValueInStr(text);
    else if (ToFloat(text, real))
      it.SetDefaultValue(real);
  }
  // Limits and their checks are loaded before Value, so the value assignment is tested against the
  // file's own limits.
  if (AttributeText(element, "MaxValue", text) && ToFloat(text, real)) it.SetMaxValue(real);
  if (AttributeText(element, "MaxValueCheck", text) && ParseParamBool(text, flag)) it.SetMaxValueCheck(flag);
  if (AttributeText(element, "MinValue", text) && ToFloat(text, real)) it.SetMinValue(real);
  if (AttributeText(element, "MinValueCheck", text) && ParseParamBool(text, flag)) it.SetMinValueCheck(flag);
  if (AttributeText(element, "Value", text)) ApplyParamValueXmlText(it, it.ValueType(), text);
  if (AttributeText(element, "MaxStrLength", text) && ToIntIn(text, 0, 0xFFFF, whole))
    it.SetValueInStrMaxLength(static_cast<int>(whole));
  // A negative count is ignored and anything above 4 is clamped, e.g. "6" gives 4.
  if (AttributeText(element, "Decimal", text) && ParseParamInteger(text, whole) && whole >= 0)
    it.SetValueDecimalNum(static_cast<int>(whole > 4 ? 4 : whole));
  if (AttributeText(element, "Unit", text)) it.SetValueUnitDim(text);
  if (AttributeText(element, "UnitCode", text) && ToIntIn(text, 0, 255, whole))
    it.SetValueUnitDimCode(static_cast<std::uint8_t>(whole));
  if (AttributeText(element, "UnitVisible", text) && ParseParamBool(text, flag)) it.SetValueUnitDimVisible(flag);
  if (AttributeText(element, "SLCode", text) && ToIntIn(text, 0, 255, whole))
    it.SetSecurityLevel(static_cast<std::uint8_t>(whole));
  // Present but unparseable text turns the flag off.
  if (AttributeText(element, "ExceptTimeStampON", text))
    it.SetLastChangedExcludedOn(ParseParamBool(text, flag) && flag);
  // An information item without an explicit level is read-only.
  if (it.ParamGroup() == pt_Info && it.SecurityLevel() == 0) it.SetReadOnlyParameter(true);
  // The loaded value becomes the confirmed one.
  it.ValueChangeOK();
  it.EndUpdate();
  return item;
}

void WriteParameterValueXml(const TParameterItem& item, pugi::xml_node parent, char sep) {
  pugi::xml_node element = parent.append_child("Item");
  element.append_attribute("ID") = item.ParameterNumberID();
  element.append_attribute("Type") = static_cast<int>(item.ValueType());
  element.append_attribute("Value") = ParamValueXmlText(item, sep).c_str();
}

// ---- the value exchange of a collection ----------------------------------------------------

int TParameterItems::SaveParametersToXML_STR(std::string& text, std::string_view rootName) const {
  // Text is cleared first, so it stays empty whenever 0 is returned. Record_Number holds Count()
  // of all items, not the number written below.
  text.clear();
  if (FItems.empty() || rootName.empty()) return 0;
  pugi::xml_document document;
  pugi::xml_node root = document.append_child(std::string(rootName).c_str());
  root.append_child("Record_Number").text() = Count();
  pugi::xml_node data = root.append_child("Parameters_Data");
  const char sep = ParamNumberFormat().DecimalSeparator;
  int written = 0;
  for (const auto& item : FItems) {
    // Same filter as the loader, so only items it would accept are written.
    if (!item->Used() || item->ReadOnlyParameter()) continue;
    WriteParameterValueXml(*item, data, sep);
    ++written;
  }
  if (written == 0) return 0;
  std::ostringstream out;
  document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  text = out.str();
  return written;
}

// Returns the number of matched items. A missing root or Parameters_Data yields an empty node, the
// loop runs zero times and the result is 0.
int TParameterItems::LoadParametersFromXML_STR(std::string_view text, std::string_view rootName) {
  if (rootName.empty()) return 0;
  pugi::xml_document document;
  if (!document.load_buffer(text.data(), text.size())) return 0;
  const pugi::xml_node data = document.child(std::string(rootName).c_str()).child("Parameters_Data");
  int matched = 0;
  for (const pugi::xml_node element : data.children("Item")) {
    long long number = -1;
    // IDs that do not parse, or fall outside 0–0x7FFFFFFF, are skipped.
    if (!ParseParamInteger(element.attribute("ID").value(), number) || number < 0 || number > 0x7FFFFFFF) continue;
    TParameterItem* item = GetItemByPID(static_cast<int>(number));
    if (!item || !item->Used() || item->ReadOnlyParameter()) continue;
    ++matched;
    // A missing Value attribute reads as "". Text types accept it and are marked; numeric types
    // fail to parse, stay unchanged and are still counted as matched.
    if (ApplyParamValueXmlText(*item, item->ValueType(), element.attribute("Value").value()))
      item->SetCheckedForDownloadUpload(true);
  }
  return matched;
}
