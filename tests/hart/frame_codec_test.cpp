/*
 * Tests how THART_Generic builds request frames and how Process analyses answer frames, using
 * answers assembled byte by byte with the hart_test helpers. Requests are built with Begin…Frame,
 * Put… and End…Frame, and the finished bytes are read back through GetOutgoingFrame. Answers go
 * through Process, which returns a TComError. The frame-level cause is then available from
 * GetLastFrameErrorStr and the response-code text from GetHARTErrorStr. TestInstrument opens the
 * protected frame builder and command handlers to the tests.
 */
#include "core/format.h"
#include "core/secret_mask.h"
#include "hart/hart_generic.h"
#include "hart_frames.h"

#include <gtest/gtest.h>

using namespace hart_test;

namespace {

// The first two address bytes are set directly, and the device ID is filled in through
// SetDeviceID.
THART_Laddress La(std::uint8_t b0, std::uint8_t b1, std::uint32_t devID) {
  THART_Laddress la;
  la.LAddressBytes[0] = b0;
  la.LAddressBytes[1] = b1;
  la.SetDeviceID(devID);
  return la;
}

// rev goes to DevHARTType, which decides whether 16-bit commands and the HART 7 address layout are
// used.
TDevice Device(std::int32_t rev, std::uint16_t manuf, std::uint16_t type, std::uint32_t devID, std::uint8_t saddr = 0) {
  TDevice d;
  d.Enabled = true;
  d.Saddress = saddr;
  d.DevID = devID;
  d.DevFactID = manuf;
  d.DevTypeID = type;
  d.DevHARTType = rev;
  return d;
}

// Lets a test send any command through the codec.
class TestInstrument : public THART_Generic {
public:
  using THART_Generic::SetCommandHandler;
  // Returns false when BeginLongSlaveFrame refuses the command (above 255 below HART 7) or when
  // EndLongSlaveFrame finds the frame too big.
  bool Long(std::uint16_t cmd, const Bytes& data = {}) {
    if (!BeginLongSlaveFrame(FLaddress, cmd)) return false;
    PutNByte(data.data(), static_cast<int>(data.size()));
    return EndLongSlaveFrame();
  }
  // The result of BeginShortSlaveFrame is ignored, so only the end step can report failure.
  bool Short(std::uint8_t address, std::uint8_t cmd) {
    BeginShortSlaveFrame(address, cmd);
    return EndShortSlaveFrame();
  }
  // Number of payload bytes in the last analysed answer, status bytes excluded.
  int Payload() const { return PayloadCount(); }
};

}  // namespace

TEST(RequestAssembly, ShortCommandZeroToPollingAddressFive) {
  THART_Generic dev;
  ASSERT_TRUE(dev.RdUniqueID(5));
  // Five default preambles, delimiter 0x02, address 0x85 (polling address 5 with the primary
  // master bit 0x80), command 0, and byte count 0. The check byte is 0x02 ^ 0x85 = 0x87.
  EXPECT_EQ((Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x85, 0x00, 0x00, 0x87}), dev.GetOutgoingFrame());
  EXPECT_EQ(0, dev.GetCmdTransmitted());
}

TEST(RequestAssembly, LongFrameCarriesMasterBitAndCheckByte) {
  TestInstrument dev;
  dev.SetDeviceIDData(Device(5, 0xD7, 0x03, 0x123456));
  dev.SetPreamableCount(2);
  ASSERT_TRUE(dev.Long(1));
  // Address byte 0: D7 AND 3F, OR 80.
  Bytes expected{0xFF, 0xFF, 0x82, 0x97, 0x03, 0x12, 0x34, 0x56, 0x01, 0x00};
  // The check byte covers everything after the two preambles.
  expected.push_back(Xor(expected, 2));
  EXPECT_EQ(expected, dev.GetOutgoingFrame());
  dev.SetPrimary(false);
  ASSERT_TRUE(dev.Long(1));
  // With the primary flag off, the 0x80 bit is cleared: 0xD7 & 0x3F gives 0x17.
  EXPECT_EQ(0x17, dev.GetOutgoingFrame()[3]);
}

