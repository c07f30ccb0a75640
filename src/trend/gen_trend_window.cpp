/*
 * A trend window for one HART instrument: it turns polling progress into samples, draws them on a
 * chart and records them to an archive file or saves the whole trend at once. Network and engine
 * notifications drive it: polling progress of this instrument feeds the sampler, whose sample
 * store the chart and the recorder share, while engine errors and reconnects move the line note
 * over the chart. After each change of recorder state, RefreshArchiveControls brings actions and
 * buttons in step. Detach must run before the descriptor goes away, and closing goes through the
 * close settings and OnUserClose. At the end, each window class is registered wrapped in a
 * TTrendDevWindow handle that owns the widget.
 */
#include "trend/gen_trend_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/format.h"
#include "data/files/date_time_pattern.h"
#include "link/com_engine.h"
#include "shell/file_dialog_memory.h"
#include "devices/hart_qor_generic_meas_block.h"
#include "network/hart_network.h"
#include "trend/archive_settings_form.h"
#include "trend/diagram_settings_form.h"
#include "trend/trend_prompt.h"

namespace {

// Converts with QString::fromStdString, so the text is taken as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Any recorder message type other than information or warning is shown as an error prompt.
TTrendPromptKind KindOf(TRecorderMsgType type) {
  return type == rmt_Information ? TTrendPromptKind::Information
         : type == rmt_Warning   ? TTrendPromptKind::Warning
                                 : TTrendPromptKind::Error;
}

// Records written per tick of the zero-interval save timer, so the event loop runs between steps
// and the progress dialog can repaint.
constexpr int kSaveTrendRecordsPerStep = 2000;

}  // namespace

// The sampler and the recorder are handed the window's own sample store and settings, so sampling,
// recording and the chart all work on the same data.
TGenTrendWindow::TGenTrendWindow(TDev_HartGeneric& descriptor, std::unique_ptr<TTrendModel> model, QWidget* parent)
    : QWidget(parent),
      FDescriptor(&descriptor),
      FSampler(std::move(model), FSamples, FSettings.DataFieldsMap()),
      FRecorder(FSettings, FSamples) {
  // Closing never deletes the widget; its TTrendDevWindow handle deletes it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // A trend window never keeps the program running once its main window has closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  setMinimumSize(500, 500);
  // Created before the actions because BuildActions asks the chart for its series count and shown
  // state.
  FChart = new TTrendChart(FSampler.Model(), FSamples, this);
  FArchiveSettingsForm = new TArchiveSettingsForm(FSettings, this);
  FDiagramSettingsForm = new TGenDiagramSettingsForm(this);
  FDiagramSettingsForm->SetSaveLoadSettingsSectionName("TrendDiagram");
  // BuildActions must come first: it creates the layout that BuildPanels takes back through
  // layout(), and the archive actions BuildPanels makes buttons for.
  BuildActions();
  BuildPanels();
  // Bound after the panels exist; binding the chart reads the shared diagram look back from the
  // settings.
  FDiagramSettingsForm->SetChart(FChart);

  // Recorder messages are shown as OK-only prompts, their text passed through tr.
  FRecorder.OnMessage = [this](TRecorderMsgType type, const std::string& text) {
    TrendAsk(this, KindOf(type), tr(text.c_str()), tpb_OK);
  };
  FRecorder.OnStateChanged = [this] { RefreshArchiveControls(); };
  // Notes about the record file go to the network's log, as its other happenings do.
  FRecorder.OnLog = [this](const std::string& text) {
    // Either link may be missing (detached window, no engine or no log form); then the note is
    // dropped.
    THARTNetwork* net = Network();
    TComEngine* engine = net ? net->ComEngine() : nullptr;
    if (engine && engine->LogForm()) engine->LogForm()->Add_Log("WARNING", "Record file " + text);
  };
  if (THARTNetwork* net = Network()) {
    // Only progress of this window's instrument counts; every notification updates the LED and
    // offers a sample, and the sampler decides whether the state yields one.
    FPollingLink = net->OnPollingDeviceProgress.Connect([this](THARTNetwork&, int devIndex, int, int state) {
      if (FDescriptor && devIndex == FDescriptor->GetMyDevID()) {
        UpdatePollingState(state);
        // A request of this instrument went out: the line works again.
        if (state != kPollStateIdle && state != kPollStatePaused && state != kPollStateEngineError) LineWorks();
        UpdateMeasValues(state);
      }
    });
    if (TComEngine* engine = net->ComEngine()) {
      // The engine links are gathered in one set so Detach can drop them all at once.
      FLineLinks += engine->OnComEngineTerminatedError.Connect([this](TComEngine*, const std::string&, int) { LineGone(); });
      FLineLinks += engine->OnConnectingEnd.Connect([this](TComEngine*, bool connected) {
        if (connected) LineConnectedAgain();
      });
    }
  }
  // A zero interval makes the timer fire whenever the event loop is idle; it runs only while a
  // Save Trend is in progress.
  FSaveTimer.setInterval(0);
  connect(&FSaveTimer, &QTimer::timeout, this, &TGenTrendWindow::SaveTrendTick);
  // The panels start hidden; "All Panels On/Off" or the single toggles bring them up.
  SetAllPanelsVisible(false);
  resize(500, 500);
  RefreshArchiveControls();
}

