// The record file without a window: header rules, continuing an existing file, refusing one
// whose columns differ, header switches, and record lines.
#include "record_fixture.h"

#include <fcntl.h>
#include <sys/file.h>

// Starting on a missing file writes only the header, and each turn appends its newest sample. The
// start position taken when the file was prepared equals the header's length, where records begin.
TEST_F(RecordTest, NewFileStartsWithTheHeaderAndRecordsFollowDirectly) {
  ASSERT_TRUE(recorder.StartRecording());
  Turn();
  Turn();
  EXPECT_EQ(Text(), kHeader + Records(0, 1));
  EXPECT_EQ(recorder.SavedRecordNum(), 2);
  EXPECT_EQ(recorder.SaveFileStreamOpenStartPoz(), static_cast<std::int64_t>(std::string(kHeader).size()));
  EXPECT_TRUE(messages.empty());
}

// With field 0 inactive, only the current column follows the time stamp. The decimal separator ';'
// turns 4,000 into 4;000, so a record may hold more separators than the header has.
TEST_F(RecordTest, RecordsUseTheFormatsAndOnlyActiveFields) {
  TCSV_FileSettings& csv = settings.CSV_FileSettings();
  csv.SetDecimalSeparator(';');  // accepted, even equal to the list separator
  settings.DataFieldsMap().Item(0)->SetFieldActive(false);
  AddSample();
  EXPECT_EQ(recorder.BuildArchiveRecord(0), "2026.12.14 10:00:00;4;000\r\n");
  EXPECT_EQ(recorder.BuildArchiveHeader(), "Time stamp [yyyy.mm.dd hh:mm:ss];Current [mA]\r\n");
  settings.SetAttachUnitToDataFieldHeader(false);
  EXPECT_EQ(recorder.BuildArchiveHeader(), "Time stamp [yyyy.mm.dd hh:mm:ss];Current\r\n");
  settings.SetAttachUnitToDataFieldHeader(true);
  // Switching the header off makes the unit switch read false too, although it was set true just
  // before.
  settings.SetIncludeDateFieldHeader(false);
  EXPECT_FALSE(settings.AttachUnitToDataFieldHeader());
}

// With no fields the header is the time column alone: 32 title characters plus CR LF give 34, and
// a record is the time stamp alone.
TEST_F(RecordTest, EmptyMappingGivesTheTimeColumnAlone) {
  settings.DataFieldsMap().DelAllItem();
  AddSample();
  EXPECT_EQ(recorder.BuildArchiveHeader(), "Time stamp [yyyy.mm.dd hh:mm:ss]\r\n");
  EXPECT_EQ(recorder.AktHeaderLength(), 34);
  EXPECT_EQ(recorder.BuildArchiveRecord(0), "2026.12.14 10:00:00\r\n");
}

// The existing file with the same header is opened for appending at its end. After two samples,
// starting and one SampleAdded write only the newest, sample 1, so sample 0 is not repeated.
TEST_F(RecordTest, FileWithTheSameHeaderIsContinued) {
  Write(kHeader + Record(0));
  samples.Clear();
  ASSERT_EQ(recorder.PrepareArchiveFile(), afc_OK);
  EXPECT_EQ(recorder.SaveFileStreamOpenStartPoz(), static_cast<std::int64_t>(Text().size()));
  AddSample();
  AddSample();
  ASSERT_TRUE(recorder.StartRecording());
  recorder.SampleAdded();
  EXPECT_EQ(Text(), kHeader + Record(0) + Record(1));
}

