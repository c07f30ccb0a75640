/*
 * Exercises TVMTSaveAndLoader, which writes a TVMTHolder of input/output pairs to a file and reads
 * one back into another holder. The fixture wires one saver to a source table and one loader to a
 * target table, and both share a device identity and decimal-comma settings. Each test then saves,
 * edits or hand-writes a file and checks the loaded pairs, units, result code and error text. The
 * tests cover the .lin, .xml and .csv forms and a file with no extension, and show that each
 * refused load leaves the target's earlier pairs untouched.
 */
#include "data/files/vmt_save_and_loader.h"

#include "core/format.h"
#include "data/files/file_values.h"
#include "file_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using ::testing::HasSubstr;

namespace {

// Flattens a holder into (input, output) pairs in table order, so two tables can be compared with
// one EXPECT_EQ and a failed load can be checked against a snapshot taken before it.
std::vector<std::pair<float, float>> Pairs(const TVMTHolder& table) {
  std::vector<std::pair<float, float>> out;
  for (int i = 0; i < table.GetTableSize(); ++i) out.emplace_back(table.Items(i)->InputValue(), table.Items(i)->OutputValue());
  return out;
}

class TableFiles : public ::testing::Test {
protected:
  // The source gets three pairs in m and m3, while the target starts empty with other units (ft,
  // gal), so a load must visibly replace them. Both objects see device type 3 and decimal-comma
  // settings, so a file the saver writes carries the device the loader expects.
  TableFiles() {
    for (auto [in, out] : {std::pair(0.f, 0.f), std::pair(1.5f, 120.f), std::pair(2.25f, 300.5f)})
      source.AddNewItem(in, out, "");
    device.SetTypeID(3);
    for (TVMTSaveAndLoader* s : {&saver, &loader}) {
      s->SetDeviceInfo(&device);
      s->SetLocalSettings(&comma);
    }
    saver.SetSavingVMTHolder(&source);
    loader.SetSavingVMTHolder(&target);
  }

  ScratchFolder dir;
  TDeviceIdentData device;
  TMyLocalSettingsInfo comma = FixedSettings(',');
  TMyLocalSettingsInfo point = FixedSettings('.');
  // Both holders accept at most 32 pairs, and the 40-line files in later tests are built to
  // overflow this limit.
  TVMTHolder source{32, "m", "m3"}, target{32, "ft", "gal"};
  TVMTSaveAndLoader saver, loader;
};

TEST_F(TableFiles, EveryFormRoundTripsPairsAndUnits) {
  // The last name has no extension, which exercises the default save form.
  for (const char* name : {"t.lin", "t.xml", "t.csv", "t"}) {
    target.DelAllItems();
    target.SetInputAndOutputDimUnit("ft", "gal");
    // SaveToFile returns the number of pairs written.
    ASSERT_EQ(3, saver.SaveToFile(dir / name, true)) << name;
    // The reader switches to decimal-point settings, so each round trip shows that reading a file
    // does not depend on the reader's separator.
    loader.SetLocalSettings(&point);
    // The path actually written can differ from the one asked for, so the load uses the target
    // that SaveTargetFor derives from the same name and its form.
    EXPECT_EQ(3, loader.LoadFromFile(saver.SaveTargetFor(dir / name, saver.SaveFormFor(dir / name)))) << name;
    EXPECT_EQ(Pairs(source), Pairs(target)) << name;
    // The units come from the file and replace the target's ft and gal, while the target keeps its
    // own size limit of 32.
    EXPECT_EQ("m", target.InputDimStr()) << name;
    EXPECT_EQ("m3", target.OutputDimStr()) << name;
    EXPECT_EQ(32, target.TableMaxSize());
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "t.lin"));
  // This is the .csv form written under decimal-comma settings: a heading with the units in
  // brackets, ';' between the values, two decimals and CRLF line ends.
  EXPECT_EQ("Source [m];Output [m3]\r\n0,00;0,00\r\n1,50;120,00\r\n2,25;300,50\r\n", FileText(dir / "t.csv"));
}

