#include "core/virtual_event_loop.h"
#include "link/com_engine.h"
#include "link/fake_serial_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using ::testing::ElementsAre;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;
using Bytes = std::vector<std::uint8_t>;

namespace {

class ComEngineTest : public ::testing::Test {
protected:
  ComEngineTest() {
    auto owned = std::make_unique<FakeSerialDevice>(&loop);
    device = owned.get();
    engine = std::make_unique<TComEngine>(loop, std::move(owned));
    engine->SetLogForm(&log);
    engine->SetPort("/dev/ttyS3");
    engine->OnReceived = [this](TComEngine* sender, const std::uint8_t* buffer, std::uint16_t& count) {
      EXPECT_EQ(engine.get(), sender);
      answers.emplace_back(buffer, buffer + count);
      answerTimes.push_back(loop.NowMs());
    };
    engine->OnError = [this](TComEngine*, const std::string& m) { errors.push_back(m); };
    engine->OnErrorByDataSend = [this](TComEngine*, const std::string& m) { sendErrors.push_back(m); };
    engine->OnComEngineTerminatedError = [this](TComEngine*, const std::string& m, int code) {
      terminated.push_back(m + "/" + std::to_string(code));
    };
    engine->Open();
    log.lines.clear();
  }

  bool SendFrame() { return engine->Send(frame.data(), static_cast<int>(frame.size())); }

