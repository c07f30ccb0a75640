/*
 * Tests of TParameterSaveAndLoader, which saves a fixed six-item list from one parameter holder
 * and loads it into another, in the own .par form, plain XML, CSV and a line-based text form. The
 * fixture gives saver and loader the same device identity, comma-decimal local settings and
 * all-parameters mode, then ties the saver to `source` and the loader to `target`. Most tests save
 * with `saver` and load the written file with `loader`; the others write a file by hand. They then
 * check the returned count, the last error code or text, and the target's values, checks and
 * statuses. Matching, mismatch, checksum and stop callbacks are set per test to steer or record
 * the load.
 */
#include "data/files/parameter_save_and_loader.h"

#include "core/format.h"
#include "data/files/file_values.h"
#include "file_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// One list item as FillList builds it; `text` is used only for the two text types, `value` for the
// others, and the limits only when `max` is greater than `min`.
struct ItemSpec {
  int number;
  TParamValueType type;
  float value;
  const char* text;
  const char* name;
  float min, max;
  bool readOnly;
};

// A small list: a real with limits, an integer, a 4-character text, a free text, a read-only
// item and a password.
const ItemSpec kItems[] = {
    {4, t_pvalue_single, 12.25f, "", "Max. measuring distance", 0, 30, false},
    {7, t_pvalue_integer, 42, "", "Mode", 0, 100, false},
    {20, t_pvalue_string4, 0, "AB1", "Code", 0, 0, false},
    {21, t_pvalue_string, 0, "tank north", "Location", 0, 0, false},
    {60, t_pvalue_single, 3.5f, "", "Sensor temperature", 0, 0, true},
    {99, t_pvalue_integer, 1234, "", "Security password", 0, 9999, false},
};

// Rebuilds the list from scratch each time, so a target refilled with `withValues` false holds
// fresh values again (0 for numbers), which is what the tests compare against after a refused or
// partial load.
void FillList(TParameterHolder& holder, bool withValues) {
  TParameterItems& items = holder.Parameters();
  items.Clear();
  for (const ItemSpec& s : kItems) {
    TParameterItem& it = items.AddUsed();
    it.SetParameterNumberID(s.number);
    it.SetName(s.name);
    it.SetValueType(s.type);
    // Only items 4 (0..30), 7 (0..100) and 99 (0..9999) get enforced limits; the text items and
    // the read-only item 60 have none, so an out-of-range test must use item 4 or 7.
    if (s.max > s.min) {
      it.SetMinValue(s.min);
      it.SetMaxValue(s.max);
      it.SetMinValueCheck(true);
      it.SetMaxValueCheck(true);
    }
    if (withValues) {
      if (s.type == t_pvalue_string4 || s.type == t_pvalue_string)
        it.SetValueInStr(s.text);
      else
        it.SetValue(s.value);
    }
    // Read-only is set after the value, so item 60 can still be given 3.5 in `source`.
    it.SetReadOnlyParameter(s.readOnly);
    it.ValueChangeOK();
  }
}

class ParameterFiles : public ::testing::Test {
protected:
  ParameterFiles() {
    FillList(source, true);
    FillList(target, false);
    // These identity values are written into the saved header and the text form's heading, and are
    // compared after loading in HeaderRoundTrip and TextFormReadsEveryItemLineAndChecksTheType.
    device.SetFactoryID(151);
    device.SetTypeID(3);
    device.SetTag("LT-101");
    device.SetDescriptor("TANK 1");
    device.SetMessages("north side");
    device.SetDate({2025, 6, 30});
    for (TParameterSaveAndLoader* s : {&saver, &loader}) {
      s->SetDeviceInfo(&device);
      s->SetLocalSettings(&comma);
      s->SaveAndLoadSettings().SetSavedModeSettings(SL_All_param);
    }
    saver.SetSaveLoadParameterHolder(&source);
    loader.SetSaveLoadParameterHolder(&target);
  }

  // The item is dereferenced unchecked, so only numbers present in kItems may be passed.
  float TargetValue(int number) { return target.Parameters().GetItemByPID(number)->Value(); }
  std::string TargetText(int number) { return target.Parameters().GetItemByPID(number)->ValueInStr(); }

  ScratchFolder dir;
  TDeviceIdentData device;
  TMyLocalSettingsInfo comma = FixedSettings(',');
  TMyLocalSettingsInfo point = FixedSettings('.');
  TParameterHolder source, target;
  TParameterSaveAndLoader saver, loader;
};

