#pragma once
// Local wall-clock date and time, behind a seam so tests can fix "now".
#include <functional>

struct TDateTimeParts {
  int Year = 1900, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
  bool operator==(const TDateTimeParts&) const = default;
};

// Current local date and time (or what a test installed).
TDateTimeParts LocalNow();
// Replaces the clock; an empty function restores the system clock.
void SetLocalClockForTesting(std::function<TDateTimeParts()> clock);
// Whether year/month/day form a real calendar date.
bool IsValidDate(int year, int month, int day);