  VirtualEventLoop loop;
  FakeSerialDevice* device = nullptr;
  RecordingLog log;
  std::unique_ptr<TComEngine> engine;
  const Bytes frame{0x02, 0x80, 0x00, 0x00, 0x82};
  const Bytes answer{0xFF, 0xFF, 0x06, 0x80, 0x00, 0x00, 0x86};
  std::vector<Bytes> answers;
  std::vector<std::int64_t> answerTimes;
  std::vector<std::string> errors, sendErrors, terminated;
};

TEST_F(ComEngineTest, WithoutAnswerTheRequestIsWrittenSixTimesThenNoAnswer) {
  ASSERT_TRUE(SendFrame());
  loop.Advance(9999);
  // Waits for the first byte grow by 100 ms per repeat: 1000, 1100, ... 1500; after each the
  // line must stay quiet for the gap (500 ms) before the repeat, so a late answer is never taken.
  EXPECT_THAT(device->writeTimes, ElementsAre(0, 1500, 3100, 4800, 6600, 8500));
  for (const Bytes& written : device->writes) EXPECT_EQ(frame, written);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(cst_WAIT, engine->ComState());
  EXPECT_EQ(5, engine->RetryCount());

  loop.Advance(1);
  EXPECT_THAT(errors, ElementsAre("No answer!"));
  EXPECT_EQ(cst_IDLE, engine->ComState());
  EXPECT_FALSE(engine->InTransaction());
  const std::string dump = "OutFrame: 02 80 00 00 [82] ";
  EXPECT_THAT(log.lines, ElementsAre("STX|" + dump, "RETRY|" + dump, "RETRY|" + dump, "RETRY|" + dump,
                                     "RETRY|" + dump, "RETRY|" + dump, "FERR|No answer!"));
  loop.Advance(10000);
  EXPECT_EQ(6u, device->writes.size());
}

TEST_F(ComEngineTest, RepeatsLengthenTheFirstByteWaitAndTheGap) {
  ASSERT_TRUE(SendFrame());
  loop.Advance(1000 + 500 + 1100 + 500);  // two repeats used up; the third wait is 1200 ms
  ASSERT_EQ(2, engine->RetryCount());
  loop.Advance(1199);
  device->Receive({0xFF, 0xFF});
  loop.Advance(599);  // gap with two repeats: 500 + 100
  device->Receive({0x06, 0x80});
  loop.Advance(599);
  EXPECT_TRUE(answers.empty());
  loop.Advance(1);
  ASSERT_THAT(answers, ElementsAre(Bytes{0xFF, 0xFF, 0x06, 0x80}));
  EXPECT_EQ(3100 + 1199 + 599 + 600, answerTimes[0]);
  EXPECT_EQ(3u, device->writes.size());
}

// A wired line's timing: every try waits the same, and a try that gets no answer costs its
// first-byte wait and the quiet gap after it (266 + 37 ms: the standard's RT1), nothing more.
TEST_F(ComEngineTest, WithoutRepeatStepsEveryTryCostsTheSame) {
  engine->SetWaitTimeout(266);
  engine->SetGapTime(37);
  engine->SetRepeatSteps(0, 0);
  engine->SetMaxRetryCount(2);
  ASSERT_TRUE(SendFrame());
  loop.Advance(3 * 303 - 37 - 1);
  EXPECT_THAT(device->writeTimes, ElementsAre(0, 303, 606));
  EXPECT_TRUE(errors.empty());
  loop.Advance(1);
  EXPECT_THAT(errors, ElementsAre("No answer!"));
  // The next request goes out once the line has been quiet for the gap.
  loop.Advance(36);
  ASSERT_TRUE(SendFrame());
  loop.Advance(0);
  EXPECT_EQ(3u, device->writes.size());
  loop.Advance(1);
  EXPECT_EQ(4u, device->writes.size());
  EXPECT_EQ(909, device->writeTimes.back());
  // The gap that ends an answer does not grow with the repeats either.
  loop.Advance(266 + 37 + 266 - 1);
  device->Receive({0xFF, 0xFF});
  loop.Advance(36);
  device->Receive({0x06, 0x80});
  loop.Advance(37);
  ASSERT_THAT(answers, ElementsAre(Bytes{0xFF, 0xFF, 0x06, 0x80}));
}

// With answers ended at their last byte, bytes without two preambles that fall quiet (the stray
// tail of the last answer, noise) are not an answer: they are dropped and the answer is still
// waited for, as long as the first-byte wait lasts; after it they are handed over as before.
TEST_F(ComEngineTest, NoiseBeforeTheAnswerIsDroppedWhileTheWaitLasts) {
  engine->SetEndAnswerAtLastByte(true);
  ASSERT_TRUE(SendFrame());
  loop.Advance(10);
  device->Receive({0x00, 0xFF, 0x06});
  loop.Advance(500 + 100);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(cst_WAIT, engine->ComState());
  EXPECT_THAT(log.lines, Contains("WARNING|Dropped 3 bytes of noise before the answer."));
  device->Receive(answer);
  loop.Advance(0);
  ASSERT_THAT(answers, ElementsAre(answer));
  EXPECT_EQ(1u, device->writes.size());

  // Noise that ends after the wait is over is what came: handed over.
  answers.clear();
  ASSERT_TRUE(SendFrame());
  loop.Advance(900);
  device->Receive({0x00, 0x06});
  loop.Advance(500);
  EXPECT_THAT(answers, ElementsAre(Bytes{0x00, 0x06}));
}

TEST_F(ComEngineTest, AnAnswerInPiecesIsDeliveredOnceAfterTheGap) {
  std::vector<std::string> states;
  engine->OnComStateChanged = [&](TComEngine*, TComState s) { states.push_back("c" + ComStateText(s)); };
  engine->OnStateChanged = [&](TComEngine*, const std::string& s) { states.push_back(s); };
  ASSERT_TRUE(SendFrame());
  loop.Advance(300);
  device->Receive(Bytes(answer.begin(), answer.begin() + 3));
  loop.Advance(499);
  device->Receive(Bytes(answer.begin() + 3, answer.end()));
  loop.Advance(499);
  EXPECT_TRUE(answers.empty());
  loop.Advance(1);
  ASSERT_THAT(answers, ElementsAre(answer));
  EXPECT_EQ(300 + 499 + 500, answerTimes[0]);
  EXPECT_THAT(states, ElementsAre("cTX", "TX", "cWAIT", "WAIT", "cRX", "RX", "cREADY", "READY", "cIDLE", "IDLE"));
  EXPECT_THAT(log.lines, ElementsAre("STX|OutFrame: 02 80 00 00 [82] ",
                                     "ACK|InputFrame: ff ff 06 80 00 00 [86] "));
  const std::uint8_t* held = nullptr;
  std::uint16_t count = 0;
  engine->GetInboundFrame(held, count);
  EXPECT_EQ(answer, Bytes(held, held + count));
  loop.Advance(5000);
  EXPECT_EQ(1u, answers.size());
  EXPECT_EQ(1u, device->writes.size());
}

// A line that never goes quiet (noise, a burst-mode instrument, a wrong bit rate) never keeps the
// engine receiving: an answer ends as a failed try when it grows past the longest HART frame in
// bytes or in time, the repeat waits for a quiet line no longer than that time, and when the
// repeats are used up the owner hears that the line does not go quiet.
TEST_F(ComEngineTest, ALineThatNeverGoesQuietEndsTheTransactionInBoundedTime) {
  struct Stream {
    const char* name;
    int everyMs;
    int bytes;
  };
  for (const Stream& stream : {Stream{"fast", 10, 64}, Stream{"a byte every 100 ms", 100, 1}}) {
    SCOPED_TRACE(stream.name);
    engine->SetMaxRetryCount(1);
    errors.clear();
    answers.clear();
    log.lines.clear();
    const std::size_t writesBefore = device->writes.size();
    const EventLoop::Handle noise =
        loop.StartTimer(stream.everyMs, true, [&] { device->Receive(Bytes(static_cast<std::size_t>(stream.bytes), 0x55)); });
    ASSERT_TRUE(SendFrame());
    const std::int64_t start = loop.NowMs();
    ASSERT_TRUE(loop.RunUntil([&] { return !errors.empty(); }, 60000));
    loop.StopTimer(noise);
    EXPECT_THAT(errors, ElementsAre(kLineNotQuietMessage));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(cst_IDLE, engine->ComState());
    // The first answer fails within the longest frame's time (300 bytes at 1200 bit/s) and the
    // gap; the repeat is never written into the noise.
    EXPECT_LE(loop.NowMs() - start, 2 * (2750 + 500) + 1500);
    EXPECT_EQ(writesBefore + 1, device->writes.size());
    EXPECT_EQ("FERR|" + std::string(kLineNotQuietMessage), log.lines.back());
    loop.Advance(2000);  // the noise has stopped: the line is usable again
    device->writes.clear();
    ASSERT_TRUE(SendFrame());
    loop.Advance(600);
    device->Receive(answer);
    loop.Advance(500);
    EXPECT_THAT(answers, ElementsAre(answer));
  }
}

// An answer whose address or command is not the request's is somebody else's (a late answer, a
// burst frame, another master's slave): dropped, and the request repeated after a quiet gap.
TEST_F(ComEngineTest, AnAnswerToAnotherRequestIsDroppedAndTheRequestRepeated) {
  const Bytes otherCommand{0xFF, 0xFF, 0x06, 0x80, 0x01, 0x00, 0x87};
  const Bytes otherAddress{0xFF, 0xFF, 0x06, 0x81, 0x00, 0x00, 0x87};
  const Bytes burstBitSet{0xFF, 0xFF, 0x06, 0xC0, 0x00, 0x00, 0xC6};
  for (const bool atLastByte : {false, true}) {
    SCOPED_TRACE(atLastByte ? "ended at the last byte" : "ended by the gap");
    engine->SetEndAnswerAtLastByte(atLastByte);
    for (const Bytes& foreign : {otherCommand, otherAddress}) {
      answers.clear();
      log.lines.clear();
      device->writes.clear();
      ASSERT_TRUE(SendFrame());
      loop.Advance(100);
      device->Receive(foreign);
      loop.Advance(499);
      EXPECT_TRUE(answers.empty());
      ASSERT_EQ(1u, device->writes.size());  // the repeat waits until the line has been quiet
      loop.Advance(1);
      ASSERT_EQ(2u, device->writes.size());
      EXPECT_THAT(log.lines, Contains(StartsWith("FERR|Dropped an answer that belongs to another request (")));
      loop.Advance(100);
      device->Receive(answer);
      loop.Advance(600);  // the repeat's gap: 500 + 50 ms
      EXPECT_THAT(answers, ElementsAre(answer));
    }
  }
  // The burst-mode bit of an answer's address does not make it another instrument's.
  answers.clear();
  ASSERT_TRUE(SendFrame());
  device->Receive(burstBitSet);
  loop.Advance(500);
  EXPECT_THAT(answers, ElementsAre(burstBitSet));
}

TEST_F(ComEngineTest, BytesOnAnIdleLineAreReportedOnceAGapAfterTheFirst) {
  device->Receive({0x01, 0x02});
  loop.Advance(300);
  device->Receive({0x03});  // does not restart the timer
  loop.Advance(199);
  EXPECT_TRUE(log.lines.empty());
  loop.Advance(1);
  EXPECT_THAT(log.lines, ElementsAre("WARNING|Undefined Receive activity! Received InputFrame: 01 02 [03] "));
  loop.Advance(5000);
  EXPECT_EQ(1u, log.lines.size());
  EXPECT_TRUE(answers.empty());
}

TEST_F(ComEngineTest, ASendBeforeTheGapDropsIdleBytesWithOneLineAndWaitsForAQuietLine) {
  device->Receive({0x01, 0x02});
  loop.Advance(100);
  ASSERT_TRUE(SendFrame());
  EXPECT_TRUE(device->writes.empty());
  loop.Advance(399);
  EXPECT_TRUE(device->writes.empty());
  loop.Advance(1);  // quiet for the gap since the last stray byte
  ASSERT_EQ(1u, device->writes.size());
  loop.Advance(450);
  device->Receive(answer);
  loop.Advance(500);
  EXPECT_THAT(answers, ElementsAre(answer));
  EXPECT_THAT(log.lines, ElementsAre("WARNING|Dropped 2 bytes of a late answer.", "STX|OutFrame: 02 80 00 00 [82] ",
                                     "ACK|InputFrame: ff ff 06 80 00 00 [86] "));
}

// After a time-out the repeat waits until the line has been quiet for the gap: an answer that
// comes late delays it and is dropped, and the repeat's own answer is the one taken.
TEST_F(ComEngineTest, ALateAnswerDelaysTheRepeatAndNeverBecomesItsAnswer) {
  ASSERT_TRUE(SendFrame());
  loop.Advance(1000 + 300);  // timed out; quiet for 300 of the 500 ms gap
  device->Receive(answer);   // the late answer
  loop.Advance(499);
  EXPECT_EQ(1u, device->writes.size());
  loop.Advance(1);
  ASSERT_EQ(2u, device->writes.size());
  EXPECT_EQ(1800, device->writeTimes[1]);
  EXPECT_TRUE(answers.empty());
  loop.Advance(200);
  const Bytes own{0xFF, 0xFF, 0x06, 0x80, 0x00, 0x01, 0x55, 0xD2};
  device->Receive(own);
  loop.Advance(600);  // the repeat's gap: 500 + 50 ms
  EXPECT_THAT(answers, ElementsAre(own));
  EXPECT_THAT(log.lines, Contains("WARNING|Dropped 7 bytes of a late answer."));
}

TEST_F(ComEngineTest, RefusedSends) {
  // Count 0: the state passes FAILED and ends IDLE; nothing is written.
  std::vector<TComState> states;
  engine->OnComStateChanged = [&](TComEngine*, TComState s) { states.push_back(s); };
  EXPECT_FALSE(engine->Send(frame.data(), 0));
  EXPECT_THAT(states, ElementsAre(cst_FAILED, cst_IDLE));
  EXPECT_THAT(sendErrors, ElementsAre("0 bytes send is impossible!"));
  EXPECT_THAT(log.lines, ElementsAre("ERR|Error: The buffer Count=0! "));
  EXPECT_TRUE(device->writes.empty());

  // A frame longer than the request buffer is refused, not cut short.
  const Bytes huge(TComEngine::BufferSize + 1, 0x55);
  EXPECT_FALSE(engine->Send(huge.data(), static_cast<int>(huge.size())));
  EXPECT_EQ(cst_IDLE, engine->ComState());
  EXPECT_TRUE(device->writes.empty());

  // A closed port.
  engine->Close();
  sendErrors.clear();
  EXPECT_FALSE(SendFrame());
  EXPECT_THAT(errors, ElementsAre("No Port for send!"));
  EXPECT_EQ(cst_IDLE, engine->ComState());
}

TEST_F(ComEngineTest, WritesThatFallShort) {
  device->writeResult = 0;
  EXPECT_FALSE(SendFrame());
  EXPECT_EQ(cst_FAILED, engine->ComState());
  EXPECT_THAT(sendErrors, ElementsAre("Error: 0 byte send (@send)!"));
  EXPECT_EQ("ERR|Failed to send bytes of data! Send byte: 0/5", log.lines.back());

  device->writeResult = 3;
  log.lines.clear();
  EXPECT_TRUE(SendFrame());
  EXPECT_EQ(cst_WAIT, engine->ComState());
  EXPECT_EQ("WARNING|The number of bytes be sent does not match the number of bytes sent! (3/5)", log.lines.back());

  // A repeat that writes nothing names the repeat.
  device->writeResult = 0;
  loop.Advance(1500);
  EXPECT_EQ("Error: 0 byte send (@resend)!", sendErrors.back());
  EXPECT_EQ(cst_FAILED, engine->ComState());
  loop.Advance(10000);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ComEngineTest, TheFirstByteWaitStartsWhenAFrameSentInTheBackgroundHasLeft) {
  device->SendInBackground(loop, 20);  // five bytes: 100 ms on the line
  int ticks = 0;
  loop.StartTimer(10, true, [&] { ++ticks; });
  ASSERT_TRUE(SendFrame());
  EXPECT_EQ(cst_TX, engine->ComState());
  EXPECT_TRUE(device->rts);
  loop.Advance(99);
  EXPECT_EQ(cst_TX, engine->ComState());
  EXPECT_EQ(9, ticks);  // the program ran on while the frame was leaving
  loop.Advance(1);
  EXPECT_EQ(cst_WAIT, engine->ComState());

  // Every repeat waits for its frame to leave before its wait starts: 100 ms later each time
  // than with a device that sends before Write returns (and the quiet gap of 500 ms after each
  // time-out).
  loop.Advance(10600 - 100 - 1);
  EXPECT_THAT(device->writeTimes, ElementsAre(0, 1600, 3300, 5100, 7000, 9000));
  EXPECT_THAT(device->rtsDropTimes, ElementsAre(100, 1700, 3400, 5200, 7100, 9100));
  EXPECT_TRUE(errors.empty());
  loop.Advance(1);
  EXPECT_THAT(errors, ElementsAre("No answer!"));
  const std::string dump = "OutFrame: 02 80 00 00 [82] ";
  EXPECT_THAT(log.lines, ElementsAre("STX|" + dump, "RETRY|" + dump, "RETRY|" + dump, "RETRY|" + dump,
                                     "RETRY|" + dump, "RETRY|" + dump, "FERR|No answer!"));

  // The answer to a frame that has left is taken as always (once the line has been quiet for the
  // gap after the last time-out).
  loop.Advance(500);
  ASSERT_TRUE(SendFrame());
  EXPECT_FALSE(engine->Send(frame.data(), static_cast<int>(frame.size())));  // the line is busy
  EXPECT_EQ("Error: TX state active!", sendErrors.back());
  loop.Advance(100 + 300);
  device->Receive(answer);
  loop.Advance(500);
  EXPECT_THAT(answers, ElementsAre(answer));

  // Bytes that come while the frame is still leaving begin the answer once it has left.
  const std::int64_t sent = loop.NowMs();
  ASSERT_TRUE(SendFrame());
  loop.Advance(60);
  device->Receive(answer);
  EXPECT_EQ(cst_TX, engine->ComState());
  loop.Advance(40);
  EXPECT_EQ(cst_RX, engine->ComState());
  loop.Advance(500);
  EXPECT_THAT(answers, ElementsAre(answer, answer));
  EXPECT_EQ(sent + 100 + 500, answerTimes.back());  // the gap counts from the frame's end
}

TEST_F(ComEngineTest, ABackgroundSendThatFailsOrIsGivenUpNeverCountsAsSent) {
  device->SendInBackground(loop, 20);
  device->failSendAfter = 2;
  ASSERT_TRUE(SendFrame());
  loop.Advance(100);
  EXPECT_THAT(log.lines, ElementsAre("STX|OutFrame: 02 80 00 00 [82] ", "ERR|Failed to send bytes of data! Send byte: 2/5",
                                     "ERR|ComEngineError: the port /dev/ttyS3 was lost (writing failed): "
                                     "Input/output error (errno 5)"));
  EXPECT_THAT(sendErrors, ElementsAre("Error: 0 byte send (@send)!"));
  EXPECT_EQ(cst_FAILED, engine->ComState());
  EXPECT_THAT(terminated, ElementsAre("A kommunikációs port megszünt!/-1"));  // the device's report came after
  loop.Advance(10000);
  EXPECT_EQ(1u, device->writes.size());  // no wait, no repeats
  EXPECT_TRUE(errors.empty());

  // Given up while it leaves: the frame is thrown away and nothing waits for an answer.
  engine->Open();
  device->failSendAfter = -1;
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed" : "discarded");
    log.lines.clear();
    ASSERT_TRUE(SendFrame());
    loop.Advance(50);
    if (close)
      engine->Close();
    else
      engine->LastFrameDiscard();
    EXPECT_FALSE(device->rts);
    loop.Advance(5000);
    EXPECT_EQ(cst_IDLE, engine->ComState());
    EXPECT_EQ(1u, log.lines.size() - (close ? 1u : 0u));  // the STX line (and "Port Closed.")
  }
  EXPECT_EQ(3u, device->writes.size());
  EXPECT_TRUE(errors.empty());
}