TEST_F(ParameterFiles, EveryFormRoundTripsTheValuesButNeverThePassword) {
  for (const char* name : {"set.par", "set.xml", "set.csv", "set.txt", "set"}) {
    FillList(target, false);
    const std::string path = dir / name;
    // Five of the six items are saved, all but the password.
    ASSERT_EQ(5, saver.SaveToFile(path, true)) << name << " " << saver.LastErrorCodeATSave();
    // SaveTargetFor gives the path actually written, so the extension-less "set" is read back from
    // the name the saver gave it.
    const std::string written = FileText(saver.SaveTargetFor(path, saver.SaveFormFor(path)));
    EXPECT_THAT(written, Not(HasSubstr("1234"))) << name;
    EXPECT_THAT(written, Not(HasSubstr("P99"))) << name;
    // Four come back: the read-only item is saved but not taken over, so 5 - 1 = 4.
    EXPECT_EQ(4, loader.LoadFromFile(saver.SaveTargetFor(path, saver.SaveFormFor(path)))) << name;
    EXPECT_FLOAT_EQ(12.25f, TargetValue(4)) << name;
    EXPECT_FLOAT_EQ(42, TargetValue(7)) << name;
    EXPECT_EQ("AB1", TargetText(20)) << name;
    EXPECT_EQ("tank north", TargetText(21)) << name;
    // The password was never written, so the target keeps its fresh 0.
    EXPECT_FLOAT_EQ(0, TargetValue(99)) << name;
    // The read-only item is not taken over; the others are marked for writing.
    EXPECT_FLOAT_EQ(0, TargetValue(60)) << name;
    EXPECT_TRUE(target.Parameters().GetItemByPID(4)->Checked()) << name;
    EXPECT_EQ(pstValidated, target.Parameters().GetItemByPID(7)->StatusIndex()) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "set.par"));  // "set" took the own form's extension
}

TEST_F(ParameterFiles, FormChoiceByExtensionAndByContent) {
  struct Case {
    const char* name;
    TSavedFajlTypes form;
  };
  // The extension is compared without regard to case; no extension or an unknown one such as .dat
  // falls back to the own form.
  for (const Case& c : {Case{"a.par", sft_SysDefFile}, Case{"a.PAR", sft_SysDefFile}, Case{"a", sft_SysDefFile},
                        Case{"a.XmL", sft_XMLFile}, Case{"a.csv", sft_CSVFile}, Case{"a.TXT", sft_TEXTFile},
                        Case{"a.dat", sft_SysDefFile}})
    EXPECT_EQ(c.form, saver.SaveFormFor(c.name)) << c.name;
  // A fixed default type overrides the extension: a .par name is then saved as CSV.
  saver.SaveAndLoadSettings().SetDefaultSaveFileType(dsft_CSVFile);
  EXPECT_EQ(sft_CSVFile, saver.SaveFormFor("a.par"));
  // 5 is not an accepted default type: the setter returns false and keeps the CSV default set just
  // before.
  EXPECT_FALSE(saver.SaveAndLoadSettings().SetDefaultSaveFileType(5));
  EXPECT_EQ(dsft_CSVFile, saver.SaveAndLoadSettings().DefaultSaveFileType());
  // Back to choosing by extension, which the loop below needs to write each form.
  saver.SaveAndLoadSettings().SetDefaultSaveFileType(dsft_AutoByExt);

  // Files whose extension says nothing are recognised by their content.
  for (const char* form : {"own.par", "plain.xml", "list.csv", "lines.txt"}) {
    ASSERT_GT(saver.SaveToFile(dir / form, true), 0);
    // The .dat name hides the form, so the loader has to tell it from the content.
    std::filesystem::rename(dir / form, dir / "renamed.dat");
    FillList(target, false);
    EXPECT_EQ(4, loader.LoadFromFile(dir / "renamed.dat")) << form << " " << loader.LastErrorCodeATLoad();
    EXPECT_FLOAT_EQ(12.25f, TargetValue(4)) << form;
  }
  WriteText(dir / "other.dat", "<?xml version=\"1.0\"?><Something/>");
  // An XML file whose root is neither form loads nothing and is reported as UnknownKind.
  EXPECT_EQ(0, loader.LoadFromFile(dir / "other.dat"));
  EXPECT_EQ(FileResult::UnknownKind, loader.LastErrorCodeATLoad());
}

TEST_F(ParameterFiles, HeaderRoundTrip) {
  saver.SaveAndLoadSettings().SetTitle("parameter list");
  // A fixed clock makes the header's Date and Time known; the hour comes out unpadded as
  // "9:30:15".
  SetLocalClockForTesting([] { return TDateTimeParts{2026, 12, 14, 9, 30, 15}; });
  ASSERT_EQ(5, saver.SaveToFile(dir / "h.par", true));
  // An empty function gives the real clock back to later tests.
  SetLocalClockForTesting({});
  const std::string text = FileText(dir / "h.par");
  EXPECT_THAT(text, HasSubstr("encoding=\"utf-8\""));
  EXPECT_THAT(text, HasSubstr("<CRC_Checksum />"));  // present and empty without the checksum
  EXPECT_THAT(text, HasSubstr("Date=\"2026.12.14\" Time=\"9:30:15\""));

  // The file carries its own comma convention, so a loader set to '.' still reads it, and
  // LoadedLocalSettings reports ','.
  loader.SetLocalSettings(&point);  // the file's own settings read its texts
  ASSERT_EQ(4, loader.LoadFromFile(dir / "h.par"));
  const TLoadedFileInfo& info = loader.LoadedFileInfo();
  EXPECT_EQ("parameter list", info.Title());
  EXPECT_EQ(kProgramFileVersion, info.VersionNumber());
  EXPECT_EQ("2.0.0.0", info.ModuleVersionNumber());
  EXPECT_EQ((TDateTimeParts{2026, 12, 14, 9, 30, 15}), info.CreateDate());
  const TDeviceIdentData& loaded = loader.LoadedDeviceInfo();
  EXPECT_EQ(151, loaded.GetFactoryID());
  EXPECT_EQ(3, loaded.GetTypeID());
  EXPECT_EQ("LT-101", loaded.GetTag());
  EXPECT_EQ("TANK 1", loaded.GetDescriptor());
  EXPECT_EQ("north side", loaded.GetMessages());
  EXPECT_EQ(2025, loaded.GetDateYear());
  // The record number is the five items written, although the load itself returns 4.
  EXPECT_EQ(5, loader.LoadedRecordNumber());
  EXPECT_EQ(',', loader.LoadedLocalSettings().DecimalSeparator());
}

