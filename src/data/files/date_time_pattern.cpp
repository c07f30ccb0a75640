/*
 * Formats and parses dates and times with the letter patterns, and turns C-library format strings
 * into such patterns. Formatting walks the pattern and copies every character that is not a field
 * letter. Parsing goes through Walk, which matches the pattern against the text and hands each
 * letter run, with the number it read, to a callback that accepts only the letters of a date or of
 * a time. The values are range-checked and written out only after the whole walk succeeds.
 */
#include "data/files/date_time_pattern.h"

#include "core/format.h"

#include <cctype>

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Case-insensitive, so "yyYY" is one run of 4.
size_t RunLength(std::string_view pattern, size_t at) {
  size_t end = at;
  while (end < pattern.size() && Lower(pattern[end]) == Lower(pattern[at])) ++end;
  return end - at;
}

bool StartsAmPm(std::string_view pattern, size_t at) {
  if (pattern.size() - at < 4) return false;
  return Lower(pattern[at]) == 'a' && Lower(pattern[at + 1]) == 'm' && Lower(pattern[at + 2]) == 'p' &&
         Lower(pattern[at + 3]) == 'm';
}

bool HasAmPm(std::string_view pattern) {
  for (size_t i = 0; i < pattern.size(); ++i)
    if (StartsAmPm(pattern, i)) return true;
  return false;
}

// 7 with one letter gives "7", with two or more letters "07".
std::string Number(int value, size_t letters) { return letters >= 2 ? Format("%0.2d", {value}) : std::to_string(value); }

// Reads up to `maxDigits` digits (at least one).
bool ReadNumber(std::string_view text, size_t& at, size_t maxDigits, int& value) {
  size_t digits = 0;
  value = 0;
  // Stops at the limit even inside a longer number: "2024" read with 2 digits gives 20 and leaves
  // "24" for the next field.
  while (at < text.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++digits;
  }
  return digits > 0;
}

// Walks `pattern` over `text`; `field` takes each letter run (its lower-case letter, its length,
// the value read) and says whether it belongs to the pattern's kind.
template <class Field>
bool Walk(std::string_view text, std::string_view pattern, bool& pm, bool& hasAmPm, Field field) {
  size_t at = 0;
  for (size_t p = 0; p < pattern.size();) {
    if (StartsAmPm(pattern, p)) {
      // The marker takes two characters in the text ("am" or "pm", either case) but four in the
      // pattern.
      if (text.size() - at < 2) return false;
      const char first = Lower(text[at]);
      if ((first != 'a' && first != 'p') || Lower(text[at + 1]) != 'm') return false;
      pm = first == 'p';
      hasAmPm = true;
      at += 2;
      p += 4;
      continue;
    }
    const char c = Lower(pattern[p]);
    if (std::isalpha(static_cast<unsigned char>(c))) {
      const size_t letters = RunLength(pattern, p);
      int value = 0;
      // A one-digit field fits a run of any length, so "5.3.2024" matches "dd.mm.yyyy" as day 5,
      // month 3, year 2024.
      if (!ReadNumber(text, at, c == 'y' && letters >= 3 ? 4 : 2, value)) return false;
      if (!field(c, letters, value)) return false;
      p += letters;
      continue;
    }
    // Separators must match exactly, case included.
    if (at >= text.size() || text[at] != pattern[p]) return false;
    ++at;
    ++p;
  }
  // Text left over after the pattern ends fails the match.
  return at == text.size();
}

struct Conversion {
  char Code;
  const char* Letters;
};

bool Translate(std::string_view localeFormat, std::initializer_list<Conversion> table, std::string& out) {
  std::string result;
  for (size_t i = 0; i < localeFormat.size(); ++i) {
    if (localeFormat[i] != '%') {
      // A literal letter would read as one of the program's format letters.
      if (std::isalpha(static_cast<unsigned char>(localeFormat[i]))) return false;
      result += localeFormat[i];
      continue;
    }
    if (++i >= localeFormat.size()) return false;
    char code = localeFormat[i];
    // With nothing after E or O, the modifier itself is looked up and fails.
    if ((code == 'E' || code == 'O') && i + 1 < localeFormat.size()) code = localeFormat[++i];  // alternative forms
    bool known = false;
    for (const Conversion& c : table)
      if (c.Code == code) {
        result += c.Letters;
        known = true;
        break;
      }
    if (!known) return false;
  }
  out = result;
  // A format that translates to nothing counts as failure; "%%" also fails, as it has no entry.
  return !result.empty();
}

}  // namespace