TEST_F(ComEngineTest, MaxRetryCountAcceptsOnlyValuesBelowTen) {
  engine->SetMaxRetryCount(10);
  EXPECT_EQ(5, engine->MaxRetryCount());
  engine->SetMaxRetryCount(9);
  EXPECT_EQ(9, engine->MaxRetryCount());
  engine->SetMaxRetryCount(0);
  ASSERT_TRUE(SendFrame());
  loop.Advance(1000);
  EXPECT_THAT(errors, ElementsAre("No answer!"));
  EXPECT_EQ(1u, device->writes.size());
}

TEST_F(ComEngineTest, ReSendLastFrameStartsAFreshTransactionAndCounts) {
  ASSERT_TRUE(SendFrame());
  loop.Advance(1500);  // one repeat used
  EXPECT_TRUE(engine->ReSendLastFrame());
  EXPECT_EQ(0, engine->RetryCount());
  EXPECT_TRUE(engine->ReSendLastFrame());
  EXPECT_EQ(2, engine->GetReSendLastFrameNum());
  EXPECT_THAT(log.lines, ElementsAre("STX|OutFrame: 02 80 00 00 [82] ", "RETRY|OutFrame: 02 80 00 00 [82] ",
                                     "RETRY|Resend Last frame (Retry num: 1):", "STX|OutFrame: 02 80 00 00 [82] ",
                                     "RETRY|Resend Last frame (Retry num: 2):", "STX|OutFrame: 02 80 00 00 [82] "));
  EXPECT_EQ(4u, device->writes.size());
  loop.Advance(1499);
  EXPECT_EQ(4u, device->writes.size());  // the wait restarted at the first-try length (and the gap)
  loop.Advance(1);
  EXPECT_EQ(5u, device->writes.size());
  ASSERT_TRUE(SendFrame());
  EXPECT_EQ(0, engine->GetReSendLastFrameNum());
}

