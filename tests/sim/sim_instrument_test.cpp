/*
 * Exercises simulated instruments on a shared line: addressing, command-zero identity answers for
 * two protocol revisions, preamble checks, custom command tables, injected faults and line-level
 * behaviour. OneInstrument puts a single SimInstrument on a SimLine. Requests go through
 * SimLine::Receive, which returns every answer produced for the bytes, and Ask narrows that to one
 * answer's bytes. Answers are checked raw or through DecodeAnswer. Several tests send one command
 * 0 first, so that the cold-start status bit, which is reported once, is out of the way.
 */
#include "sim/sim_line.h"
#include "sim_test_frames.h"

#include <gtest/gtest.h>

namespace {

// This identity is shared by most tests. Manufacturer 151 is 97h, so the unique address begins
// 97h&3Fh = 17h, followed by type 03h and device ID 0A 1B 01.
SimIdentity Hart5Identity() {
  SimIdentity id;
  id.ManufacturerID = 151;
  id.DeviceType = 3;
  id.DeviceID = 0x0A1B01;
  id.HartRevision = 5;
  id.PollingAddress = 5;
  id.DeviceRevision = 1;
  id.SoftwareRevision = 3;
  id.HardwareRevision = 2;
  return id;
}

// One instrument alone on a line; Ask sends a request and returns the single answer's bytes.
struct OneInstrument {
  SimLine line;
  // Holds a reference to the instrument the line took ownership of. The line is declared first, so
  // it is constructed before this reference is bound.
  SimInstrument& instrument;
  explicit OneInstrument(const SimIdentity& id = Hart5Identity())
      : instrument(line.Add(std::make_unique<SimInstrument>(id))) {}
  std::vector<SimAnswer> Send(const SimBytes& request, std::int64_t now = 0) {
    return line.Receive(request.data(), request.size(), now);
  }
  // Returns an empty vector both when nobody answers and when more than one answer comes back, so
  // callers cannot tell those cases apart.
  SimBytes Ask(const SimBytes& request) {
    auto answers = Send(request);
    return answers.size() == 1 ? answers[0].Bytes : SimBytes{};
  }
};

}  // namespace

TEST(SimInstrument, AnswersCommandZeroAsAHart5Instrument) {
  OneInstrument sim;
  // The answer starts with five preambles, delimiter 06h, address 85h, command 0, count 0Eh = 14
  // (response code, status and 12 payload bytes), response code 0 and status 20h. The payload
  // holds 97h for manufacturer 151, type 3, five request preambles, revision 5, device revision 1,
  // software revision 3, hardware revision 2 shifted left by three as 10h, and then the device ID.
  EXPECT_EQ((SimBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x85, 0x00, 0x0E, 0x00, 0x20,  // cold start
                      0xFE, 0x97, 0x03, 0x05, 0x05, 0x01, 0x03, 0x10, 0x00, 0x0A, 0x1B, 0x01, 0xC5}),
            sim.Ask(ShortRequest(5, 0)));
  // The cold-start bit is reported once.
  EXPECT_EQ(0x00, DecodeAnswer(sim.Ask(ShortRequest(5, 0))).DeviceStatus);
}

TEST(SimInstrument, AnswersCommandZeroAsAHart7InstrumentWithTheExpandedType) {
  SimIdentity id = Hart5Identity();
  id.HartRevision = 7;
  id.DeviceType = 0x0104;
  id.ManufacturerID = 211;
  id.RequestPreambles = 10;
  id.ResponsePreambles = 7;
  id.MaxDeviceVariables = 4;
  id.HardwareRevision = 5;
  id.PhysicalSignaling = 2;
  OneInstrument sim(id);
  sim.instrument.ExtendedStatus = 0x01;
  const DecodedAnswer a = DecodeAnswer(sim.Ask(ShortRequest(5, 0)));
  ASSERT_TRUE(a.Valid);
  // Preambles counts the answer's leading FFh bytes, so it follows ResponsePreambles rather than
  // RequestPreambles.
  EXPECT_EQ(7, a.Preambles);
  // Byte 0 is FEh and bytes 1 and 2 hold the 16-bit type 0104h. Byte 3 holds the 10 request
  // preambles, byte 12 the 7 response preambles and byte 13 the 4 device variables.
  EXPECT_EQ((SimBytes{0xFE, 0x01, 0x04, 10, 7, 0x01, 0x03, 0x2A, 0x00, 0x0A, 0x1B, 0x01,  // 0x2A: hw 5, phys 2
                      7, 4, 0x00, 0x00, 0x01, 0x00, 211, 0x00, 211, 0x01}),
            a.Payload);
  // Its unique address starts with the expanded device type.
  EXPECT_EQ((std::array<std::uint8_t, 5>{0x01, 0x04, 0x0A, 0x1B, 0x01}), sim.instrument.UniqueAddress());
}