TEST(RequestAssembly, PreamblesFollowTheInstrumentsDemandAndTheCap) {
  TestInstrument dev;
  dev.SetPreamableCount(30);
  // Preamble counts above 20 are capped at 20.
  EXPECT_EQ(20, dev.GetPreamableCount());
  dev.SetPreamableCount(3);
  ASSERT_TRUE(dev.RdUniqueID(0));
  EXPECT_EQ(3 + 5u, dev.GetOutgoingFrame().size());
  // The instrument asks for 5 preambles in its identity answer.
  ASSERT_EQ(cerr_OK, dev.Process(ShortAnswer(0, 0, Data(Hart5Identity(0x97, 3, 1, 5)))));
  ASSERT_TRUE(dev.RdUniqueID(0));
  const Bytes f = dev.GetOutgoingFrame();
  ASSERT_EQ(5 + 5u, f.size());
  EXPECT_EQ(Bytes(5, 0xFF), Bytes(f.begin(), f.begin() + 5));
  EXPECT_EQ(0x02, f[5]);
}

TEST(RequestAssembly, SixteenBitCommandsNeedHart7) {
  TestInstrument h7;
  h7.SetDeviceIDData(Device(7, 0x97, 0xE203, 0x010203));
  h7.SetPreamableCount(0);
  ASSERT_TRUE(h7.Long(300, {0xAA}));
  // With HART 7 the address starts from the high byte of the 16-bit device type (0xE2 & 0x3F |
  // 0x80 = 0xA2), not from the manufacturer. Command 300 (0x012C) goes out as escape 0x1F with the
  // command word ahead of the data, so the byte count is 3.
  Bytes expected{0x82, 0xA2, 0x03, 0x01, 0x02, 0x03, 0x1F, 0x03, 0x01, 0x2C, 0xAA};
  expected.push_back(Xor(expected));
  EXPECT_EQ(expected, h7.GetOutgoingFrame());
  EXPECT_EQ(300, h7.GetCmdTransmitted());
  EXPECT_TRUE(h7.GetExtendedCommandMode());
  ASSERT_TRUE(h7.Long(254));
  // Command 254 already goes through the escape, while 253 is sent as one byte and leaves extended
  // mode.
  EXPECT_EQ(0x1F, h7.GetOutgoingFrame()[6]);
  ASSERT_TRUE(h7.Long(253));
  EXPECT_EQ(253, h7.GetOutgoingFrame()[6]);
  EXPECT_FALSE(h7.GetExtendedCommandMode());

  // Below HART 7 a command above 255 cannot be expressed: nothing is built.
  TestInstrument h5;
  h5.SetDeviceIDData(Device(5, 0x97, 3, 0x010203));
  ASSERT_TRUE(h5.Long(1));
  EXPECT_FALSE(h5.Long(300));
  // A refused build also clears the frame left by the previous request.
  EXPECT_EQ(0, h5.GetOutgoingCount());
  EXPECT_TRUE(h5.GetOutgoingFrame().empty());
  ASSERT_TRUE(h5.Long(254));  // an 8-bit command is sent as it is
  // Five preambles, then delimiter and five address bytes, put the command at offset 11.
  EXPECT_EQ(254, h5.GetOutgoingFrame()[5 + 6]);
}

TEST(RequestAssembly, SecretBytesAreMarkedAfterThePreambles) {
  TestInstrument dev;
  dev.SetDeviceIDData(Device(5, 0x97, 3, 0x010203));
  Bytes seen;
  dev.OnOutgoingFrameAssembled = [&](THART_Generic&, const std::uint8_t* b, int n) { seen.assign(b, b + n); };
  dev.BeginLongSlaveFrame(dev.GetLaddress(), 130);
  dev.Put16bitBCD(1234);
  dev.MarkLastPutAsSecret(2);
  dev.Put8bit(1);
  ASSERT_TRUE(dev.EndLongSlaveFrame());
  const Bytes f = dev.GetOutgoingFrame();
  EXPECT_EQ(f, seen);
  // The frame is 5 preambles, an 8-byte header, 3 data bytes and the check byte. The BCD digits
  // 0x12 0x34 sit at offsets 13 and 14.
  ASSERT_EQ(5 + 8 + 3 + 1u, f.size());
  EXPECT_EQ(0x12, f[13]);
  EXPECT_EQ(0x34, f[14]);
  const SecretMask& mask = dev.GetOutgoingSecretMask();
  EXPECT_FALSE(mask.IsSecret(12));
  EXPECT_TRUE(mask.IsSecret(13));
  EXPECT_TRUE(mask.IsSecret(14));
  EXPECT_FALSE(mask.IsSecret(15));
  // The check byte at 16 is masked too, since it could reveal the secret bytes.
  EXPECT_TRUE(mask.IsSecret(16)) << "the check byte is an XOR over the password bytes";
  EXPECT_EQ(std::string::npos, HexDumpMasked(f.data(), f.size(), mask).find("12 34"));
  // The next request, without a secret, starts with a clean mask: its check byte shows.
  ASSERT_TRUE(dev.Long(1));
  EXPECT_TRUE(dev.GetOutgoingSecretMask().Empty());
}