TEST_F(ParameterFiles, AFileWrittenUnderOneConventionLoadsUnderTheOther) {
  for (bool commaFirst : {true, false}) {
    saver.SetLocalSettings(commaFirst ? &comma : &point);
    loader.SetLocalSettings(commaFirst ? &point : &comma);
    // In both directions the separator in the file differs from the loader's own, and item 4's
    // 12.25 must still come back exactly.
    for (const char* name : {"x.par", "x.csv", "x.txt"}) {
      FillList(target, false);
      ASSERT_EQ(5, saver.SaveToFile(dir / name, true));
      EXPECT_EQ(4, loader.LoadFromFile(dir / name)) << name << " " << loader.LastErrorCodeATLoad();
      EXPECT_FLOAT_EQ(12.25f, TargetValue(4)) << name << commaFirst;
    }
  }
}

TEST_F(ParameterFiles, CsvLineWithSemicolonAndDecimalComma) {
  WriteText(dir / "one.csv",
            "Parameter Identification Number;Parameter Type;Parameter Value\r\nP07;0;1,5\r\nP04;0;2,75\r\n");
  // Semicolons and a decimal comma in a hand-written file are read; each of the two lines gives
  // one item.
  EXPECT_EQ(2, loader.LoadFromFile(dir / "one.csv"));
  EXPECT_FLOAT_EQ(1.5f, TargetValue(7));  // a real for an integer item: taken with the target's type
  EXPECT_FLOAT_EQ(2.75f, TargetValue(4));
}

TEST_F(ParameterFiles, SaveErrorsLeaveAnExistingFileAsItWas) {
  const std::string path = dir / "keep.par";
  WriteText(path, "previous");
  // With overwriting refused, an existing file stops the save before anything is written.
  EXPECT_EQ(0, saver.SaveToFile(path, false));
  EXPECT_EQ(FileResult::FileExists, saver.LastErrorCodeATSave());
  EXPECT_EQ(0, saver.SaveToFile("", true));
  EXPECT_EQ(FileResult::NoFileName, saver.LastErrorCodeATSave());

  // In checked-only mode with every item unchecked there is nothing to save.
  saver.SaveAndLoadSettings().SetSavedModeSettings(SL_Checked_param);
  source.Parameters().UnCheckedAll();
  EXPECT_EQ(0, saver.SaveToFile(path, true));
  EXPECT_EQ(FileResult::NothingSelected, saver.LastErrorCodeATSave());
  TParameterHolder empty;
  saver.SetSaveLoadParameterHolder(&empty);
  EXPECT_EQ(0, saver.SaveToFile(path, true));
  EXPECT_EQ(FileResult::ContainerEmpty, saver.LastErrorCodeATSave());
  saver.SetSaveLoadParameterHolder(nullptr);
  EXPECT_EQ(0, saver.SaveToFile(path, true));
  EXPECT_EQ(FileResult::NoContainer, saver.LastErrorCodeATSave());
  // None of the failed saves above touched the file.
  EXPECT_EQ("previous", FileText(path));

  saver.SetSaveLoadParameterHolder(&source);
  saver.SaveAndLoadSettings().SetSavedModeSettings(SL_All_param);
  // The folder does not exist, so the file cannot be created.
  EXPECT_EQ(0, saver.SaveToFile(dir / "missing-folder/x.par", true));
  // A brand-new file that could not be written replaced nothing: the text says so, not that an
  // existing file was kept.
  EXPECT_EQ(FileResult::CannotCreate, saver.LastErrorCodeATSave());
  EXPECT_THAT(FileResultText(saver.LastErrorCodeATSave()), HasSubstr("no file was replaced"));
  EXPECT_THAT(FileResultText(FileResult::CannotWrite), HasSubstr("the existing file was kept"));
  EXPECT_THAT(saver.LastSaveErrorText(), HasSubstr("missing-folder"));
}

