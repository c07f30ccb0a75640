/*
 * Holds the separators and the date and time formats that a file is written and read with. They
 * are filled either from a locale opened with newlocale or through explicit setters. Locale values
 * go through FormatSettingsFromLocaleInfo and Take. Explicit values go through SetChecked, which
 * accepts them only in manual mode and only when the In or MadeOf test for their set allows them.
 * Assign and LoadSettingsFromXMLNode switch to manual mode before calling the setters. Date and
 * time texts are made and read by the pattern functions from the current formats.
 */
#include "data/files/local_settings_info.h"

#include "data/files/date_time_pattern.h"

#include <pugixml.hpp>

#include <cctype>
#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace {

// These are the separator sets a file may carry; the date and time set also accepts a space.
constexpr std::string_view kDecimalSeparators = ",.;";
constexpr std::string_view kListSeparators = ",.;\\/:";
constexpr std::string_view kDateTimeSeparators = ".,;\\/: ";

// A NUL character never counts as a member of any set.
bool In(std::string_view set, char c) { return c != '\0' && set.find(c) != std::string_view::npos; }

// The first separator character of a format, or `fallback`.
char SeparatorOf(std::string_view format, char fallback) {
  // Example: "dd/mm/yyyy" gives '/' and "h:mm:ss" gives ':'. A format with no separator gives
  // `fallback`.
  for (char c : format)
    if (In(kDateTimeSeparators, c)) return c;
  return fallback;
}

// True when every character that is not a separator is one of `letters`, compared in lower case.
// "dd.MM.yyyy" passes for "ymd". "yyyy-mm-dd" fails, because '-' is not a separator. An empty
// format fails.
bool MadeOf(std::string_view format, std::string_view letters) {
  if (format.empty()) return false;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (In(kDateTimeSeparators, c)) continue;
    // In time formats, an exact upper-case "AMPM" counts as one marker and is skipped whole.
    if (letters == "hms" && format.substr(i, 4) == "AMPM") {
      i += 3;
      continue;
    }
    if (letters.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c)))) == std::string_view::npos)
      return false;
  }
  return true;
}

}  // namespace

TMyLocalSettingsInfo::TMyLocalSettingsInfo(TLocalSettingsMode mode) : FLocalSettingsMode(mode) {
  // Both branches end in Take, so the string fields are set either way.
  if (mode == LSMode_Auto)
    RefreshValues();
  else
    LoadSystemDefaultLocalSettings();
}

void TMyLocalSettingsInfo::SetLocalSettingsMode(TLocalSettingsMode mode) {
  // Switching to manual mode keeps the values already held.
  FLocalSettingsMode = mode;
  if (mode == LSMode_Auto) RefreshValues();
}

void TMyLocalSettingsInfo::RefreshValues() {
  if (FLocalSettingsMode == LSMode_Auto) Take(GetUserActualFormatSettings());
}

void TMyLocalSettingsInfo::LoadSystemDefaultLocalSettings() { Take(TLocaleFormatSettings{}); }

void TMyLocalSettingsInfo::Take(const TLocaleFormatSettings& s) {
  FDateFormat = s.DateFormat;
  FTimeFormat = s.TimeFormat;
  FDecimalSeparator = s.DecimalSeparator;
  FListItemSeparator = s.ListItemSeparator;
  FDateSeparator = s.DateSeparator;
  FTimeSeparator = s.TimeSeparator;
}

TLocaleFormatSettings TMyLocalSettingsInfo::FormatSettingsFromLocaleInfo(std::string_view radix,
                                                                         std::string_view dateFormat,
                                                                         std::string_view timeFormat) {
  TLocaleFormatSettings s;
  // A radix longer than one byte, or one outside the decimal set, leaves the fallback ','.
  if (radix.size() == 1 && IsValidDecimalSeparator(radix[0])) s.DecimalSeparator = radix[0];
  // The list separator is chosen to differ from the decimal one: ',' gives ';', and any other
  // decimal separator gives ','.
  s.ListItemSeparator = s.DecimalSeparator == ',' ? ';' : ',';
  std::string format;
  // A locale format that cannot be converted, or that fails the letter test, keeps the fallback
  // format. `format` is reused for the time format.
  if (DateFormatFromLocale(dateFormat, format) && IsValidDateFormat(format)) s.DateFormat = format;
  if (TimeFormatFromLocale(timeFormat, format) && IsValidTimeFormat(format)) s.TimeFormat = format;
  // The separators come from the formats actually chosen, so they always agree with them.
  s.DateSeparator = SeparatorOf(s.DateFormat, '.');
  s.TimeSeparator = SeparatorOf(s.TimeFormat, ':');
  return s;
}

TLocaleFormatSettings TMyLocalSettingsInfo::GetUserActualFormatSettings(const char* name) {
  // A locale object of our own: the process locale stays as it is.
  locale_t locale = ::newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, name ? name : "", static_cast<locale_t>(nullptr));
  // A locale that cannot be opened gives the fallback values.
  if (locale == static_cast<locale_t>(nullptr)) return TLocaleFormatSettings{};
  // The nl_langinfo_l texts belong to the locale object. They are used inside this call, which
  // copies what it keeps, before freelocale releases them.
  const TLocaleFormatSettings s = FormatSettingsFromLocaleInfo(
      ::nl_langinfo_l(RADIXCHAR, locale), ::nl_langinfo_l(D_FMT, locale), ::nl_langinfo_l(T_FMT, locale));
  ::freelocale(locale);
  return s;
}

