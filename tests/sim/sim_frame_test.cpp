/*
 * Checks the master-request parser and the slave-answer builder against frames built by the
 * hand-made helpers. ParserProbe routes the parser's two callbacks into a list of requests and a
 * count of check errors, so each test feeds bytes and then inspects what came out. Answers from
 * BuildSlaveAnswer are either compared byte for byte or taken apart with DecodeAnswer, so the
 * checks never use the simulator's own decoding.
 */
#include "sim/sim_frame.h"
#include "sim_test_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies each parsed request and counts check-byte errors. The lambdas capture this, so a copied
// probe would still report into the original object.
struct ParserProbe {
  SimRequestParser parser;
  std::vector<SimRequest> requests;
  int checkErrors = 0;
  ParserProbe() {
    parser.OnRequest = [this](const SimRequest& r) { requests.push_back(r); };
    parser.OnCheckByteError = [this] { ++checkErrors; };
  }
  void Feed(const SimBytes& bytes) { parser.Feed(bytes.data(), bytes.size()); }
};

}  // namespace

TEST(SimRequestParser, FindsARequestFedInPiecesOfAnySize) {
  const SimBytes frame = ShortRequest(5, 0);
  // The frame is five FFh preambles, then delimiter 02h, address 80h|5 = 85h, command 0 and byte
  // count 0. The check byte is 02h^85h^00h^00h = 87h, an XOR taken from the delimiter onward.
  ASSERT_EQ((SimBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x85, 0x00, 0x00, 0x87}), frame);
  // Every piece size from 1 to the whole frame is tried. With pieces of 3 the feeds are 3, 3, 3
  // and a final 1 that min leaves, so the parser must keep its state between calls.
  for (std::size_t piece = 1; piece <= frame.size(); ++piece) {
    ParserProbe probe;
    for (std::size_t at = 0; at < frame.size(); at += piece)
      probe.parser.Feed(frame.data() + at, std::min(piece, frame.size() - at));
    ASSERT_EQ(1u, probe.requests.size()) << "pieces of " << piece;
    const SimRequest& r = probe.requests[0];
    EXPECT_FALSE(r.Long);
    EXPECT_EQ(5, r.PollingAddress());
    EXPECT_TRUE(r.PrimaryMaster);
    EXPECT_EQ(0, r.Command);
    EXPECT_TRUE(r.Data.empty());
    // Preambles counts the FFh bytes seen before the delimiter, which is five here.
    EXPECT_EQ(5, r.Preambles);
  }
}

TEST(SimRequestParser, SkipsNoiseAndNeedsTwoPreambles) {
  ParserProbe probe;
  // Noise that contains a delimiter after a single FFh, then a frame with only one preamble.
  probe.Feed({0x12, 0x02, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82});
  // A preamble count of 1 puts a single FFh before the delimiter, and the parser must not accept
  // this frame.
  probe.Feed(ShortRequest(1, 0, {}, 1));
  EXPECT_TRUE(probe.requests.empty());
  // These bytes are neither FFh nor a frame start, so the parser has to find its way back to the
  // next real frame.
  probe.Feed({0x00, 0x33});
  probe.Feed(ShortRequest(2, 1, {}, 2));
  ASSERT_EQ(1u, probe.requests.size());
  EXPECT_EQ(2, probe.requests[0].PollingAddress());
  EXPECT_EQ(2, probe.requests[0].Preambles);
}

TEST(SimRequestParser, DropsAFrameWithAWrongCheckByteAndFindsTheNextOne) {
  ParserProbe probe;
  SimBytes bad = ShortRequest(3, 13);
  // Flipping the lowest bit makes the XOR from delimiter to check byte nonzero. The frame is
  // dropped and OnCheckByteError fires exactly once.
  bad.back() ^= 0x01;
  probe.Feed(bad);
  EXPECT_TRUE(probe.requests.empty());
  EXPECT_EQ(1, probe.checkErrors);
  SimBytes two = ShortRequest(3, 12);
  const SimBytes second = ShortRequest(4, 17, SimBytes(24, 0x20));
  // Both frames arrive in one Feed, so the parser must restart right after the first check byte.
  // The second frame carries 24 data bytes of 20h.
  two.insert(two.end(), second.begin(), second.end());
  probe.Feed(two);
  ASSERT_EQ(2u, probe.requests.size());
  EXPECT_EQ(12, probe.requests[0].Command);
  EXPECT_EQ(17, probe.requests[1].Command);
  EXPECT_EQ(24u, probe.requests[1].Data.size());
}

