#pragma once
// The trend window of one instrument: the chart of its samples, the latest values, and the archive
// controls (recording, "Save Trend", "Clear Diagram", archive settings and information). It takes
// one sample at the end of each polling turn of its instrument. The logic that is not drawing
// lives in record/ (TTrendSampler, TTrendRecorder); this class shows it and asks the user.
//
// TGenTrendWindow holds everything; the four family classes only choose their trend model.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/event.h"
#include "devices/dev_hart_generic.h"
#include "record/trend_recorder.h"
#include "record/trend_sampler.h"
#include "trend/trend_chart.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QProgressDialog;
class QScrollBar;
class THARTNetwork;
class TArchiveSettingsForm;
class TArchiveCheckListFrame;
class TGenDiagramSettingsForm;

enum TTrendWinCloseSettings { twcs_WinCloseHide, twcs_WinCloseMinimize, twcs_WinCloseFree, twcs_None };

class TGenTrendWindow : public QWidget {
  Q_OBJECT
public:
  static inline const char* const kRecordingInProgress =
      "The recording is in progress now!\r\nAre you sure Exit and Cancel the current recording?";
  static inline const char* const kStartPolling =
      "The \"Polling\" mode is not active! Start now?\r\nIf you want to start later, just click on the \"No\" button!";
  // The note over the chart while the line of the network is gone (%1: since when) and once its
  // port is connected again (%1 to %2: the gap in the samples).
  static inline const char* const kLineLost =
      "The line is lost since %1: no new samples. The samples shown and the record file are kept.\n"
      "Connect the port again (Connect in the device list) and start polling to go on.";
  static inline const char* const kLineBack =
      "The line was lost from %1 to %2 and is connected again: start polling to go on.";

  TGenTrendWindow(TDev_HartGeneric& descriptor, std::unique_ptr<TTrendModel> model, QWidget* parent = nullptr);
  ~TGenTrendWindow() override;

  // A polling progress report of the instrument: a sample at the end of its turn.
  void UpdateMeasValues(int pollingState);
  void UpdatePollingState(int pollingState);
  bool IsTrendEmpty() const { return FSamples.Empty(); }

  // ---- the actions, as the buttons and menus run them ----
  void StartRecording();
  // Records into `path` (without the archive settings dialog); false when recording did not
  // start (the user was told why).
  bool RecordTo(const QString& path);
  void StopRecording();
  void SaveTrend();
  void ClearDiagram();
  // The archive settings dialog; `done` gets whether it closed with OK.
  void ShowArchiveSettings(std::function<void(bool ok)> done = {});
  void ShowDiagramSettings();
  void SetAllPanelsVisible(bool on);

  QString MyConnectedIDInStr() const;
  TTrendWinCloseSettings CloseSettings() const { return FCloseSettings; }
  void SetCloseSettings(TTrendWinCloseSettings settings) { FCloseSettings = settings; }
  // The descriptor is told when the user closes the window (it hides or frees it).
  std::function<void()> OnUserClose;
  // Stops every notification to the descriptor and the network (before the descriptor goes).
  void Detach();

  TTrendChart* Chart() const { return FChart; }
  TTrendSamples& Samples() { return FSamples; }
  TTrendRecorder& Recorder() { return FRecorder; }
  TArchiveSettings& ArchiveSettings() { return FSettings; }
  TArchiveSettingsForm* ArchiveSettingsForm() const { return FArchiveSettingsForm; }
  TGenDiagramSettingsForm* DiagramSettingsForm() const { return FDiagramSettingsForm; }
  QAction* StartAction() const { return FStart; }
  QAction* StopAction() const { return FStop; }
  QAction* SaveTrendAction() const { return FSaveTrend; }
  QAction* ClearAction() const { return FClear; }
  QLabel* TrendSizeLabel() const { return FTrendSize; }
  QLabel* SavedRecordsLabel() const { return FSavedRecords; }
  QLabel* DiskFreeLabel() const { return FDiskFree; }
  QScrollBar* HorizontalScroll() const { return FHScroll; }
  // The network's port is gone (the window hears of a lost port itself; the device list tells it
  // of a removed one): the window keeps everything and says so until polling asks again.
  void LineGone();
  // The note over the chart about the line; hidden while the line works.
  QLabel* LineNoteLabel() const { return FLineNote; }
  bool LineLost() const { return !FLineLostAt.isEmpty(); }

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildPanels();
  void BuildActions();
  void RefreshArchiveControls();
  void RefreshArchiveInfo();
  void RefreshLastValues();
  void ApplyUnitsToChart();
  void ContinueStart();
  void SaveTrendTick();
  void Zoom(double factor);
  void Scroll(double fraction);
  void RefreshHorizontalScroll();
  void HorizontalScrollMoved(int position);
  void LineConnectedAgain();
  void LineWorks();
  THARTNetwork* Network() const;
  const THART_GenericMeasBlock& Block() const;

