#pragma once
// The local number and date settings a file is written with, so that the number and date texts in
// the file describe themselves: decimal and list separators, date and time formats with their
// separators. In automatic mode they come from the user's locale (read without touching the
// process locale); in manual mode they are set explicitly, for example from a file's header, and
// the setters refuse values outside the sets a file may carry.
#include "core/clock.h"

#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

enum TLocalSettingsMode { LSMode_Auto, LSMode_Manual };

// What a locale says, in the program's terms.
struct TLocaleFormatSettings {
  std::string DateFormat = "yyyy.mm.dd";
  std::string TimeFormat = "h:mm:ss";
  char DecimalSeparator = ',';
  char ListItemSeparator = ';';
  char DateSeparator = '.';
  char TimeSeparator = ':';
};

class TMyLocalSettingsInfo {
public:
  explicit TMyLocalSettingsInfo(TLocalSettingsMode mode = LSMode_Auto);

  TLocalSettingsMode LocalSettingsMode() const { return FLocalSettingsMode; }
  // Switching to automatic mode reloads the values from the locale.
  void SetLocalSettingsMode(TLocalSettingsMode mode);

  // Automatic mode: reloads the values from the user's locale.
  void RefreshValues();
  // The fixed fallback values ("yyyy.mm.dd", "h:mm:ss", ",", ";", ".", ":").
  void LoadSystemDefaultLocalSettings();
  // The settings of the locale `name` ("" = the user's, from the environment); the fallback
  // values where the locale cannot be opened or uses a format the program cannot write.
  static TLocaleFormatSettings GetUserActualFormatSettings(const char* name = "");
  // The program's settings for a locale's radix character and date and time formats.
  static TLocaleFormatSettings FormatSettingsFromLocaleInfo(std::string_view radix, std::string_view dateFormat,
                                                            std::string_view timeFormat);

  const std::string& DateFormat() const { return FDateFormat; }
  const std::string& TimeFormat() const { return FTimeFormat; }
  char DecimalSeparator() const { return FDecimalSeparator; }
  char ListItemSeparator() const { return FListItemSeparator; }
  char DateSeparator() const { return FDateSeparator; }
  char TimeSeparator() const { return FTimeSeparator; }

  // Manual mode only; a value outside its set is refused (false) and the old one kept.
  bool SetDateFormat(std::string_view format);
  bool SetTimeFormat(std::string_view format);
  bool SetDecimalSeparator(char c);
  bool SetListItemSeparator(char c);
  bool SetDateSeparator(char c);
  bool SetTimeSeparator(char c);
  // Takes every value (manual mode; values outside their sets are refused one by one).
  void Assign(const TMyLocalSettingsInfo& source);

  static bool IsValidDecimalSeparator(char c);
  static bool IsValidListItemSeparator(char c);
  static bool IsValidDateOrTimeSeparator(char c);
  static bool IsValidDateFormat(std::string_view format);
  static bool IsValidTimeFormat(std::string_view format);

  // The "LocalSettings" attributes of a file header.
  void GetSettingsInXMLNode(pugi::xml_node node) const;
  // Reads them (switching to manual mode); false when the node is missing or its separators and
  // formats cannot be read. A missing date or time separator is taken from the format.
  bool LoadSettingsFromXMLNode(const pugi::xml_node& node);

  std::string FormatDate(const TDateTimeParts& date) const;
  std::string FormatTime(const TDateTimeParts& time) const;
  bool ParseDate(std::string_view text, TDateTimeParts& out) const;
  bool ParseTime(std::string_view text, TDateTimeParts& out) const;

private:
  void Take(const TLocaleFormatSettings& settings);

  TLocalSettingsMode FLocalSettingsMode;
  std::string FDateFormat;
  std::string FTimeFormat;
  char FDecimalSeparator = ',';
  char FListItemSeparator = ';';
  char FDateSeparator = '.';
  char FTimeSeparator = ':';
};
