// Recording, Save Trend and Clear Diagram without a window: what reaches the file, what never
// leaves it, and how a full disk or a failed write ends recording.
#include "record_fixture.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>

TEST_F(RecordTest, RecordingWritesOnlyTheNewestSampleOfEachTurn) {
  AddSample();  // taken while recording was off
  ASSERT_TRUE(recorder.StartRecording());
  EXPECT_EQ(Text(), kHeader);  // nothing written at the start
  Turn();
  recorder.SampleAdded();  // no new sample: nothing more
  recorder.StopRecording();
  Turn();  // recording off
  EXPECT_EQ(Text(), kHeader + Record(1));
  EXPECT_EQ(recorder.LastSavedRecordINum(), 1);
}

TEST_F(RecordTest, SaveTrendAfterRecordingRewritesTheWholeTrendFromWhereTheFileWasPrepared) {
  Write(kHeader + Record(0));  // an earlier run
  samples.Clear();
  AddSample();
  ASSERT_TRUE(recorder.StartRecording());
  Turn();
  recorder.StopRecording();
  Turn();
  ASSERT_TRUE(recorder.SaveTrendBegin());
  recorder.SaveTrendFinish();
  EXPECT_EQ(Text(), kHeader + Record(0) + Records(0, 2));
  EXPECT_EQ(recorder.SavedRecordNum(), 3);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], std::make_pair(rmt_Information, TTrendRecorder::kTrendSaved));
  // Nothing new: a second run writes nothing and says nothing.
  EXPECT_FALSE(recorder.SaveTrendBegin());
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_FALSE(recorder.SavingInProgress());
  EXPECT_TRUE(std::filesystem::directory_iterator(folder) != std::filesystem::directory_iterator() &&
              std::distance(std::filesystem::directory_iterator(folder), {}) == 1);  // no rewrite file left
}

TEST_F(RecordTest, ClearDiagramThenSaveTrendKeepsEveryEarlierRecord) {
  ASSERT_TRUE(recorder.StartRecording());
  Turn();
  Turn();
  recorder.StopRecording();
  const std::string recorded = Text();
  ASSERT_EQ(recorded, kHeader + Records(0, 1));
  ASSERT_TRUE(recorder.SaveTrendBegin());
  recorder.SaveTrendFinish();
  EXPECT_EQ(Text(), recorded);  // the same two samples written again over themselves

  ASSERT_TRUE(recorder.ClearDiagram());
  EXPECT_EQ(recorder.SaveFileStreamOpenStartPoz(), static_cast<std::int64_t>(recorded.size()));
  EXPECT_EQ(samples.Count(), 0);
  AddSample();
  ASSERT_TRUE(recorder.SaveTrendBegin());
  recorder.SaveTrendFinish();
  EXPECT_EQ(Text(), recorded + Record(0));

  // Recording after a clear, then Save Trend: the rewrite starts behind the earlier records.
  ASSERT_TRUE(recorder.ClearDiagram());
  ASSERT_TRUE(recorder.StartRecording());
  Turn();
  recorder.StopRecording();
  AddSample();
  ASSERT_TRUE(recorder.SaveTrendBegin());
  recorder.SaveTrendFinish();
  EXPECT_EQ(Text(), recorded + Record(0) + Records(0, 1));
}

TEST_F(RecordTest, ClearAndSaveAreRefusedWhileRecording) {
  ASSERT_TRUE(recorder.StartRecording());
  Turn();
  EXPECT_FALSE(recorder.ClearDiagram());
  EXPECT_FALSE(recorder.SaveTrendBegin());
  EXPECT_EQ(samples.Count(), 1);
}

TEST_F(RecordTest, SaveTrendRunsInStepsAndSamplesArrivingMeanwhileWaitForTheNextRun) {
  for (int i = 0; i < 5; ++i) AddSample();
  ASSERT_TRUE(recorder.SaveTrendBegin());
  EXPECT_TRUE(recorder.SaveTrendStep(2));
  EXPECT_EQ(recorder.SaveTrendPosition(), 2);
  Turn();  // a new sample during the run
  EXPECT_FALSE(recorder.StartRecording());
  recorder.SaveTrendFinish();
  EXPECT_EQ(Text(), kHeader + Records(0, 4));
  ASSERT_TRUE(recorder.SaveTrendBegin());
  recorder.SaveTrendFinish();
  EXPECT_EQ(Text(), kHeader + Records(0, 5));
}

TEST_F(RecordTest, RecorderDestroyedDuringSaveTrendFinishesItFirst) {
  for (int i = 0; i < 3; ++i) AddSample();
  {
    TTrendRecorder other(settings, samples);
    other.ArchivePathChanged();
    ASSERT_TRUE(other.SaveTrendBegin());
    EXPECT_TRUE(other.SaveTrendStep(1));
  }
  EXPECT_EQ(Text(), kHeader + Records(0, 2));
}

