#pragma once
// Dates and times in the program's format letters, as file headers carry them: a date format made
// of Y, M, D (either case) and separators ("yyyy.mm.dd"), a time format made of H, M, S, the
// separators and the marker "AMPM" ("h:mm:ss"). One letter prints without padding, two or more
// with two digits; a year of three or more letters prints four digits, else two.
#include "core/clock.h"

#include <string>
#include <string_view>

std::string FormatDateByPattern(const TDateTimeParts& date, std::string_view pattern);
std::string FormatTimeByPattern(const TDateTimeParts& time, std::string_view pattern);
// Reads a date (year, month, day) or a time (hour, minute, second) written with `pattern`; the
// other fields of `out` are left alone. False when the text does not follow the pattern or is not
// a real date or time.
bool ParseDateByPattern(std::string_view text, std::string_view pattern, TDateTimeParts& out);
bool ParseTimeByPattern(std::string_view text, std::string_view pattern, TDateTimeParts& out);

// The program's format of a C-library date or time format ("%d.%m.%Y" → "dd.mm.yyyy",
// "%I:%M:%S %p" → "hh:mm:ss AMPM"); false when it uses a conversion the program has no letter for.
bool DateFormatFromLocale(std::string_view localeFormat, std::string& out);
bool TimeFormatFromLocale(std::string_view localeFormat, std::string& out);
