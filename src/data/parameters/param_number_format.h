#pragma once
// How the parameter model writes and reads numbers. The display text of a value follows the
// user's number format (decimal separator and digit grouping), which the application sets once
// from the user's locale; the default is the program's fallback (decimal comma, blank grouping).
// Readers of numbers accept either "," or "." as the decimal separator, so a list or file written
// under another locale keeps its values.
#include <cstdint>
#include <string>
#include <string_view>

struct TParamNumberFormat {
  char DecimalSeparator = ',';
  std::string ThousandSeparator = " ";
};

const TParamNumberFormat& ParamNumberFormat();
void SetParamNumberFormat(const TParamNumberFormat& format);

// The value rounded to four decimals, printed with `decimals` decimals and digit grouping:
// 1234.5 with 3 decimals → "1 234,500".
std::string FormatParamDisplayNumber(double value, int decimals, const TParamNumberFormat& format);

// A real in general form ("-1.5", "3,79999995231628", "1,5E-7") with "," or "." as the decimal
// separator (the core reader of number texts).
bool ParseParamReal(std::string_view text, double& value);
// A decimal integer with an optional sign, blanks around allowed.
bool ParseParamInteger(std::string_view text, long long& value);
// "true"/"false" in any letter case.
bool ParseParamBool(std::string_view text, bool& value);

// The whole-number part of a real, saturated to the 64-bit range (NaN gives 0).
long long TruncParamValue(double value);
