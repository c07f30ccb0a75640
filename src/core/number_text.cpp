/*
 * Parses numbers around std::from_chars, which does not consult the locale. TryStrToInt strips
 * blanks, sign and hex prefix, reads an unsigned magnitude and fits it into long long.
 * ReadRealText turns either separator into '.', vets every character, then lets from_chars decide
 * and classifies its failure.
 */
#include "core/number_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace {

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool TryStrToInt(std::string_view text, long long& value) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Refuses a second sign, as in "--5" or "$-1", and a sign or prefix with no digits, such as "-"
  // or "$".
  if (text.empty() || text.front() == '-' || text.front() == '+') return false;
  unsigned long long magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  constexpr unsigned long long kMaxPositive = 9223372036854775807ull;
  if (negative) {
    // The magnitude is read unsigned so that "-9223372036854775808" fits: it is one more than the
    // largest positive value and maps to the smallest long long, which no negated positive long
    // long can give.
    if (magnitude > kMaxPositive + 1) return false;
    value = magnitude == kMaxPositive + 1 ? (-9223372036854775807ll - 1) : -static_cast<long long>(magnitude);
  } else {
    if (magnitude > kMaxPositive) return false;
    value = static_cast<long long>(magnitude);
  }
  return true;
}

TNumberTextFault ReadRealText(std::string_view text, double& value) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return TNumberTextFault::NotANumber;
  std::string plain(text);
  int separators = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    char& c = plain[i];
    // '+' passes only right after e or E, as in "1e+5"; misplaced '-' signs pass here but fail the
    // whole-text check below.
    const bool exponentSign = c == '+' && i > 0 && (plain[i - 1] == 'e' || plain[i - 1] == 'E');
    if (c == ',' || c == '.') {
      c = '.';
      ++separators;
    } else if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == 'e' || c == 'E' || exponentSign)) {
      return TNumberTextFault::NotANumber;  // keeps out "inf", "nan", hex floats and stray letters
    }
  }
  if (separators > 1) return TNumberTextFault::NotANumber;
  double parsed = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
  if (end != plain.data() + plain.size()) return TNumberTextFault::NotANumber;
  // Tested after the end check because an out-of-range result still consumes the whole pattern, so
  // "1e400" reaches here and is told apart from garbage.
  if (ec == std::errc::result_out_of_range) return TNumberTextFault::OutOfRange;
  if (ec != std::errc() || !std::isfinite(parsed)) return TNumberTextFault::NotANumber;
  value = parsed;
  return TNumberTextFault::None;
}

bool TryStrToReal(std::string_view text, double& value) { return ReadRealText(text, value) == TNumberTextFault::None; }
