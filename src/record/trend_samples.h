#pragma once
// The samples of a trend since it was last cleared: one time stamp (local wall-clock time, whole
// seconds) and one value per series. The chart draws them and the recorder writes them.
#include <cstdint>
#include <vector>

#include "core/clock.h"

// Seconds since 1970-01-01 00:00:00 of the same (local) clock, and back.
std::int64_t CivilSeconds(const TDateTimeParts& time);
TDateTimeParts CivilTime(std::int64_t seconds);

class TTrendSamples {
public:
  explicit TTrendSamples(int seriesCount = 0) : FValues(static_cast<std::size_t>(seriesCount)) {}

  int SeriesCount() const { return static_cast<int>(FValues.size()); }
  void SetSeriesCount(int count) { FValues.resize(static_cast<std::size_t>(count)); }
  int Count() const { return static_cast<int>(FTimes.size()); }
  bool Empty() const { return FTimes.empty(); }

  // One value per series (missing ones are 0, extra ones ignored).
  void Add(std::int64_t time, const std::vector<float>& values);
  void Clear();
  // No samples could be taken for a while (the line was lost): the next sample starts a new run,
  // which the chart does not join to the one before.
  void MarkGap();
  // The samples that start a run after a gap, in order.
  const std::vector<int>& RunStarts() const { return FRunStarts; }
  void Reserve(std::size_t count);

  std::int64_t Time(int index) const { return FTimes[static_cast<std::size_t>(index)]; }
  float Value(int series, int index) const { return FValues[static_cast<std::size_t>(series)][static_cast<std::size_t>(index)]; }
  const std::vector<std::int64_t>& Times() const { return FTimes; }
  const std::vector<float>& Values(int series) const { return FValues[static_cast<std::size_t>(series)]; }

private:
  std::vector<std::int64_t> FTimes;
  std::vector<std::vector<float>> FValues;
  std::vector<int> FRunStarts;
};
