#pragma once
// The chart of a trend window: PV on the left axis, the loop current on the right axis (fixed
// 0 … 22 mA), the family's series on extra vertical axes, time on a date-time bottom axis, and a
// legend whose entries switch their series on and off. Long series are thinned to the pixels
// they cover (TTrendSeries, drawn straight from the samples) and redraws are held to at most ten
// a second.
#include <QElapsedTimer>
#include <QRubberBand>
#include <QTimer>
#include <qcustomplot.h>

#include <map>
#include <vector>

#include "record/trend_model.h"
#include "record/trend_samples.h"
#include "trend/trend_series.h"

// A Windows colour value ($00BBGGRR) as a QColor.
QColor ColourFromWindowsValue(std::uint32_t value);

class TTrendChart : public QCustomPlot {
  Q_OBJECT
public:
  static constexpr int kMinReplotIntervalMs = 100;
  static inline const char* const kTitle = "Measured values - Trend Diagram";

  // `samples` (the window's) are drawn as they are; they must outlive the chart.
  TTrendChart(const TTrendModel& model, const TTrendSamples& samples, QWidget* parent = nullptr);

  int SeriesCount() const { return static_cast<int>(FSeries.size()); }
  TTrendSeries* Series(int index) const { return FSeries[static_cast<std::size_t>(index)]; }
  // The vertical axis series `index` is drawn against.
  QCPAxis* SeriesAxis(int index) const;
  const std::vector<QCPAxis*>& ExtraAxes() const { return FExtraAxes; }

  // Samples from `from` on were added (earlier ones are already drawn).
  void SamplesAdded(int from);
  // The samples were cleared.
  void ClearSamples();
  bool SeriesShown(int index) const;
  void SetSeriesShown(int index, bool shown);
  // The series' axis title gets the unit (see TitleWithUnit).
  void SetSeriesUnit(int index, const std::string& unit);
  // The time axis follows the newest sample, keeping its visible width.
  void SetAutoScroll(bool on);
  bool AutoScroll() const { return FAutoScroll; }
  // Fits every axis to the data once (and ends a zoom: value axes follow the data again).
  void FitAll();

  // Zoom: the time axis is scaled by `factor` around its centre (above 1 zooms in), and each
  // extra axis of a shown series narrows (zooming in) or widens its range by 5 % at each end.
  void ZoomBy(double factor);
  // Zoom to a rectangle of the plot area (pixels): the time axis and every shown vertical axis
  // take the range that the rectangle covers on them.
  void ZoomToRect(const QRect& pixels);
  // While zoomed, the value axes keep their ranges as new samples come.
  bool Zoomed() const { return FZoomed; }
  // Scrolls the time axis by `pixels` (positive: to later times).
  void ScrollTimeBy(double pixels);

  // Scaling of a vertical axis as the diagram settings see it: automatic (fitted to the data at
  // each sample) or fixed at each end.
  struct TAxisScaling {
    bool Automatic = true, AutomaticMinimum = true, AutomaticMaximum = true;
  };
  TAxisScaling& Scaling(QCPAxis* axis) { return FScaling[axis]; }
  // The vertical axes in the diagram settings' order: left (if visible), right (if visible),
  // then the extra axes. Their IDs: 101 left, 102 right, else the extra axis' index.
  std::vector<std::pair<int, QCPAxis*>> VerticalAxes() const;
  // Series titles without the legend's check mark.
  const QString& SeriesTitle(int index) const { return FTitles[static_cast<std::size_t>(index)]; }
  QCPTextElement* TitleElement() const { return FTitle; }

  // The chart's colours that the diagram settings edit besides title, axes and series: the
  // plot area's gradient (no middle colour: an invalid one), the sub gradient behind the whole
  // chart, and the legend's gradient (unless it is transparent).
  struct TLook {
    QColor BackStart = Qt::white, BackMiddle, BackEnd = Qt::white;
    QColor SubColour = Qt::white;
    bool SubVisible = true;
    QColor LegendStart = Qt::white, LegendMiddle, LegendEnd = Qt::white;
    bool LegendTransparent = false;
  };
  const TLook& Look() const { return FLook; }
  void SetLook(const TLook& look);

  // Asks for a redraw; several asks within kMinReplotIntervalMs become one.
  void RequestReplot();
  int ReplotCount() const { return FReplots; }

signals:
  void SeriesVisibilityChanged(int index, bool shown);

protected:
  // Mouse: the left button draws the zoom rectangle, the middle button scrolls the time axis,
  // the wheel zooms the time axis.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void DoReplot();
  void RefreshLegendText(int index);
  void RescaleValueAxes();

  TLook FLook;
  std::map<QCPAxis*, TAxisScaling> FScaling;
  QCPTextElement* FTitle = nullptr;
  const TTrendSamples& FSamples;
  std::vector<TTrendSeries*> FSeries;
  std::vector<QString> FTitles;
  std::vector<QCPAxis*> FExtraAxes;
  std::vector<int> FSeriesAxis;  // model axis index per series
  QTimer FReplotTimer;
  QElapsedTimer FSinceReplot;
  bool FAutoScroll = false;
  bool FZoomed = false;
  int FReplots = 0;
  // The mouse gesture under way.
  enum class TDrag { None, ZoomRect, Scroll } FDrag = TDrag::None;
  QPoint FDragStart, FDragLast;
  QRubberBand* FRubberBand = nullptr;
};
