#pragma once
// One series of a trend chart, drawn straight from the trend's samples (no copy: the sample's time
// is the key, the series' value the value), so a stored sample costs its 8 bytes of time and 4
// bytes per series, once. Long series are thinned to what each pixel column shows (its first,
// lowest, highest and last value); the lowest and highest value of every block of kBlock samples
// are kept aside, so a redraw looks at a few blocks per column and costs about the same for a
// week of samples as for an hour.
#include <qcustomplot.h>

#include <utility>
#include <vector>

#include "record/trend_samples.h"

class TTrendSeries : public QCPAbstractPlottable {
public:
  static constexpr int kBlock = 64;

  TTrendSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, const TTrendSamples& samples, int series);

  // Samples were added (at the end) or all removed: the block summary follows.
  void SamplesChanged();
  int DrawnCount() const { return FDrawn; }
  // Polylines of the last redraw: one per run of samples shown (a gap ends a run).
  int DrawnRuns() const { return FDrawnRuns; }

  void setScatterStyle(const QCPScatterStyle& style) { FScatter = style; }
  const QCPScatterStyle& scatterStyle() const { return FScatter; }
  // Value labels at the points (drawn where the points stand apart).
  void SetMarks(bool on) { FMarks = on; }
  bool Marks() const { return FMarks; }

  // Lowest and highest value of the samples [from, to); false when there is none (NaN skipped).
  bool MinMax(int from, int to, float& lowest, float& highest) const;

  double selectTest(const QPointF&, bool, QVariant* = nullptr) const override { return -1; }
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                         const QCPRange& inKeyRange = QCPRange()) const override;

protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
  // Index of the first sample at or after `key`.
  int IndexAt(double key) const;
  float Value(int index) const { return FSamples.Value(FSeries, index); }
  // Samples of this series (none when the samples hold fewer series).
  int Count() const { return FSeries < FSamples.SeriesCount() ? FSamples.Count() : 0; }

  const TTrendSamples& FSamples;
  int FSeries;
  QCPScatterStyle FScatter;
  bool FMarks = false;
  std::vector<std::pair<float, float>> FBlocks;  // lowest and highest value of each full block
  int FDrawn = 0;                                // points of the last redraw
  int FDrawnRuns = 0;
};