TEST_F(TableFiles, OnlyValidPairsAreSavedByDefault) {
  // The holder now has five pairs: the three from the fixture, 5/500 and one from Add(). The first
  // of them is then marked not valid.
  source.AddNewItem(5, 500, "");
  source.Add();
  source.Items(0)->SetValueOkValid(false);
  ASSERT_EQ(5, source.GetTableSize());
  // With default settings two of the five pairs are left out, one of them the pair marked not
  // valid, and the record count inside the .lin text agrees.
  EXPECT_EQ(3, saver.SaveToFile(dir / "v.lin", true));
  EXPECT_THAT(FileText(dir / "v.lin"), HasSubstr("<Record_Number>3</Record_Number>"));
  // With svmt_All, every pair is written whatever its validity.
  saver.SaveAndLoadSettings().SetSaveModeSettings(svmt_All);
  EXPECT_EQ(5, saver.SaveToFile(dir / "v.lin", true));
  source.DelAllItems();
  // An empty table writes nothing, returns 0 and records ContainerEmpty.
  EXPECT_EQ(0, saver.SaveToFile(dir / "v.lin", true));
  EXPECT_EQ(FileResult::ContainerEmpty, saver.LastErrorCodeATSave());
  EXPECT_FALSE(saver.SaveAndLoadSettings().SetDefaultSaveFileType(dsft_TEXTFile));
}

TEST_F(TableFiles, LineFormsReadWithEitherDecimalSeparator) {
  // A decimal-comma .csv file is read under comma settings, and the output unit is taken from its
  // heading.
  WriteText(dir / "c.csv", "Source [m];Output [m3]\r\n0,00;0,00\r\n1,50;120,00\r\n");
  loader.SetLocalSettings(&comma);
  EXPECT_EQ(2, loader.LoadFromFile(dir / "c.csv"));
  EXPECT_THAT(Pairs(target), ::testing::ElementsAre(std::pair(0.f, 0.f), std::pair(1.5f, 120.f)));
  EXPECT_EQ("m3", target.OutputDimStr());

  // This is the older .lin text form: a heading line that starts with ';', then space-separated
  // pairs with decimal points, read under the same comma settings.
  WriteText(dir / "old.lin", ";Zelvo Linarisation table\r\n0 0\r\n2.5 300\r\n");
  EXPECT_EQ(2, loader.LoadFromFile(dir / "old.lin"));
  EXPECT_THAT(Pairs(target), ::testing::ElementsAre(std::pair(0.f, 0.f), std::pair(2.5f, 300.f)));
  // In this form the first pair, (0, 0), loads marked not valid and the next one loads valid.
  // Because the file has no units, the input unit becomes empty.
  EXPECT_FALSE(target.Items(0)->ValueOkValid());
  EXPECT_TRUE(target.Items(1)->ValueOkValid());
  EXPECT_EQ("", target.InputDimStr());
}

TEST_F(TableFiles, ALongerTableFillsTheLimitAndSaysSo) {
  std::string csv = "Source [m];Output [m3]\r\n";
  for (int i = 0; i < 40; ++i) csv += std::to_string(i) + ";" + std::to_string(10 * i) + "\r\n";
  WriteText(dir / "long.csv", csv);
  // Forty pairs go into a 32-pair table: the first 32 load, 32 is returned, and FewerThanDeclared
  // reports that the rest were dropped.
  EXPECT_EQ(32, loader.LoadFromFile(dir / "long.csv"));
  EXPECT_EQ(FileResult::FewerThanDeclared, loader.LastErrorCodeATLoad());
  EXPECT_EQ(32, target.GetTableSize());
}