// The timer is stopped first so no further step runs while the recorder finishes the save.
TGenTrendWindow::~TGenTrendWindow() {
  // A running Save Trend ends before the window goes (the recorder finishes it).
  FSaveTimer.stop();
  // Callbacks are cleared before finishing, so messages or state changes raised by SaveTrendFinish
  // never reach the window being destroyed.
  FRecorder.OnMessage = nullptr;
  FRecorder.OnStateChanged = nullptr;
  FRecorder.OnLog = nullptr;
  FRecorder.SaveTrendFinish();
  delete FSaveProgress;
  // The check list is a child widget and goes after the data fields it watches: let go first.
  if (FCheckList) FCheckList->SetDataFieldsMapping(nullptr);
}

// After this no network notification arrives, and every path that checks FDescriptor (sampling,
// Network, the title text, the default archive name) does nothing.
void TGenTrendWindow::Detach() {
  FPollingLink.Disconnect();
  FLineLinks.DisconnectAll();
  OnUserClose = nullptr;
  FDescriptor = nullptr;
}

// Null when detached or when the descriptor's owner is not a THARTNetwork.
THARTNetwork* TGenTrendWindow::Network() const {
  return FDescriptor ? dynamic_cast<THARTNetwork*>(FDescriptor->GetOwnerNetwork()) : nullptr;
}

// Dereferences FDescriptor without a check: callers must make sure the window is still attached.
const THART_GenericMeasBlock& TGenTrendWindow::Block() const { return FDescriptor->GetDeviceHARTEngine().GetMeasBlock(); }

// Empty when detached; otherwise node ID, manufacturer, device type and device ID in hexadecimal,
// then the tag, as the window title shows.
QString TGenTrendWindow::MyConnectedIDInStr() const {
  if (!FDescriptor) return {};
  const TDevice id = FDescriptor->GetDeviceHARTEngine().GetDeviceIDData();
  return Q(Format("Node [%0.2d] Device: ([%0.2x.%0.2x.%0.6x] - %s)",
                  {FDescriptor->GetMyNodeID(), static_cast<int>(id.DevFactID), static_cast<int>(id.DevTypeID),
                   static_cast<long long>(id.DevID), FDescriptor->GetDeviceHARTEngine().GetTag()}));
}

// ---- building ----

