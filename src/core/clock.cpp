/*
 * Supplies the local date and time through a replaceable function, and checks calendar dates.
 */
#include "core/clock.h"

#include <chrono>
#include <ctime>

namespace {
// A function-local static: one override shared by every caller, created on first use.
std::function<TDateTimeParts()>& Override() {
  static std::function<TDateTimeParts()> clock;
  return clock;
}
}  // namespace

TDateTimeParts LocalNow() {
  if (Override()) return Override()();
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  TDateTimeParts p;
  p.Year = tm.tm_year + 1900;
  p.Month = tm.tm_mon + 1;
  p.Day = tm.tm_mday;
  p.Hour = tm.tm_hour;
  p.Minute = tm.tm_min;
  p.Second = tm.tm_sec;
  // Milliseconds come from the epoch count: 1234567 ms gives 567.
  p.Millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return p;
}

void SetLocalClockForTesting(std::function<TDateTimeParts()> clock) { Override() = std::move(clock); }

bool IsValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Leap years of the Gregorian rule: 2000 is one, 1900 is not, so a 29th day of month 2 is valid
  // only in the first.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + ((month == 2 && leap) ? 1 : 0);
}