TEST_F(ComEngineTest, ASendWhileWaitingAbandonsTheOldTransaction) {
  ASSERT_TRUE(SendFrame());
  loop.Advance(900);
  const Bytes second{0x02, 0x81, 0x01, 0x00, 0x82};
  ASSERT_TRUE(engine->Send(second.data(), static_cast<int>(second.size())));
  loop.Advance(1499);
  EXPECT_EQ(2u, device->writes.size());
  loop.Advance(1);
  ASSERT_EQ(3u, device->writes.size());
  EXPECT_EQ(second, device->writes[2]);
}

TEST_F(ComEngineTest, PortLossTerminatesOnceAndRefusesSendsUntilOpen) {
  ASSERT_TRUE(SendFrame());
  device->Fail("ReadFile function failed", 5, "Input/output error");
  EXPECT_EQ(cst_FAILED, engine->ComState());
  EXPECT_THAT(terminated, ElementsAre("A kommunikációs port megszünt!/-1"));
  EXPECT_EQ("ERR|ComEngineError: the port /dev/ttyS3 was lost (reading failed): Input/output error (errno 5)",
            log.lines.back());
  device->Fail("WriteFile function failed");
  EXPECT_EQ(1u, terminated.size());
  loop.Advance(10000);  // the answer timer was stopped: no repeats
  EXPECT_EQ(1u, device->writes.size());

  EXPECT_FALSE(SendFrame());  // says how to get the line back
  EXPECT_THAT(sendErrors, ElementsAre(kLineLostMessage));
  EXPECT_FALSE(engine->ReSendLastFrame());
  EXPECT_EQ("Error: TX state active!", sendErrors.back());
  EXPECT_EQ(1u, device->writes.size());

  engine->Open();
  EXPECT_TRUE(SendFrame());
  device->Fail("PurgeComm function failed");
  EXPECT_EQ(2u, terminated.size());
}