TEST(RequestAssembly, FrameThatDoesNotFitIsNotBuilt) {
  TestInstrument dev;
  dev.SetDeviceIDData(Device(5, 0x97, 3, 0x010203));
  // 5 preambles + 8 header bytes + 245 data + 1 check byte = 259, over the 257-byte limit. With
  // 243 data bytes the total is exactly 257.
  EXPECT_FALSE(dev.Long(1, Bytes(245, 0x11)));  // 8 + 245 + 1 + 5 preambles > 257
  EXPECT_EQ(0, dev.GetOutgoingCount());
  EXPECT_TRUE(dev.Long(1, Bytes(243, 0x11)));  // 257 exactly
  EXPECT_EQ(257, dev.GetOutgoingCount());
}

// ---------------------------------------------------------------------------------------------

namespace {
// One answer to feed Process, the TComError it must return, and the text GetLastFrameErrorStr must
// give.
struct AnalysisCase {
  const char* name;
  Bytes answer;
  TComError result;
  const char* frameError;
};

// Appends the XOR of the bytes from `from` on, so leading preambles stay outside the check byte.
Bytes WithCheckByte(Bytes b, std::size_t from) {
  b.push_back(Xor(b, from));
  return b;
}
}  // namespace

TEST(AnswerAnalysis, FrameChecks) {
  const Bytes ident = Data(Hart5Identity(0x97, 3, 0x000102));
  Bytes garbage{0x12, 0x00, 0xFF};
  const Bytes good = ShortAnswer(5, 0, ident);
  garbage.insert(garbage.end(), good.begin(), good.end());
  Bytes extra = good;
  extra.insert(extra.end(), {0x55, 0x66});
  Bytes badCrc = good;
  badCrc.back() ^= 0x01;
  Bytes truncated = good;
  // Cutting four bytes removes the check byte and part of the payload.
  truncated.resize(good.size() - 4);

  // Trailing bytes are still accepted (cerr_OK) but flagged "LENGTH". A frame error in the short
  // address can come from another polling address or from an answer to the other master. An intact
  // frame whose command-0 payload is one byte short is a slave error.
  const AnalysisCase cases[] = {
      {"valid", good, cerr_OK, "OK"},
      {"noise before the preambles", garbage, cerr_OK, "OK"},
      {"single preamble", ShortAnswer(5, 0, ident, 1), cerr_FRAMEERROR, "SYNCH"},
      {"trailing bytes", extra, cerr_OK, "LENGTH"},
      {"cut short", truncated, cerr_FRAMEERROR, "LENGTH"},
      {"check byte", badCrc, cerr_FRAMEERROR, "CRC"},
      {"other address", ShortAnswer(6, 0, ident), cerr_FRAMEERROR, "SADDR"},
      {"other master", ShortAnswer(5, 0, ident, 2, false), cerr_FRAMEERROR, "SADDR"},
      {"other command", ShortAnswer(5, 1, Data({7, 0, 0, 0, 0})), cerr_FRAMEERROR, "CMD"},
      {"no bytes", {}, cerr_FRAMEERROR, "NOFRAME"},
      {"three bytes", {0xFF, 0xFF, 0x06}, cerr_FRAMEERROR, "SYNCH"},
      {"preambles only", Bytes(8, 0xFF), cerr_FRAMEERROR, "SYNCH"},
      {"unknown delimiter", WithCheckByte({0xFF, 0xFF, 0x07, 0x85, 0x00, 0x02, 0x00, 0x00}, 2), cerr_FRAMEERROR,
       "SYNCH"},
      {"header cut short", {0xFF, 0xFF, 0x06, 0x85}, cerr_FRAMEERROR, "LENGTH"},
      {"no status bytes", ShortAnswer(5, 0, {0x00}), cerr_FRAMEERROR, "LENGTH"},
      {"byte count 255, 3 bytes", {0xFF, 0xFF, 0x06, 0x85, 0x00, 0xFF, 0x00, 0x00}, cerr_FRAMEERROR, "LENGTH"},
      {"payload too short", ShortAnswer(5, 0, Data(Bytes(11, 0))), cerr_SLAVEERROR, "OK"},
  };
  // Each case starts a fresh device polling address 5 with command 0. The primary flag must stay
  // set whatever master bit the answer carries.
  for (const auto& c : cases) {
    THART_Generic dev;
    dev.RdUniqueID(5);
    EXPECT_EQ(c.result, dev.Process(c.answer)) << c.name;
    EXPECT_EQ(c.frameError, dev.GetLastFrameErrorStr()) << c.name;
    EXPECT_EQ(c.result, dev.GetComError()) << c.name;
    EXPECT_TRUE(dev.GetPrimary()) << c.name;
  }
}