TEST_F(TableFiles, AFileWithoutExtensionIsRecognisedByContent) {
  // After the rename nothing in the name says .lin, so the loader has to choose the form from the
  // file's content.
  ASSERT_EQ(3, saver.SaveToFile(dir / "tank.lin", true));
  std::filesystem::rename(dir / "tank.lin", dir / "tank");
  EXPECT_EQ(3, loader.LoadFromFile(dir / "tank"));
  EXPECT_EQ(Pairs(source), Pairs(target));
}

TEST_F(TableFiles, AFailedLoadLeavesTheTableThatWasThere) {
  // The target holds (7, 70) before every attempt, and each failed load must leave exactly that.
  target.AddNewItem(7, 70, "");
  const auto before = Pairs(target);
  // With checksums on for both sides, an edited value in an otherwise well-formed file is caught
  // as a mismatch.
  saver.SaveAndLoadSettings().SetCRCCheckSumOn(true);
  loader.SaveAndLoadSettings().SetCRCCheckSumOn(true);
  ASSERT_EQ(3, saver.SaveToFile(dir / "c.lin", true));
  std::string text = FileText(dir / "c.lin");
  // 17 is the length of InputValue="2,25" including its quotes. The replacement keeps the file
  // readable but changes one value.
  text.replace(text.find("InputValue=\"2,25\""), 17, "InputValue=\"2,5\"");
  WriteText(dir / "damaged.lin", text);
  struct Case {
    const char* name;
    std::string content;
    int code;
  };
  const Case cases[] = {
      {"damaged.lin", text, FileResult::ChecksumMismatch},
      {"broken.lin", text.substr(0, text.size() / 2), FileResult::NotReadable},
      {"empty.csv", "Source [m];Output [m3]\r\n", FileResult::NoItemNoCount},
      {"bad.csv", "Source [m];Output [m3]\r\n1;2\r\nx;y\r\n", FileResult::BadLine},
      {"heading.csv", "In;Out\r\n1;2\r\n", FileResult::HeadingNotRecognised},
      {"blank.lin", "\r\n1 2\r\n", FileResult::NotReadable},
      {"nodata.xml", "<VMT_Settings_File><Header><Version>2.0.0.0</Version></Header></VMT_Settings_File>",
       FileResult::NoDataBlock},
  };
  // Each case writes its text, except damaged.lin, which is already on disk. It then expects zero
  // pairs, its own result code and an unchanged target. The cases are a checksum mismatch, a file
  // cut in half, a heading with no pairs, an unreadable pair, an unknown heading, a blank first
  // line and an xml file without a data block.
  for (const Case& c : cases) {
    if (std::string(c.name) != "damaged.lin") WriteText(dir / c.name, c.content);
    EXPECT_EQ(0, loader.LoadFromFile(dir / c.name)) << c.name;
    EXPECT_EQ(c.code, loader.LastErrorCodeATLoad()) << c.name;
    EXPECT_EQ(before, Pairs(target)) << c.name;
  }
  // A good load afterwards resets the last load error to 0, so the codes from the failures don't
  // linger.
  EXPECT_EQ(3, loader.LoadFromFile(dir / "c.lin"));
  EXPECT_EQ(0, loader.LastErrorCodeATLoad());
}

TEST_F(TableFiles, AnotherInstrumentsTableIsLoadedOnlyWhenTheOwnerSaysSo) {
  // The file records device type 3, while the loader now stands for type 12.
  ASSERT_EQ(3, saver.SaveToFile(dir / "d.lin", true));
  TDeviceIdentData other;
  other.SetTypeID(12);
  loader.SetDeviceInfo(&other);
  // The mismatch handler decides through its bool out-parameter. Setting it to false refuses the
  // load, which then returns 0 with DeviceMismatch and leaves the target empty.
  loader.OnLoadedDeviceInfoMismatch = [](TSaveAndLoader&, const TDeviceIdentData&, const TDeviceIdentData&, bool& go) {
    go = false;
  };
  EXPECT_EQ(0, loader.LoadFromFile(dir / "d.lin"));
  EXPECT_EQ(FileResult::DeviceMismatch, loader.LastErrorCodeATLoad());
  EXPECT_TRUE(target.TableIsEmpty());
}

