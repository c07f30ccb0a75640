/*
 * Tests TMyLocalSettingsInfo. They check how C-library locale formats become the program's date
 * and time letters and separators, and that reading a locale leaves the process locale unchanged.
 * They also check which characters and patterns the manual setters accept, and the XML attribute
 * round trip. The date and time pattern formatter and parser are tested as well.
 */
#include "data/files/date_time_pattern.h"
#include "data/files/local_settings_info.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <clocale>
#include <cstring>

namespace {

TEST(LocalSettings, LocaleFormatsMapToTheProgramsLetters) {
  struct Case {
    const char *radix, *date, *time;
    const char *dateFormat, *timeFormat;
    char decimal, list, dateSep, timeSep;
  };
  const Case cases[] = {
      {",", "%d.%m.%Y", "%H:%M:%S", "dd.mm.yyyy", "hh:mm:ss", ',', ';', '.', ':'},
      {".", "%m/%d/%y", "%I:%M:%S %p", "mm/dd/yy", "hh:mm:ss AMPM", '.', ',', '/', ':'},
      {".", "%D", "%T", "mm/dd/yy", "hh:mm:ss", '.', ',', '/', ':'},
      // A format the program has no letters for falls back to the fixed one.
      {",", "%Y-%m-%d", "%Hh%M", "yyyy.mm.dd", "h:mm:ss", ',', ';', '.', ':'},
      {"\xC2\xB7", "%a %d %b", "%X", "yyyy.mm.dd", "h:mm:ss", ',', ';', '.', ':'},
  };
  // The last case shows that a radix other than ',' or '.' also falls back to ',' and ';'.
  for (const Case& c : cases) {
    const TLocaleFormatSettings s = TMyLocalSettingsInfo::FormatSettingsFromLocaleInfo(c.radix, c.date, c.time);
    EXPECT_EQ(c.dateFormat, s.DateFormat) << c.date;
    EXPECT_EQ(c.timeFormat, s.TimeFormat) << c.time;
    EXPECT_EQ(c.decimal, s.DecimalSeparator) << c.radix;
    EXPECT_EQ(c.list, s.ListItemSeparator) << c.radix;
    EXPECT_EQ(c.dateSep, s.DateSeparator) << c.date;
    EXPECT_EQ(c.timeSep, s.TimeSeparator) << c.time;
  }
}

TEST(LocalSettings, ReadingTheUsersLocaleLeavesTheProcessLocaleAlone) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // The "C" locale gives a decimal point, comma lists, mm/dd/yy and a 24-hour time.
  const TLocaleFormatSettings c = TMyLocalSettingsInfo::GetUserActualFormatSettings("C");
  EXPECT_EQ('.', c.DecimalSeparator);
  EXPECT_EQ(',', c.ListItemSeparator);
  EXPECT_EQ("mm/dd/yy", c.DateFormat);
  EXPECT_EQ("hh:mm:ss", c.TimeFormat);
  // A locale that does not exist gives the fallback values.
  const TLocaleFormatSettings none = TMyLocalSettingsInfo::GetUserActualFormatSettings("xx_NOWHERE.UTF-8");
  EXPECT_EQ(',', none.DecimalSeparator);
  EXPECT_EQ("yyyy.mm.dd", none.DateFormat);
  // A default-constructed object is built too, and the process locale must still equal the one
  // read at the start.
  TMyLocalSettingsInfo automatic;
  EXPECT_EQ(before, std::setlocale(LC_ALL, nullptr));
}

// Through member pointers, each setter must accept every character of good and refuse every
// character of bad, keeping the earlier value.
TEST(LocalSettings, ManualSettersRefuseValuesOutsideTheirSets) {
  TMyLocalSettingsInfo s(LSMode_Manual);
  struct Case {
    bool (TMyLocalSettingsInfo::*set)(char);
    char (TMyLocalSettingsInfo::*get)() const;
    const char *good, *bad;
  };
  const Case cases[] = {
      {&TMyLocalSettingsInfo::SetDecimalSeparator, &TMyLocalSettingsInfo::DecimalSeparator, ",.;", "x:/ "},
      {&TMyLocalSettingsInfo::SetListItemSeparator, &TMyLocalSettingsInfo::ListItemSeparator, ",.;\\/:", "x| \t"},
      {&TMyLocalSettingsInfo::SetDateSeparator, &TMyLocalSettingsInfo::DateSeparator, ".,;\\/: ", "-x|"},
      {&TMyLocalSettingsInfo::SetTimeSeparator, &TMyLocalSettingsInfo::TimeSeparator, ".,;\\/: ", "-x|"},
  };
  for (const Case& c : cases) {
    for (const char* g = c.good; *g; ++g) EXPECT_TRUE((s.*c.set)(*g)) << *g;
    const char kept = (s.*c.get)();
    for (const char* b = c.bad; *b; ++b) {
      EXPECT_FALSE((s.*c.set)(*b)) << *b;
      EXPECT_EQ(kept, (s.*c.get)());
    }
  }
  // Date patterns accept upper-case letters but refuse '-' as a separator and time letters. Time
  // patterns must be non-empty and use the AMPM marker exactly.
  EXPECT_TRUE(s.SetDateFormat("DD/MM/YYYY"));
  EXPECT_FALSE(s.SetDateFormat("dd-mm-yyyy"));
  EXPECT_FALSE(s.SetDateFormat("hh.mm"));
  EXPECT_EQ("DD/MM/YYYY", s.DateFormat());
  EXPECT_TRUE(s.SetTimeFormat("hh:mm:ss AMPM"));
  EXPECT_FALSE(s.SetTimeFormat("hh:mm:ss PM"));
  EXPECT_FALSE(s.SetTimeFormat(""));
  EXPECT_EQ("hh:mm:ss AMPM", s.TimeFormat());

  // In automatic mode the setters refuse any change, so the locale-derived value stays.
  TMyLocalSettingsInfo automatic(LSMode_Auto);
  const char before = automatic.DecimalSeparator();
  EXPECT_FALSE(automatic.SetDecimalSeparator(before == ',' ? '.' : ','));
  EXPECT_EQ(before, automatic.DecimalSeparator());
}

