/*
 * Keeps the echo map's look (title, colours, curve or bars, noise) in one ini section and draws an
 * echo map from a holder on a QCustomPlot chart. SetEchoMapHolder links the chart to the holder's
 * refresh events. Each of those events, as well as SetLook and the offset mode, rebuilds the whole
 * picture through Redraw from the result of DrawEchoMap. Redraw removes its own items (labels,
 * mark lines and texts) before making new ones and sets both axis ranges again, so it also undoes
 * any zoom or pan.
 */
#include "windows/echo_map_chart.h"

#include "core/ini_file.h"

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
QColor ColourFrom(const IniFile& ini, const char* key, const QColor& fallback) {
  // The current colour, written as a hex ARGB name, is the default, so a missing key keeps it; a
  // colour string that does not parse also falls back.
  const QColor colour(QString::fromStdString(ini.ReadString(TEchoMapLook::kSection, key, fallback.name(QColor::HexArgb).toStdString())));
  return colour.isValid() ? colour : fallback;
}
}  // namespace

void TEchoMapLook::Read(const std::string& fileName) {
  IniFile ini(fileName);
  // An empty name or a file that does not load leaves every field as it was.
  if (fileName.empty() || !ini.Load()) return;
  Title = Q(ini.ReadString(kSection, "Title", Title.toStdString()));
  Echo = ColourFrom(ini, "EchoColour", Echo);
  SelectedEcho = ColourFrom(ini, "SelectedEchoColour", SelectedEcho);
  Noise = ColourFrom(ini, "NoiseColour", Noise);
  Curve = ini.ReadBool(kSection, "Curve", Curve);
  ShowNoise = ini.ReadBool(kSection, "ShowNoise", ShowNoise);
}

bool TEchoMapLook::Write(const std::string& fileName) const {
  if (fileName.empty()) return false;
  IniFile ini(fileName);
  ini.Load();  // a missing file is written new; the other sections stay as they are
  ini.WriteString(kSection, "Title", Title.toStdString());
  ini.WriteString(kSection, "EchoColour", Echo.name(QColor::HexArgb).toStdString());
  ini.WriteString(kSection, "SelectedEchoColour", SelectedEcho.name(QColor::HexArgb).toStdString());
  ini.WriteString(kSection, "NoiseColour", Noise.name(QColor::HexArgb).toStdString());
  ini.WriteBool(kSection, "Curve", Curve);
  ini.WriteBool(kSection, "ShowNoise", ShowNoise);
  return ini.Save();
}

EchoMapChart::EchoMapChart(QWidget* parent) : QCustomPlot(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Adds a row above the axis rect to hold the title element.
  plotLayout()->insertRow(0);
  FTitle = new QCPTextElement(this, FLook.Title, QFont(font().family(), 11, QFont::Bold));
  plotLayout()->addElement(0, 0, FTitle);
  xAxis->setLabel(Q(FDrawing.DistanceTitle));
  yAxis->setLabel(tr("Amplitude [dB]"));
  FEcho = new QCPBars(xAxis, yAxis);
  FEcho->setName(tr("Echo"));
  FSelected = new QCPBars(xAxis, yAxis);
  FSelected->setName(tr("Selected Echo"));
  FCurve = addGraph(xAxis, yAxis);
  FCurve->setName(tr("Echo"));
  FNoise = new QCPItemRect(this);
  FNoise->setPen(Qt::NoPen);
  // On the background layer, the noise rectangle lies under the bars and the graph.
  FNoise->setLayer(QStringLiteral("background"));
  setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  // Dragging and wheel zoom act on distance only; the amplitude range is set by Redraw.
  axisRect()->setRangeDrag(Qt::Horizontal);
  axisRect()->setRangeZoom(Qt::Horizontal);
  SetLook(FLook);
}

// Unregisters the link so the holder does not call back into a destroyed chart.
EchoMapChart::~EchoMapChart() { SetEchoMapHolder(nullptr); }

