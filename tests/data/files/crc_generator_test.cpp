/*
 * Checks that TCRC_Generator's per-byte step agrees with zlib's crc32, that TCrcAccumulator feeds
 * values as little-endian bytes, and that the hex helpers convert both ways.
 */
#include "data/files/crc_generator.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// The helper starts from kCrcPreset, steps once per byte and inverts at the end. The final
// inversion is what makes the result equal zlib's crc32.
std::uint32_t CrcOf(const std::string& bytes) {
  std::uint32_t crc = TCRC_Generator::kCrcPreset;
  for (unsigned char b : bytes) crc = TCRC_Generator::ReCountCRC(b, crc);
  return ~crc;
}

TEST(CrcGenerator, GivesZlibsCrc32) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (const std::string& bytes : {std::string(), std::string("123456789"), std::string("\0\0\0\0", 4), all}) {
    const auto expected = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    EXPECT_EQ(expected, CrcOf(bytes)) << bytes.size() << " bytes";
  }
  // This fixed value for "123456789" pins the result independently of zlib.
  EXPECT_EQ(0xCBF43926u, CrcOf("123456789"));
}

TEST(CrcGenerator, AccumulatesLittleEndianValues) {
  TCrcAccumulator acc;
  acc.AddInt32(7);
  acc.AddFloat(1.5f);  // 0x3FC00000
  const unsigned char bytes[] = {7, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F};
  EXPECT_EQ(static_cast<std::uint32_t>(crc32(0L, bytes, sizeof bytes)), acc.Value());
  EXPECT_EQ(TCRC_Generator::LongwordToHex(acc.Value(), false), acc.Hex());
}

TEST(CrcGenerator, HexTexts) {
  EXPECT_EQ("0000ABCD", TCRC_Generator::LongwordToHex(0xABCD, false));
  // The true flag inverts before printing: ~0x0000ABCD is 0xFFFF5432.
  EXPECT_EQ("FFFF5432", TCRC_Generator::LongwordToHex(0xABCD, true));
  EXPECT_EQ(0xCBF43926u, TCRC_Generator::HexToLongword("CBF43926"));
  EXPECT_EQ(0xCBF43926u, TCRC_Generator::HexToLongword("$cbf43926"));
  // Empty text, a lone $, non-hex letters, more than eight digits or an inner blank all give 0.
  for (const char* bad : {"", "$", "xyz", "123456789", "12 34"}) EXPECT_EQ(0u, TCRC_Generator::HexToLongword(bad)) << bad;
}

}  // namespace
