// The trend chart with long recordings: a replot of five series of two million samples each on
// an offscreen 1200 x 600 chart (the series thinned to the pixels they cover), appending one
// sample to such a chart, and the memory each stored sample takes (sample store + chart).
#include <benchmark/benchmark.h>


#include <cmath>
#include <fstream>
#include <unistd.h>

#include "record/trend_model.h"
#include "record/trend_samples.h"
#include "trend/trend_chart.h"

namespace {

constexpr int kSeries = 5;
constexpr int kSamples = 2'000'000;
constexpr std::int64_t kStart = 1797000000;

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

void Fill(TTrendSamples& samples, int count) {
  samples.Reserve(static_cast<std::size_t>(count));
  std::vector<float> values(kSeries);
  // 64-bit arithmetic: with an int, i * 7919 overflows from i = 271 183 on, and the compiler may
  // then drop the loop's end test (it did: the fill never ended and took all memory).
  for (std::int64_t i = 0; i < count; ++i) {
    for (int s = 0; s < kSeries; ++s)
      values[static_cast<std::size_t>(s)] = static_cast<float>(5.0 + s + 3.0 * std::sin(static_cast<double>(i) / (900.0 + 100 * s)) +
                                                               0.01 * static_cast<double>((i * 7919 + s * 104729) % 200 - 100));
    samples.Add(kStart + i, values);
  }
}

struct LongChart {
  LongChart() : model(CreateTrendModel("THARTGenTrendWindow")), samples(kSeries), chart(*model, samples) {
    for (int s = 0; s < kSeries; ++s) chart.SetSeriesShown(s, true);
    chart.setGeometry(0, 0, 1200, 600);
    chart.show();
    const long before = ResidentBytes();
    Fill(samples, kSamples);
    chart.SamplesAdded(0);
    bytesPerSample = static_cast<double>(ResidentBytes() - before) / kSamples;
    chart.replot(QCustomPlot::rpImmediateRefresh);
  }
  std::unique_ptr<TTrendModel> model;
  TTrendSamples samples;
  TTrendChart chart;
  double bytesPerSample = 0;
};

// Made once and never freed: a widget must not outlive the application, which main() ends.
LongChart& Chart() {
  static LongChart* chart = new LongChart;
  return *chart;
}

void BM_Replot5Series2MSamples(benchmark::State& state) {
  LongChart& c = Chart();
  for (auto _ : state) c.chart.replot(QCustomPlot::rpImmediateRefresh);
  state.counters["samples_per_series"] = kSamples;
  state.counters["bytes_per_sample"] = c.bytesPerSample;
  state.counters["store_bytes_per_sample"] = sizeof(std::int64_t) + kSeries * sizeof(float);
  state.counters["chart_bytes_per_sample"] = kSeries * 2.0 * sizeof(float) / TTrendSeries::kBlock;
}
BENCHMARK(BM_Replot5Series2MSamples)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One polling turn's worth of work on a long chart: the new sample appended and the chart redrawn.
void BM_AppendOneSampleAndReplot(benchmark::State& state) {
  LongChart& c = Chart();
  std::vector<float> values(kSeries, 5.0f);
  for (auto _ : state) {
    c.samples.Add(kStart + c.samples.Count(), values);
    c.chart.SamplesAdded(c.samples.Count() - 1);
    c.chart.replot(QCustomPlot::rpImmediateRefresh);
  }
}
BENCHMARK(BM_AppendOneSampleAndReplot)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