TEST(SimInstrument, AnswersOnlyRequestsAddressedToIt) {
  OneInstrument sim;  // HART 5: unique address 17 03 0A 1B 01 (0x97 masked with 3Fh)
  struct Case {
    const char* what;
    SimBytes request;
    bool answered;
  } cases[] = {
      {"own polling address", ShortRequest(5, 0), true},
      {"other polling address", ShortRequest(4, 0), false},
      {"own unique address, master bit set", LongRequest({0x97, 0x03, 0x0A, 0x1B, 0x01}, 0), true},
      {"own unique address, burst bit set", LongRequest({0x57, 0x03, 0x0A, 0x1B, 0x01}, 0), true},
      {"other device ID", LongRequest({0x97, 0x03, 0x0A, 0x1B, 0x02}, 0), false},
      {"other device type", LongRequest({0x97, 0x04, 0x0A, 0x1B, 0x01}, 0), false},
      {"broadcast for command 0", LongRequest({0, 0, 0, 0, 0}, 0), false},
  };
  // One answer means the instrument took the request as its own. The cases show that only the low
  // six bits of the first address byte are matched, so 97h and 57h both fit 17h.
  for (const Case& c : cases) EXPECT_EQ(c.answered, sim.Send(c.request).size() == 1) << c.what;

  // LongRequest forces the master bit, so 17h goes out as 97h and the answer echoes 97h back.
  const DecodedAnswer a = DecodeAnswer(sim.Ask(LongRequest({0x17, 0x03, 0x0A, 0x1B, 0x01}, 0)));
  ASSERT_TRUE(a.Valid);
  EXPECT_TRUE(a.Long);
  EXPECT_EQ((std::array<std::uint8_t, 5>{0x97, 0x03, 0x0A, 0x1B, 0x01}), a.Address);  // master bit echoed
}

TEST(SimInstrument, CanRefuseRequestsWithFewerPreamblesThanItAsksFor) {
  SimIdentity id = Hart5Identity();
  id.RequestPreambles = 10;
  OneInstrument sim(id);
  EXPECT_EQ(1u, sim.Send(ShortRequest(5, 0, {}, 5)).size());  // tolerated unless required
  sim.instrument.RequirePreambles = true;
  // With RequirePreambles set, the identity's RequestPreambles of 10 becomes a floor. Nine
  // preambles are dropped without an answer, and exactly ten are enough.
  EXPECT_TRUE(sim.Send(ShortRequest(5, 0, {}, 9)).empty());
  EXPECT_EQ(1u, sim.Send(ShortRequest(5, 0, {}, 10)).size());
}

TEST(SimInstrument, RunsTheCommandTableIncludingModelAndEscapedCommands) {
  OneInstrument sim;
  // The handler's reply payload is sent as given, here the request data with 42h appended, with
  // response code 0.
  sim.instrument.SetCommand(130, [](const SimRequest& r) {
    SimReply reply;
    reply.Payload = r.Data;
    reply.Payload.push_back(0x42);
    return reply;
  });
  // A command number above 255 can be registered too. Its answer goes out with command byte 31 and
  // the 16-bit number in front, which DecodeAnswer unpacks.
  sim.instrument.SetCommand(1000, [](const SimRequest&) { return SimReply::Error(kRcTooFewData); });
  const std::array<std::uint8_t, 5> own{0x17, 0x03, 0x0A, 0x1B, 0x01};

  const DecodedAnswer device = DecodeAnswer(sim.Ask(LongRequest(own, 130, {0x01, 0x02})));
  EXPECT_EQ(0, device.ResponseCode);
  EXPECT_EQ((SimBytes{0x01, 0x02, 0x42}), device.Payload);

  const DecodedAnswer escaped = DecodeAnswer(sim.Ask(LongRequest(own, 1000)));
  ASSERT_TRUE(escaped.Valid);
  EXPECT_EQ(31, escaped.CommandByte);
  EXPECT_EQ(1000, escaped.Command);
  EXPECT_EQ(kRcTooFewData, escaped.ResponseCode);

  sim.instrument.RemoveCommand(130);
  // Once the handler is removed, command 130 falls back to kRcNotImplemented with an empty
  // payload.
  const DecodedAnswer unknown = DecodeAnswer(sim.Ask(LongRequest(own, 130)));
  EXPECT_EQ(kRcNotImplemented, unknown.ResponseCode);
  EXPECT_TRUE(unknown.Payload.empty());
}