TEST_F(ParameterFiles, LoadErrorCodes) {
  ASSERT_EQ(5, saver.SaveToFile(dir / "good.par", true));
  const std::string good = FileText(dir / "good.par");
  // Replaces every occurrence and requires at least one; the search goes on after the inserted
  // text, so a replacement that contains `from` (as "NoDeviceDatas>" contains "DeviceDatas>") is
  // not replaced again and again.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    EXPECT_NE(std::string::npos, text.find(from)) << from;
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
  };
  struct Case {
    const char* name;
    std::string content;
    int code;
  };
  const Case cases[] = {
      {"notxml.par", "<Parameter_Settings_File><Header>", FileResult::NotReadable},
      {"noroot.par", "<?xml version=\"1.0\"?><Other><Header/></Other>", FileResult::NoRoot},
      {"noheader.par", "<Parameter_Settings_File/>", FileResult::InvalidHeader},
      {"nodevice.par", replaced("DeviceDatas>", "NoDeviceDatas>"), FileResult::InvalidHeader},
      {"emptyversion.par", replaced(std::string("<Version>") + kProgramFileVersion + "</Version>", "<Version></Version>"),
       FileResult::InvalidHeader},
      {"nodata.par", replaced("Parameters_Data", "Other_Data"), FileResult::NoDataBlock},
      {"badheading.csv", "ID;Type;Value\r\nP07;0;1\r\n", FileResult::HeadingNotRecognised},
      {"empty.csv", "", FileResult::NoFile},
      {"short.txt", "[TypeID=3]\r\nTAG=x\r\n", FileResult::HeadingNotRecognised},
      {"noitems.csv", "Parameter Identification Number;Parameter Type;Parameter Value\r\n\r\n", FileResult::NoItemNoCount},
  };
  for (const Case& c : cases) {
    WriteText(dir / c.name, c.content);
    EXPECT_EQ(0, loader.LoadFromFile(dir / c.name)) << c.name;
    EXPECT_EQ(c.code, loader.LastErrorCodeATLoad()) << c.name;
  }
  EXPECT_EQ(0, loader.LoadFromFile(dir / "absent.par"));
  EXPECT_EQ(FileResult::NoFile, loader.LastErrorCodeATLoad());

  // The same content as a plain XML file loads, subject to the identity event.
  WriteText(dir / "plain.xml", replaced("DeviceDatas>", "NoDeviceDatas>"));
  bool asked = false;
  loader.OnLoadedDeviceInfoMismatch = [&](TSaveAndLoader&, const TDeviceIdentData&, const TDeviceIdentData&, bool& go) {
    asked = true;
    go = false;
  };
  // In a plain XML file the missing device data is put to the mismatch handler instead of failing
  // the header; answering no refuses the load.
  EXPECT_EQ(0, loader.LoadFromFile(dir / "plain.xml"));
  EXPECT_TRUE(asked);
  EXPECT_EQ(FileResult::DeviceMismatch, loader.LastErrorCodeATLoad());
  loader.OnLoadedDeviceInfoMismatch = nullptr;
  // With no handler set, the mismatch no longer stops the load.
  EXPECT_EQ(4, loader.LoadFromFile(dir / "plain.xml"));
}

TEST_F(ParameterFiles, AHeaderOfTheFormatVersionNeedsNoModuleVersionOrLocalSettings) {
  // A header of the format version alone needs only Version and Record_Number; any other version
  // is an invalid header.
  const std::string body =
      "<Record_Number>1</Record_Number></Header><Parameters_Data><Item ID=\"4\" Type=\"0\" Value=\"2.5\"/>"
      "</Parameters_Data></Parameter_Settings_File>";
  WriteText(dir / "old.xml", "<Parameter_Settings_File><Header><Version>2.0.0.0</Version>" + body);
  EXPECT_EQ(1, loader.LoadFromFile(dir / "old.xml"));
  EXPECT_FLOAT_EQ(2.5f, TargetValue(4));
  WriteText(dir / "other.xml", "<Parameter_Settings_File><Header><Version>1.9.0.0</Version>" + body);
  EXPECT_EQ(0, loader.LoadFromFile(dir / "other.xml"));
  EXPECT_EQ(FileResult::InvalidHeader, loader.LastErrorCodeATLoad());
}

TEST_F(ParameterFiles, ChecksumPassesItsOwnCheckAndADamagedFileIsNotUsed) {
  saver.SaveAndLoadSettings().SetCRCCheckSumOn(true);
  // Both sides must have the checksum on: the saver to write it, the loader to check it.
  loader.SaveAndLoadSettings().SetCRCCheckSumOn(true);
  ASSERT_EQ(5, saver.SaveToFile(dir / "crc.par", true));
  EXPECT_EQ(4, loader.LoadFromFile(dir / "crc.par"));
  EXPECT_EQ(0, loader.LastErrorCodeATLoad());

  std::string text = FileText(dir / "crc.par");
  // "Value=\"42\"" is 10 characters; only item 7's value changes, after the checksum was computed.
  text.replace(text.find("Value=\"42\""), 10, "Value=\"43\"");
  WriteText(dir / "damaged.par", text);
  FillList(target, false);
  int asked = 0;
  loader.OnLoadedFileCheckFailed = [&](TSaveAndLoader&, int code, bool& go) {
    ++asked;
    EXPECT_EQ(FileResult::ChecksumMismatch, code);
    // The handler is entered with `go` false, so without an answer the damaged file is not used.
    EXPECT_FALSE(go);
  };
  EXPECT_EQ(0, loader.LoadFromFile(dir / "damaged.par"));
  EXPECT_EQ(1, asked);
  EXPECT_EQ(FileResult::ChecksumMismatch, loader.LastErrorCodeATLoad());
  EXPECT_FLOAT_EQ(0, TargetValue(7));  // nothing was taken over

  // The owner may take it anyway; the code stays the load's result.
  loader.OnLoadedFileCheckFailed = [](TSaveAndLoader&, int, bool& go) { go = true; };
  EXPECT_EQ(4, loader.LoadFromFile(dir / "damaged.par"));
  EXPECT_EQ(FileResult::ChecksumMismatch, loader.LastErrorCodeATLoad());
  EXPECT_FLOAT_EQ(43, TargetValue(7));
}