TEST_F(ComEngineTest, OtherPortFailuresOnlyLeaveALogLineAndLossWithoutListenerStillStopsSends) {
  ASSERT_TRUE(SendFrame());
  const size_t lines = log.lines.size();
  device->Fail("SetCommState function failed");
  EXPECT_EQ(cst_WAIT, engine->ComState());
  ASSERT_EQ(lines + 1, log.lines.size());
  EXPECT_EQ(0u, log.lines.back().find("ERR|ComportError: SetCommState function failed")) << log.lines.back();

  engine->OnComEngineTerminatedError = nullptr;
  device->Fail("ReadFile function failed");
  EXPECT_TRUE(engine->TerminatedErrorOn());
  EXPECT_FALSE(SendFrame());
}

TEST_F(ComEngineTest, ReceiveCountsAreNeitherNarrowedNorTrustedBeyondTheBuffer) {
  // 10 bytes held; a notification claims 65541 bytes (5 after a 16-bit wrap) while 20 arrived:
  // the 20 are read and follow the 10.
  ASSERT_TRUE(SendFrame());
  device->Receive(Bytes(10, 0xAA));
  device->ReceiveClaiming(Bytes(20, 0xBB), 65536 + 5);
  loop.Advance(500);
  ASSERT_EQ(1u, answers.size());
  Bytes expected(10, 0xAA);
  expected.insert(expected.end(), 20, 0xBB);
  EXPECT_EQ(expected, answers[0]);
  for (int request : device->readRequests) EXPECT_LE(request, TComEngine::BufferSize);

  // More than the buffer in one go: no read asks for more than the buffer holds, and an answer
  // that long is no answer: it is dropped whole and the request repeated.
  device->readRequests.clear();
  ASSERT_TRUE(SendFrame());
  device->Receive(Bytes(1500, 0xCC));
  EXPECT_TRUE(device->input.empty());
  loop.Advance(500);
  EXPECT_EQ(1u, answers.size());
  for (int request : device->readRequests) EXPECT_LE(request, TComEngine::BufferSize);
  EXPECT_THAT(log.lines, Contains(StartsWith("FERR|The answer grew longer than any HART frame (1500 bytes")));
}