TEST(SimInstrument, ShowsEachFaultOnItsAnswer) {
  // The reference answer is the second command 0 on a fresh instrument, after the cold-start bit
  // has been reported. Each fault case is compared against an answer with the same status.
  const SimBytes clean = [] {
    OneInstrument sim;
    sim.Ask(ShortRequest(5, 0));  // past the cold start
    return sim.Ask(ShortRequest(5, 0));
  }();
  struct Case {
    const char* what;
    SimFaults faults;
    std::function<void(const std::vector<SimAnswer>&)> check;
  };
  // Builds a SimFaults with one setter applied, leaving every other fault field at its default.
  auto with = [](auto set) {
    SimFaults f;
    set(f);
    return f;
  };
  const Case cases[] = {
      {"silent", with([](SimFaults& f) { f.Silent = true; }),
       [](const auto& answers) { EXPECT_TRUE(answers.empty()); }},
      {"busy", with([](SimFaults& f) { f.Busy = true; }),
       [](const auto& answers) {
         const DecodedAnswer a = DecodeAnswer(answers.at(0).Bytes);
         EXPECT_TRUE(a.Valid);
         EXPECT_EQ(kRcBusy, a.ResponseCode);
         EXPECT_TRUE(a.Payload.empty());
       }},
      {"wrong check byte", with([](SimFaults& f) { f.WrongCheckByte = true; }),
       [&](const auto& answers) {
         const SimBytes& b = answers.at(0).Bytes;
         ASSERT_EQ(clean.size(), b.size());
         EXPECT_NE(clean.back(), b.back());
         // Only the last byte differs; everything before the check byte matches the clean answer.
         EXPECT_TRUE(std::equal(clean.begin(), clean.end() - 1, b.begin()));
       }},
      {"noise and trailing bytes", with([](SimFaults& f) {
         f.NoiseBefore = {0x11, 0x22};
         f.TrailingBytes = {0x33};
       }),
       [&](const auto& answers) {
         SimBytes expected{0x11, 0x22};
         expected.insert(expected.end(), clean.begin(), clean.end());
         expected.push_back(0x33);
         EXPECT_EQ(expected, answers.at(0).Bytes);
       }},
      {"dropped byte", with([](SimFaults& f) { f.DropByteAt = 6; }),
       [&](const auto& answers) {
         SimBytes expected = clean;
         // Index 6 is the address byte, since the five preambles take indexes 0 to 4 and the
         // delimiter takes 5.
         expected.erase(expected.begin() + 6);
         EXPECT_EQ(expected, answers.at(0).Bytes);
       }},
      {"byte count larger than the bytes sent", with([](SimFaults& f) { f.ByteCountExtra = 3; }),
       [&](const auto& answers) {
         const SimBytes& b = answers.at(0).Bytes;
         ASSERT_EQ(clean.size(), b.size());
         const std::size_t at = 5 + 3;  // preambles, delimiter, address, command
         // Only the byte count grows by ByteCountExtra; the frame keeps the clean answer's length.
         EXPECT_EQ(clean[at] + 3, b[at]);
         std::uint8_t check = 0;
         // The XOR from the delimiter at index 5 through the check byte is zero only if the check
         // byte was recomputed after the count changed.
         for (std::size_t i = 5; i < b.size(); ++i) check ^= b[i];
         EXPECT_EQ(0, check);  // the check byte fits the changed count
       }},
      {"chunks and delay", with([](SimFaults& f) {
         f.ChunkSize = 4;
         f.ChunkPauseMs = 30;
         f.ExtraDelayMs = 100;
       }),
       [&](const auto& answers) {
         EXPECT_EQ(clean, answers.at(0).Bytes);
         EXPECT_EQ(4, answers.at(0).ChunkSize);
         EXPECT_EQ(30, answers.at(0).ChunkPauseMs);
         EXPECT_EQ(120, answers.at(0).DelayMs);  // 20 ms turnaround + 100
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OneInstrument sim;
    sim.Ask(ShortRequest(5, 0));
    // Faults are set only after the cold-start answer, so the faulted answer can be compared
    // directly with clean.
    sim.instrument.Faults = c.faults;
    c.check(sim.Send(ShortRequest(5, 0)));
  }
}

TEST(SimInstrument, LimitedFaultsClearThemselves) {
  OneInstrument sim;
  sim.instrument.Faults.Busy = true;
  // Answers limits how many answers carry the fault. Once it runs out the fault is cleared, as the
  // Busy check below shows.
  sim.instrument.Faults.Answers = 2;
  EXPECT_EQ(kRcBusy, DecodeAnswer(sim.Ask(ShortRequest(5, 0))).ResponseCode);
  EXPECT_EQ(kRcBusy, DecodeAnswer(sim.Ask(ShortRequest(5, 0))).ResponseCode);
  EXPECT_EQ(kRcSuccess, DecodeAnswer(sim.Ask(ShortRequest(5, 0))).ResponseCode);
  EXPECT_FALSE(sim.instrument.Faults.Busy);

  // Faults that begin after some clean answers.
  sim.instrument.Faults.Busy = true;
  // AfterAnswers lets one clean answer through first, and Answers then limits the fault to a
  // single busy answer.
  sim.instrument.Faults.AfterAnswers = 1;
  sim.instrument.Faults.Answers = 1;
  EXPECT_EQ(kRcSuccess, DecodeAnswer(sim.Ask(ShortRequest(5, 0))).ResponseCode);
  EXPECT_EQ(kRcBusy, DecodeAnswer(sim.Ask(ShortRequest(5, 0))).ResponseCode);
  EXPECT_EQ(kRcSuccess, DecodeAnswer(sim.Ask(ShortRequest(5, 0))).ResponseCode);
}

TEST(SimLine, EveryInstrumentHearsTheRequestAndTheAddressedOneAnswers) {
  SimLine line;
  SimIdentity a = Hart5Identity(), b = Hart5Identity(), c = Hart5Identity();
  b.PollingAddress = 6;
  b.DeviceID = 0x0A1B02;
  c.PollingAddress = 6;  // shares b's address: both answer and their answers collide
  c.DeviceID = 0x0A1B03;
  line.Add(std::make_unique<SimInstrument>(a));
  auto& second = line.Add(std::make_unique<SimInstrument>(b));
  const SimBytes toFive = ShortRequest(5, 0);
  auto answers = line.Receive(toFive.data(), toFive.size(), 0);
  ASSERT_EQ(1u, answers.size());
  // Payload bytes 9 to 11 of a command 0 answer hold the device ID, which picks out instrument a.
  EXPECT_EQ(0x0A1B01u, GetU24(&DecodeAnswer(answers[0].Bytes).Payload[9]));
  // b was not addressed, so its RequestCount stays 0 even though it is on the same line.
  EXPECT_EQ(0, second.RequestCount());

  line.Add(std::make_unique<SimInstrument>(c));
  const SimBytes toSix = ShortRequest(6, 0);
  answers = line.Receive(toSix.data(), toSix.size(), 10);
  ASSERT_EQ(1u, answers.size());
  // Both instruments at address 6 answer, and the line returns one combined answer whose bytes do
  // not decode as a valid frame. b still counts the request.
  EXPECT_FALSE(DecodeAnswer(answers[0].Bytes).Valid);
  EXPECT_EQ(1, second.RequestCount());
}

TEST(SimLine, AReceiverLeftInTheMiddleOfAFrameStartsAfreshAfterAPause) {
  SimLine line;
  line.Add(std::make_unique<SimInstrument>(Hart5Identity()));
  const SimBytes partial{0xFF, 0xFF, 0x02, 0x85, 0x00, 0x05};  // promises 5 data bytes
  line.Receive(partial.data(), partial.size(), 0);
  const SimBytes request = ShortRequest(5, 0);
  // Without the pause, the request's bytes would be taken as the five data bytes the partial frame
  // still expects. A timestamp past kResyncGapMs makes the receiver drop that state.
  EXPECT_EQ(1u, line.Receive(request.data(), request.size(), SimLine::kResyncGapMs + 1).size());
}
