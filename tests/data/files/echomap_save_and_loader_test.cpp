/*
 * Fixture tests of TEchomapSaveAndLoader writing a ten-item echo map, three of whose items have
 * their values cleared, under decimal-point settings. They check which items are saved, and how
 * the extension picks CSV, XML or the .map format. They also check what the checksum covers and
 * that an empty map leaves an old file untouched.
 */
#include "data/files/echomap_save_and_loader.h"

#include "file_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class EchoMapFiles : public ::testing::Test {
protected:
  EchoMapFiles() {
    for (int i = 0; i < 10; ++i) map.AddNewItem(20 + i, 2, 0.5f * i + 1, "m", 45, 30.25f - i, "dB", 244, "");
    // Clearing items 1, 4 and 8 leaves seven valid items, the count the default mode saves.
    for (int i : {1, 4, 8}) map.Items(i)->ClearValues();
    saver.SetLocalSettings(&point);
    saver.SetSavingEchomapHolder(&map);
  }

  ScratchFolder dir;
  TMyLocalSettingsInfo point = FixedSettings('.');
  TEchoMapHolder map;
  TEchomapSaveAndLoader saver;
};

TEST_F(EchoMapFiles, ValidEchoesByDefaultAllOnRequest) {
  EXPECT_EQ(7, saver.SaveToFile(dir / "e.map", true));
  EXPECT_THAT(FileText(dir / "e.map"), HasSubstr("<Record_Number>7</Record_Number>"));
  saver.SaveAndLoadSettings().SetSaveModeSettings(sEchoMap_All);
  EXPECT_EQ(10, saver.SaveToFile(dir / "e.map", true));
  EXPECT_FALSE(saver.SaveAndLoadSettings().SetDefaultSaveFileType(dsft_TEXTFile));
}

TEST_F(EchoMapFiles, CsvNumbersByPositionXmlByRecordNumber) {
  ASSERT_EQ(7, saver.SaveToFile(dir / "e.csv", true));
  const std::string csv = FileText(dir / "e.csv");
  // CSV rows number items by table position with two decimals, so cleared item 01 is skipped
  // between 00 and 02. XML uses each item's own ID, here 20.
  EXPECT_EQ(0u, csv.find("Echomap Item Identification Number,Distance Value,Distance Unit,Amplitude Value,"
                         "Amplitude Unit,Selected Peak\r\n00,1.00,m,30.25,dB,2\r\n02,2.00,m,28.25,dB,2\r\n"));
  ASSERT_EQ(7, saver.SaveToFile(dir / "e.xml", true));
  const std::string xml = FileText(dir / "e.xml");
  EXPECT_THAT(xml, HasSubstr("<Item ID=\"20\" Distance_Value=\"1\" Distance_Unit=\"m\" Distance_UnitCode=\"45\" "
                             "Amplitude_Value=\"30.25\" Amplitude_Unit=\"dB\" Amplitude_UnitCode=\"244\" "
                             "Selected_Peak=\"2\""));
  EXPECT_THAT(xml, Not(HasSubstr("DeviceDatas")));
  // A name without an extension is saved as .map, whose content has a DeviceDatas section that the
  // XML file lacks.
  ASSERT_EQ(7, saver.SaveToFile(dir / "e", true));
  EXPECT_THAT(FileText(dir / "e.map"), HasSubstr("<DeviceDatas>"));
}

TEST_F(EchoMapFiles, ChecksumCoversPositionDistanceAndAmplitude) {
  saver.SaveAndLoadSettings().SetCRCCheckSumOn(true);
  ASSERT_EQ(7, saver.SaveToFile(dir / "c.map", true));
  TCrcAccumulator crc;
  for (int i = 0; i < map.GetTableSize(); ++i) {
    if (!map.Items(i)->ValueValidOk()) continue;
    // Only valid items enter the checksum, each as its position, then its distance and amplitude
    // floats, in table order.
    crc.AddInt32(i);
    crc.AddFloat(map.Items(i)->DistValue());
    crc.AddFloat(map.Items(i)->AmplValue());
  }
  EXPECT_THAT(FileText(dir / "c.map"), HasSubstr("<CRC_Checksum>" + crc.Hex() + "</CRC_Checksum>"));
}

TEST_F(EchoMapFiles, AnEmptyMapWritesNothing) {
  WriteText(dir / "old.map", "old");
  map.DelAllItems();
  // Nothing is written: the result is 0, the error is ContainerEmpty and old.map keeps its text.
  EXPECT_EQ(0, saver.SaveToFile(dir / "old.map", true));
  EXPECT_EQ(FileResult::ContainerEmpty, saver.LastErrorCodeATSave());
  EXPECT_EQ("old", FileText(dir / "old.map"));
}

}  // namespace
