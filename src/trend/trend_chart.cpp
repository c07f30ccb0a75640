/*
 * Builds and drives the trend chart on top of QCustomPlot. The constructor lays out the title, the
 * axes, one TTrendSeries per model series and a legend below the plot, and later calls keep the
 * view in step with the shared samples. SamplesAdded moves or fits the time axis, then refits the
 * value axes according to their TAxisScaling entries unless a zoom is active. ZoomBy, ZoomToRect
 * and the mouse gestures set FZoomed, and only FitAll clears it. Every change ends in
 * RequestReplot, which merges redraws through a single-shot timer so DoReplot runs at most once
 * per kMinReplotIntervalMs.
 */
#include "trend/trend_chart.h"

#include <algorithm>

// The low byte is red, the next one green and the third blue; the top byte is dropped, so
// 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor ColourFromWindowsValue(std::uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF), static_cast<int>((value >> 16) & 0xFF));
}

namespace {

// Colours the axis's label, line, ticks and tick labels in the definition's colour and makes the
// label bold; a fixed range is set only for a non-automatic axis, and an automatic one is left to
// RescaleValueAxes.
void StyleExtraAxis(QCPAxis* axis, const TTrendAxisDef& def) {
  const QColor colour = ColourFromWindowsValue(def.Colour);
  axis->setLabel(QString::fromStdString(def.Caption));
  QFont bold = axis->labelFont();
  bold.setBold(true);
  axis->setLabelFont(bold);
  axis->setLabelColor(colour);
  axis->setBasePen(QPen(colour));
  axis->setTickPen(QPen(colour));
  axis->setSubTickPen(QPen(colour));
  axis->setTickLabelColor(colour);
  if (!def.Automatic) axis->setRange(def.Minimum, def.Maximum);
}

QBrush Gradient(const QColor& start, const QColor& middle, const QColor& end) {
  // ObjectMode makes 0 … 1 span the filled object's height, so the gradient runs from top to
  // bottom whatever the rectangle's size; a middle stop is added only when the middle colour is
  // valid.
  QLinearGradient gradient(0, 0, 0, 1);
  gradient.setCoordinateMode(QGradient::ObjectMode);
  gradient.setColorAt(0, start);
  if (middle.isValid()) gradient.setColorAt(0.5, middle);
  gradient.setColorAt(1, end);
  return QBrush(gradient);
}

}  // namespace

void TTrendChart::SetLook(const TLook& look) {
  FLook = look;
  axisRect()->setBackground(Gradient(look.BackStart, look.BackMiddle, look.BackEnd));
  setBackground(look.SubVisible ? QBrush(look.SubColour) : QBrush(palette().color(QPalette::Window)));
  legend->setBrush(look.LegendTransparent ? QBrush(Qt::NoBrush)
                                          : Gradient(look.LegendStart, look.LegendMiddle, look.LegendEnd));
  RequestReplot();
}