// GetSettingsInXMLNode writes attributes on the given node, and LoadSettingsFromXMLNode reads them
// back.
TEST(LocalSettings, XmlNodeRoundTripAndMissingSeparators) {
  TMyLocalSettingsInfo s(LSMode_Manual);
  s.SetDecimalSeparator('.');
  s.SetListItemSeparator(',');
  s.SetDateFormat("dd/mm/yyyy");
  s.SetDateSeparator('/');
  s.SetTimeFormat("hh.mm.ss");
  s.SetTimeSeparator('.');
  pugi::xml_document doc;
  s.GetSettingsInXMLNode(doc.append_child("LocalSettings"));
  TMyLocalSettingsInfo back(LSMode_Manual);
  ASSERT_TRUE(back.LoadSettingsFromXMLNode(doc.child("LocalSettings")));
  EXPECT_EQ('.', back.DecimalSeparator());
  EXPECT_EQ(',', back.ListItemSeparator());
  EXPECT_EQ("dd/mm/yyyy", back.DateFormat());
  EXPECT_EQ('.', back.TimeSeparator());

  // Without separator attributes, loading takes '/' from the date pattern and '.' from the time
  // pattern.
  doc.child("LocalSettings").remove_attribute("DateSeparator");
  doc.child("LocalSettings").remove_attribute("TimeSeparator");
  TMyLocalSettingsInfo derived(LSMode_Manual);
  ASSERT_TRUE(derived.LoadSettingsFromXMLNode(doc.child("LocalSettings")));
  EXPECT_EQ('/', derived.DateSeparator());
  EXPECT_EQ('.', derived.TimeSeparator());

  // An invalid decimal separator, or an empty node, makes loading fail.
  doc.child("LocalSettings").attribute("DecimalSeparator") = "x";
  EXPECT_FALSE(TMyLocalSettingsInfo(LSMode_Manual).LoadSettingsFromXMLNode(doc.child("LocalSettings")));
  EXPECT_FALSE(TMyLocalSettingsInfo(LSMode_Manual).LoadSettingsFromXMLNode(pugi::xml_node()));
}

// Each case formats fixed parts with a pattern and parses the text back. Single letters print
// without leading zeros, and AMPM prints hour 14 as 02 PM.
TEST(DateTimePattern, FormatsAndParsesBack) {
  const TDateTimeParts t{2026, 3, 7, 14, 5, 9};
  struct Case {
    const char* pattern;
    const char* text;
    bool date;
  };
  const Case cases[] = {{"yyyy.mm.dd", "2026.03.07", true}, {"d/m/yy", "7/3/26", true},
                        {"MM/DD/YYYY", "03/07/2026", true}, {"h:mm:ss", "14:05:09", false},
                        {"hh:mm:ss AMPM", "02:05:09 PM", false}, {"hh.mm", "14.05", false}};
  for (const Case& c : cases) {
    TDateTimeParts back{0, 0, 0};
    if (c.date) {
      EXPECT_EQ(c.text, FormatDateByPattern(t, c.pattern));
      ASSERT_TRUE(ParseDateByPattern(c.text, c.pattern, back)) << c.pattern;
      EXPECT_EQ(t.Year, back.Year);
      EXPECT_EQ(t.Month, back.Month);
      EXPECT_EQ(t.Day, back.Day);
    } else {
      EXPECT_EQ(c.text, FormatTimeByPattern(t, c.pattern));
      ASSERT_TRUE(ParseTimeByPattern(c.text, c.pattern, back)) << c.pattern;
      EXPECT_EQ(t.Hour, back.Hour);
      EXPECT_EQ(t.Minute, back.Minute);
    }
  }
  // Parsing refuses an impossible day (30 February), a different separator, trailing text, hour
  // 25, and an hour past 12 followed by PM.
  TDateTimeParts out{0, 0, 0};
  EXPECT_FALSE(ParseDateByPattern("2026.02.30", "yyyy.mm.dd", out));
  EXPECT_FALSE(ParseDateByPattern("2026-03-07", "yyyy.mm.dd", out));
  EXPECT_FALSE(ParseDateByPattern("2026.03.07x", "yyyy.mm.dd", out));
  EXPECT_FALSE(ParseTimeByPattern("25:00:00", "h:mm:ss", out));
  EXPECT_FALSE(ParseTimeByPattern("13:00 PM", "hh:mm AMPM", out));
}

}  // namespace
