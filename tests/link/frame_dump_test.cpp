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
