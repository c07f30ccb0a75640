/*
 * Checks the HART text and number encodings: 6-bit packed ASCII and its fixed-width fields,
 * character-based padding and trimming, big-endian floats with NaN handling, byte swaps and BCD,
 * three-byte dates, the 32-byte Latin-1 long tag and the unit-code texts. Each test calls the
 * encoding functions directly and compares against literal bytes or strings.
 */
#include "hart/hart_encoding.h"
#include "hart/hart_units.h"

#include <gtest/gtest.h>

#include <cmath>

using Bytes = std::vector<std::uint8_t>;

TEST(PackedAscii, PacksAndUnpacksFourCharactersInThreeBytes) {
  // Four 6-bit character codes fill 24 bits, so each group of four characters packs into three
  // bytes.
  EXPECT_EQ((Bytes{0x04, 0x20, 0xC4}), PackASCII("ABCD"));
  EXPECT_EQ((Bytes{0x04, 0x20, 0xC4}), PackASCII("abcd"));  // upper-cased first
  const Bytes packed{0x04, 0x20, 0xC4};
  EXPECT_EQ("ABCD", UnpackASCII(packed.data(), packed.size()));
  // A short last group is padded with spaces: "AB" = "AB  ".
  EXPECT_EQ(PackASCII("AB  "), PackASCII("AB"));
  // Every character of the set survives a round trip.
  std::string all;
  // Covers the 64 characters 0x20 to 0x5F, the whole packed set.
  for (char c = 0x20; c <= 0x5F; ++c) all.push_back(c);
  const Bytes p = PackASCII(all);
  // 64 characters at 6 bits each are 384 bits, which is 48 bytes.
  ASSERT_EQ(48u, p.size());
  EXPECT_EQ(all, UnpackASCII(p.data(), p.size()));
  // Only whole groups of 3 bytes are unpacked.
  EXPECT_EQ("ABCD", UnpackASCII(packed.data(), 4));
  // With 4 bytes, only the first whole group of 3 is unpacked; with 2 bytes there is no whole
  // group, so the result is empty.
  EXPECT_EQ("", UnpackASCII(packed.data(), 2));
}

TEST(PackedAscii, FixedWidthFieldsArePaddedAndTrimmed) {
  const Bytes tag = PackField("TT1", kTagChars);
  EXPECT_EQ(6u, tag.size());
  // A tag packs into 6 bytes, which is 8 characters, so "TT1" gets five trailing spaces before
  // packing.
  EXPECT_EQ(PackASCII("TT1     "), tag);
  EXPECT_EQ("TT1", UnpackField(tag.data(), tag.size()));
  // The descriptor field packs into 12 bytes (16 characters), so the overlong text is cut to fit.
  EXPECT_EQ(12u, PackField("a descriptor that is far too long", kDescriptorChars).size());
  EXPECT_EQ(24u, PackField("", kMessageChars).size());

  EXPECT_TRUE(IsPackedASCIIText("Tank_1 @ [ok]?"));
  // Lower case passes because it is upper-cased, but '{' has no code in the 0x20 to 0x5F set.
  EXPECT_FALSE(IsPackedASCIIText("tank{1}"));
  EXPECT_FALSE(IsPackedASCIIText("T\xC3\xA9"));  // e acute
  EXPECT_FALSE(IsPackedASCIIText("a\tb"));
}

TEST(TextFields, PadAndTrimWorkOnCharacters) {
  EXPECT_EQ("ab  ", PadWithSpaces("ab", 4));
  EXPECT_EQ("abcd", PadWithSpaces("abcdef", 4));
  EXPECT_EQ(std::string("ab\0\0", 4), PadWithZeros("ab", 4));
  // Width counts UTF-8 characters, not bytes, so two characters here take three bytes.
  EXPECT_EQ("\xC3\xA9x", PadWithSpaces("\xC3\xA9xyz", 2));  // a 2-byte character is one character
  EXPECT_EQ("ab", TrimSpaces("ab   "));
  // Only trailing spaces are removed.
  EXPECT_EQ(" ab", TrimSpaces(" ab"));
  EXPECT_EQ("ab", TrimZeros(std::string("ab\0\0", 4)));
}