TEST(AnswerAnalysis, CheckByteErrorIsRemembered) {
  THART_Generic dev;
  dev.RdUniqueID(0);
  Bytes bad = ShortAnswer(0, 0, Data(Hart5Identity(0x97, 3, 1)));
  bad.back() ^= 0xFF;
  dev.Process(bad);
  // The check-byte error flag lasts only until the next answer is analysed.
  EXPECT_TRUE(dev.GetLastFrameCRCError());
  dev.Process(ShortAnswer(0, 0, Data(Hart5Identity(0x97, 3, 1))));
  EXPECT_FALSE(dev.GetLastFrameCRCError());
}

TEST(AnswerAnalysis, OversizedReceptionIsAFrameErrorNotAWrappedCount) {
  THART_Generic dev;
  dev.RdUniqueID(5);
  // 256 bytes whose low count byte (0) would otherwise be "nothing received", and 260 whose
  // wrapped count (4) would be analysed as a short buffer.
  for (std::size_t n : {256u, 260u, 1000u}) {
    Bytes big(n, 0xFF);
    const Bytes good = ShortAnswer(5, 0, Data(Hart5Identity(0x97, 3, 1)));
    // A valid answer sits at the end, so only the total size can cause the refusal.
    std::copy(good.begin(), good.end(), big.end() - static_cast<long>(good.size()));
    EXPECT_EQ(cerr_FRAMEERROR, dev.Process(big.data(), static_cast<int>(n))) << n;
    EXPECT_EQ("LENGTH", dev.GetLastFrameErrorStr());
  }
  // A null buffer with a negative count counts as no frame at all.
  EXPECT_EQ(cerr_FRAMEERROR, dev.Process(nullptr, -3));
  EXPECT_EQ("NOFRAME", dev.GetLastFrameErrorStr());
}

TEST(AnswerAnalysis, ShortAnswerIsCheckedAgainstTheAddressTheRequestUsed) {
  THART_Generic dev;  // HART 5: the identity record keeps addresses 0..15 only
  ASSERT_TRUE(dev.RdUniqueID(20));
  // The HART 5 identity record stores 0 for address 20, yet the answer is still checked against
  // 20.
  EXPECT_EQ(0, dev.GetDeviceIdentData().GetShortAddress());
  EXPECT_EQ(cerr_FRAMEERROR, dev.Process(ShortAnswer(0, 0, Data(Hart5Identity(0x97, 3, 1)))));
  EXPECT_EQ("SADDR", dev.GetLastFrameErrorStr());
  EXPECT_EQ(cerr_OK, dev.Process(ShortAnswer(20, 0, Data(Hart5Identity(0x97, 3, 1)))));
}

TEST(AnswerAnalysis, ResponseCodesRefuseTheAnswerWithTheirTexts) {
  struct Case {
    std::uint8_t code;
    const char* text;
    THART_ResponsesCode_ErrorStatus status;
  } cases[] = {
      {7, "INWRITE PROTECT!", {7, 0, 0x10}},
      {0xC0, "Communication error!", {0, 0xC0, 0x10}},
      {9, "Response Err.Code: 9", {9, 0, 0x10}},
      {2, "INVALID SELECTION!", {2, 0, 0x10}},
      {32, "DEVICE BUSY!", {32, 0, 0x10}},
      {64, "COMMAND NOT IMPLEMENTED!", {64, 0, 0x10}},
  };
  for (const auto& c : cases) {
    THART_Generic dev;
    dev.RdUniqueID(0);
    // Error answers carry the status bytes only.
    EXPECT_EQ(cerr_FRAMEERROR, dev.Process(ShortAnswer(0, 0, {c.code, 0x10})));
    EXPECT_EQ("OK", dev.GetLastFrameErrorStr());
    EXPECT_EQ(c.text, dev.GetHARTErrorStr());
    EXPECT_EQ(c.status, dev.GetHARTErrorStatus());
  }
  THART_Generic dev;
  dev.RdUniqueID(0);
  // Response code 0 with device status 0x40 is accepted, and the status is kept in the third
  // field.
  ASSERT_EQ(cerr_OK, dev.Process(ShortAnswer(0, 0, Data(Hart5Identity(0x97, 3, 1), 0, 0x40))));
  EXPECT_EQ("OK!", dev.GetHARTErrorStr());
  EXPECT_EQ((THART_ResponsesCode_ErrorStatus{0, 0, 0x40}), dev.GetHARTErrorStatus());
}