TEST_F(ParameterFiles, CountMismatchIsKeptAsTheResult) {
  ASSERT_EQ(5, saver.SaveToFile(dir / "n.par", true));
  std::string text = FileText(dir / "n.par");
  // "<Record_Number>5<" is 17 characters; declaring 9 items while 4 load keeps the count mismatch
  // as the last error code, yet the load still returns 4.
  text.replace(text.find("<Record_Number>5<"), 17, "<Record_Number>9<");
  WriteText(dir / "n.par", text);
  EXPECT_EQ(4, loader.LoadFromFile(dir / "n.par"));
  EXPECT_EQ(FileResult::FewerThanDeclared, loader.LastErrorCodeATLoad());
}

TEST_F(ParameterFiles, MatchingMarksWhatCannotBeTakenOver) {
  std::vector<std::pair<int, int>> statuses;
  // Called once per file item, in file order, with the status the match gave it.
  loader.OnParameterMatchingCheck = [&](TParameterSaveAndLoader&, TParameterItem& item, int& status, TParameterItem*) {
    statuses.emplace_back(item.ParameterNumberID(), status);
  };
  WriteText(dir / "m.csv",
            "Parameter Identification Number;Parameter Type;Parameter Value\r\n"
            "P04;0;31\r\n"        // above the enforced maximum
            "P07;2;abc\r\n"       // a text where a number is expected
            "P21;3;free text\r\n" // fine
            "P55;0;1\r\n"         // unknown to the target
            "P60;0;1\r\n");       // read-only
  // The first load answers cancel: nothing is taken (0), and all five file items stay in the
  // temporary holder for editing.
  TApplyParameters answer = mCancelParameter;
  int asked = 0;
  loader.OnParameterMatchingError = [&](TParameterSaveAndLoader&, TParameterHolder&, TApplyParameters& a,
                                        TParameterHolder&) {
    ++asked;
    a = answer;
  };
  EXPECT_EQ(0, loader.LoadFromFile(dir / "m.csv"));
  EXPECT_EQ(1, asked);
  EXPECT_THAT(statuses, ::testing::ElementsAre(std::pair(4, int(pstTooHigh)), std::pair(7, int(pstValueError)),
                                               std::pair(21, int(pstOk)), std::pair(55, int(pstNotFound)),
                                               std::pair(60, int(pstReadOnly))));
  EXPECT_EQ(5, loader.TemporaryParameterHolder().Parameters().Count());  // kept for the editor
  EXPECT_NE("free text", TargetText(21));

  answer = mApplyParameter;  // take over what matched
  // Answering apply takes only the item that matched (P21); items 4 and 7 keep 0, stay unchecked,
  // and the temporary holder is emptied.
  EXPECT_EQ(1, loader.LoadFromFile(dir / "m.csv"));
  EXPECT_EQ("free text", TargetText(21));
  EXPECT_FLOAT_EQ(0, TargetValue(4));
  EXPECT_FLOAT_EQ(0, TargetValue(7));
  EXPECT_FALSE(target.Parameters().GetItemByPID(4)->Checked());
  EXPECT_EQ(0, loader.TemporaryParameterHolder().Parameters().Count());
}

TEST_F(ParameterFiles, ARealForAnIntegerItemTakesTheIntegerType) {
  // This file uses commas as separators and a decimal point.
  WriteText(dir / "r.csv", "Parameter Identification Number,Parameter Type,Parameter Value\r\nP07,0,25.5\r\n");
  int status = -1;
  loader.OnParameterMatchingCheck = [&](TParameterSaveAndLoader&, TParameterItem&, int& s, TParameterItem*) { status = s; };
  EXPECT_EQ(1, loader.LoadFromFile(dir / "r.csv"));
  // A real given for the integer item 7 is reported as a type mismatch but still taken: the value
  // stays 25.5 and its text reads "0025".
  EXPECT_EQ(pstTypeNotMatch, status);
  EXPECT_FLOAT_EQ(25.5f, TargetValue(7));
  EXPECT_EQ("0025", TargetText(7));
}

TEST_F(ParameterFiles, AHiddenItemsRefusedValueIsNotValidated) {
  TParameterItem& hidden = *target.Parameters().GetItemByPID(4);
  // A hidden item with a value above its maximum is not taken: it keeps 0, stays unchecked and
  // keeps the status pstTooHigh.
  hidden.SetParamGroup(pt_Hidden);
  WriteText(dir / "h.csv", "Parameter Identification Number;Parameter Type;Parameter Value\r\nP04;0;99\r\n");
  EXPECT_EQ(0, loader.LoadFromFile(dir / "h.csv"));
  EXPECT_FLOAT_EQ(0, hidden.Value());
  EXPECT_FALSE(hidden.Checked());
  EXPECT_EQ(pstTooHigh, hidden.StatusIndex());
}

