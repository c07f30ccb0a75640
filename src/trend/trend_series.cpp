/*
 * Draws one series' column of the shared samples as a QCustomPlot plottable without copying them.
 * SamplesChanged keeps a cache of the lowest and highest value of each full block of kBlock
 * samples. MinMax combines those blocks with single samples at the edges, and both getValueRange
 * and the thinned drawing use it. draw culls to the visible time range and breaks the line where a
 * new run of samples starts. Above two samples per pixel column it reduces each column to four
 * points, and markers and value labels appear only when the points stand far enough apart.
 */
#include "trend/trend_series.h"

#include <algorithm>
#include <cmath>

TTrendSeries::TTrendSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, const TTrendSamples& samples, int series)
    : QCPAbstractPlottable(keyAxis, valueAxis), FSamples(samples), FSeries(series) {
  setSelectable(QCP::stNone);
  SamplesChanged();
}

void TTrendSeries::SamplesChanged() {
  const int full = Count() / kBlock;
  // Only full blocks are cached, and the partial tail is read sample by sample; a cache larger
  // than the number of full blocks means the samples shrank, so it is rebuilt from the start.
  if (static_cast<int>(FBlocks.size()) > full) FBlocks.clear();  // cleared (or fewer samples)
  for (int b = static_cast<int>(FBlocks.size()); b < full; ++b) {
    float lowest = NAN, highest = NAN;
    for (int i = b * kBlock; i < (b + 1) * kBlock; ++i) {
      const float v = Value(i);
      if (std::isnan(v)) continue;
      // Comparisons with NaN are false, so the first finite value sets both ends; NaN samples are
      // skipped, and an all-NaN block stays (NaN, NaN), which take in MinMax ignores.
      if (!(v >= lowest)) lowest = v;
      if (!(v <= highest)) highest = v;
    }
    FBlocks.emplace_back(lowest, highest);
  }
}

bool TTrendSeries::MinMax(int from, int to, float& lowest, float& highest) const {
  lowest = highest = NAN;
  auto take = [&](float low, float high) {
    if (!std::isnan(low) && !(low >= lowest)) lowest = low;
    if (!std::isnan(high) && !(high <= highest)) highest = high;
  };
  // The range is clamped to the samples, and `to` is exclusive.
  from = std::max(from, 0);
  to = std::min(to, Count());
  // Single samples are taken until `from` reaches a block boundary that has a cached block and a
  // whole block still fits before `to`.
  while (from < to && (from % kBlock != 0 || from / kBlock >= static_cast<int>(FBlocks.size()) || to - from < kBlock)) {
    take(Value(from), Value(from));
    ++from;
  }
  // Whole cached blocks come next, then the loop after this one takes the remainder one sample at
  // a time.
  while (to - from >= kBlock && from / kBlock < static_cast<int>(FBlocks.size())) {
    const auto& block = FBlocks[static_cast<std::size_t>(from / kBlock)];
    take(block.first, block.second);
    from += kBlock;
  }
  for (; from < to; ++from) take(Value(from), Value(from));
  // This is false when the range holds no finite value, which includes an empty range.
  return !std::isnan(lowest);
}

int TTrendSeries::IndexAt(double key) const {
  const std::vector<std::int64_t>& times = FSamples.Times();
  // This returns the first index whose time is not before `key`, or Count() when there is none;
  // the binary search needs the times in ascending order.
  return static_cast<int>(std::lower_bound(times.begin(), times.end(), key,
                                           [](std::int64_t t, double k) { return static_cast<double>(t) < k; }) -
                          times.begin());
}

QCPRange TTrendSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  foundRange = !(Count() == 0);
  if (!foundRange) return {};
  // These are the first and last sample times, which again relies on ascending order.
  return QCPRange(static_cast<double>(FSamples.Times().front()), static_cast<double>(FSamples.Times().back()));
}

QCPRange TTrendSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange& inKeyRange) const {
  int from = 0, to = Count();
  // A default range means the whole series.
  if (inKeyRange != QCPRange()) {
    from = IndexAt(inKeyRange.lower);
    // nextafter keeps samples that lie exactly on the upper edge: times 10, 11 and 12 with a range
    // of 10 … 11 give indices 0 to 2, that is the samples at 10 and 11.
    to = IndexAt(std::nextafter(inKeyRange.upper, HUGE_VAL));
  }
  float lowest = 0, highest = 0;
  foundRange = MinMax(from, to, lowest, highest);
  return foundRange ? QCPRange(lowest, highest) : QCPRange();
}