TEST_F(RecordTest, FullDiskStopsRecordingWithTheMessageAndKeepsTheFileWhole) {
  ASSERT_TRUE(recorder.StartRecording());
  Turn();
  freeBytes = 40;  // below one record estimate plus the header; seen at the next refresh
  recorder.RefreshArchiveInfo();
  Turn();
  EXPECT_FALSE(recorder.RecordingOn());
  EXPECT_FALSE(recorder.File().IsOpen());
  // A disk full at once gets the stop alone: a warning beside it would come too late to help.
  EXPECT_EQ(messages, (decltype(messages){{rmt_Error, TTrendRecorder::kNoSpaceToContinue}}));
  EXPECT_EQ(Text(), kHeader + Record(0));
  EXPECT_EQ(recorder.SavedRecordNum(), 1);  // the counters keep their values

  messages.clear();
  EXPECT_FALSE(recorder.StartRecording());
  EXPECT_EQ(messages, (decltype(messages){{rmt_Error, TTrendRecorder::kNoSpaceToStart}}));
  freeBytes = -1;  // unreadable counts as too little
  EXPECT_FALSE(recorder.StartRecording());
  EXPECT_EQ(recorder.DiskFreeText(), "-");
  messages.clear();
  for (int i = 0; i < 10; ++i) AddSample();
  freeBytes = 10 * recorder.ArchiveRecordSize();  // enough for ten records, eleven wait
  EXPECT_FALSE(recorder.SaveTrendBegin());
  EXPECT_EQ(messages.back(), std::make_pair(rmt_Error, TTrendRecorder::kNoSpaceForTrend));
}

TEST_F(RecordTest, LowSpaceWarningComesOnceAndTheValueStaysMarked) {
  freeBytes = 10 * recorder.ArchiveRecordSize() - 1;
  recorder.RefreshArchiveInfo();
  recorder.RefreshArchiveInfo();
  EXPECT_TRUE(recorder.DiskFreeLow());
  EXPECT_EQ(messages, (decltype(messages){{rmt_Warning, TTrendRecorder::kDiskRunningOut}}));
  EXPECT_EQ(recorder.DiskFreeText(), "399 Bytes");
}

// The warning looks an hour ahead at the pace of the samples (records of 40 bytes by estimate).
TEST_F(RecordTest, LowSpaceWarningComesWhenTheNextHourOfRecordsNoLongerFits) {
  struct Case {
    const char* what;
    std::int64_t free;
    int secondsPerSample;
    const char* warning;  // its second line; none: no warning
  } cases[] = {
      {"4 KiB, a sample a second", 4096, 1, "At the present pace the records fill the free space in about a minute."},
      {"200 kB, a sample a second", 200000, 1, nullptr},
      {"4 KiB, a sample a minute", 4096, 60, nullptr},
      {"2 KiB, a sample a minute", 2048, 60,
       "At the present pace the records fill the free space in about 49 minutes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    samples.Clear();
    messages.clear();
    freeBytes = c.free;
    secondsPerSample = c.secondsPerSample;
    TTrendRecorder fresh(settings, samples);
    fresh.OnMessage = recorder.OnMessage;
    settings.CSV_FileSettings().SetFilePath((folder / (std::to_string(c.free) + "-" + std::to_string(c.secondsPerSample) + ".csv")).string());
    fresh.ArchivePathChanged();
    ASSERT_TRUE(fresh.StartRecording());
    for (int turn = 0; turn < 10; ++turn) {
      AddSample();
      fresh.SampleAdded();
      // The pace is known from the second sample on: the warning comes with it.
      if (turn == 1) {
        EXPECT_EQ(messages.size(), c.warning ? 1u : 0u);
      }
    }
    EXPECT_TRUE(fresh.RecordingOn());
    EXPECT_EQ(fresh.DiskFreeLow(), c.warning != nullptr);
    if (!c.warning) {
      EXPECT_TRUE(messages.empty());
      continue;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::make_pair(rmt_Warning, TTrendRecorder::kDiskRunningOut + "\r\n" + c.warning));
  }
}

TEST_F(RecordTest, AFillingDiskIsWarnedOfOnceLongBeforeRecordingStops) {
  // Something else fills the disk by 2 kB a second besides the records.
  freeBytes = 200000;
  ASSERT_TRUE(recorder.StartRecording());
  int turn = 0, warnedAt = -1;
  while (recorder.RecordingOn() && turn < 1000) {
    Turn();
    ++turn;
    freeBytes = std::max<std::int64_t>(freeBytes - 2000 - 33, 0);
    recorder.RefreshArchiveInfo();
    if (warnedAt < 0 && !messages.empty()) warnedAt = turn;
  }
  ASSERT_FALSE(recorder.RecordingOn());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].first, rmt_Warning);
  EXPECT_EQ(messages[1], std::make_pair(rmt_Error, TTrendRecorder::kNoSpaceToContinue));
  EXPECT_GT(turn - warnedAt, 60);  // over a minute of turns between them
  EXPECT_TRUE(recorder.DiskFreeLow());
  EXPECT_EQ(Text(), kHeader + Records(0, recorder.SavedRecordNum() - 1));  // the file ends whole
}

