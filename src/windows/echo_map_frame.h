#pragma once
// The echo map as a list ("No.", "Distance", "Dim", "Amplitude", "[dB]", "Status"), with "Get"
// (once, or repeatedly with "Auto Refresh" every "Refresh time in seconds"), "Save to file..."
// and "Show Diagram". The frame only asks the window to read (GetRequested with the mode:
// 0 stop repeating, 1 read once, 2 read repeatedly).
#include <QWidget>

#include <memory>

#include "data/echomap/echo_map_holder.h"
#include "data/files/echomap_save_and_loader.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

class EchoMapFrame : public QWidget {
  Q_OBJECT
public:
  explicit EchoMapFrame(QWidget* parent = nullptr);
  ~EchoMapFrame() override;

  void SetEchoMapHolder(TEchoMapHolder* map);
  void SetDeviceInfo(TDeviceIdentData* info) { FDeviceInfo = info; }
  // Ends a repeated reading on the frame's side (the controls are usable again).
  void StopLekeres();
  int RefreshEchoMapTime() const { return FRefreshEchoMapTime; }
  int AutoRefreshModeIndex() const { return FAutoRefreshModeIndex; }
  void SaveToFile(const QString& fileName = {});

  QTableWidget* List() const { return list_; }
  QPushButton* GetButton() const { return get_; }
  QCheckBox* AutoRefresh() const { return auto_; }
  QSpinBox* Interval() const { return interval_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* DiagramButton() const { return diagram_; }

signals:
  void GetRequested(int mode);
  void ShowDiagram();

private:
  void Rebuild();
  void FillRow(int row);
  void GetClicked(bool down);
  void SaveNamed(const QString& name);

  TEchoMapHolder* FEchoMapHolder = nullptr;
  std::unique_ptr<TEchomapEventsLink> FLinkEchoMapHolder;
  TDeviceIdentData* FDeviceInfo = nullptr;
  TEchomapSaveAndLoader FEchomapSaveAndLoader;
  int FRefreshEchoMapTime = 10;
  int FAutoRefreshModeIndex = 0;
  QTableWidget* list_;
  QPushButton *get_, *save_, *diagram_;
  QCheckBox* auto_;
  QSpinBox* interval_;
  QLabel *intervalLabel_, *secLabel_;
};