  TDev_HartGeneric* FDescriptor;
  TArchiveSettings FSettings;
  TTrendSamples FSamples;
  TTrendSampler FSampler;
  TTrendRecorder FRecorder;
  TTrendChart* FChart = nullptr;
  TArchiveSettingsForm* FArchiveSettingsForm = nullptr;
  TGenDiagramSettingsForm* FDiagramSettingsForm = nullptr;
  TTrendWinCloseSettings FCloseSettings = twcs_WinCloseMinimize;
  bool FCloseFolyamatban = false;
  EventConnection FPollingLink;
  EventConnections FLineLinks;
  QString FLineLostAt;  // the time the line was lost; empty while it works

  QWidget* FLeftPanel = nullptr;
  QWidget* FRightPanel = nullptr;
  QWidget* FBottomPanel = nullptr;
  QWidget* FButtonsPanel = nullptr;
  std::vector<QLabel*> FValueLabels;
  QProgressBar* FLevelBar = nullptr;
  QLabel* FLastUpdate = nullptr;
  QScrollBar* FHScroll = nullptr;
  QLabel* FTrendSize = nullptr;
  QLabel* FLed = nullptr;
  QLabel* FLineNote = nullptr;
  QLabel* FSavedRecords = nullptr;
  QLabel* FFileSize = nullptr;
  QLabel* FDiskFree = nullptr;
  QLineEdit* FPathEdit = nullptr;
  TArchiveCheckListFrame* FCheckList = nullptr;
  QAction* FStart = nullptr;
  QAction* FStop = nullptr;
  QAction* FSaveTrend = nullptr;
  QAction* FClear = nullptr;
  QAction* FSettingsAction = nullptr;
  QAction* FAutoScrollAction = nullptr;
  std::vector<QAction*> FSeriesActions;
  QTimer FSaveTimer;
  QPointer<QProgressDialog> FSaveProgress;
};

class THARTGenTrendWindow : public TGenTrendWindow {
public:
  explicit THARTGenTrendWindow(TDev_HartGeneric& descriptor)
      : TGenTrendWindow(descriptor, CreateTrendModel("THARTGenTrendWindow")) {}
};
class THARTQorGenTrendWindow : public TGenTrendWindow {
public:
  explicit THARTQorGenTrendWindow(TDev_HartGeneric& descriptor)
      : TGenTrendWindow(descriptor, CreateTrendModel("THARTQorGenTrendWindow")) {}
};
class THARTQorHL600TrendWindow : public TGenTrendWindow {
public:
  explicit THARTQorHL600TrendWindow(TDev_HartGeneric& descriptor)
      : TGenTrendWindow(descriptor, CreateTrendModel("THARTQorHL600TrendWindow")) {}
};
class THARTQorK210TrendWindow : public TGenTrendWindow {
public:
  explicit THARTQorK210TrendWindow(TDev_HartGeneric& descriptor)
      : TGenTrendWindow(descriptor, CreateTrendModel("THARTQorK210TrendWindow")) {}
};

// Registers the four trend window classes with the descriptors' window factories.
void RegisterTrendWindows();
// The trend window behind a descriptor's trend window handle; none for another window.
TGenTrendWindow* TrendWindowOf(TDevWindow* window);