void TTrendSeries::draw(QCPPainter* painter) {
  // The counters are reset first, so an early return leaves them at zero.
  FDrawn = FDrawnRuns = 0;
  QCPAxis* keys = mKeyAxis.data();
  QCPAxis* values = mValueAxis.data();
  const int count = Count();
  if (!keys || !values || count == 0 || mPen.style() == Qt::NoPen) return;
  const QCPRange range = keys->range();
  // One sample beyond each edge, so the line runs to the border.
  const int first = std::max(IndexAt(range.lower) - 1, 0);
  const int last = std::min(IndexAt(std::nextafter(range.upper, HUGE_VAL)) + 1, count);
  if (first >= last) return;
  const QRect area = keys->axisRect()->rect();
  const int columns = std::max(area.width(), 1);
  auto point = [&](double key, float value) { return QPointF(keys->coordToPixel(key), values->coordToPixel(value)); };

  QVector<QPointF> line;
  // Where each polyline starts in `line`: a sample that starts a run after a gap starts a new one.
  std::vector<int> runs{0};
  const std::vector<int>& starts = FSamples.RunStarts();
  // Run starts at or before `first` are skipped, because the line starts there anyway.
  auto nextStart = std::upper_bound(starts.begin(), starts.end(), first);
  // Passes the run starts up to `index`; the line breaks before it when one of them is `index`.
  auto passGap = [&](int index) {
    bool gap = false;
    for (; nextStart != starts.end() && *nextStart <= index; ++nextStart) gap |= *nextStart == index;
    // A break is recorded only when points were added since the last one, so consecutive breaks or
    // a leading one make no empty polyline.
    if (gap && line.size() > runs.back()) runs.push_back(line.size());
  };
  // Thinning starts above two samples per pixel column.
  const bool thinned = last - first > 2 * columns;
  if (!thinned) {
    line.reserve(last - first);
    for (int i = first; i < last; ++i) {
      passGap(i);
      if (!std::isnan(Value(i))) line.append(point(static_cast<double>(FSamples.Time(i)), Value(i)));
    }
  } else {
    // Per pixel column: its first, lowest, highest and last value, at the column's position.
    line.reserve(4 * columns + 2);
    int i = first;
    for (int x = area.left(); x <= area.right() + 1 && i < last; ++x) {
      // The column takes the samples before the key of the next pixel, and a column with none is
      // skipped.
      const int end = std::min(IndexAt(keys->pixelToCoord(x + 1)), last);
      if (end <= i) continue;
      // A gap inside one column is narrower than a pixel: only one before a column breaks the line.
      passGap(i);
      float lowest = 0, highest = 0;
      // The four points of a column (first, lowest, highest and last) keep its full vertical
      // extent and join it to its neighbours.
      if (MinMax(i, end, lowest, highest)) {
        const double px = x;
        auto add = [&](float v) {
          if (!std::isnan(v)) line.append(QPointF(px, values->coordToPixel(v)));
        };
        add(Value(i));
        add(lowest);
        add(highest);
        add(Value(end - 1));
      }
      i = end;
    }
  }
  FDrawn = line.size();
  applyDefaultAntialiasingHint(painter);
  // A thinned series is a run of vertical strokes, one per pixel column: smoothing their edges
  // shows nothing and costs most of the redraw.
  if (thinned) painter->setAntialiasing(false);
  painter->setPen(mPen);
  painter->setBrush(Qt::NoBrush);
  runs.push_back(line.size());
  for (std::size_t r = 0; r + 1 < runs.size(); ++r) {
    if (runs[r + 1] <= runs[r]) continue;
    painter->drawPolyline(line.constData() + runs[r], runs[r + 1] - runs[r]);
    ++FDrawnRuns;
  }
  // Point markers and value labels only where the points stand apart.
  const bool apart = (last - first) * std::max(FScatter.size(), 4.0) <= columns;
  if (!FScatter.isNone() && apart) {
    applyScattersAntialiasingHint(painter);
    FScatter.applyTo(painter, mPen);
    for (const QPointF& p : line) FScatter.drawShape(painter, p);
  }
  if (FMarks && apart && (last - first) * 40 <= columns) {
    const QFontMetrics metrics(painter->font());
    for (int i = first; i < last; ++i) {
      if (std::isnan(Value(i))) continue;
      // Up to three decimals, without trailing zeros.
      QString text = QString::number(Value(i), 'f', 3);
      while (text.contains('.') && (text.endsWith('0') || text.endsWith('.'))) text.chop(1);
      const QPointF at = point(static_cast<double>(FSamples.Time(i)), Value(i));
      QRectF box = metrics.boundingRect(text).adjusted(-3, -1, 3, 1);
      // The label box sits one box height above its point.
      box.moveCenter(at - QPointF(0, box.height()));
      painter->setPen(mPen.color());
      painter->setBrush(QColor(255, 255, 225));
      painter->drawRoundedRect(box, 3, 3);
      painter->drawText(box, Qt::AlignCenter, text);
    }
  }
}

void TTrendSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  applyDefaultAntialiasingHint(painter);
  painter->setPen(mPen);
  painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
  if (!FScatter.isNone()) {
    applyScattersAntialiasingHint(painter);
    QCPScatterStyle icon = FScatter;
    // The marker is shrunk to the icon's height so that it fits the legend row.
    icon.setSize(std::min(icon.size(), rect.height()));
    icon.applyTo(painter, mPen);
    icon.drawShape(painter, rect.center());
  }
}