TEST_F(ParameterFiles, TextFormReadsEveryItemLineAndChecksTheType) {
  ASSERT_EQ(5, saver.SaveToFile(dir / "t.txt", true));
  const std::string text = FileText(dir / "t.txt");
  // The text form starts with the identity lines and the record count, then one line per item; the
  // comma settings write 12.25 as "12,25".
  EXPECT_EQ(0u, text.find("[TypeID=3]\r\nTAG=LT-101\r\nDESCRIPTOR=TANK 1\r\nMESSAGE=north side\r\nRECORD_NUMBER=5\r\n"
                          "P04_VALUE=12,25\r\n"));
  EXPECT_EQ(4, loader.LoadFromFile(dir / "t.txt"));
  EXPECT_FLOAT_EQ(12.25f, TargetValue(4));
  // The device now says type 4 while the file says 3; the handler receives the file's identity as
  // its third argument.
  device.SetTypeID(4);
  bool mismatch = false;
  loader.OnLoadedDeviceInfoMismatch = [&](TSaveAndLoader&, const TDeviceIdentData&, const TDeviceIdentData& l, bool& go) {
    mismatch = l.GetTypeID() == 3;
    go = false;
  };
  EXPECT_EQ(0, loader.LoadFromFile(dir / "t.txt"));
  EXPECT_TRUE(mismatch);
}

// ---- files that cannot be taken whole ----

