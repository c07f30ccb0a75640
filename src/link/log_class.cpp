/*
 * Maps a log class name to its class: the name is upper-cased byte by byte and compared with a
 * fixed table, so "retry" gives LogClass_Retry and any other name LogClass_None.
 */
#include "link/log_class.h"

#include <cctype>
#include <string>
#include <utility>

LogClass_Type LogClassByName(std::string_view className) {
  std::string upper(className);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static constexpr std::pair<std::string_view, LogClass_Type> names[] = {
      {"STX", LogClass_STX},         {"FERR", LogClass_FERR},       {"ERR", LogClass_ERR},
      {"ACK", LogClass_ACK},         {"RETRY", LogClass_Retry},     {"FAILURE", LogClass_Failure},
      {"WARNING", LogClass_Warning}};
  for (const auto& [name, type] : names)
    if (upper == name) return type;
  return LogClass_None;
}
