#pragma once
// The XML forms of parameter items. The full form ("Item" with every attribute, in a fixed order)
// is used by the embedded parameter lists and the holder's stream form; the values-only form
// ("Item" with "ID", "Type" and "Value") by the value exchanges. Reals are written in general
// form with the given decimal separator and read with either "," or ".".
#include "data/parameters/parameter_items.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

// A real as written in the XML forms: "3,79999995231628" for 3.8f under a decimal comma.
std::string ParamRealXmlText(float value, char decimalSeparator);
// The "Value" attribute's text: type 0 the real, type 1 the truncated whole number, types 2 and
// 3 the value text.
std::string ParamValueXmlText(const TParameterItem& item, char decimalSeparator);
// Applies a "Value" text as a value of `type` (reals for the numeric types, truncated for
// integers, through ValueInStr for the text types); false when the text does not convert.
bool ApplyParamValueXmlText(TParameterItem& item, TParamValueType type, std::string_view text);

// Writes the full item form's attributes onto `element` (normally named "Item").
void WriteParameterItemXml(const TParameterItem& item, pugi::xml_node element, char decimalSeparator);
// Reads one full-form element into `items`: an item with the same number is re-initialised and
// overwritten, otherwise a used item is added. Returns the item, or none when the element is not
// an "Item" or its "ID" is not a whole number.
TParameterItem* ReadParameterItemXml(TParameterItems& items, const pugi::xml_node& element);

// Adds a values-only "Item" for `item` under `parent`.
void WriteParameterValueXml(const TParameterItem& item, pugi::xml_node parent, char decimalSeparator);