void EchoMapChart::SetEchoMapHolder(TEchoMapHolder* map) {
  // The old link is unregistered before it is freed, so the old holder keeps no pointer to it.
  if (FEchoMapHolder && FLinksEchoMapHolder) FEchoMapHolder->UnRegisterLink(FLinksEchoMapHolder.get());
  FLinksEchoMapHolder.reset();
  FEchoMapHolder = map;
  if (map) {
    FLinksEchoMapHolder = std::make_unique<TEchomapEventsLink>();
    FLinksEchoMapHolder->OnClearRefreshFlag = [this](TEchoMapHolder*) { Redraw(); };
    FLinksEchoMapHolder->OnParamInfoChanged = [this](TEchoMapHolder* sender, int) {
      // A parameter change redraws only when the holder has a table.
      if (sender->GetTableSize() > 0) Redraw();
    };
    map->RegisterLink(FLinksEchoMapHolder.get());
  }
  Redraw();
}

void EchoMapChart::SetLook(const TEchoMapLook& look) {
  FLook = look;
  FTitle->setText(look.Title);
  FEcho->setBrush(look.Echo);
  FEcho->setPen(QPen(look.Echo.darker(130)));
  FSelected->setBrush(look.SelectedEcho);
  FSelected->setPen(QPen(look.SelectedEcho.darker(130)));
  FCurve->setPen(QPen(look.Echo, 2));
  FNoise->setBrush(look.Noise);
  Redraw();
}

void EchoMapChart::SetEchoOffsetingModeOn(bool on) {
  FEchoOffsetingModeOn = on;
  Redraw();
}

void EchoMapChart::Redraw() {
  ++FRedraws;
  TEchoMapDrawOptions options;
  options.OffsetingModeOn = FEchoOffsetingModeOn;
  options.ShowNoise = FLook.ShowNoise;
  options.AmplitudeAxisInverted = yAxis->rangeReversed();
  // Without a holder an empty drawing is used, so the chart clears.
  FDrawing = FEchoMapHolder ? DrawEchoMap(*FEchoMapHolder, options) : TEchoMapDrawing{};
  // Removes the labels and marks of the last redraw; removeItem deletes each one, so FMarks must
  // be cleared next.
  for (QCPAbstractItem* item : FMarks) removeItem(item);
  FMarks.clear();

  QVector<double> x, y, peakX, peakY;
  for (const TEchoMapDrawing::Bar& bar : FDrawing.Bars) {
    (bar.SelectedPeak ? peakX : x).push_back(bar.Distance);
    (bar.SelectedPeak ? peakY : y).push_back(bar.Amplitude);
  }
  // The bar width is 1/200 of the distance range or one distance step, whichever is wider: a range
  // of 40 with a step of 0.1 gives a width of 0.2.
  const double width = std::max(FDrawing.DistanceMax / 200.0, FDrawing.DistanceStep);
  FEcho->setWidth(width);
  FSelected->setWidth(width);
  FEcho->setBaseValue(FDrawing.BarBase);
  FSelected->setBaseValue(FDrawing.BarBase);
  // In curve mode the plain bars are emptied and drawn as the graph instead, while the selected
  // peak stays a bar.
  FEcho->setData(FLook.Curve ? QVector<double>() : x, FLook.Curve ? QVector<double>() : y);
  FSelected->setData(peakX, peakY);
  QVector<double> cx, cy;
  if (FLook.Curve)
    for (const TEchoMapDrawing::Bar& bar : FDrawing.Bars) cx.push_back(bar.Distance), cy.push_back(bar.Amplitude);
  FCurve->setData(cx, cy);
  FCurve->setVisible(FLook.Curve);

  // Labels: the selected peak always, the others while they fit.
  const bool allLabels = FDrawing.Bars.size() <= 16;
  // With 16 bars or fewer every label shows; from 17 bars on only the selected peak's label shows.
  // Empty and single-space labels are never drawn.
  for (const TEchoMapDrawing::Bar& bar : FDrawing.Bars) {
    if (bar.Label.empty() || bar.Label == " " || (!allLabels && !bar.SelectedPeak)) continue;
    auto* label = new QCPItemText(this);
    label->position->setCoords(bar.Distance, bar.Amplitude);
    label->setPositionAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    label->setText(Q(bar.Label));
    label->setFont(QFont(font().family(), 7, bar.SelectedPeak ? QFont::Bold : QFont::Normal));
    label->setColor(bar.SelectedPeak ? FLook.SelectedEcho.darker(120) : QColor(40, 40, 40));
    FMarks.push_back(label);
  }
  FNoise->setVisible(FDrawing.Noise);
  if (FDrawing.Noise) {
    FNoise->topLeft->setCoords(0, FDrawing.NoiseTop);
    // The noise area spans from distance 0 to NoiseRight and from the bar base up to NoiseTop.
    FNoise->bottomRight->setCoords(FDrawing.NoiseRight, FDrawing.BarBase);
  }
  // One counter per axis stacks the mark texts: the n-th mark of axis 0 sits at 0.02 + 0.12·n of
  // the rect height, and the n-th mark of axis 1 at 0.55 + 0.12·n.
  int markRow[2] = {0, 0};
  for (const TEchoMapDrawing::Mark& mark : FDrawing.Marks) {
    auto* line = new QCPItemStraightLine(this);
    // Only x matters here: a straight line through (Position, 0) and (Position, 1) is vertical
    // across the whole plot.
    line->point1->setCoords(mark.Position, 0);
    line->point2->setCoords(mark.Position, 1);
    line->setPen(mark.Axis == 0 ? QPen(QColor(30, 80, 220), 2, Qt::DashDotDotLine) : QPen(QColor(220, 40, 40), 2));
    auto* text = new QCPItemText(this);
    text->position->setTypeX(QCPItemPosition::ptPlotCoords);
    text->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    // Distance marks at the top, current output marks lower down, so their texts stay apart.
    text->position->setCoords(mark.Position, (mark.Axis == 0 ? 0.02 : 0.55) + 0.12 * markRow[mark.Axis]++);
    text->setPositionAlignment(Qt::AlignTop | Qt::AlignLeft);
    text->setPadding(QMargins(4, 0, 0, 0));
    text->setText(Q(mark.Text));
    text->setFont(QFont(font().family(), 8, QFont::Bold));
    text->setColor(line->pen().color());
    FMarks.push_back(line);
    FMarks.push_back(text);
  }
  xAxis->setLabel(Q(FDrawing.DistanceTitle));
  xAxis->setRange(0, FDrawing.DistanceMax);
  // The span is at least 1, so a flat map still gets a range; 5% is added below and 60% above, so
  // amplitudes from -60 to 0 give an axis from -63 to 36.
  const double span = std::max(1.0, FDrawing.AmplitudeMax - FDrawing.AmplitudeMin);
  yAxis->setRange(FDrawing.AmplitudeMin - 0.05 * span, FDrawing.AmplitudeMax + 0.6 * span);
  // Queued, so several changes within one event cycle lead to a single replot.
  replot(QCustomPlot::rpQueuedReplot);
}