// Every change of what the header says makes an existing file unsuitable.
TEST_F(RecordTest, FileWhoseHeaderDiffersIsRefused) {
  struct Case {
    const char* what;
    std::function<void(TArchiveSettings&)> change;
  } cases[] = {
      {"unit", [](TArchiveSettings& s) { s.DataFieldsMap().Item(0)->SetFieldMUnit("ft"); }},
      {"active columns", [](TArchiveSettings& s) { s.DataFieldsMap().Item(1)->SetFieldActive(false); }},
      {"date format", [](TArchiveSettings& s) { s.CSV_FileSettings().SetDateFormat("dd.mm.yyyy"); }},
      {"list separator", [](TArchiveSettings& s) { s.CSV_FileSettings().SetListItemSeparator(','); }},
      {"units off", [](TArchiveSettings& s) { s.SetAttachUnitToDataFieldHeader(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case copies the fixture fields' titles, values and units and its CSV formats into fresh
    // settings, then changes one thing. The new recorder must refuse the file, leave it closed and
    // leave its text as it was.
    TArchiveSettings changed;
    for (int i = 0; i < settings.DataFieldsMap().GetCount(); ++i) {
      const TMappingDataFieldsItem& from = *settings.DataFieldsMap().Item(i);
      TMappingDataFieldsItem& item = changed.DataFieldsMap().AddItem();
      item.SetFieldName(from.FieldName());
      item.SetFieldValue(from.FieldValue());
      item.SetFieldMUnit(from.FieldMUnit());
    }
    changed.CSV_FileSettings().Assign(settings.CSV_FileSettings());
    changed.CSV_FileSettings().SetFilePath(path);
    c.change(changed);
    TTrendRecorder other(changed, samples);
    // The recorder takes the path from its settings only after ArchivePathChanged.
    other.ArchivePathChanged();
    Write(kHeader + Record(0));
    EXPECT_EQ(other.PrepareArchiveFile(), afc_UnsuitableFormat);
    EXPECT_FALSE(other.File().IsOpen());
    EXPECT_EQ(Text(), kHeader + Record(0));
  }
}

// With the header off, a file whose first line is the header is refused, while a line that holds
// "Time stamp" further along counts as a record file.
TEST_F(RecordTest, HeaderOffRefusesAFileStartingWithAHeaderAndContinuesPlainRecords) {
  settings.SetIncludeDateFieldHeader(false);
  Write(kHeader);
  EXPECT_EQ(recorder.PrepareArchiveFile(), afc_UnsuitableFormat);
  // "Time stamp" behind the examined part of the line is not taken for a header.
  Write("0123456789;Time stamp\r\n");
  EXPECT_EQ(recorder.PrepareArchiveFile(), afc_OK);
  // After closing, a file of plain records is continued: writing sample 1 appends it behind
  // Record(0).
  recorder.CloseFile();
  Write(Record(0));
  AddSample();
  AddSample();
  ASSERT_EQ(recorder.PrepareArchiveFile(), afc_OK);
  ASSERT_EQ(recorder.WriteArchiveRecord(1), afc_OK);
  EXPECT_EQ(Text(), Record(0) + Record(1));
}

// A field title of 1100 characters makes the header longer than 1024 bytes, so a file holding
// exactly that header is still refused. A file with only a byte-order mark has no line to read and
// gives a read error.
TEST_F(RecordTest, FirstLineOfMoreThan1024BytesNeverEqualsTheHeader) {
  settings.DataFieldsMap().Item(0)->SetFieldValue(std::string(1100, 'x'));
  const std::string header = recorder.BuildArchiveHeader();
  Write(header);
  EXPECT_EQ(recorder.PrepareArchiveFile(), afc_UnsuitableFormat);
  Write("\xEF\xBB\xBF");  // nothing but a byte-order mark: no line to read
  EXPECT_EQ(recorder.PrepareArchiveFile(), afc_ReadError);
}

// A file holding only the header is rewritten whenever the header changes: a shorter header
// replaces a longer one. Switching the header off empties it and moves the start to 0. Column
// titles come from the field value, so value "I" gives "I [mA]".
TEST_F(RecordTest, HeaderSwitchRewritesAFileHoldingOnlyTheHeader) {
  ASSERT_EQ(recorder.PrepareArchiveFile(), afc_OK);
  settings.DataFieldsMap().Item(0)->SetFieldMUnit("cm");  // a shorter header replaces a longer one
  settings.DataFieldsMap().Item(1)->SetFieldValue("I");
  ASSERT_EQ(recorder.PrepareArchiveFile(), afc_OK);
  const std::string shorter = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [cm];I [mA]\r\n";
  EXPECT_EQ(Text(), shorter);
  EXPECT_EQ(recorder.SaveFileStreamOpenStartPoz(), static_cast<std::int64_t>(shorter.size()));

  settings.SetIncludeDateFieldHeader(false);
  ASSERT_EQ(recorder.PrepareArchiveFile(), afc_OK);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(recorder.SaveFileStreamOpenStartPoz(), 0);

  settings.SetIncludeDateFieldHeader(true);
  ASSERT_EQ(recorder.PrepareArchiveFile(), afc_OK);
  AddSample();
  ASSERT_EQ(recorder.WriteArchiveRecord(0), afc_OK);
  // Once a record is written the file holds more than the header, so switching the header off
  // refuses it and leaves header and record in place.
  settings.SetIncludeDateFieldHeader(false);  // a record is in the file now
  EXPECT_EQ(recorder.PrepareArchiveFile(), afc_UnsuitableFormat);
  EXPECT_EQ(Text(), shorter + Record(0));
}

// The unit change is seen at the next turn: recording stops with the unsuitable-format message,
// the second sample is not written, and the store keeps both samples.
TEST_F(RecordTest, UnitChangeWhileRecordingStopsIt) {
  ASSERT_TRUE(recorder.StartRecording());
  Turn();
  settings.DataFieldsMap().Item(0)->SetFieldMUnit("ft");
  Turn();
  EXPECT_FALSE(recorder.RecordingOn());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].second, TTrendRecorder::CodeMessage(afc_UnsuitableFormat));
  EXPECT_EQ(Text(), kHeader + Record(0));
  EXPECT_EQ(samples.Count(), 2);  // the chart keeps its samples
}

TEST_F(RecordTest, WriteChecksItsArguments) {
  EXPECT_EQ(recorder.WriteArchiveRecord(0), afc_ReadError);  // no file open
  ASSERT_EQ(recorder.PrepareArchiveFile(), afc_OK);
  EXPECT_EQ(recorder.WriteArchiveRecord(0), afc_WriteError);  // no such sample
}

// While the first recorder holds the file, a second one on the same path gets an open error; it
// succeeds once the first has closed it.
TEST_F(RecordTest, SecondWriterIsRefusedWhileTheFileIsOpen) {
  ASSERT_EQ(recorder.PrepareArchiveFile(), afc_OK);
  TTrendRecorder other(settings, samples);
  other.ArchivePathChanged();
  EXPECT_EQ(other.PrepareArchiveFile(), afc_OpenError);
  recorder.CloseFile();
  EXPECT_EQ(other.PrepareArchiveFile(), afc_OK);
}

// A folder that does not exist gives a create error. StartRecording then reports one message: the
// start refusal and that code's text joined by CR LF.
TEST_F(RecordTest, MissingFolderCannotBeCreated) {
  UsePath("no/such/folder/trend.csv");
  EXPECT_EQ(recorder.PrepareArchiveFile(), afc_CreateError);
  EXPECT_FALSE(recorder.StartRecording());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].second, TTrendRecorder::kStartNotPossible + "\r\n" + TTrendRecorder::CodeMessage(afc_CreateError));
}