TEST_F(ComEngineTest, IdleBytesBeyondTheBufferAreReportedAtOnceAndDropped) {
  device->Receive(Bytes(1000, 0x01));
  EXPECT_TRUE(log.lines.empty());
  device->input.insert(device->input.end(), 100, 0x02);
  device->OnReceived(100);
  // The buffer filled up with the first 24 new bytes: 1024 bytes are reported, 76 dropped.
  ASSERT_EQ(1u, log.lines.size());
  const std::string prefix = "WARNING|Undefined Receive activity! Received InputFrame: ";
  EXPECT_EQ(prefix.size() + 1024 * 3 + 2, log.lines[0].size());
  const std::string& line = log.lines[0];
  EXPECT_EQ(line.size() - (24 * 3 + 2) - 3, line.find("01 02 "));  // 24 new bytes at the end
  EXPECT_TRUE(line.ends_with("02 [02] "));
  EXPECT_TRUE(device->input.empty());
  loop.Advance(1000);
  EXPECT_EQ(1u, log.lines.size());
}

TEST_F(ComEngineTest, SecretBytesAreMaskedInEveryDumpButSentAsTheyAre) {
  const Bytes request{0x82, 0x11, 0x22, 0x33, 0x44, 0x55, 0x80, 0x04, 0x12, 0x34, 0x56, 0x78, 0x99};
  SecretMask mask;
  mask.Mark(8, 4);
  ASSERT_TRUE(engine->Send(request.data(), static_cast<int>(request.size()), mask));
  loop.Advance(1500);
  EXPECT_TRUE(engine->ReSendLastFrame());
  for (const Bytes& written : device->writes) EXPECT_EQ(request, written);
  int dumps = 0;
  for (const std::string& line : log.lines) {
    if (line.find("OutFrame") == std::string::npos) continue;
    ++dumps;
    EXPECT_NE(std::string::npos, line.find("04 ** ** ** ** [99]")) << line;
  }
  EXPECT_EQ(3, dumps);
}