// The line (1-based) of the first `needle` in `text`.
int LineOf(const std::string& text, const std::string& needle) {
  const size_t at = text.find(needle);
  EXPECT_NE(std::string::npos, at) << needle;
  // Counts the '\n' before the match: a needle on the third line has two before it and gives 3.
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

class RefusedParameterFiles : public ParameterFiles {
protected:
  // Answering mEmptyParameter to a matching error takes nothing at all from the file.
  RefusedParameterFiles() {
    // As hartctl does: a value the target refuses refuses the whole file.
    loader.OnParameterMatchingError = [](TParameterSaveAndLoader&, TParameterHolder&, TApplyParameters& answer,
                                         TParameterHolder&) { answer = mEmptyParameter; };
  }

  struct Case {
    std::string lines;  // what follows the form's first lines
    std::string says;   // the message after the file's name
  };

  // Every case loads nothing, leaves the target as it was, and names its line and text.
  void ExpectRefused(const std::string& name, const std::string& head, const Case& c) {
    // The target is refilled and item 21's fresh text is noted, so any value taken from the
    // refused file shows as a difference.
    FillList(target, false);
    const std::string text21 = TargetText(21);
    WriteText(dir / name, head + c.lines);
    EXPECT_EQ(0, loader.LoadFromFile(dir / name)) << c.lines;
    EXPECT_EQ(dir / name + " " + c.says, loader.LoadErrorText()) << c.lines;
    const TParameterItems& items = target.Parameters();
    for (int i = 0; i < items.Count(); ++i) {
      EXPECT_FLOAT_EQ(0, items[i].Value()) << c.lines << " P" << items[i].ParameterNumberID();
      EXPECT_FALSE(items[i].Checked()) << c.lines;
    }
    EXPECT_EQ(text21, TargetText(21)) << c.lines;
  }
};

TEST_F(RefusedParameterFiles, CsvFieldsAreReadWholeAndTheFirstBadOneIsNamed) {
  // A good line comes first: it is not taken either.
  const std::string head = "Parameter Identification Number;Parameter Type;Parameter Value\r\nP21;3;free text\r\n";
  const Case cases[] = {
      {"P04;0;2.5O\r\n", "line 3: '2.5O' is not a number."},
      {"P04;0;=1+4\r\n", "line 3: '=1+4' is not a number."},
      {"P04;0;@4\r\n", "line 3: '@4' is not a number."},
      {"P04;0;4abc\r\n", "line 3: '4abc' is not a number."},
      {"P04;0;nan\r\n", "line 3: 'nan' is not a number."},
      {std::string("P04;0;2\0.5\r\n", 12), "line 3: '2\\x00.5' is not a number."},
      {"P04;0;1e400\r\n", "line 3: '1e400' is out of range (a value lies between -3.4E+38 and 3.4E+38)."},
      {"P04;0;1e39\r\n", "line 3: '1e39' is out of range (a value lies between -3.4E+38 and 3.4E+38)."},
      {"P07;1;3.7\r\n", "line 3: '3.7' is not a whole number."},
      {"P07;1;99999999999999999999999\r\n",
       "line 3: '99999999999999999999999' is too large to be held exactly (whole numbers up to 16777216 are)."},
      {"P07;7;3\r\n", "line 3: '7' is not a parameter type (0 real, 1 whole number, 2 short text, 3 text)."},
      {"P07;1;\r\n", "line 3: 'P07' has no value."},
      {"P07;1;3\r\nP07;1;4\r\n", "line 4: 'P07' is given a second time (first on line 3)."},
      {"P07;1\r\n", "line 3: 'P07;1' does not hold the three fields number, type and value."},
      {"xx;0;1\r\n", "line 3: 'xx' is not a parameter number (P and the number, as in P04)."},
      {"P20;2;ABCDE\r\n", "line 3: 'ABCDE' is longer than the 4 characters of a short text (type 2)."},
      {"P04;0;1", "line 3: 'P04;0;1' ends without a line end: the file was cut off, or its last line is unfinished."},
      // The target's limits and types.
      {"P04;0;31\r\n", "line 3: '31' is above the maximum 30.00 of P04."},
      {"P04;0;-0,5\r\n", "line 3: '-0,5' is below the minimum 0.00 of P04."},
      {"P07;2;AB\r\n", "line 3: 'AB' is not a number, and P07 takes numbers."},
  };
  for (const Case& c : cases) ExpectRefused("c.csv", head, c);
}

TEST_F(RefusedParameterFiles, TextFormLinesAreReadWholeAndTheFirstBadOneIsNamed) {
  const std::string head =
      "[TypeID=3]\r\nTAG=LT-101\r\nDESCRIPTOR=TANK 1\r\nMESSAGE=north side\r\nRECORD_NUMBER=2\r\nP21_VALUE=free text\r\n";
  const Case cases[] = {
      {"P04_VALUE=2.5O\r\n", "line 7: '2.5O' is not a number, and P04 takes numbers."},
      {"P04_VALUE==1+4\r\n", "line 7: '=1+4' is not a number, and P04 takes numbers."},
      {"P04_VALUE=1e40\r\n", "line 7: '1e40' is out of range (a value lies between -3.4E+38 and 3.4E+38)."},
      {"P04_VALUE=1e400\r\n", "line 7: '1e400' is out of range for P04."},
      {"P04_VALUE=\r\n", "line 7: P04 has no value."},
      {"P04_VALUE=1\r\nP04_VALUE=2\r\n", "line 8: 'P04' is given a second time (first on line 7)."},
      {"X=1\r\n", "line 7: 'X=1' is not a parameter line (P, the number, \"_VALUE=\" and the value)."},
      {"Px_VALUE=1\r\n", "line 7: 'Px' is not a parameter number (P and the number, as in P04)."},
      {"P04_VALUE=31\r\n", "line 7: '31' is above the maximum 30.00 of P04."},
      {"P04_VALUE=1", "line 7: 'P04_VALUE=1' ends without a line end: the file was cut off, or its last line is unfinished."},
  };
  for (const Case& c : cases) ExpectRefused("t.txt", head, c);
}

TEST_F(RefusedParameterFiles, XmlAttributesAreReadWholeAndTheFirstBadOneIsNamed) {
  struct Edit {
    const char* from;
    const char* to;
    std::string says;  // after "line N: "
  };
  const Edit edits[] = {
      {"Value=\"42\"", "Value=\"3.7\"", "'3.7' is not a whole number."},
      {"Value=\"42\"", "Value=\"\"", "'7' has no value."},
      {"Value=\"42\"", "Valeur=\"42\"", "the parameter's \"Value\" is missing."},
      {"Value=\"12,25\"", "Value=\"=1+4\"", "'=1+4' is not a number."},
      {"Value=\"12,25\"", "Value=\"1e400\"", "'1e400' is out of range (a value lies between -3.4E+38 and 3.4E+38)."},
      {"Value=\"12,25\"", "Value=\"31\"", "'31' is above the maximum 30.00 of P04."},
      {"ID=\"7\" Type=\"1\"", "ID=\"7\" Type=\"x\"",
       "'x' is not a parameter type (0 real, 1 whole number, 2 short text, 3 text)."},
      {"ID=\"7\"", "ID=\"4x\"", "'4x' is not a parameter number."},
  };
  for (const char* name : {"x.par", "x.xml"}) {
    // substr(1) drops the "x", so the good files are "good.par" and "good.xml", kept apart from
    // the edited x.par and x.xml.
    ASSERT_EQ(5, saver.SaveToFile(dir / "good" + std::string(name).substr(1), true));
    const std::string good = FileText(dir / "good" + std::string(name).substr(1));
    for (const Edit& e : edits) {
      std::string text = good;
      // The line is found before the edit, because an edit can change the text's layout.
      const int line = LineOf(text, e.from);
      text.replace(text.find(e.from), std::string(e.from).size(), e.to);
      ExpectRefused(name, "", {text, "line " + std::to_string(line) + ": " + e.says});
    }
    // A number given twice names both lines.
    std::string twice = good;
    const int first = LineOf(twice, "ID=\"4\""), second = LineOf(twice, "ID=\"7\"");
    // "ID=\"7\"" is 6 characters; making it a second ID="4" puts the duplicate on item 7's line.
    twice.replace(twice.find("ID=\"7\""), 6, "ID=\"4\"");
    ExpectRefused(name, "", {twice, Format("line %d: '4' is given a second time (first on line %d).", {second, first})});
  }
}

TEST_F(ParameterFiles, AFileLargerThanTheLimitIsRefusedUnreadWithItsSize) {
  const std::string path = dir / "huge.csv";
  WriteText(path, "Parameter Identification Number;Parameter Type;Parameter Value\r\nP04;0;1\r\n");
  // resize_file pads with NUL bytes; one byte over the limit is refused before the file is read.
  std::filesystem::resize_file(path, kMaxLoadFileBytes + 1);
  EXPECT_EQ(0, loader.LoadFromFile(path));
  EXPECT_EQ(FileResult::TooLarge, loader.LastErrorCodeATLoad());
  EXPECT_EQ(path + ": the file is 10.0 MB (10485761 bytes), larger than the 10 MB a file to load may be; check that it is "
                   "the right file.",
            loader.LoadErrorText());
  // kMaxLoadFileBytes itself is 10485760 bytes, one fewer than in the message above.
  std::filesystem::resize_file(path, kMaxLoadFileBytes);  // the limit itself is read (and refused for its NULs)
  EXPECT_EQ(0, loader.LoadFromFile(path));
  EXPECT_EQ(FileResult::BadLine, loader.LastErrorCodeATLoad());
  EXPECT_FLOAT_EQ(0, TargetValue(4));
}

TEST_F(ParameterFiles, NoMoreItemsThanAnyInstrumentHasAreRead) {
  std::string csv = "Parameter Identification Number;Parameter Type;Parameter Value\r\n";
  // Item lines P0 up to P(kMaxFileItems) are one more than the limit; the first extra one, after
  // the heading, sits on line kMaxFileItems + 2.
  for (int i = 0; i <= kMaxFileItems; ++i) csv += "P" + std::to_string(i) + ";0;1\r\n";
  WriteText(dir / "many.csv", csv);
  EXPECT_EQ(0, loader.LoadFromFile(dir / "many.csv"));
  EXPECT_EQ(dir / "many.csv" + Format(" line %d: the file holds more than %d parameters, more than any instrument has.",
                                     {kMaxFileItems + 2, kMaxFileItems}),
            loader.LoadErrorText());
  EXPECT_EQ(0, loader.TemporaryParameterHolder().Parameters().Count());

  // An XML file's tree costs memory for every tag, however short: more than a file of the most
  // items has is refused before it is parsed.
  ASSERT_EQ(5, saver.SaveToFile(dir / "tags.xml", true));
  std::string xml = FileText(dir / "tags.xml");
  std::string tags;
  // 2 * kMaxFileItems + 1025 empty tags go in before the closing data tag, so the rest of the file
  // stays well-formed.
  for (int i = 0; i <= 2 * kMaxFileItems + 1024; ++i) tags += "<a/>";
  xml.insert(xml.find("</Parameters_Data>"), tags);
  WriteText(dir / "tags.xml", xml);
  EXPECT_EQ(0, loader.LoadFromFile(dir / "tags.xml"));
  EXPECT_EQ(FileResult::TooLarge, loader.LastErrorCodeATLoad());
  EXPECT_EQ(dir / "tags.xml" + Format(": the file holds more XML elements or attributes than a file of %d items can; "
                                     "check that it is the right file.",
                                     {kMaxFileItems}),
            loader.LoadErrorText());
}

TEST_F(ParameterFiles, AStoppedLoadTakesNothing) {
  // The reader asks now and then (every 1024 lines): here first at the blank lines after the item.
  WriteText(dir / "stop.csv", "Parameter Identification Number;Parameter Type;Parameter Value\r\nP04;0;1\r\n" +
                                  std::string(2000, '\n'));
  int asked = 0;
  // Only the first ask answers stop; the 2000 blank lines make sure the reader asks at all before
  // the end.
  loader.StopRequested = [&] { return ++asked == 1; };
  EXPECT_EQ(0, loader.LoadFromFile(dir / "stop.csv"));
  EXPECT_EQ(FileResult::Stopped, loader.LastErrorCodeATLoad());
  EXPECT_EQ(1, asked);
  EXPECT_FLOAT_EQ(0, TargetValue(4));
  loader.StopRequested = [] { return false; };
  // With the stop never requested, the same file loads its one item.
  EXPECT_EQ(1, loader.LoadFromFile(dir / "stop.csv"));
  EXPECT_FLOAT_EQ(1, TargetValue(4));
}

TEST_F(ParameterFiles, ATakeOverTakesEveryCheckedValueOrNone) {
  // A hidden item is checked by matching whatever its value; the take-over still refuses a value
  // its limits do not allow, and then takes none of the others either.
  target.Parameters().GetItemByPID(4)->SetParamGroup(pt_Hidden);
  const std::string text21 = TargetText(21);
  WriteText(dir / "h.csv",
            "Parameter Identification Number;Parameter Type;Parameter Value\r\nP07;1;5\r\nP04;0;99\r\nP21;3;x\r\n");
  EXPECT_EQ(0, loader.LoadFromFile(dir / "h.csv"));
  EXPECT_EQ(FileResult::ApplyCheckFailed, loader.LastErrorCodeATLoad());
  EXPECT_EQ(dir / "h.csv line 3: '99' is above the maximum 30.00 of P04.", loader.LoadErrorText());
  EXPECT_FLOAT_EQ(0, TargetValue(7));
  EXPECT_EQ(text21, TargetText(21));
  EXPECT_FALSE(target.Parameters().GetItemByPID(7)->Checked());
}

}  // namespace