bool TMyLocalSettingsInfo::IsValidDecimalSeparator(char c) { return In(kDecimalSeparators, c); }
bool TMyLocalSettingsInfo::IsValidListItemSeparator(char c) { return In(kListSeparators, c); }
bool TMyLocalSettingsInfo::IsValidDateOrTimeSeparator(char c) { return In(kDateTimeSeparators, c); }
bool TMyLocalSettingsInfo::IsValidDateFormat(std::string_view format) { return MadeOf(format, "ymd"); }
bool TMyLocalSettingsInfo::IsValidTimeFormat(std::string_view format) { return MadeOf(format, "hms"); }

namespace {
template <class T, class V>
bool SetChecked(TLocalSettingsMode mode, bool valid, T& field, const V& value) {
  if (mode != LSMode_Manual || !valid) return false;
  // T(value) builds a std::string from a string_view or copies a char. On refusal the field keeps
  // its old value.
  field = T(value);
  return true;
}
}  // namespace

bool TMyLocalSettingsInfo::SetDateFormat(std::string_view f) {
  return SetChecked(FLocalSettingsMode, IsValidDateFormat(f), FDateFormat, f);
}
bool TMyLocalSettingsInfo::SetTimeFormat(std::string_view f) {
  return SetChecked(FLocalSettingsMode, IsValidTimeFormat(f), FTimeFormat, f);
}
bool TMyLocalSettingsInfo::SetDecimalSeparator(char c) {
  return SetChecked(FLocalSettingsMode, IsValidDecimalSeparator(c), FDecimalSeparator, c);
}
bool TMyLocalSettingsInfo::SetListItemSeparator(char c) {
  return SetChecked(FLocalSettingsMode, IsValidListItemSeparator(c), FListItemSeparator, c);
}
bool TMyLocalSettingsInfo::SetDateSeparator(char c) {
  return SetChecked(FLocalSettingsMode, IsValidDateOrTimeSeparator(c), FDateSeparator, c);
}
bool TMyLocalSettingsInfo::SetTimeSeparator(char c) {
  return SetChecked(FLocalSettingsMode, IsValidDateOrTimeSeparator(c), FTimeSeparator, c);
}

void TMyLocalSettingsInfo::Assign(const TMyLocalSettingsInfo& source) {
  // The setters work only in manual mode, so the mode is switched first. The source's own mode is
  // not copied.
  FLocalSettingsMode = LSMode_Manual;
  SetDateFormat(source.FDateFormat);
  SetTimeFormat(source.FTimeFormat);
  SetDecimalSeparator(source.FDecimalSeparator);
  SetListItemSeparator(source.FListItemSeparator);
  SetDateSeparator(source.FDateSeparator);
  SetTimeSeparator(source.FTimeSeparator);
}

void TMyLocalSettingsInfo::GetSettingsInXMLNode(pugi::xml_node node) const {
  // Each temporary string lives to the end of its full expression, which covers the attribute
  // assignment.
  const auto one = [](char c) { return std::string(1, c); };
  node.append_attribute("DecimalSeparator") = one(FDecimalSeparator).c_str();
  node.append_attribute("ListItemSeparator") = one(FListItemSeparator).c_str();
  node.append_attribute("DateFormat") = FDateFormat.c_str();
  node.append_attribute("DateSeparator") = one(FDateSeparator).c_str();
  node.append_attribute("TimeFormat") = FTimeFormat.c_str();
  node.append_attribute("TimeSeparator") = one(FTimeSeparator).c_str();
}

bool TMyLocalSettingsInfo::LoadSettingsFromXMLNode(const pugi::xml_node& node) {
  if (!node) return false;
  // The mode is set before the setters are called, because they refuse in automatic mode. If a
  // later check returns false, the values already set stay in place.
  FLocalSettingsMode = LSMode_Manual;
  // pugixml gives "" for a missing attribute, so a missing value reaches the empty tests below.
  // Only the first character of a separator attribute is used.
  const std::string_view decimal = node.attribute("DecimalSeparator").as_string();
  const std::string_view list = node.attribute("ListItemSeparator").as_string();
  const std::string_view date = node.attribute("DateFormat").as_string();
  const std::string_view time = node.attribute("TimeFormat").as_string();
  if (decimal.empty() || !SetDecimalSeparator(decimal[0])) return false;
  if (list.empty() || !SetListItemSeparator(list[0])) return false;
  if (!SetDateFormat(date) || !SetTimeFormat(time)) return false;
  const std::string_view dateSep = node.attribute("DateSeparator").as_string();
  const std::string_view timeSep = node.attribute("TimeSeparator").as_string();
  // An unusable separator is not a failure: it is derived from the format instead, as
  // FormatSettingsFromLocaleInfo does.
  if (dateSep.empty() || !SetDateSeparator(dateSep[0])) FDateSeparator = SeparatorOf(FDateFormat, '.');
  if (timeSep.empty() || !SetTimeSeparator(timeSep[0])) FTimeSeparator = SeparatorOf(FTimeFormat, ':');
  return true;
}

std::string TMyLocalSettingsInfo::FormatDate(const TDateTimeParts& date) const {
  return FormatDateByPattern(date, FDateFormat);
}
std::string TMyLocalSettingsInfo::FormatTime(const TDateTimeParts& time) const {
  return FormatTimeByPattern(time, FTimeFormat);
}
bool TMyLocalSettingsInfo::ParseDate(std::string_view text, TDateTimeParts& out) const {
  return ParseDateByPattern(text, FDateFormat, out);
}
bool TMyLocalSettingsInfo::ParseTime(std::string_view text, TDateTimeParts& out) const {
  return ParseTimeByPattern(text, FTimeFormat, out);
}