// Sizes below 1024 stay in bytes with a comma every three digits; larger ones take the largest
// binary unit up to PiB. Thus 1536 / 1024 = 1.5 gives "1.50 KiB" and just over one MiB prints "1
// MiB". The second argument sets the decimal separator, and 2000 PiB stays in PiB with a thousands
// separator.
TEST(RecordSizes, ByteSizesTakeTheLargestUnitWithThousandsSeparators) {
  EXPECT_EQ(TTrendRecorder::FormatByteSize(0), "0 Bytes");
  EXPECT_EQ(TTrendRecorder::FormatByteSize(1023), "1,023 Bytes");
  EXPECT_EQ(TTrendRecorder::FormatByteSize(1536), "1.50 KiB");
  EXPECT_EQ(TTrendRecorder::FormatByteSize(1024 * 1024 + 10), "1 MiB");
  EXPECT_EQ(TTrendRecorder::FormatByteSize(3 * (1ll << 50) / 2, ','), "1,50 PiB");
  EXPECT_EQ(TTrendRecorder::FormatByteSize(2000 * (1ll << 50)), "2,000 PiB");
}

// A file whose end was cut (power loss, another writer) is continued behind its last whole line,
// never glued to the cut one; the log says so once.
TEST_F(RecordTest, ACutLastLineIsMendedBeforeAppendingAndLoggedOnce) {
  const std::string cutRecord = Record(1).substr(0, 23);  // "2026.12.14 10:00:01;1,5"
  const std::string header(kHeader);
  struct Case {
    const char* Name;
    std::string File, Kept;  // Kept: what the file holds before the new record
    const char* Logged;
  } cases[] = {
      {"cut record", header + Record(0) + cutRecord, header + Record(0), "bytes after the last whole line"},
      {"cut between CR and LF", header + Record(0).substr(0, Record(0).size() - 1), header + Record(0),
       "did not end with a line end"},
      {"header without its line end", header.substr(0, header.size() - 2), header, "did not end with a line end"},
      {"whole file", header + Record(0), header + Record(0), nullptr},
  };
  // Each case starts from an empty diagram and a closed file, so the two added samples are 0 and
  // 1, and the two turns write samples 2 and 3 behind what was kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(recorder.ClearDiagram());
    recorder.CloseFile();
    logs.clear();
    Write(c.File);
    AddSample();
    AddSample();
    ASSERT_TRUE(recorder.StartRecording());
    Turn();
    Turn();
    recorder.StopRecording();
    // A cut record is dropped, and a line missing its LF or its whole CR LF is completed. Any such
    // mend is logged once with the file's path; a whole file gets no log line.
    EXPECT_EQ(Text(), c.Kept + Records(2, 3));
    if (c.Logged) {
      ASSERT_EQ(logs.size(), 1u);
      EXPECT_NE(logs[0].find(c.Logged), std::string::npos) << logs[0];
      EXPECT_NE(logs[0].find(path), std::string::npos) << logs[0];
    } else {
      EXPECT_TRUE(logs.empty());
    }
  }
  // A file that is refused is left as it was.
  recorder.CloseFile();
  logs.clear();
  // A file whose header differs is refused without mending: its cut last line stays and nothing is
  // logged.
  const std::string foreign = "Date;Level\r\n2026.12.14;1,5";
  Write(foreign);
  EXPECT_FALSE(recorder.StartRecording());
  EXPECT_EQ(Text(), foreign);
  EXPECT_TRUE(logs.empty());
}