TEST_F(RecordTest, ArchiveInformationTexts) {
  EXPECT_EQ(recorder.SavedRecordsText(), "-");
  EXPECT_EQ(recorder.FileSizeText(), "-");
  ASSERT_TRUE(recorder.StartRecording());
  Turn();
  EXPECT_EQ(recorder.SavedRecordsText(), "01");
  EXPECT_EQ(recorder.FileSizeText(), std::to_string(Text().size()) + " Bytes");
}

TEST_F(RecordTest, NewPathClosesTheFileAndResetsTheCounters) {
  ASSERT_TRUE(recorder.StartRecording());
  Turn();
  UsePath("other.csv");
  EXPECT_FALSE(recorder.RecordingOn());
  EXPECT_FALSE(recorder.File().IsOpen());
  EXPECT_EQ(recorder.SavedRecordNum(), -1);
  EXPECT_EQ(recorder.LastSavedRecordINum(), -1);
}

// A write the file system takes only in part (here: the file size limit) leaves no half line.
TEST_F(RecordTest, FailedWriteIsCutBackToTheLastWholeRecord) {
  ASSERT_TRUE(recorder.StartRecording());
  Turn();
  const std::size_t whole = Text().size();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{whole + 10, whole + 10};  // room for 10 bytes of the next record
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    Turn();
    const bool stopped = !recorder.RecordingOn() && !messages.empty() && messages.back().second == TTrendRecorder::kSaveError;
    ::_exit(stopped ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Text(), kHeader + Record(0));
}

// A Save Trend rewrite that fails leaves the file as it was, records and all.
TEST_F(RecordTest, FailedRewriteLeavesTheEarlierRecords) {
  ASSERT_TRUE(recorder.StartRecording());
  Turn();
  Turn();
  recorder.StopRecording();
  const std::string before = Text();
  for (int i = 0; i < 20; ++i) AddSample();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{before.size() + 100, before.size() + 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    if (!recorder.SaveTrendBegin()) ::_exit(5);
    recorder.SaveTrendFinish();
    const bool failed = !messages.empty() && messages.back().second == TTrendRecorder::kSaveError &&
                        recorder.SavedRecordNum() == 2 && recorder.LastSavedRecordINum() == 1;
    ::_exit(failed ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

// A flush that the disk refuses (a full share or a failing stick often says so only there) stops
// recording with the write error; what was not confirmed is not counted, is cut off the file and
// is written again by the next Save Trend. A close that fails is reported the same way.
TEST_F(RecordTest, AFailedFlushStopsRecordingAndOnlyFlushedRecordsCount) {
  int flushes = 0, failAt = 2;
  SetRecordFileCallsForTesting({[&](int fd) {
                                  if (++flushes == failAt) {
                                    errno = ENOSPC;
                                    return -1;
                                  }
                                  return ::fdatasync(fd);
                                },
                                {}});
  ASSERT_TRUE(recorder.StartRecording());
  Turn();
  EXPECT_EQ(recorder.SavedRecordNum(), 1);
  Turn();  // its flush fails
  EXPECT_FALSE(recorder.RecordingOn());
  EXPECT_FALSE(recorder.File().IsOpen());
  EXPECT_EQ(messages, (decltype(messages){{rmt_Error, TTrendRecorder::kSaveError}}));
  EXPECT_EQ(recorder.SavedRecordNum(), 1);
  EXPECT_EQ(recorder.SavedRecordsText(), "01");
  EXPECT_EQ(recorder.LastSavedRecordINum(), 0);
  EXPECT_EQ(Text(), kHeader + Record(0));
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find(std::strerror(ENOSPC)), std::string::npos) << logs[0];
  EXPECT_NE(logs[0].find("1 records are saved"), std::string::npos) << logs[0];

  // The sample that was not confirmed is written by the next Save Trend, with the whole trend
  // (the file was closed by the error: the trend goes behind what it holds).
  Turn();
  messages.clear();
  ASSERT_TRUE(recorder.SaveTrendBegin());
  recorder.SaveTrendFinish();
  EXPECT_EQ(Text(), kHeader + Record(0) + Records(0, 2));
  EXPECT_EQ(recorder.SavedRecordNum(), 3);

  // The flush at the end of a Save Trend fails: nothing of that run counts.
  Turn();
  failAt = flushes + 1;
  messages.clear();
  ASSERT_TRUE(recorder.SaveTrendBegin());
  recorder.SaveTrendFinish();
  EXPECT_EQ(messages, (decltype(messages){{rmt_Error, TTrendRecorder::kSaveError}}));
  EXPECT_EQ(recorder.SavedRecordNum(), 3);
  EXPECT_EQ(Text(), kHeader + Record(0) + Records(0, 2));

  // A close that fails (a share may report a lost write only there).
  logs.clear();
  ASSERT_EQ(recorder.PrepareArchiveFile(), afc_OK);
  SetRecordFileCallsForTesting({{}, [](int fd) {
                                  ::close(fd);
                                  errno = EIO;
                                  return -1;
                                }});
  EXPECT_FALSE(recorder.CloseFile());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find(std::strerror(EIO)), std::string::npos) << logs[0];
}
