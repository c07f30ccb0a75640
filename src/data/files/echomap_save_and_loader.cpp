/*
 * Writes an echo map as CSV, or as XML with one element of attributes per echo and an optional
 * checksum. CountSelected and WriteForm both test each echo with IsSelected, so the count made
 * beforehand and the count written come from the same rule.
 */
#include "data/files/echomap_save_and_loader.h"

#include "core/format.h"
#include "data/parameters/parameter_item_xml.h"

#include <pugixml.hpp>

bool TEchomapSaveAndLoader::IsSelected(const TEchoMapItem& item) const {
  // In the all mode every echo is written; otherwise only those whose value is marked valid.
  return FEchomapSaveLoadSettingsClass.SaveModeSettings() == sEchoMap_All || item.ValueValidOk();
}

int TEchomapSaveAndLoader::CountSelected() const {
  int count = 0;
  for (int i = 0; i < FMentendoEchomapDataHolder->GetTableSize(); ++i)
    if (IsSelected(*FMentendoEchomapDataHolder->Items(i))) ++count;
  return count;
}

int TEchomapSaveAndLoader::WriteForm(TSavedFajlTypes form, int selected, std::string& text) {
  const TEchoMapHolder& map = *FMentendoEchomapDataHolder;
  const char sep = WriterDecimalSeparator();
  int written = 0;
  // CSV gets a heading line and one line per echo with its table position as ID, CRLF line ends,
  // no checksum and no progress reports.
  if (form == sft_CSVFile) {
    const std::string l(1, WriterListSeparator());
    text = "Echomap Item Identification Number" + l + "Distance Value" + l + "Distance Unit" + l + "Amplitude Value" +
           l + "Amplitude Unit" + l + "Selected Peak\r\n";
    for (int i = 0; i < map.GetTableSize(); ++i) {
      const TEchoMapItem& echo = *map.Items(i);
      if (!IsSelected(echo)) continue;
      text += Format("%0.2d", {i}) + l + Format("%f", {echo.DistValue()}, sep) + l + echo.DistUnitStr() + l +
              Format("%f", {echo.AmplValue()}, sep) + l + echo.AmplUnitStr() + l + std::to_string(echo.IndexSPeak()) +
              "\r\n";
      ++written;
    }
    return written;
  }
  pugi::xml_document document;
  pugi::xml_node root = StartXml(document, "Echomap_Settings_File");
  // The header's checksum node is kept so its text can be filled in after all items are written.
  pugi::xml_node checksum = WriteHeader(root, form != sft_XMLFile, selected);
  pugi::xml_node data = root.append_child("Echomap_Data");
  TCrcAccumulator crc;
  for (int i = 0; i < map.GetTableSize(); ++i) {
    const TEchoMapItem& echo = *map.Items(i);
    if (!IsSelected(echo)) continue;
    pugi::xml_node item = data.append_child("Item");
    item.append_attribute("ID") = echo.NoIndex();
    item.append_attribute("Distance_Value") = ParamRealXmlText(echo.DistValue(), sep).c_str();
    item.append_attribute("Distance_Unit") = echo.DistUnitStr().c_str();
    item.append_attribute("Distance_UnitCode") = static_cast<int>(echo.DistUnitCode());
    item.append_attribute("Amplitude_Value") = ParamRealXmlText(echo.AmplValue(), sep).c_str();
    item.append_attribute("Amplitude_Unit") = echo.AmplUnitStr().c_str();
    item.append_attribute("Amplitude_UnitCode") = static_cast<int>(echo.AmplUnitCode());
    item.append_attribute("Selected_Peak") = echo.IndexSPeak();
    // The checksum covers the table position, distance and amplitude only, not the ID attribute or
    // the units, so changing a unit does not change it.
    crc.AddInt32(i);
    crc.AddFloat(echo.DistValue());
    crc.AddFloat(echo.AmplValue());
    SaveProgress(selected, ++written);
  }
  // With checksums off, the node keeps whatever WriteHeader put in it.
  if (FSettings.CRCCheckSumOn()) checksum.text() = crc.Hex().c_str();
  text = XmlText(document);
  return written;
}