TTrendChart::TTrendChart(const TTrendModel& model, const TTrendSamples& samples, QWidget* parent)
    : QCustomPlot(parent), FSamples(samples) {
  setNoAntialiasingOnDrag(true);
  setPlottingHint(QCP::phFastPolylines, true);

  // Row 0 is inserted above the axis rect for the title; the legend later goes into row 2, below
  // the plot.
  plotLayout()->insertRow(0);
  FTitle = new QCPTextElement(this, tr(kTitle), QFont(font().family(), 11, QFont::Bold));
  plotLayout()->addElement(0, 0, FTitle);

  auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
  ticker->setDateTimeFormat("h:mm:ss");
  ticker->setDateTimeSpec(Qt::UTC);  // sample times are local wall-clock seconds already
  xAxis->setTicker(ticker);
  xAxis->setLabel(tr("Elapsed Time"));
  yAxis->setLabel("PV");
  yAxis2->setVisible(true);
  yAxis2->setLabel(tr("Current"));
  yAxis2->setRange(0.0, 22.0);
  // All three flags false mark the current axis as fixed at both ends, so RescaleValueAxes never
  // changes its 0 … 22 range.
  FScaling[yAxis2] = {false, false, false};

  for (const TTrendAxisDef& def : model.ExtraAxes()) {
    QCPAxis* axis = axisRect()->addAxis(def.RightSide ? QCPAxis::atRight : QCPAxis::atLeft);
    StyleExtraAxis(axis, def);
    // An automatic extra axis gets no entry, and RescaleValueAxes reads a missing entry as the
    // all-automatic default.
    if (!def.Automatic) FScaling[axis] = {false, false, false};
    axis->setVisible(false);  // shown while a shown series uses it
    FExtraAxes.push_back(axis);
  }

  for (const TTrendSeriesDef& def : model.Series()) {
    // The model's axis index picks the axis: kTrendRightAxis gives the current axis, zero or more
    // gives an extra axis in model order, and any other negative value gives the PV axis.
    QCPAxis* valueAxis = def.Axis == kTrendRightAxis ? yAxis2 : def.Axis >= 0 ? FExtraAxes[static_cast<std::size_t>(def.Axis)] : yAxis;
    // SeriesCount() is taken before the push, so the n-th series reads column n of the samples.
    auto* graph = new TTrendSeries(xAxis, valueAxis, FSamples, SeriesCount());
    graph->setPen(QPen(ColourFromWindowsValue(def.Colour), 1));
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDiamond, 4));
    FSeries.push_back(graph);
    FTitles.push_back(QString::fromStdString(def.Title));
    FSeriesAxis.push_back(def.Axis);
    graph->setVisible(def.Shown);
    if (def.Axis >= 0 && def.Shown) FExtraAxes[static_cast<std::size_t>(def.Axis)]->setVisible(true);
    RefreshLegendText(SeriesCount() - 1);
  }
  // Colours of PV and current as the form defines them.
  FSeries[0]->setPen(QPen(Qt::red, 1));
  FSeries[1]->setPen(QPen(QColor(0, 128, 0), 1));

  legend->setVisible(true);
  QCPLayoutGrid* below = new QCPLayoutGrid;
  plotLayout()->addElement(2, 0, below);
  below->setMargins(QMargins(5, 0, 5, 5));
  below->addElement(0, 0, legend);
  legend->setFillOrder(QCPLegend::foColumnsFirst);
  // The tiny stretch factor keeps the legend's row at its minimum height and leaves the rest of
  // the space to the plot.
  plotLayout()->setRowStretchFactor(2, 0.001);
  connect(this, &QCustomPlot::legendClick, this, [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) {
    // Only clicks on a series' entry count; the clicked plottable is matched to its index and
    // toggled through SetSeriesShown, so the axes, the legend text and the signal stay in step.
    if (auto* entry = qobject_cast<QCPPlottableLegendItem*>(item))
      for (int i = 0; i < SeriesCount(); ++i)
        if (entry->plottable() == FSeries[static_cast<std::size_t>(i)]) SetSeriesShown(i, !SeriesShown(i));
  });

  // The wheel zooms the time axis; dragging is handled here (rectangle zoom, middle-button scroll).
  setInteractions(QCP::iRangeZoom);
  axisRect()->setRangeZoom(Qt::Horizontal);

  FReplotTimer.setSingleShot(true);
  connect(&FReplotTimer, &QTimer::timeout, this, &TTrendChart::DoReplot);
  FSinceReplot.start();
  SetLook(FLook);
}

QCPAxis* TTrendChart::SeriesAxis(int index) const { return FSeries[static_cast<std::size_t>(index)]->valueAxis(); }

