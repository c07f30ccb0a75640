#include "link/frame_dump.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(FrameDump, TXDumpBracketsTheLastByte) {
  const struct {
    Bytes bytes;
    const char* text;
  } cases[] = {
      {{0x02, 0x80, 0x00, 0x00, 0x82}, "OutFrame: 02 80 00 00 [82] "},
      {{0x06}, "OutFrame: [06] "},
      {{}, "OutFrame: "},
      {{0xAB, 0xCD}, "OutFrame: ab [cd] "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, TXDumpLog(c.bytes.data(), static_cast<int>(c.bytes.size())));
}

TEST(FrameDump, RXDumpMarksTheByteCountAndTheLastDataByte) {
  const struct {
    Bytes bytes;
    const char* text;
  } cases[] = {
      // Long-address answer: byte count 03 at delimiter + 7, last data byte three further on.
      {{0xFF, 0xFF, 0x86, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0x00, 0x03, 0x00, 0x00, 0x50, 0x77},
       "InputFrame: ff ff 86 a1 b2 c3 d4 e5 00 >03< 00 00 >>50<< [77] "},
      // Noise and an extra preamble before the delimiter.
      {{0x00, 0xFF, 0xFF, 0xFF, 0x86, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0x00, 0x01, 0x42},
       "InputFrame: 00 ff ff ff 86 a1 b2 c3 d4 e5 00 >01< [>>42<<] "},
      // The byte count points past the dump: only the count is marked.
      {{0xFF, 0xFF, 0x86, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0x00, 0x20, 0x00},
       "InputFrame: ff ff 86 a1 b2 c3 d4 e5 00 >20< [00] "},
      // Cut off before the byte count, no delimiter, too short: no marks.
      {{0xFF, 0xFF, 0x06, 0x80, 0x00}, "InputFrame: ff ff 06 80 [00] "},
      {{0x01, 0x02, 0x03, 0x04, 0x05}, "InputFrame: 01 02 03 04 [05] "},
      {{0xFF, 0xFF, 0x06}, "InputFrame: ff ff [06] "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, RXDumpLog(c.bytes.data(), static_cast<int>(c.bytes.size())));
}

TEST(FrameDump, SecretBytesShowMasked) {
  const Bytes bytes{0x82, 0x12, 0x34, 0x56};
  SecretMask mask;
  mask.Mark(2, 2);
  EXPECT_EQ("OutFrame: 82 12 ** [**] ", TXDumpLog(bytes.data(), 4, mask));
}

}  // namespace

namespace {

TEST(FrameDump, AnAnswerShowsOnlyItsOwnEchoedSecretsMasked) {
  SecretMask mask;
  mask.Mark(13, 2);              // the password in the request: positions of the request only
  mask.MarkAnswerPayload(0, 2);  // the answer repeats it as its first two payload bytes
  // The answer's check byte is an XOR over the echoed password as well: it is masked too, and
  // only it, wherever the byte count puts it.
  const struct {
    const char* what;
    Bytes answer;
    const char* text;
  } cases[] = {
      // Long answer: preambles, 86, address, command 139, byte count 8, status 00 00, payload 43 21 ...
      {"long answer",
       {0xFF, 0xFF, 0x86, 0x97, 0x03, 0x0A, 0x0B, 0x0C, 0x8B, 0x08, 0x00, 0x00, 0x43, 0x21, 0x00, 0x00, 0x00, 0x50, 0xAE},
       "InputFrame: ff ff 86 97 03 0a 0b 0c 8b >08< 00 00 ** ** 00 00 00 >>50<< [**] "},
      {"a byte after the check byte",
       {0xFF, 0xFF, 0x86, 0x97, 0x03, 0x0A, 0x0B, 0x0C, 0x8B, 0x08, 0x00, 0x00, 0x43, 0x21, 0x00, 0x00, 0x00, 0x50, 0xAE, 0x5A},
       "InputFrame: ff ff 86 97 03 0a 0b 0c 8b >08< 00 00 ** ** 00 00 00 >>50<< ** [5a] "},
      // Short answer: 06, address, command, byte count 4, status, payload 43 21, check byte.
      {"short answer", {0xFF, 0xFF, 0x06, 0x80, 0x8B, 0x04, 0x00, 0x00, 0x43, 0x21, 0x3C}, "InputFrame: ff ff 06 80 8b 04 00 00 ** >**< [**] "},
      {"cut before the check byte",
       {0xFF, 0xFF, 0x86, 0x97, 0x03, 0x0A, 0x0B, 0x0C, 0x8B, 0x08, 0x00, 0x00, 0x43, 0x21},
       "InputFrame: ff ff 86 97 03 0a 0b 0c 8b >08< 00 00 ** [**] "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, RXDumpLog(c.answer.data(), static_cast<int>(c.answer.size()), mask)) << c.what;
  const Bytes& answer = cases[0].answer;
  // Without a frame start nothing says where the echo is: the whole answer is masked.
  const Bytes noise{0x12, 0x43, 0x21};
  EXPECT_EQ("InputFrame: ** ** [**] ", RXDumpLog(noise.data(), 3, mask));
  // A request mask without answer ranges leaves answers alone.
  SecretMask requestOnly;
  requestOnly.Mark(12, 2);
  EXPECT_EQ(std::string::npos, RXDumpLog(answer.data(), static_cast<int>(answer.size()), requestOnly).find("**"));
}

}  // namespace