TEST(AnswerAnalysis, LongAnswers) {
  TestInstrument dev;
  dev.SetDeviceIDData(Device(7, 0x97, 0xE203, 0x010203));
  const THART_Laddress la = dev.GetLaddress();
  int handled = 0;
  dev.SetCommandHandler(513, [&] { ++handled; return true; });

  // Command 31 with data 02 01 00 00 is command 513 with status bytes 00 00.
  ASSERT_TRUE(dev.Long(513));
  // Escape 31 with command word 0x0201 (513), then status bytes 00 00, leaves one payload byte,
  // 0xAB, and runs the handler for 513.
  EXPECT_EQ(cerr_OK, dev.Process(LongAnswer(la, 31, {0x02, 0x01, 0x00, 0x00, 0xAB})));
  EXPECT_EQ(513, dev.GetCmdReceived());
  EXPECT_EQ(1, dev.Payload());
  EXPECT_EQ(1, handled);
  EXPECT_TRUE(dev.GetLongFrameReceived());

  // A 16-bit command answered with the status bytes only (no command word) is refused.
  EXPECT_EQ(cerr_FRAMEERROR, dev.Process(LongAnswer(la, 31, {64, 0x00})));
  EXPECT_EQ("COMMAND NOT IMPLEMENTED!", dev.GetHARTErrorStr());

  // Address checks: manufacturer byte masked, the others exact.
  ASSERT_TRUE(dev.Long(100));
  // cerr_UNKOWNCMD means the frame passed all checks but command 100 has no handler.
  EXPECT_EQ(cerr_UNKOWNCMD, dev.Process(LongAnswer(la, 100, Data({}))));
  // 0x22 and 0xE2 match once masked with 0x3F.
  EXPECT_EQ(cerr_UNKOWNCMD, dev.Process(LongAnswer(La(0x22, 0x03, 0x010203), 100, Data({}))));
  EXPECT_EQ(cerr_FRAMEERROR, dev.Process(LongAnswer(La(0xE2, 0x03, 0x010204), 100, Data({}))));
  EXPECT_EQ("LADDR", dev.GetLastFrameErrorStr());
  // For long answers, a reply to the other master is reported as "LADDR".
  EXPECT_EQ(cerr_FRAMEERROR, dev.Process(LongAnswer(la, 100, Data({}), 2, false)));
  EXPECT_EQ("LADDR", dev.GetLastFrameErrorStr());
  EXPECT_TRUE(dev.GetPrimary());
  // A burst-mode answer is still an answer.
  Bytes burst = LongAnswer(la, 100, Data({}));
  burst[3] |= 0x40;
  // Setting the burst bit also flips the same bit in the check byte, so the frame stays valid.
  burst.back() ^= 0x40;
  EXPECT_EQ(cerr_UNKOWNCMD, dev.Process(burst));
  EXPECT_TRUE(dev.GetBurstMode());
}

TEST(AnswerAnalysis, PayloadIsBoundedByTheFrame) {
  TestInstrument dev;
  dev.SetDeviceIDData(Device(5, 0x97, 3, 0x010203));
  int seen = -1;
  dev.SetCommandHandler(1, [&] { seen = dev.Payload(); return true; });
  ASSERT_TRUE(dev.Long(1));
  Bytes answer = LongAnswer(dev.GetLaddress(), 1, Data({1, 2, 3}));
  answer.insert(answer.end(), {9, 9, 9});  // trailing bytes are not payload
  // The payload ends at the byte count, so the three trailing bytes are neither passed to the
  // handler nor returned by GetInboundFrame.
  EXPECT_EQ(cerr_OK, dev.Process(answer));
  EXPECT_EQ(3, seen);
  const std::uint8_t* p = nullptr;
  int n = 0;
  dev.GetInboundFrame(p, n);
  EXPECT_EQ(3, n);
  EXPECT_EQ(1, p[0]);
}