TEST(SimRequestParser, ReadsLongFramesAndTheSixteenBitCommandEscape) {
  ParserProbe probe;
  probe.Feed(LongRequest({0x97, 0x03, 0x0A, 0x1B, 0x01}, 1));
  // 300 is above 255, so LongRequest sends command byte 31 with 01h 2Ch at the front of the data.
  // The parser must lift those two bytes into Command and leave only ABh CDh in Data.
  probe.Feed(LongRequest({0x00, 0x03, 0x0A, 0x1B, 0x01}, 300, {0xAB, 0xCD}));
  ASSERT_EQ(2u, probe.requests.size());
  const SimRequest& plain = probe.requests[0];
  EXPECT_TRUE(plain.Long);
  EXPECT_EQ((std::array<std::uint8_t, 5>{0x97, 0x03, 0x0A, 0x1B, 0x01}), plain.Address);  // 0x97 = 0x17 | master
  EXPECT_FALSE(plain.Extended);
  EXPECT_EQ(1, plain.Command);
  const SimRequest& escaped = probe.requests[1];
  EXPECT_TRUE(escaped.Extended);
  EXPECT_EQ(31, escaped.CommandByte);
  EXPECT_EQ(300, escaped.Command);
  EXPECT_EQ((SimBytes{0xAB, 0xCD}), escaped.Data);
}

TEST(BuildSlaveAnswer, FramesShortAndEscapedLongAnswers) {
  SimRequest shortRequest;
  shortRequest.Address[0] = 0x85;
  shortRequest.PrimaryMaster = true;
  shortRequest.CommandByte = shortRequest.Command = 1;
  const SimBytes payload{0x2D, 0x3F, 0x80, 0x00, 0x00};
  SimAnswerFrame a;
  a.Request = &shortRequest;
  a.OwnAddress = {5};
  a.Burst = true;
  a.DeviceStatus = 0x40;
  a.Payload = &payload;
  a.Preambles = 3;
  // The expected answer is three preambles, delimiter 06h, then 85h plus 40h for Burst = C5h,
  // command 1, and count 7 (response code, status and five payload bytes). The check byte is
  // 06h^C5h^01h^07h^00h^40h^payload = 17h.
  EXPECT_EQ((SimBytes{0xFF, 0xFF, 0xFF, 0x06, 0xC5, 0x01, 0x07, 0x00, 0x40, 0x2D, 0x3F, 0x80, 0x00, 0x00, 0x17}),
            BuildSlaveAnswer(a));

  SimRequest longRequest;
  longRequest.Long = true;
  longRequest.PrimaryMaster = false;  // a secondary master gets its own bit back
  longRequest.CommandByte = 31;
  longRequest.Command = 513;
  longRequest.Extended = true;
  a.Request = &longRequest;
  // The answer's long address comes from OwnAddress, not from the request. With no primary master
  // its first byte stays 17h, and command 513 goes out as byte 31 plus two data bytes.
  a.OwnAddress = {0x17, 0x03, 0x0A, 0x1B, 0x01};
  a.Burst = false;
  a.Payload = nullptr;
  a.ResponseCode = 64;
  a.DeviceStatus = 0;
  const DecodedAnswer d = DecodeAnswer(BuildSlaveAnswer(a));
  ASSERT_TRUE(d.Valid);
  EXPECT_TRUE(d.Long);
  EXPECT_EQ((std::array<std::uint8_t, 5>{0x17, 0x03, 0x0A, 0x1B, 0x01}), d.Address);
  EXPECT_EQ(31, d.CommandByte);
  EXPECT_EQ(513, d.Command);
  EXPECT_EQ(64, d.ResponseCode);
  EXPECT_TRUE(d.Payload.empty());
}