void TTrendChart::RefreshLegendText(int index) {
  const bool shown = SeriesShown(index);
  // A ballot box with or without a check mark goes in front of the plain title kept in FTitles.
  FSeries[static_cast<std::size_t>(index)]->setName((shown ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ")) +
                                                     FTitles[static_cast<std::size_t>(index)]);
}

bool TTrendChart::SeriesShown(int index) const { return FSeries[static_cast<std::size_t>(index)]->visible(); }

void TTrendChart::SetSeriesShown(int index, bool shown) {
  // An unknown index or an unchanged state returns before anything is touched, so
  // SeriesVisibilityChanged is emitted only for a real change.
  if (index < 0 || index >= SeriesCount() || SeriesShown(index) == shown) return;
  FSeries[static_cast<std::size_t>(index)]->setVisible(shown);
  RefreshLegendText(index);
  // An extra axis shows while one of its series shows.
  for (std::size_t a = 0; a < FExtraAxes.size(); ++a) {
    bool used = false;
    // This is recomputed over all series, because several series may share one extra axis.
    for (int s = 0; s < SeriesCount(); ++s) used |= FSeriesAxis[static_cast<std::size_t>(s)] == static_cast<int>(a) && SeriesShown(s);
    FExtraAxes[a]->setVisible(used);
  }
  emit SeriesVisibilityChanged(index, shown);
  RequestReplot();
}

void TTrendChart::SetSeriesUnit(int index, const std::string& unit) {
  if (index < 0 || index >= SeriesCount()) return;
  QCPAxis* axis = SeriesAxis(index);
  const std::string title = TitleWithUnit(axis->label().toStdString(), unit);
  if (title != axis->label().toStdString()) axis->setLabel(QString::fromStdString(title));
}

void TTrendChart::SamplesAdded(int from) {
  const TTrendSamples& samples = FSamples;
  const int count = samples.Count();
  if (from >= count) return;
  // This is the time of the newest sample already drawn, or 0 when the samples start fresh.
  const double lastBefore = from > 0 ? static_cast<double>(samples.Time(from - 1)) : 0.0;
  for (TTrendSeries* series : FSeries) series->SamplesChanged();
  if (FAutoScroll) {
    const double width = xAxis->range().size();
    const double max = static_cast<double>(samples.Time(count - 1)) + 1.0;
    // The visible width is kept and the right edge sits one second past the newest sample: a width
    // of 60 and a newest time of 200 give 141 … 201.
    xAxis->setRange(max - width, max);
  } else if (from == 0 || xAxis->range().upper <= lastBefore + 1.0) {
    // Following the data while the newest point is in view.
    xAxis->rescale();
    // The one second of padding is what the lastBefore + 1.0 test recognises next time: a view
    // ending at 101 with the previous newest sample at 100 follows the data, while one scrolled
    // back to end at 80 stays put.
    xAxis->setRange(xAxis->range().lower, xAxis->range().upper + 1.0);
  }
  RescaleValueAxes();
  RequestReplot();
}

std::vector<std::pair<int, QCPAxis*>> TTrendChart::VerticalAxes() const {
  std::vector<std::pair<int, QCPAxis*>> axes;
  if (yAxis->visible()) axes.emplace_back(101, yAxis);
  if (yAxis2->visible()) axes.emplace_back(102, yAxis2);
  for (std::size_t i = 0; i < FExtraAxes.size(); ++i) axes.emplace_back(static_cast<int>(i), FExtraAxes[i]);
  return axes;
}

void TTrendChart::RescaleValueAxes() {
  // While zoomed, no value axis is refitted, so a zoom survives new samples until FitAll.
  if (FZoomed) return;
  std::vector<QCPAxis*> axes{yAxis, yAxis2};
  axes.insert(axes.end(), FExtraAxes.begin(), FExtraAxes.end());
  for (QCPAxis* axis : axes) {
    // An axis without an entry counts as fully automatic.
    const TAxisScaling scaling = FScaling.count(axis) ? FScaling.at(axis) : TAxisScaling{};
    // An axis fixed at both ends is never touched.
    if (!scaling.Automatic && !scaling.AutomaticMinimum && !scaling.AutomaticMaximum) continue;
    const QCPRange fixed = axis->range();
    // This fits the axis to the visible series drawn on it; the old range was saved first so that
    // a fixed end can be put back.
    axis->rescale(true);
    QCPRange fitted = axis->range();
    if (!scaling.Automatic) {
      if (!scaling.AutomaticMinimum) fitted.lower = fixed.lower;
      if (!scaling.AutomaticMaximum) fitted.upper = fixed.upper;
    }
    // A flat range is opened by half a unit on each side: if every value is 4, the range becomes
    // 3.5 … 4.5.
    if (fitted.lower == fitted.upper) fitted = QCPRange(fitted.lower - 0.5, fitted.upper + 0.5);
    axis->setRange(fitted);
  }
}

void TTrendChart::ClearSamples() {
  for (TTrendSeries* series : FSeries) series->SamplesChanged();
  RequestReplot();
}

void TTrendChart::SetAutoScroll(bool on) {
  FAutoScroll = on;
  if (!on) FitAll();
}

void TTrendChart::FitAll() {
  FZoomed = false;
  xAxis->rescale();
  RescaleValueAxes();
  RequestReplot();
}

void TTrendChart::ZoomBy(double factor) {
  if (factor <= 0) return;
  // The range is scaled by 1 / factor, so a factor of 2 halves the visible time span around its
  // centre.
  xAxis->scaleRange(1.0 / factor, xAxis->range().center());
  // 5 % of the range off (or onto) each end.
  const double extraFactor = factor > 1.0 ? 0.9 : factor < 1.0 ? 1.1 : 1.0;
  // Only visible extra axes change: 0.9 takes 5 % off each end when zooming in and 1.1 adds 5 %
  // when zooming out, while the PV and current axes keep their ranges.
  for (QCPAxis* axis : FExtraAxes)
    if (axis->visible()) axis->scaleRange(extraFactor, axis->range().center());
  FZoomed = true;
  RequestReplot();
}

void TTrendChart::ZoomToRect(const QRect& pixels) {
  const QRect area = pixels.normalized();
  // A rectangle less than two pixels wide or high, such as a plain click, zooms nothing.
  if (area.width() < 2 || area.height() < 2) return;
  xAxis->setRange(xAxis->pixelToCoord(area.left()), xAxis->pixelToCoord(area.right()));
  for (const auto& [id, axis] : VerticalAxes()) {
    if (!axis->visible()) continue;
    // Pixel rows grow downwards, so the bottom edge gives the lower value.
    axis->setRange(QCPRange(axis->pixelToCoord(area.bottom()), axis->pixelToCoord(area.top())));
  }
  FZoomed = true;
  RequestReplot();
}

void TTrendChart::ScrollTimeBy(double pixels) {
  // This is the time per pixel over the plot width; the floor of 1 keeps a zero-width rect from
  // dividing by zero.
  const double perPixel = xAxis->range().size() / std::max(1, axisRect()->width());
  xAxis->moveRange(pixels * perPixel);
  RequestReplot();
}

void TTrendChart::mousePressEvent(QMouseEvent* event) {
  // Only presses inside the plot area start a gesture; others, such as those on the axes or the
  // legend, go to QCustomPlot, which keeps legend clicks working.
  const bool inPlot = axisRect()->rect().contains(event->pos());
  if (inPlot && (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)) {
    FDrag = event->button() == Qt::LeftButton ? TDrag::ZoomRect : TDrag::Scroll;
    FDragStart = FDragLast = event->pos();
    if (FDrag == TDrag::ZoomRect) {
      if (!FRubberBand) FRubberBand = new QRubberBand(QRubberBand::Rectangle, this);
      FRubberBand->setGeometry(QRect(FDragStart, QSize()));
      FRubberBand->show();
    }
    event->accept();
    return;
  }
  QCustomPlot::mousePressEvent(event);
}

void TTrendChart::mouseMoveEvent(QMouseEvent* event) {
  if (FDrag == TDrag::ZoomRect) {
    FRubberBand->setGeometry(QRect(FDragStart, event->pos()).normalized());
  } else if (FDrag == TDrag::Scroll) {
    // The trend follows the mouse: dragging to the right shows earlier times.
    ScrollTimeBy(FDragLast.x() - event->pos().x());
    // Each move scrolls by the step since the last event, not since the press.
    FDragLast = event->pos();
  } else {
    QCustomPlot::mouseMoveEvent(event);
  }
}

void TTrendChart::mouseReleaseEvent(QMouseEvent* event) {
  if (FDrag == TDrag::None) return QCustomPlot::mouseReleaseEvent(event);
  if (FDrag == TDrag::ZoomRect) {
    FRubberBand->hide();
    // The rectangle is clipped to the plot area before it is turned into axis ranges.
    ZoomToRect(QRect(FDragStart, event->pos()).intersected(axisRect()->rect()));
  }
  FDrag = TDrag::None;
  event->accept();
}

void TTrendChart::RequestReplot() {
  if (FReplotTimer.isActive()) return;
  const qint64 since = FSinceReplot.elapsed();
  // The wait covers the rest of the interval since the last redraw: 30 ms since the last one gives
  // a 70 ms wait, and 150 ms gives 0, which means a redraw on the next event loop turn.
  FReplotTimer.start(since >= kMinReplotIntervalMs ? 0 : static_cast<int>(kMinReplotIntervalMs - since));
}

void TTrendChart::DoReplot() {
  FSinceReplot.restart();
  ++FReplots;
  replot(QCustomPlot::rpQueuedRefresh);
}