std::string FormatDateByPattern(const TDateTimeParts& date, std::string_view pattern) {
  std::string out;
  for (size_t p = 0; p < pattern.size();) {
    const char c = Lower(pattern[p]);
    if (c != 'y' && c != 'm' && c != 'd') {
      out += pattern[p++];
      continue;
    }
    const size_t letters = RunLength(pattern, p);
    if (c == 'y')
      out += letters >= 3 ? Format("%0.4d", {date.Year}) : Format("%0.2d", {date.Year % 100});
    else
      out += Number(c == 'm' ? date.Month : date.Day, letters);
    p += letters;
  }
  return out;
}

std::string FormatTimeByPattern(const TDateTimeParts& time, std::string_view pattern) {
  const bool twelveHours = HasAmPm(pattern);
  std::string out;
  for (size_t p = 0; p < pattern.size();) {
    if (StartsAmPm(pattern, p)) {
      out += time.Hour >= 12 ? "PM" : "AM";
      p += 4;
      continue;
    }
    const char c = Lower(pattern[p]);
    if (c != 'h' && c != 'm' && c != 's') {
      out += pattern[p++];
      continue;
    }
    const size_t letters = RunLength(pattern, p);
    int value = c == 'm' ? time.Minute : c == 's' ? time.Second : time.Hour;
    // With the marker anywhere in the pattern, hour 0 prints as 12 and 13 as 1.
    if (c == 'h' && twelveHours) value = value % 12 == 0 ? 12 : value % 12;
    out += Number(value, letters);
    p += letters;
  }
  return out;
}

bool ParseDateByPattern(std::string_view text, std::string_view pattern, TDateTimeParts& out) {
  int year = -1, month = -1, day = -1;
  bool pm = false, hasAmPm = false;
  const bool ok = Walk(text, pattern, pm, hasAmPm, [&](char c, size_t letters, int value) {
    // A short year is taken as 2000 plus its value, so "24" becomes 2024; any letter other than y,
    // m and d rejects the pattern.
    if (c == 'y') year = letters >= 3 ? value : 2000 + value;
    else if (c == 'm') month = value;
    else if (c == 'd') day = value;
    else return false;
    return true;
  });
  // A date pattern holding the marker is rejected, and all three fields must appear in it.
  if (!ok || hasAmPm || year < 0 || month < 0 || day < 0 || !IsValidDate(year, month, day)) return false;
  out.Year = year;
  out.Month = month;
  out.Day = day;
  return true;
}

bool ParseTimeByPattern(std::string_view text, std::string_view pattern, TDateTimeParts& out) {
  // Minute and second default to 0, so "hh:mm" reads a time with second 0; only the hour must
  // appear.
  int hour = -1, minute = 0, second = 0;
  bool pm = false, hasAmPm = false;
  const bool ok = Walk(text, pattern, pm, hasAmPm, [&](char c, size_t, int value) {
    if (c == 'h') hour = value;
    else if (c == 'm') minute = value;
    else if (c == 's') second = value;
    else return false;
    return true;
  });
  if (!ok || hour < 0) return false;
  if (hasAmPm) {
    if (hour < 1 || hour > 12) return false;
    // 12 AM becomes 0, 12 PM stays 12, 3 PM becomes 15.
    hour = hour % 12 + (pm ? 12 : 0);
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  out.Hour = hour;
  out.Minute = minute;
  out.Second = second;
  return true;
}

bool DateFormatFromLocale(std::string_view localeFormat, std::string& out) {
  return Translate(localeFormat,
                   {{'d', "dd"}, {'e', "d"}, {'m', "mm"}, {'Y', "yyyy"}, {'y', "yy"}, {'D', "mm/dd/yy"}}, out);
}

bool TimeFormatFromLocale(std::string_view localeFormat, std::string& out) {
  return Translate(localeFormat,
                   {{'H', "hh"}, {'k', "h"}, {'I', "hh"}, {'l', "h"}, {'M', "mm"}, {'S', "ss"}, {'p', "AMPM"},
                    {'P', "AMPM"}, {'T', "hh:mm:ss"}, {'R', "hh:mm"}, {'r', "hh:mm:ss AMPM"}},
                   out);
}