// ---- files that cannot be taken whole ----

class RefusedTableFiles : public TableFiles {
protected:
  // Every refused case must leave this single pair in the target.
  RefusedTableFiles() { target.AddNewItem(7, 70, ""); }

  struct Case {
    std::string lines;  // what follows the form's first lines
    std::string says;   // the message after the file's name
  };

  // Every case loads nothing, leaves the table as it was, and names its line and text.
  void ExpectRefused(const std::string& name, const std::string& head, const Case& c) {
    // The error text is the file's path, a space and then the case's message, so the expected text
    // is built the same way.
    WriteText(dir / name, head + c.lines);
    EXPECT_EQ(0, loader.LoadFromFile(dir / name)) << c.lines;
    EXPECT_EQ(FileResult::BadLine, loader.LastErrorCodeATLoad()) << c.lines;
    EXPECT_EQ(dir / name + " " + c.says, loader.LoadErrorText()) << c.lines;
    EXPECT_THAT(Pairs(target), ::testing::ElementsAre(std::pair(7.f, 70.f))) << c.lines;
  }
};

TEST_F(RefusedTableFiles, CsvPairsAreReadWholeAndTheFirstBadOneIsNamed) {
  const std::string head = "Source [m];Output [m3]\r\n0,00;0,00\r\n";
  const Case cases[] = {
      {"2.5O;7.20\r\n", "line 3: '2.5O' is not a number."},
      {"=0.5;+0.8\r\n", "line 3: '=0.5' is not a number."},
      {"@2.5\r\n", "line 3: '@2.5' is not two numbers separated by \";\"."},
      {"2.5;\r\n", "line 3: '2.5;' is not two numbers separated by \";\"."},
      {"2.5;7.2;9\r\n", "line 3: '7.2;9' is not a number."},
      {std::string("2.5\0;7.2\r\n", 10), "line 3: '2.5\\x00' is not a number."},
      {"1e39;5\r\n", "line 3: '1e39' is out of range (a value lies between -3.4E+38 and 3.4E+38)."},
      {"2.50;7.20", "line 3: '2.50;7.20' ends without a line end: the file was cut off, or its last line is unfinished."},
  };
  // The quoted text is the field that failed, or the whole line when it can't be split into two
  // fields. A third field stays attached to the second one, a NUL byte is shown escaped, and a
  // last line without a line end is refused.
  for (const Case& c : cases) ExpectRefused("t.csv", head, c);
}

TEST_F(RefusedTableFiles, OlderTextPairsAreReadWholeAndTheFirstBadOneIsNamed) {
  // This has the same shape for the older form: a heading, then one good pair, with a space as the
  // separator.
  const std::string head = ";Zelvo Linarisation table\r\n0 0\r\n";
  const Case cases[] = {
      {"1 x\r\n", "line 3: 'x' is not a number."},
      {"1\r\n", "line 3: '1' is not two numbers separated by a space."},
      {"2.5 300 4\r\n", "line 3: '300 4' is not a number."},
      {"2.5 300", "line 3: '2.5 300' ends without a line end: the file was cut off, or its last line is unfinished."},
  };
  for (const Case& c : cases) ExpectRefused("old.lin", head, c);
}