TEST_F(ComEngineTest, OpenAndCloseReportThePort) {
  std::vector<std::string> events;
  engine->OnMessage = [&](TComEngine*, const std::string& m) { events.push_back("msg:" + m); };
  engine->OnStartConnecting = [&](TComEngine*) { events.push_back("start"); };
  engine->OnConnectingEnd = [&](TComEngine*, bool ok) { events.push_back(ok ? "end:ok" : "end:failed"); };
  engine->OnDisconnected = [&](TComEngine*) { events.push_back("disconnected"); };

  engine->Close();
  EXPECT_FALSE(engine->Connected());
  EXPECT_FALSE(device->purges.empty());
  engine->Open();
  EXPECT_TRUE(engine->Connected());
  EXPECT_THAT(events, ElementsAre("msg:/dev/ttyS3 Port Closed.", "disconnected", "start",
                                  "msg:Start opening port: /dev/ttyS3", "msg:/dev/ttyS3 Opened.", "end:ok"));
  EXPECT_THAT(log.lines, ElementsAre("SYS|Port Closed.", "SYS|Start opening port: /dev/ttyS3",
                                     "SYS|/dev/ttyS3 Opened successfuly."));
  // The HART line settings reached the device.
  EXPECT_EQ((SerialLineSettings{1200, 8, TSerialParity::Odd, 1}), device->settings);

  engine->Close();
  events.clear();
  log.lines.clear();
  device->openSucceeds = false;
  engine->Open();
  EXPECT_THAT(events, ElementsAre("start", "msg:Start opening port: /dev/ttyS3", "end:failed",
                                  "msg:Failed to open comport! (/dev/ttyS3)"));
  // The port's own reason follows.
  EXPECT_THAT(log.lines, ::testing::ElementsAre("SYS|Start opening port: /dev/ttyS3",
                                                "ERR|Failed to open comport! (/dev/ttyS3)", "ERR|cannot open /dev/ttyS3"));
}

