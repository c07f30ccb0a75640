/*
 * Converts local civil dates to seconds since 1970 and back, and stores the trend as parallel
 * vectors: time stamps, per-series values, and the indexes where runs restart.
 */
#include "record/trend_samples.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years start in March so that a leap day ends the year. For 1970-01-01, y becomes 1969, era 4,
  // yoe 369, doy 306 and doe 135080, and 4·146097 + 135080 − 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

}  // namespace

std::int64_t CivilSeconds(const TDateTimeParts& t) {
  return DaysFromCivil(t.Year, static_cast<unsigned>(t.Month), static_cast<unsigned>(t.Day)) * 86400 +
         t.Hour * 3600 + t.Minute * 60 + t.Second;
}

TDateTimeParts CivilTime(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division truncates toward zero, so a negative rest moves to the day before: −1 gives day −1
  // and rest 86399, which is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  TDateTimeParts t;
  CivilFromDays(days, t.Year, t.Month, t.Day);
  t.Hour = static_cast<int>(rest / 3600);
  t.Minute = static_cast<int>(rest / 60 % 60);
  t.Second = static_cast<int>(rest % 60);
  return t;
}

void TTrendSamples::Add(std::int64_t time, const std::vector<float>& values) {
  FTimes.push_back(time);
  // Each series grows by exactly one value, so every vector keeps Count() entries.
  for (std::size_t s = 0; s < FValues.size(); ++s) FValues[s].push_back(s < values.size() ? values[s] : 0.0f);
}

void TTrendSamples::MarkGap() {
  // A gap is ignored before the first sample and when a run already starts at Count(), so repeated
  // gaps add only one entry.
  if (!FTimes.empty() && (FRunStarts.empty() || FRunStarts.back() < Count())) FRunStarts.push_back(Count());
}

void TTrendSamples::Clear() {
  FRunStarts.clear();
  FTimes.clear();
  for (auto& series : FValues) series.clear();
}

void TTrendSamples::Reserve(std::size_t count) {
  FTimes.reserve(count);
  for (auto& series : FValues) series.reserve(count);
}