TEST_F(RefusedTableFiles, XmlPairsAreReadWholeAndTheFirstBadOneIsNamed) {
  struct Edit {
    const char* from;
    const char* to;
    std::string says;  // after "line N: "
  };
  // Each edit breaks one attribute of a saved pair. Because the saved text is searched with find,
  // the pair edited is the first one whose text matches from.
  const Edit edits[] = {
      {"InputValue=\"2,25\"", "InputValue=\"2.5O\"", "'2.5O' is not a number."},
      {"OutputValue=\"120\"", "OutputValue=\"1e40\"", "'1e40' is out of range (a value lies between -3.4E+38 and 3.4E+38)."},
      {"OutputValue=\"120\"", "Output=\"120\"", "the pair's \"OutputValue\" is missing."},
      {"ID=\"2\"", "ID=\"x\"", "'x' is not a pair number."},
      {"ID=\"2\"", "ID=\"\"", "the pair's \"ID\" is missing or empty."},
  };
  // name.substr(1) turns x.lin into good.lin and x.xml into good.xml, so an untouched copy in the
  // same form is saved beside each name.
  for (const char* name : {"x.lin", "x.xml"}) {
    ASSERT_EQ(3, saver.SaveToFile(dir / "good" + std::string(name).substr(1), true));
    const std::string good = FileText(dir / "good" + std::string(name).substr(1));
    for (const Edit& e : edits) {
      // Each edit starts from a fresh copy of the good text, so only one fault is present at a
      // time.
      std::string text = good;
      const size_t at = text.find(e.from);
      ASSERT_NE(std::string::npos, at) << e.from;
      const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
      text.replace(at, std::string(e.from).size(), e.to);
      ExpectRefused(name, "", {text, "line " + std::to_string(line) + ": " + e.says});
    }
  }
}

TEST_F(TableFiles, NoMorePairsThanAnyTableHoldsAreRead) {
  std::string csv = "Source [m];Output [m3]\r\n";
  // This builds one pair more than kMaxFileItems, each pair on its own line after the heading.
  for (int i = 0; i <= kMaxFileItems; ++i) csv += std::to_string(i) + ";" + std::to_string(i) + "\r\n";
  WriteText(dir / "many.csv", csv);
  EXPECT_EQ(0, loader.LoadFromFile(dir / "many.csv"));
  // Pair n sits on line n + 1, so the first pair over the limit, kMaxFileItems + 1, is named at
  // line kMaxFileItems + 2. Nothing is loaded and the target stays empty.
  EXPECT_EQ(dir / "many.csv" + Format(" line %d: the file holds more than %d pairs, more than any instrument's table.",
                                     {kMaxFileItems + 2, kMaxFileItems}),
            loader.LoadErrorText());
  EXPECT_TRUE(target.TableIsEmpty());
}

TEST_F(TableFiles, APairTheTableHasNoRoomForIsNamed) {
  std::string csv = "Source [m];Output [m3]\r\n";
  // This builds forty pairs for a 32-pair table, and the first pair with no room is 32;320.
  for (int i = 0; i < 40; ++i) csv += std::to_string(i) + ";" + std::to_string(10 * i) + "\r\n";
  WriteText(dir / "long.csv", csv);
  EXPECT_EQ(32, loader.LoadFromFile(dir / "long.csv"));
  EXPECT_EQ(dir / "long.csv line 34: '32;320' is pair 33, and this table holds at most 32 pairs.", loader.LoadErrorText());
  // A check of the loaded table can name a pair by its line.
  loader.NoteLoadedPairProblem(0, "never");
  // NoteLoadedPairProblem takes a pair number counted from 1. Neither note replaces the text of
  // the first problem, which was already recorded.
  loader.NoteLoadedPairProblem(2, "is not the first problem");
  EXPECT_THAT(loader.LoadErrorText(), HasSubstr("line 34"));
  ASSERT_EQ(3, saver.SaveToFile(dir / "ok.csv", true));
  ASSERT_EQ(3, loader.LoadFromFile(dir / "ok.csv"));
  // A successful load clears the error text.
  EXPECT_EQ("", loader.LoadErrorText());
  loader.NoteLoadedPairProblem(2, "has a level that does not rise above the pair before it");
  EXPECT_EQ(dir / "ok.csv line 3: '1,50;120,00' has a level that does not rise above the pair before it.",
            loader.LoadErrorText());
}

}  // namespace