TEST(Floats, WireOrderAndNaN) {
  const Bytes one{0x3F, 0x80, 0x00, 0x00};
  EXPECT_EQ(1.0f, SwapFloat(one.data()));
  const Bytes nan{0x7F, 0xA0, 0x00, 0x00};
  EXPECT_TRUE(IsNaNSwapFloat(nan.data()));
  // A NaN on the wire decodes as 0.0, whatever the sign or quiet bit.
  EXPECT_EQ(0.0f, SwapFloat(nan.data()));
  const Bytes qnan{0xFF, 0xC0, 0x00, 0x00};
  EXPECT_EQ(0.0f, SwapFloat(qnan.data()));
  EXPECT_FALSE(IsNaNSwapFloat(one.data()));
  const auto w = FloatToWire(-2.5f);
  EXPECT_EQ(-2.5f, SwapFloat(w.data()));
  // The first wire byte holds the sign and the high exponent bits, so a negative value starts with
  // 0xC0.
  EXPECT_EQ(0xC0, w[0]);
}

TEST(Integers, SwapsBcdAndBigEndian) {
  EXPECT_EQ(0x3412, Swap(0x1234));
  EXPECT_EQ(-2, SwapInt(0xFEFF));
  EXPECT_EQ(0x78563412u, SwapLong(0x12345678u));
  // SwapES swaps the bytes inside each 16-bit half and keeps the halves in place.
  EXPECT_EQ(0x34127856u, SwapES(0x12345678u));
  EXPECT_EQ(0x1234, ToBCD16(1234));
  EXPECT_EQ(0x0009, ToBCD16(9));
  // Only the four lowest decimal digits fit: 65535 gives digits 5535.
  EXPECT_EQ(0x5535, ToBCD16(65535));  // four lowest digits
  EXPECT_EQ(1234, FromBCD16(0x1234));
  // A nibble above 9 (0xA here) is not BCD and gives -1.
  EXPECT_EQ(-1, FromBCD16(0x12A4));
  const Bytes b{0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(0x1234, GetBE16(b.data()));
  EXPECT_EQ(0x123456u, GetBE24(b.data()));
  EXPECT_EQ(0x12345678u, GetBE32(b.data()));
  // Zero bytes XOR to 0.
  EXPECT_EQ(0x00, CheckByte(b.data(), 0));
  EXPECT_EQ(0x12 ^ 0x34 ^ 0x56, CheckByte(b.data(), 3));
}

TEST(Dates, ThreeBytesWithInvalidAndUnsplittableRules) {
  // The three bytes are day, month and year minus 1900: 2026 gives 126.
  EXPECT_EQ((std::array<std::uint8_t, 3>{14, 12, 126}), EncodeHARTDate({2026, 12, 14}));
  // A date that does not exist, or a year outside 1900 to 2155, encodes as three zero bytes.
  EXPECT_EQ((std::array<std::uint8_t, 3>{0, 0, 0}), EncodeHARTDate({2026, 2, 30}));
  EXPECT_EQ((std::array<std::uint8_t, 3>{0, 0, 0}), EncodeHARTDate({1899, 12, 30}));
  EXPECT_EQ((std::array<std::uint8_t, 3>{0, 0, 0}), EncodeHARTDate({2156, 1, 1}));
  EXPECT_EQ((TDateTimeParts{2000, 2, 29}), DecodeHARTDate(29, 2, 100));
  // An impossible date, or all zeros, decodes to 1 January 1900.
  EXPECT_EQ((TDateTimeParts{1900, 1, 1}), DecodeHARTDate(31, 2, 100));
  EXPECT_EQ((TDateTimeParts{1900, 1, 1}), DecodeHARTDate(0, 0, 0));
}

TEST(LongTag, Latin1BytesPaddedWithZeros) {
  const auto b = EncodeLongTag("Tank \xC3\xA9");  // "Tank e-acute"
  EXPECT_EQ('T', b[0]);
  // The UTF-8 é becomes the single Latin-1 byte 0xE9, and the rest of the 32 bytes are zeros.
  EXPECT_EQ(0xE9, b[5]);
  EXPECT_EQ(0, b[6]);
  EXPECT_EQ(0, b[31]);
  EXPECT_EQ("Tank \xC3\xA9", DecodeLongTag(b.data(), b.size()));
  const auto longer = EncodeLongTag(std::string(40, 'x'));
  // Input longer than 32 characters is cut to 32.
  EXPECT_EQ(std::string(32, 'x'), DecodeLongTag(longer.data(), longer.size()));
}

TEST(Units, TextsOfTheUnitTable) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {{57, "%"},        {1, ""},       {250, ""},      {32, "degC"},  {39, "mA"},
               {45, "m"},        {92, "kg/cum"}, {138, "liter/hour"}, {244, "dB"}, {246, ""},
               {35, "gradK"},    {0, ""},       {255, ""}};
  // Codes without a table entry (0, 1, 246, 250, 255) give an empty text.
  for (const auto& c : cases) EXPECT_EQ(c.text, GetDimText(static_cast<std::uint8_t>(c.code))) << c.code;
}
