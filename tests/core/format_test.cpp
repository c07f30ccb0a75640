/*
 * Tests pin the text made by Format's printf-like directives, by FloatToStr, and by HexDump with
 * and without a SecretMask. The optional last argument of Format and FloatToStr chooses the
 * decimal separator.
 */
#include "core/format.h"
#include "core/secret_mask.h"

#include <gtest/gtest.h>

// A precision on %d pads with zeros to at least that many digits, after the sign, and never cuts a
// longer number. %x prints upper case.
TEST(Format, DirectivesFollowTheProgramRules) {
  struct Case {
    std::string expected, actual;
  } cases[] = {
      {"P05", Format("P%0.2d", {5})},
      {"P123", Format("P%0.2d", {123})},
      {"-07", Format("%0.2d", {-7})},
      {"00AB12", Format("%0.6x", {0xab12})},
      {"FF", Format("%x", {255u})},
      {"3.14", Format("%f", {3.14159})},
      {"3,142", Format("%0.3f", {3.14159}, ',')},
      {"(0/12)", Format("(%d/%d)", {0, 12})},
      {"a   |", Format("%-4s|", {"a"})},
      {"  ab", Format("%4s", {"ab"})},
      {"ab", Format("%.2s", {"abcd"})},
      {"100%", Format("%d%%", {100})},
      {"x %d", Format("x %d", {})},      // missing argument: directive kept
      {"%d", Format("%d", {"text"})},    // wrong kind: directive kept
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual);
}

TEST(Format, FloatToStrUsesFifteenSignificantDigits) {
  // 3.8f widened to double is slightly below 3.8, and fifteen significant digits show that error
  // as 3,79999995231628.
  EXPECT_EQ("3,79999995231628", FloatToStr(static_cast<double>(3.8f), ','));
  EXPECT_EQ("0", FloatToStr(0.0));
  EXPECT_EQ("12.5", FloatToStr(12.5));
  EXPECT_EQ("-100", FloatToStr(-100));
  EXPECT_EQ("0.0001", FloatToStr(0.0001));
  // Very small and very large values switch to exponent form with an upper-case E, no plus sign
  // and no exponent padding.
  EXPECT_EQ("1.5E-7", FloatToStr(1.5e-7));
  EXPECT_EQ("1E20", FloatToStr(1e20));
}

TEST(Format, HexDumpIsLowerCaseWithBlanks) {
  const std::uint8_t bytes[] = {0x02, 0x80, 0x00, 0xAB};
  EXPECT_EQ("02 80 00 ab", HexDump(bytes, 4));
  EXPECT_EQ("", HexDump(bytes, 0));
}

TEST(Format, MaskedDumpHidesSecretBytesEvenAfterAShift) {
  const std::uint8_t bytes[] = {0xFF, 0xFF, 0x82, 0x12, 0x34, 0x01};
  SecretMask mask;
  mask.Mark(1, 2);  // password bytes at positions 1..2 of the frame before the preambles
  // Shift(2) moves the marked positions 1..2 to 3..4, so bytes 3 and 4 print as ** after the two
  // leading bytes.
  mask.Shift(2);
  EXPECT_EQ("ff ff 82 ** ** 01", HexDumpMasked(bytes, 6, mask));
}
