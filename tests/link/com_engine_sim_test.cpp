// The engine on the simulated line, paced like a real 1200 bit/s line.
#include "core/virtual_event_loop.h"
#include "link/com_engine.h"
#include "link/log_model.h"
#include "sim/demo_line.h"
#include "sim/sim_wire.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ComEngineOnSimLine : public ::testing::Test {
protected:
  ComEngineOnSimLine() : line(MakeDemoLine()) {
    auto owned = std::make_unique<SimWire>(loop, *line);
    wire = owned.get();
    wire->SetPacing(SimWire::TPacing::Paced);
    engine = std::make_unique<TComEngine>(loop, std::move(owned));
    engine->SetLogForm(&log);
    engine->SetPort("demo");
    engine->OnReceived = [this](TComEngine*, const std::uint8_t* b, std::uint16_t& c) { answers.emplace_back(b, b + c); };
    engine->OnError = [this](TComEngine*, const std::string& m) { errors.push_back(m); };
    engine->OnComEngineTerminatedError = [this](TComEngine*, const std::string&, int code) { lost.push_back(code); };
    engine->Open();
  }

  // Command 0 to polling address `address`, with preambles.
  bool SendCommand0(int address) {
    std::vector<std::uint8_t> frame{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, static_cast<std::uint8_t>(0x80 | address), 0x00, 0x00};
    std::uint8_t check = 0;
    for (size_t i = 5; i < frame.size(); ++i) check ^= frame[i];
    frame.push_back(check);
    return engine->Send(frame.data(), static_cast<int>(frame.size()));
  }

  VirtualEventLoop loop;
  std::unique_ptr<SimLine> line;
  SimWire* wire = nullptr;
  TLogModel log;
  std::unique_ptr<TComEngine> engine;
  std::vector<std::vector<std::uint8_t>> answers;
  std::vector<std::string> errors;
  std::vector<int> lost;
};

TEST_F(ComEngineOnSimLine, AnInstrumentAnswersOnceWithRTSKeyedAndDTRHigh) {
  EXPECT_TRUE(wire->DTR());
  ASSERT_TRUE(SendCommand0(0));
  ASSERT_TRUE(loop.RunUntil([&] { return !answers.empty() || !errors.empty(); }, 10000));
  loop.Advance(3000);
  ASSERT_EQ(1u, answers.size());
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(1u, wire->Writes().size());
  EXPECT_TRUE(wire->Writes()[0].Rts);
  EXPECT_FALSE(wire->RTS());
  // The paced answer (preambles, delimiter 06, address, command 0) arrived whole.
  const auto& answer = answers[0];
  const auto start = std::find(answer.begin(), answer.end(), 0x06);
  ASSERT_NE(answer.end(), start);
  EXPECT_EQ(0x00, *(start + 2));
  EXPECT_EQ("ACK", log.Lines().back().ClassName);
}

TEST_F(ComEngineOnSimLine, SilenceEndsInNoAnswerAndALostPortTerminatesOnce) {
  ASSERT_TRUE(SendCommand0(9));  // nobody at address 9
  loop.Advance(12000);
  EXPECT_EQ(6u, wire->Writes().size());
  EXPECT_THAT(errors, ::testing::ElementsAre("No answer!"));

  ASSERT_TRUE(SendCommand0(0));
  wire->LosePort();
  loop.Advance(10000);
  EXPECT_THAT(lost, ::testing::ElementsAre(-1));
  EXPECT_EQ(cst_FAILED, engine->ComState());
  EXPECT_FALSE(SendCommand0(0));
}

// With the answer ended at its last byte, the answer is delivered the moment its check byte is
// in; an answer that never completes still ends at the gap; bytes after a complete answer are
// unsolicited bytes on an idle line, reported once a gap time after they came.
TEST_F(ComEngineOnSimLine, AnAnswerEndsAtItsCheckByteAndOnlyAnIncompleteOneWaitsForTheGap) {
  engine->SetGapTime(800);
  engine->SetWaitTimeout(800);
  engine->SetEndAnswerAtLastByte(true);
  SimInstrument& instrument = *line->ByPollingAddress(0);
  std::vector<std::int64_t> at;
  engine->OnReceived = [&](TComEngine*, const std::uint8_t* b, std::uint16_t& c) {
    answers.emplace_back(b, b + c);
    at.push_back(loop.NowMs());
  };

  ASSERT_TRUE(SendCommand0(0));
  const std::int64_t sent = loop.NowMs();
  ASSERT_TRUE(loop.RunUntil([&] { return !answers.empty(); }, 5000));
  const std::int64_t lastByte = sent + static_cast<std::int64_t>(wire->BytesDelivered() * 11 * 1000 / 1200);
  EXPECT_LE(at[0] - sent, lastByte - sent + instrument.TurnaroundMs + 200);  // no 800 ms gap after it
  const std::vector<std::uint8_t> clean = answers[0];

  // Trailing bytes: the answer is the frame alone; the rest is reported as unsolicited bytes.
  instrument.Faults.TrailingBytes = {0x12, 0x34};
  instrument.Faults.Answers = 1;
  ASSERT_TRUE(SendCommand0(0));
  ASSERT_TRUE(loop.RunUntil([&] { return answers.size() == 2; }, 5000));
  loop.Advance(2000);
  EXPECT_EQ(clean.size(), answers[1].size());
  EXPECT_EQ(1, std::count_if(log.Lines().begin(), log.Lines().end(), [](const TLogLine& l) {
              return l.ClassName == "WARNING" && l.Message.rfind("Undefined Receive activity! Received ", 0) == 0;
            }));

  // A damaged check byte: the frame never completes; the gap ends it, with the same ACK line.
  instrument.Faults.WrongCheckByte = true;
  instrument.Faults.Answers = 1;
  const std::size_t linesBefore = log.Lines().size();
  ASSERT_TRUE(SendCommand0(0));
  const std::int64_t sentDamaged = loop.NowMs();
  ASSERT_TRUE(loop.RunUntil([&] { return answers.size() == 3; }, 5000));
  EXPECT_EQ(clean.size(), answers[2].size());
  EXPECT_GE(at[2] - sentDamaged, at[0] - sent + 800);
  EXPECT_EQ("ACK", log.Lines().back().ClassName);
  EXPECT_EQ(linesBefore + 2, log.Lines().size());  // STX and ACK, as without the setting
}

}  // namespace
