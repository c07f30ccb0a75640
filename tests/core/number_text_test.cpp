/*
 * Table-driven tests of TryStrToInt, TryStrToReal and ReadRealText. Each checks whether a text is
 * accepted and, when it is, the value. ReadRealText also tells a text that is no number from one
 * whose value a double cannot hold.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

// Surrounding blanks and one sign are allowed, and both $ and 0x mark hex, so "-$10" is -16.
// Trailing characters, a second sign, a decimal point or a value beyond long long are refused.
TEST(NumberText, IntegersInDecimalAndHex) {
  struct Case {
    const char* text;
    bool ok;
    long long value;
  } cases[] = {
      {"42", true, 42},       {" -7 ", true, -7},      {"+3", true, 3},          {"$1F", true, 31},
      {"0x10", true, 16},     {"-$10", true, -16},     {"", false, 0},           {"12a", false, 0},
      {"1.5", false, 0},      {"--1", false, 0},       {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    long long value = 0;
    EXPECT_EQ(c.ok, TryStrToInt(c.text, value)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.value, value) << c.text;
    }
  }
}

// Either ',' or '.' is taken as the decimal separator, but a text holding both, like "1,234.5", is
// refused. So are inf, nan and an overflow such as 1e999.
TEST(NumberText, RealsTakeEitherDecimalSeparator) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", true, 1.5},     {"1,5", true, 1.5},       {" -0,25 ", true, -0.25}, {"120", true, 120},
      {"1.5E-7", true, 1.5e-7}, {"2,5e3", true, 2500},  {"+4", true, 4},
      {"1,234.5", false, 0},  {"", false, 0},           {"abc", false, 0},        {"inf", false, 0},
      {"nan", false, 0},      {"1.5x", false, 0},       {"1e999", false, 0},
  };
  for (const auto& c : cases) {
    double value = 0;
    EXPECT_EQ(c.ok, TryStrToReal(c.text, value)) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(c.value, value) << c.text;
    }
  }
}

// 1e-400 underflows and counts as OutOfRange, like 1e400. A 23-digit integer still fits a double
// and gives None. The NUL inside the four-character view makes "2.5\0" NotANumber, so the whole
// view length is examined.
TEST(NumberText, ARefusedRealSaysWhetherItIsNoNumberOrOutOfRange) {
  struct Case {
    std::string_view text;
    TNumberTextFault fault;
  } cases[] = {
      {"2.5", TNumberTextFault::None},          {"2.5O", TNumberTextFault::NotANumber},
      {"=0.5", TNumberTextFault::NotANumber},   {"@2.5", TNumberTextFault::NotANumber},
      {"4abc", TNumberTextFault::NotANumber},   {"=1+4", TNumberTextFault::NotANumber},
      {"nan", TNumberTextFault::NotANumber},    {"-inf", TNumberTextFault::NotANumber},
      {"", TNumberTextFault::NotANumber},       {std::string_view("2.5\0", 4), TNumberTextFault::NotANumber},
      {"1e400", TNumberTextFault::OutOfRange},  {"-1e400", TNumberTextFault::OutOfRange},
      {"1e-400", TNumberTextFault::OutOfRange}, {"99999999999999999999999", TNumberTextFault::None},
      {"1E+38", TNumberTextFault::None},        {"1+38", TNumberTextFault::NotANumber},
  };
  for (const auto& c : cases) {
    double value = 0;
    EXPECT_EQ(c.fault, ReadRealText(c.text, value)) << c.text;
  }
}