TEST(ComEngineDTR, AfterOpenDTRIsHighUnlessChangesAreDisabled) {
  for (const bool disabled : {false, true}) {
    VirtualEventLoop loop;
    auto owned = std::make_unique<FakeSerialDevice>();
    FakeSerialDevice* device = owned.get();
    TComEngine engine(loop, std::move(owned));
    engine.SetDTRChangeDisabled(disabled);
    engine.Open();
    EXPECT_EQ(!disabled, device->dtr) << disabled;
    if (disabled) {
      EXPECT_THAT(device->dtrHistory, ::testing::Each(false));
    }
  }
}

}  // namespace

namespace {

TEST_F(ComEngineTest, APortWhoseLineSettingsDoNotTakeIsNotOpenAndSaysWhy) {
  engine->Close();
  device->configureSucceeds = false;
  log.lines.clear();
  engine->Open();
  EXPECT_FALSE(engine->Connected());
  EXPECT_FALSE(device->IsOpen());
  EXPECT_THAT(log.lines, ::testing::Contains("ERR|Failed to open comport! (/dev/ttyS3)"));
  EXPECT_THAT(log.lines, ::testing::Contains(
                             "ERR|The line settings of /dev/ttyS3 could not be applied (1200 bit/s). Check that the "
                             "port supports them."));
  EXPECT_THAT(log.lines, ::testing::Contains("ERR|ComportError: SetCommState function failed"));
  EXPECT_FALSE(SendFrame());
  EXPECT_THAT(errors, ElementsAre("No Port for send!"));
}

}  // namespace
