/*
 * Keeps one process-wide number format and converts parameter values to display text and texts
 * back to values. The format lives in a function-local static: the setter copies into it and each
 * display call reads it, so a change affects every later display text. Display text is printed
 * with a dot, then the dot is replaced and the integer digits are grouped.
 */
#include "data/parameters/param_number_format.h"

#include "core/format.h"
#include "core/number_text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

TParamNumberFormat& CurrentFormat() {
  static TParamNumberFormat format;
  return format;
}

// Casting to unsigned char keeps isspace defined for bytes above 127.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

const TParamNumberFormat& ParamNumberFormat() { return CurrentFormat(); }
void SetParamNumberFormat(const TParamNumberFormat& format) { CurrentFormat() = format; }

std::string FormatParamDisplayNumber(double value, int decimals, const TParamNumberFormat& format) {
  // Rounding to four decimals first hides float noise, so 3.79999995231628 becomes 3.8 before
  // printing. NaN, infinities and magnitudes from 1e14 up are printed as they are.
  if (std::isfinite(value) && std::fabs(value) < 1e14) value = std::round(value * 10000.0) / 10000.0;
  std::string text = FormatFixed(value, decimals, '.');
  if (!std::isfinite(value)) return text;
  const bool negative = !text.empty() && text[0] == '-';
  const size_t intStart = negative ? 1 : 0;
  size_t point = text.find('.');
  std::string fraction;
  if (point != std::string::npos) {
    fraction = format.DecimalSeparator + text.substr(point + 1);
  } else {
    point = text.size();
  }
  const std::string digits = text.substr(intStart, point - intStart);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit that has a multiple of three digits after it: "1234567"
    // gets one at i=1 and one at i=4, giving "1 234 567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += format.ThousandSeparator;
    grouped += digits[i];
  }
  return (negative ? "-" : "") + grouped + fraction;
}

bool ParseParamReal(std::string_view text, double& value) { return TryStrToReal(text, value); }

bool ParseParamInteger(std::string_view text, long long& value) {
  text = Trim(text);
  // from_chars accepts a leading minus but not a plus, so one plus is dropped here. On any
  // failure, including overflow or trailing text, value is left unchanged.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  long long parsed = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

bool ParseParamBool(std::string_view text, bool& value) {
  text = Trim(text);
  auto equals = [&](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
  };
  if (equals("true")) {
    value = true;
    return true;
  }
  if (equals("false")) {
    value = false;
    return true;
  }
  return false;
}

long long TruncParamValue(double value) {
  if (std::isnan(value)) return 0;
  // Clamping to ±9.2e18, just inside the 64-bit range, keeps the cast defined for huge values and
  // infinities. Other values truncate toward zero, so -2.7 gives -2.
  if (value >= 9.2e18) return 9200000000000000000LL;
  if (value <= -9.2e18) return -9200000000000000000LL;
  return static_cast<long long>(value);
}
