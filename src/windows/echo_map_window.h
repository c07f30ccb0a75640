#pragma once
// The echo map of one of the maker's echo-based instruments: the list frame and the chart side
// by side. "Get" reads the map once, or repeatedly (every "Refresh time in seconds") while
// "Auto Refresh" keeps "Get" pressed; closing the window stops the reading.
#include <QWidget>

#include "windows/device_run.h"

class EchoMapChart;
class EchoMapFrame;
class QLabel;
class THART_QorGenWithEchoMap;

class EchoMapWindow : public QWidget {
  Q_OBJECT
public:
  EchoMapWindow(THARTNetwork& network, int deviceIndex, QWidget* parent = nullptr);
  ~EchoMapWindow() override;

  EchoMapFrame* Frame() const { return frame_; }
  EchoMapChart* Chart() const { return chart_; }
  bool Reading() const { return run_.Running(); }
  // Opens the diagram settings.
  void ShowDiagramSettings();

signals:
  void ReadEnded(bool ok);

private:
  THART_QorGenWithEchoMap* Instrument() const;
  void Read(int mode);

  TDeviceRun run_;
  EchoMapFrame* frame_;
  EchoMapChart* chart_;
  QLabel* state_;
};