void TGenTrendWindow::BuildActions() {
  // Installed on the window's layout further down, after the layout is created.
  auto* bar = new QMenuBar(this);
  QMenu* archive = bar->addMenu(tr("Archive"));
  // Start and Stop are checkable so they act as a pair; RefreshArchiveControls keeps exactly one
  // of them checked.
  FStart = archive->addAction(tr("Start"), this, &TGenTrendWindow::StartRecording);
  FStart->setShortcut(Qt::Key_F6);
  FStart->setCheckable(true);
  FStop = archive->addAction(tr("Stop"), this, &TGenTrendWindow::StopRecording);
  FStop->setShortcut(Qt::Key_F7);
  FStop->setCheckable(true);
  // Checked from the start because nothing records yet.
  FStop->setChecked(true);
  FSaveTrend = archive->addAction(tr("Save Trend"), this, &TGenTrendWindow::SaveTrend);
  FSaveTrend->setShortcut(Qt::CTRL | Qt::Key_F6);
  FClear = archive->addAction(tr("Clear Diagram"), this, &TGenTrendWindow::ClearDiagram);
  archive->addSeparator();
  FSettingsAction = archive->addAction(tr("Settings"), this, [this] { ShowArchiveSettings(); });

  QMenu* series = bar->addMenu(tr("Series"));
  // One checkable entry per chart series, titled from the model's series at the same index.
  for (int i = 0; i < FChart->SeriesCount(); ++i) {
    QAction* entry = series->addAction(Q(FSampler.Model().Series()[static_cast<std::size_t>(i)].Title));
    entry->setCheckable(true);
    entry->setChecked(FChart->SeriesShown(i));
    // Shift+0..9 for the first ten series, Shift+A..Z for the next 26; e.g. series 12 gets Shift+C
    // (Key_A + 2). Series from index 36 on get no shortcut.
    if (i < 10)
      entry->setShortcut(QKeySequence(Qt::SHIFT | static_cast<Qt::Key>(Qt::Key_0 + i)));
    else if (i < 36)
      entry->setShortcut(QKeySequence(Qt::SHIFT | static_cast<Qt::Key>(Qt::Key_A + i - 10)));
    connect(entry, &QAction::toggled, this, [this, i](bool on) { FChart->SetSeriesShown(i, on); });
    FSeriesActions.push_back(entry);
  }
  series->addSeparator();
  series->addAction(tr("Show All"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this, [this] {
    for (int i = 0; i < FChart->SeriesCount(); ++i) FChart->SetSeriesShown(i, true);
  });
  series->addAction(tr("Hide All"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H), this, [this] {
    for (int i = 0; i < FChart->SeriesCount(); ++i) FChart->SetSeriesShown(i, false);
  });
  // The other direction: when the chart changes visibility (Show All, Hide All), the entry's check
  // follows with its signals blocked so toggled does not call SetSeriesShown again.
  connect(FChart, &TTrendChart::SeriesVisibilityChanged, this, [this](int index, bool shown) {
    QSignalBlocker block(FSeriesActions[static_cast<std::size_t>(index)]);
    FSeriesActions[static_cast<std::size_t>(index)]->setChecked(shown);
  });

  QMenu* diagram = bar->addMenu(tr("Diagram"));
  // Zoom steps are 5% each way.
  diagram->addAction(tr("Zoom +"), QKeySequence(Qt::Key_PageUp), this, [this] { Zoom(1.05); });
  diagram->addAction(tr("Zoom -"), QKeySequence(Qt::Key_PageDown), this, [this] { Zoom(0.95); });
  diagram->addAction(tr("Reset Zoom"), QKeySequence(Qt::Key_Home), this, [this] { FChart->FitAll(); });
  // Does the same as Reset Zoom: the chart fits all samples.
  diagram->addAction(tr("Auto Alignment - Horizontal Axis"), this, [this] { FChart->FitAll(); });
  FAutoScrollAction = diagram->addAction(tr("Auto Scroll"));
  FAutoScrollAction->setCheckable(true);
  connect(FAutoScrollAction, &QAction::toggled, this, [this](bool on) { FChart->SetAutoScroll(on); });
  // Left and Right arrows are window-wide actions with no menu entry; each moves the time axis by
  // 1% of the shown span.
  auto* left = new QAction(this);
  left->setShortcut(Qt::Key_Left);
  connect(left, &QAction::triggered, this, [this] { Scroll(-0.01); });
  auto* right = new QAction(this);
  right->setShortcut(Qt::Key_Right);
  connect(right, &QAction::triggered, this, [this] { Scroll(0.01); });
  addAction(left);
  addAction(right);
  diagram->addSeparator();
  diagram->addAction(tr("Diagram settings"), this, &TGenTrendWindow::ShowDiagramSettings);

  QMenu* panels = bar->addMenu(tr("Panels"));
  // Decides by the left panel alone: if it is shown, all four are hidden, whatever the others
  // show.
  panels->addAction(tr("All Panels On/Off"), this, [this] { SetAllPanelsVisible(!FLeftPanel->isVisible()); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setMenuBar(bar);
  // Addresses of the panel members are kept because the panels are only created later in
  // BuildPanels; each toggle reads the pointer when triggered.
  const std::vector<std::pair<const char*, QWidget**>> panelToggles{
      {"Left Panel", &FLeftPanel}, {"Right Panel", &FRightPanel}, {"Bottom Panel", &FBottomPanel}, {"Buttons Panel", &FButtonsPanel}};
  for (auto [name, panel] : panelToggles) {
    QAction* toggle = panels->addAction(tr(name));
    connect(toggle, &QAction::triggered, this, [panel = panel] { (*panel)->setVisible(!(*panel)->isVisible()); });
  }
}

void TGenTrendWindow::BuildPanels() {
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  // Stays hidden until the line is lost.
  FLineNote = new QLabel;
  FLineNote->setWordWrap(true);
  FLineNote->setStyleSheet("background:#ffe0e0;color:#800000;border:1px solid #c00000;padding:4px");
  FLineNote->hide();
  layout->addWidget(FLineNote);
  auto* middle = new QHBoxLayout;
  layout->addLayout(middle, 1);

  FLeftPanel = new QWidget;
  auto* leftLayout = new QVBoxLayout(FLeftPanel);
  auto* values = new QGroupBox(tr("Last Measured Values"));
  auto* valuesForm = new QFormLayout(values);
  // Labels come from the model's texts for an empty measurement block; only their labels and count
  // are used here, and RefreshLastValues fills the values by the same index.
  for (const TTrendValueText& text : FSampler.Model().LastValueTexts(THART_GenericMeasBlock())) {
    auto* label = new QLabel("-");
    valuesForm->addRow(Q(text.Label) + ":", label);
    FValueLabels.push_back(label);
  }
  // The level bar exists only for this window class; RefreshLastValues skips it otherwise.
  if (FSampler.Model().WindowClass() == "THARTQorGenTrendWindow") {
    FLevelBar = new QProgressBar;
    FLevelBar->setRange(0, 100);
    FLevelBar->setFormat("-");
    valuesForm->addRow(tr("LEV%:"), FLevelBar);
  }
  FLastUpdate = new QLabel("-");
  valuesForm->addRow(tr("Last update:"), FLastUpdate);
  FTrendSize = new QLabel("-");
  valuesForm->addRow(tr("Samples:"), FTrendSize);
  FLed = new QLabel;
  FLed->setFixedSize(14, 14);
  valuesForm->addRow(tr("Polling:"), FLed);
  leftLayout->addWidget(values);
  auto* info = new QGroupBox(tr("Device Info"));
  auto* infoForm = new QFormLayout(info);
  // Device info is written once, at build time, and only while attached.
  if (FDescriptor) {
    const THART_Generic& instrument = FDescriptor->GetDeviceHARTEngine();
    const TDevice id = instrument.GetDeviceIDData();
    infoForm->addRow(tr("Device ID:"), new QLabel(Q(Format("%0.6x", {static_cast<long long>(id.DevID)}))));
    infoForm->addRow(tr("Manufacturer:"), new QLabel(Q(Format("%0.2x", {static_cast<int>(id.DevFactID)}))));
    infoForm->addRow(tr("Device type:"), new QLabel(Q(Format("%0.2x", {static_cast<int>(id.DevTypeID)}))));
    infoForm->addRow(tr("Tag:"), new QLabel(Q(instrument.GetTag())));
    infoForm->addRow(tr("Descriptor:"), new QLabel(Q(instrument.GetDescriptor())));
  }
  leftLayout->addWidget(info);
  leftLayout->addStretch(1);
  middle->addWidget(FLeftPanel);
  auto* chartColumn = new QVBoxLayout;
  chartColumn->setSpacing(0);
  chartColumn->addWidget(FChart, 1);
  // The bar holds a 0..100 percentage of the trend's time span; it stays disabled until only part
  // of the trend is shown.
  FHScroll = new QScrollBar(Qt::Horizontal);
  FHScroll->setRange(0, 100);
  FHScroll->setEnabled(false);
  chartColumn->addWidget(FHScroll);
  middle->addLayout(chartColumn, 1);
  connect(FHScroll, &QScrollBar::valueChanged, this, &TGenTrendWindow::HorizontalScrollMoved);
  // Every change of the time axis range, by zoom, scroll or fit, re-syncs the bar.
  connect(FChart->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { RefreshHorizontalScroll(); });

  FRightPanel = new QWidget;
  auto* rightLayout = new QVBoxLayout(FRightPanel);
  auto* archive = new QGroupBox(tr("Archive"));
  auto* archiveLayout = new QVBoxLayout(archive);
  // A button per archive action: it triggers the action and follows the action's enabled state;
  // its text is fixed at creation.
  for (QAction* action : {FStart, FStop, FSaveTrend, FClear, FSettingsAction}) {
    auto* button = new QPushButton(action->text());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    archiveLayout->addWidget(button);
  }
  FCheckList = new TArchiveCheckListFrame;
  // The check list watches the settings' data field map; the destructor lets go of it.
  FCheckList->SetDataFieldsMapping(&FSettings.DataFieldsMap());
  // The series list is produced on each call, so the check list sees the titles and the shown
  // state of that moment.
  FCheckList->SetSeriesList([this] {
    std::vector<std::pair<std::string, bool>> series;
    for (int i = 0; i < FChart->SeriesCount(); ++i)
      series.emplace_back(FSampler.Model().Series()[static_cast<std::size_t>(i)].Title, FChart->SeriesShown(i));
    return series;
  });
  archiveLayout->addWidget(FCheckList);
  rightLayout->addWidget(archive);
  auto* archiveInfo = new QGroupBox(tr("Archive Info"));
  auto* infoLayout = new QFormLayout(archiveInfo);
  FSavedRecords = new QLabel("-");
  FFileSize = new QLabel("-");
  FDiskFree = new QLabel("-");
  infoLayout->addRow(tr("Saved records:"), FSavedRecords);
  infoLayout->addRow(tr("File Size:"), FFileSize);
  infoLayout->addRow(tr("Disk free:"), FDiskFree);
  rightLayout->addWidget(archiveInfo);
  rightLayout->addStretch(1);
  middle->addWidget(FRightPanel);

  FBottomPanel = new QWidget;
  auto* bottom = new QHBoxLayout(FBottomPanel);
  bottom->setContentsMargins(0, 0, 0, 0);
  FPathEdit = new QLineEdit;
  FPathEdit->setReadOnly(true);
  auto* browse = new QPushButton(tr("Browse..."));
  connect(browse, &QPushButton::clicked, FSettingsAction, &QAction::trigger);
  bottom->addWidget(new QLabel(tr("Archive file:")));
  bottom->addWidget(FPathEdit, 1);
  bottom->addWidget(browse);
  layout->addWidget(FBottomPanel);

  FButtonsPanel = new QWidget;
  auto* buttons = new QHBoxLayout(FButtonsPanel);
  buttons->setContentsMargins(0, 0, 0, 0);
  // The same zoom and settings commands as the Diagram menu, as buttons.
  const std::vector<std::pair<const char*, std::function<void()>>> zoomButtons{
      {"Zoom +", [this] { Zoom(1.05); }},
      {"Zoom -", [this] { Zoom(0.95); }},
      {"Reset Zoom", [this] { FChart->FitAll(); }},
      {"Diagram settings", [this] { ShowDiagramSettings(); }}};
  for (const auto& [text, action] : zoomButtons) {
    auto* button = new QPushButton(tr(text));
    connect(button, &QPushButton::clicked, this, action);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addWidget(FButtonsPanel);
}

void TGenTrendWindow::SetAllPanelsVisible(bool on) {
  for (QWidget* panel : {FLeftPanel, FRightPanel, FBottomPanel, FButtonsPanel}) panel->setVisible(on);
}

// ---- samples ----

void TGenTrendWindow::UpdatePollingState(int state) {
  // Polling state 1 shows yellow, 2 dark green, 3 bright green, 5 or 6 red; any other state leaves
  // the LED transparent.
  const char* colour = state == 1 ? "#ffff00" : state == 2 ? "#008000" : state == 3 ? "#00ff00"
                       : (state == 5 || state == 6) ? "#ff0000" : nullptr;
  FLed->setStyleSheet(colour ? QString("background:%1;border-radius:7px").arg(colour) : QString("background:transparent"));
}

void TGenTrendWindow::UpdateMeasValues(int pollingState) {
  // Nothing happens when detached or when the sampler takes no sample for this state.
  if (!FDescriptor || !FSampler.AddMeasuredSample(pollingState, Block())) return;
  // The chart is told the index of the newest sample, Count() - 1.
  FChart->SamplesAdded(FSamples.Count() - 1);
  // Units are applied again after every sample, since the sampler may report different ones.
  ApplyUnitsToChart();
  RefreshLastValues();
  FTrendSize->setText(Q(Format("%0.2d", {FSamples.Count()})));
  FLastUpdate->setText(Q(FormatTimeByPattern(CivilTime(FSamples.Time(FSamples.Count() - 1)), "hh:mm:ss")));
  RefreshArchiveControls();
  // The recorder learns of the sample last, after the display is up to date.
  FRecorder.SampleAdded();
}

void TGenTrendWindow::ApplyUnitsToChart() {
  for (int i = 0; i < FChart->SeriesCount(); ++i) FChart->SetSeriesUnit(i, FSampler.SeriesUnit(i));
}

void TGenTrendWindow::RefreshLastValues() {
  const auto texts = FSampler.Model().LastValueTexts(Block());
  // Texts and labels are paired by index, as far as the shorter list goes.
  for (std::size_t i = 0; i < texts.size() && i < FValueLabels.size(); ++i) FValueLabels[i]->setText(Q(texts[i].Text));
  if (FLevelBar) {
    // Only a Qor measurement block carries a level; with any other block the bar keeps its last
    // value.
    if (const auto* maker = dynamic_cast<const THART_QorGenericMeasBlock*>(&Block())) {
      // The bar is clamped to 0..100 while the text shows the unclamped value; e.g. 104.6 fills
      // the bar to 100 but reads 104.6%.
      FLevelBar->setValue(qBound(0, qRound(maker->GetLEVPercent()), 100));
      FLevelBar->setFormat(Q(Format("%f%%", {maker->GetLEVPercent()})));
    }
  }
}

// ---- the line ----

void TGenTrendWindow::LineGone() {
  // Only the first loss counts: its time is kept and a gap is marked in the samples once.
  if (LineLost()) return;
  FLineLostAt = Q(FormatTimeByPattern(LocalNow(), "hh:mm:ss"));
  FSamples.MarkGap();
  FLineNote->setText(tr(kLineLost).arg(FLineLostAt));
  FLineNote->show();
}

// A reconnect only rewrites the note with both times; the note stays and the lost state lasts
// until LineWorks sees a real request.
void TGenTrendWindow::LineConnectedAgain() {
  if (!LineLost()) return;
  FLineNote->setText(tr(kLineBack).arg(FLineLostAt, Q(FormatTimeByPattern(LocalNow(), "hh:mm:ss"))));
}

void TGenTrendWindow::LineWorks() {
  if (!LineLost()) return;
  FLineLostAt.clear();
  FLineNote->hide();
}

// ---- archive ----

void TGenTrendWindow::RefreshArchiveControls() {
  // Start and Stop stay usable while recording but not while saving; Save Trend needs neither and
  // at least one sample; Clear, Settings and the check list need neither.
  const bool recording = FRecorder.RecordingOn(), saving = FRecorder.SavingInProgress();
  const bool busy = recording || saving;
  FStart->setChecked(recording);
  FStop->setChecked(!recording);
  FStart->setEnabled(!saving);
  FStop->setEnabled(!saving);
  FSaveTrend->setEnabled(!busy && !FSamples.Empty());
  FClear->setEnabled(!busy);
  FSettingsAction->setEnabled(!busy);
  FCheckList->setEnabled(!busy);
  RefreshArchiveInfo();
}

void TGenTrendWindow::RefreshArchiveInfo() {
  FSavedRecords->setText(Q(FRecorder.SavedRecordsText()));
  FFileSize->setText(Q(FRecorder.FileSizeText()));
  FDiskFree->setText(Q(FRecorder.DiskFreeText()));
  // Low disk space turns the label yellow and puts the running-out text in its tooltip.
  FDiskFree->setStyleSheet(FRecorder.DiskFreeLow() ? "background:#ffff00" : "");
  if (FRecorder.DiskFreeLow()) FDiskFree->setToolTip(Q(FRecorder.DiskRunningOutText()));
  FPathEdit->setText(Q(FRecorder.AktFilePath()));
}

void TGenTrendWindow::ShowArchiveSettings(std::function<void(bool)> done) {
  // The default archive name is built from the tag and the current time, ending in ".csv".
  if (FDescriptor)
    FArchiveSettingsForm->SetDefaultFileName(
        Q(TagDateFileName(FDescriptor->GetDeviceHARTEngine().GetTag(), LocalNow(), ".csv")));
  // The connection is held in a shared pointer so the handler can disconnect itself: each call's
  // `done` runs once, on the next finish only.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(FArchiveSettingsForm, &QDialog::finished, this, [this, done, connection](int result) {
    disconnect(*connection);
    if (result == QDialog::Accepted) {
      FRecorder.ArchivePathChanged();
      RefreshArchiveControls();
    }
    if (done) done(result == QDialog::Accepted);
  });
  // open() does not block; everything after the dialog happens in the handler.
  FArchiveSettingsForm->open();
}

void TGenTrendWindow::StartRecording() {
  // Without an archive path, the toggle of the checkable Start is undone and the settings are
  // shown; starting goes on only if a path exists afterwards, however the dialog ended.
  if (FRecorder.AktFilePath().empty()) {
    FStart->setChecked(false);
    FStop->setChecked(true);
    ShowArchiveSettings([this](bool) {
      if (!FRecorder.AktFilePath().empty()) ContinueStart();
    });
    return;
  }
  ContinueStart();
}

void TGenTrendWindow::ContinueStart() {
  // Units are taken from the current block before recording starts, and the chart follows when
  // they changed.
  if (FDescriptor && FSampler.UpdateSeriesUnits(Block())) ApplyUnitsToChart();
  const bool started = FRecorder.StartRecording();
  RefreshArchiveControls();
  THARTNetwork* net = Network();
  // Without its line polling cannot start: the note over the chart says how to go on.
  if (started && net && net->GetSystemStatus() == sys_stat_IDLE && !LineLost()) {
    TrendAsk(this, TTrendPromptKind::Warning, tr(kStartPolling), tpb_Yes | tpb_No, [this](int answer) {
      if (answer != tpb_Yes) return;
      if (THARTNetwork* n = Network()) {
        n->PollingListAddReason(FDescriptor->GetMyDevID(), pit_TrendWinItem);
        n->DevicesPollingOn_ATMeasWindowMode();
      }
    });
  }
}

bool TGenTrendWindow::RecordTo(const QString& path) {
  // While recording or saving, nothing changes and the result says whether recording is on.
  if (FRecorder.RecordingOn() || FRecorder.SavingInProgress()) return FRecorder.RecordingOn();
  FArchiveSettingsForm->PathEdit()->setText(path);  // the settings take it from there
  FRecorder.ArchivePathChanged();
  ContinueStart();
  // The result tells whether recording actually started.
  return FRecorder.RecordingOn();
}

void TGenTrendWindow::StopRecording() {
  FRecorder.StopRecording();
  RefreshArchiveControls();
}

void TGenTrendWindow::SaveTrend() {
  // Without a path the settings are shown, and Save Trend starts over if a path was set.
  if (FRecorder.AktFilePath().empty()) {
    ShowArchiveSettings([this](bool) {
      if (!FRecorder.AktFilePath().empty()) SaveTrend();
    });
    return;
  }
  // When the recorder refuses to begin, no dialog or timer starts.
  if (!FRecorder.SaveTrendBegin()) return;
  // A null cancel text gives a progress dialog without a cancel button; it shows up only if saving
  // takes over 300 ms.
  FSaveProgress = new QProgressDialog(tr("Please wait!"), QString(), 0, FRecorder.SaveTrendMax() + 1, this);
  FSaveProgress->setWindowTitle(tr("Archiving progress..."));
  FSaveProgress->setWindowModality(Qt::WindowModal);
  FSaveProgress->setMinimumDuration(300);
  FSaveTimer.start();
}

void TGenTrendWindow::SaveTrendTick() {
  // Each tick writes up to 2000 records; the timer stops and the dialog goes once the recorder
  // reports nothing more.
  const bool more = FRecorder.SaveTrendStep(kSaveTrendRecordsPerStep);
  if (FSaveProgress) FSaveProgress->setValue(FRecorder.SaveTrendPosition());
  if (more) return;
  FSaveTimer.stop();
  delete FSaveProgress;
  RefreshArchiveControls();
}

void TGenTrendWindow::ClearDiagram() {
  // The recorder decides; when it declines, the chart and count stay as they are.
  if (!FRecorder.ClearDiagram()) return;
  FChart->ClearSamples();
  FTrendSize->setText("-");
  RefreshArchiveControls();
}

void TGenTrendWindow::ShowDiagramSettings() {
  // Refreshed from the chart first so the dialog opens on the chart's current look.
  FDiagramSettingsForm->RefreshFromChart();
  FDiagramSettingsForm->open();
}

// ---- chart handling ----

void TGenTrendWindow::Zoom(double factor) {
  // Zooming out is refused once the left edge of the time axis is at or below zero; e.g. lower 0
  // ignores Zoom -, while Zoom + still works.
  if (factor < 1.0 && FChart->xAxis->range().lower <= 0) return;
  FChart->ZoomBy(factor);
}

void TGenTrendWindow::Scroll(double fraction) {
  // The shift is a fraction of the shown span; e.g. a span of 600 with 0.01 moves by 6.
  FChart->xAxis->moveRange(FChart->xAxis->range().size() * fraction);
  FChart->RequestReplot();
}

void TGenTrendWindow::RefreshHorizontalScroll() {
  // Enabled while the time axis shows part of the trend; the position tells which part.
  const double first = FSamples.Empty() ? 0.0 : static_cast<double>(FSamples.Times().front());
  const double last = FSamples.Empty() ? 0.0 : static_cast<double>(FSamples.Times().back());
  const QCPRange shown = FChart->xAxis->range();
  const bool partial = last > first && (shown.lower > first || shown.upper < last);
  // Signals are blocked so setting the value does not call HorizontalScrollMoved and move the axis
  // back.
  const QSignalBlocker block(FHScroll);
  FHScroll->setEnabled(partial);
  // E.g. first 0, last 1000, shown 250..500: partial, value 25.
  FHScroll->setValue(partial ? qBound(0, qRound((shown.lower - first) * 100.0 / (last - first)), 100) : 0);
}

void TGenTrendWindow::HorizontalScrollMoved(int position) {
  if (FSamples.Empty()) return;
  const double first = static_cast<double>(FSamples.Times().front());
  const double last = static_cast<double>(FSamples.Times().back());
  // The inverse of RefreshHorizontalScroll: the left edge becomes first + position% of the span;
  // e.g. first 0, last 1000, position 25 gives 250, and 100 puts it at the last sample. The shown
  // span is kept.
  const double minimum = last - (100 - position) * (last - first) / 100.0;
  // A left edge below zero is refused and the axis stays.
  if (minimum < 0) return;
  FChart->xAxis->setRange(minimum, minimum + FChart->xAxis->range().size());
  FChart->RequestReplot();
}

// ---- window ----

void TGenTrendWindow::showEvent(QShowEvent* event) {
  // Title and archive info are renewed on every show.
  setWindowTitle(tr("Measured Values Trend Diagram - ") + MyConnectedIDInStr());
  RefreshArchiveInfo();
  QWidget::showEvent(event);
}

void TGenTrendWindow::closeEvent(QCloseEvent* event) {
  // The event is always ignored: the window itself never closes, whatever the settings.
  event->ignore();
  if (FCloseSettings == twcs_None) return;
  // With free closing while recording or saving, the user is asked once; after Yes the flag stays
  // set, so later closes go straight to OnUserClose.
  if (FCloseSettings == twcs_WinCloseFree && (FRecorder.RecordingOn() || FRecorder.SavingInProgress()) &&
      !FCloseFolyamatban) {
    TrendAsk(this, TTrendPromptKind::Warning, tr(kRecordingInProgress), tpb_Yes | tpb_No, [this](int answer) {
      if (answer != tpb_Yes) return;
      FCloseFolyamatban = true;
      if (OnUserClose) OnUserClose();
    });
    return;
  }
  if (FCloseSettings == twcs_WinCloseMinimize) {
    showMinimized();
    return;
  }
  if (OnUserClose) OnUserClose();
}

// ---- registration ----

namespace {

// The descriptor's handle on a trend window. The widget is deleted with it (after a running Save
// Trend has ended).
class TTrendDevWindow : public TDevWindow {
public:
  // Trend windows close by hiding, and the user's close is passed on as the handle's OnClosed.
  explicit TTrendDevWindow(TGenTrendWindow* window) : FWindow(window) {
    FWindow->SetCloseSettings(twcs_WinCloseHide);
    FWindow->OnUserClose = [this] {
      if (OnClosed) OnClosed();
    };
  }
  // The handle owns the widget; the QPointer is null if the widget is already gone.
  ~TTrendDevWindow() override { delete FWindow; }
  void ShowWindow() override {
    // A hidden or minimized window is restored to normal size before being raised.
    if (FWindow->isMinimized() || !FWindow->isVisible()) FWindow->showNormal();
    FWindow->raise();
  }
  void HideWindow() override { FWindow->hide(); }
  bool IsWindowVisible() const override { return FWindow->isVisible(); }
  void DetachNotifications() override { FWindow->Detach(); }
  TGenTrendWindow* Window() const { return FWindow; }

private:
  QPointer<TGenTrendWindow> FWindow;
};

// Registers a trend window factory for one class name; the place argument is not used.
template <class T>
void RegisterOne(const char* windowClass) {
  TDevWindowFactories::Register(dwk_Trend, windowClass, [](TDev_HartGeneric& descriptor, const TDevWindowPlace&) {
    return std::make_unique<TTrendDevWindow>(new T(descriptor));
  });
}

}  // namespace

void RegisterTrendWindows() {
  RegisterOne<THARTGenTrendWindow>("THARTGenTrendWindow");
  RegisterOne<THARTQorGenTrendWindow>("THARTQorGenTrendWindow");
  RegisterOne<THARTQorHL600TrendWindow>("THARTQorHL600TrendWindow");
  RegisterOne<THARTQorK210TrendWindow>("THARTQorK210TrendWindow");
}

// Null for any handle that is not a trend window's.
TGenTrendWindow* TrendWindowOf(TDevWindow* window) {
  auto* handle = dynamic_cast<TTrendDevWindow*>(window);
  return handle ? handle->Window() : nullptr;
}