void EchoMapChart::ZoomBy(double factor) {
  xAxis->scaleRange(factor, xAxis->range().center());
  replot(QCustomPlot::rpQueuedReplot);
}

void EchoMapChart::ZoomIn() { ZoomBy(1 / 1.05); }

// Zooming out happens only while the left edge is above 0.
void EchoMapChart::ZoomOut() {
  if (xAxis->range().lower > 0) ZoomBy(1.05);
}

// Redraw sets the axis ranges again, which undoes both zoom and pan.
void EchoMapChart::ResetZoom() { Redraw(); }

void EchoMapChart::keyPressEvent(QKeyEvent* event) {
  // The arrow keys pan by 1% of the shown distance range.
  const double step = xAxis->range().size() / 100;
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Plus: ZoomIn(); return;
    case Qt::Key_PageDown:
    case Qt::Key_Minus: ZoomOut(); return;
    case Qt::Key_Home: ResetZoom(); return;
    case Qt::Key_Left:
      // With Alt held, the arrow keys are left to QCustomPlot's own key handling.
      if (!(event->modifiers() & Qt::AltModifier)) {
        xAxis->moveRange(-step);
        replot(QCustomPlot::rpQueuedReplot);
        return;
      }
      break;
    case Qt::Key_Right:
      if (!(event->modifiers() & Qt::AltModifier)) {
        xAxis->moveRange(step);
        replot(QCustomPlot::rpQueuedReplot);
        return;
      }
      break;
    default: break;
  }
  QCustomPlot::keyPressEvent(event);
}