// The rewrite of a Save Trend killed half-way leaves "<name>.rewrite-XXXXXX": it goes the next
// time the record file is opened, unless a process still holds it; other files stay.
TEST_F(RecordTest, UnfinishedRewritesNoProcessHoldsAreRemovedOnOpen) {
  Write(kHeader + Record(0));
  // Writes a file holding a header beside the record file and returns its path.
  const auto put = [&](const std::string& name) {
    WriteFileAtomically((folder / name).string(), kHeader);
    return (folder / name).string();
  };
  // Leftovers named "trend.csv.rewrite-" plus exactly six characters are removed; one for another
  // file, or with seven or five characters after the dash, is kept.
  const std::string stale1 = put("trend.csv.rewrite-a1B2c3"), stale2 = put("trend.csv.rewrite-zzzzzz");
  const std::string held = put("trend.csv.rewrite-h3ld00");
  const std::string others[] = {put("other.csv.rewrite-a1B2c3"), put("trend.csv.rewrite-toolong"),
                                put("trend.csv.rewrite-a1B2c")};
  // This process opens the held leftover and locks it exclusively without blocking; the lock makes
  // it count as a running rewrite, so it stays.
  const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);  // a rewrite running in another process

  ASSERT_EQ(recorder.PrepareArchiveFile(), afc_OK);
  EXPECT_FALSE(std::filesystem::exists(stale1));
  EXPECT_FALSE(std::filesystem::exists(stale2));
  EXPECT_TRUE(std::filesystem::exists(held));
  for (const std::string& other : others) EXPECT_TRUE(std::filesystem::exists(other)) << other;
  // One log line counts the two removed leftovers, and the record file itself stays untouched.
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("2 unfinished rewrites"), std::string::npos) << logs[0];
  EXPECT_EQ(Text(), kHeader + Record(0));
  ::close(holder);
}
