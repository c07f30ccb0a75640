#pragma once
// "Echo map": the chart of an echo map, drawn with QCustomPlot as bars (or a curve) at each
// record's distance, the selected peak in its own colour, the noise area and the distance marks.
// It redraws whenever a complete map has been read and whenever the map's drawing information
// changes. PageUp/PageDown zoom, Home resets, the arrow keys move along the distance axis. The
// look is kept in the "EchoMapDiagram" section of the program's settings file.
#include <qcustomplot.h>

#include <memory>

#include "data/echomap/echo_map_holder.h"
#include "windows/echo_map_drawing.h"

struct TEchoMapLook {
  QString Title = QStringLiteral("Device Echo map");
  QColor Echo = QColor(30, 80, 220);
  QColor SelectedEcho = QColor(220, 40, 40);
  QColor Noise = QColor(150, 150, 150, 90);
  bool Curve = false;      // a curve instead of bars
  bool ShowNoise = true;

  static constexpr const char* kSection = "EchoMapDiagram";
  // From and to `fileName` (the program's settings file): false when it cannot be written.
  void Read(const std::string& fileName);
  bool Write(const std::string& fileName) const;
};

class EchoMapChart : public QCustomPlot {
  Q_OBJECT
public:
  explicit EchoMapChart(QWidget* parent = nullptr);
  ~EchoMapChart() override;

  // The map drawn (not owned; none clears the chart).
  void SetEchoMapHolder(TEchoMapHolder* map);
  void Redraw();
  const TEchoMapDrawing& Drawing() const { return FDrawing; }
  int RedrawCount() const { return FRedraws; }

  const TEchoMapLook& Look() const { return FLook; }
  void SetLook(const TEchoMapLook& look);
  bool EchoOffsetingModeOn() const { return FEchoOffsetingModeOn; }
  void SetEchoOffsetingModeOn(bool on);

  void ZoomIn();
  void ZoomOut();
  void ResetZoom();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void ZoomBy(double factor);

  TEchoMapHolder* FEchoMapHolder = nullptr;
  std::unique_ptr<TEchomapEventsLink> FLinksEchoMapHolder;
  TEchoMapDrawing FDrawing;
  TEchoMapLook FLook;
  bool FEchoOffsetingModeOn = true;
  int FRedraws = 0;
  QCPBars* FEcho = nullptr;
  QCPBars* FSelected = nullptr;
  QCPGraph* FCurve = nullptr;
  QCPItemRect* FNoise = nullptr;
  QCPTextElement* FTitle = nullptr;
  std::vector<QCPAbstractItem*> FMarks;
};
