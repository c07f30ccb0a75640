// Trend windows in the program, on the demo line as a user drives them: a trend window opened from
// the device list starts polling, draws samples, records them and stops; Save Trend writes what
// recording did not; closing asks before samples are lost; a lost line leaves the window with its
// samples and record file until polling runs again; the diagram settings survive a restart of the
// program (they share its settings file with the rest of the program).
#include "app_test_support.h"

#include "app/main_window.h"
#include "app/node_list_form.h"
#include "app/node_trend_actions.h"
#include "core/atomic_file.h"
#include "record/disk_free_space.h"
#include "sim/sim_wire.h"
#include "trend/archive_settings_form.h"
#include "trend/diagram_settings_form.h"
#include "trend/gen_trend_window.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>

class DeskTrendTest : public QObject {
  Q_OBJECT

  QTemporaryDir records;

  // The row of the first instrument whose trend window is the maker's generic one.
  static int LevelRow(NodeListForm* form) {
    for (int i = 0; i < form->Network().DeviceCount(); ++i)
      if (form->Network().GetDevice_(i)->GetTrendWindowClass() == "THARTQorGenTrendWindow") return i;
    return -1;
  }
  static void Select(NodeListForm* form, int row) {
    form->Table()->setCurrentIndex(form->Table()->model()->index(row, 0));
  }
  std::string Text(const QString& name) {
    std::string text;
    ReadWholeFile(records.filePath(name).toStdString(), text);
    return text;
  }
  int Lines(const QString& name) {
    const std::string text = Text(name);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

private slots:
  void initTestCase() {
    SetDiskFreeBytesForTesting([](const std::string&) { return std::int64_t(1) << 32; });
  }
  void cleanupTestCase() { SetDiskFreeBytesForTesting({}); }

  void ATrendWindowFromTheDeviceListPollsDrawsRecordsAndSaves() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    NodeListForm* form = ScannedDemoNetwork(window, loop, 7);
    QVERIFY(form);
    NodeTrendActions* trend = form->TrendActions();
    const int row = LevelRow(form);
    QVERIFY(row >= 0);

    // No row checked: polling is possible only once a trend window is open.
    QVERIFY(!form->PollingAction()->isEnabled());
    QVERIFY(trend->TrendOnAction()->isEnabled());
    QVERIFY(!trend->TrendCloseAction()->isEnabled());
    Select(form, row);
    trend->TrendOnAction()->trigger();
    TGenTrendWindow* trendWindow = trend->Window(row);
    QVERIFY(trendWindow && trendWindow->isVisible());
    QVERIFY(form->PollingAction()->isEnabled());
    QVERIFY(trend->TrendCloseAction()->isEnabled());

    // Start asks for a record file first, then offers to start polling ("Yes").
    trendWindow->StartAction()->trigger();
    QVERIFY(trendWindow->ArchiveSettingsForm()->isVisible());
    trendWindow->ArchiveSettingsForm()->PathEdit()->setText(records.filePath("level.csv"));
    trendWindow->ArchiveSettingsForm()->accept();
    QVERIFY(Drive(loop, [&] { return form->PollingIsOn(); }, 1000));
    QVERIFY(prompts.Asked.contains(TGenTrendWindow::kStartPolling));
    QVERIFY(trendWindow->Recorder().RecordingOn());
    QVERIFY(form->PollingAction()->isChecked());

    QVERIFY(Drive(loop, [&] { return trendWindow->Samples().Count() >= 4; }));
    QTRY_VERIFY_WITH_TIMEOUT(trendWindow->Chart()->ReplotCount() > 0, 10000);
    QVERIFY(trendWindow->Chart()->xAxis->range().contains(static_cast<double>(trendWindow->Samples().Times().back())));
    trendWindow->StopAction()->trigger();
    const int recorded = trendWindow->Recorder().SavedRecordNum();
    QCOMPARE(recorded, trendWindow->Samples().Count());
    QCOMPARE(Lines("level.csv"), 1 + recorded);

    // Samples taken after Stop are not recorded; Save Trend writes them (and nothing twice).
    QVERIFY(Drive(loop, [&] { return trendWindow->Samples().Count() >= recorded + 2; }));
    form->PollingAction()->trigger();
    QVERIFY(Drive(loop, [&] { return !form->PollingIsOn() && form->Network().IsSystemIdle(); }, 5000));
    const int all = trendWindow->Samples().Count();
    QCOMPARE(Lines("level.csv"), 1 + recorded);
    trendWindow->SaveTrendAction()->trigger();
    QVERIFY(Drive(loop, [&] { return !trendWindow->Recorder().SavingInProgress(); }, 1000));
    QCOMPARE(Lines("level.csv"), 1 + all);

    // Closing a window that holds samples asks; "No" only hides it, "Yes" frees it.
    prompts.Asked.clear();
    prompts.Answers = {pb_No};
    trend->TrendCloseAction()->trigger();
    QVERIFY(Drive(loop, [&] { return !trendWindow->isVisible(); }, 100));
    QVERIFY(prompts.Asked.value(0).startsWith("Are you sure to close the window (Node [00] Device: ([97."));
    QVERIFY(form->Network().GetDevice_(row)->GetTrendWindow());
    prompts.Answers = {pb_Yes};
    trend->TrendCloseAction()->trigger();
    QVERIFY(Drive(loop, [&] { return !form->Network().GetDevice_(row)->GetTrendWindow(); }, 100));
    QVERIFY(!trend->TrendCloseAction()->isEnabled());
    QVERIFY(!form->PollingAction()->isEnabled());
  }

  void ClosingAllAsksOnceWithYesToAllWhilePollingPauses() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    NodeListForm* form = ScannedDemoNetwork(window, loop, 7);
    QVERIFY(form);
    NodeTrendActions* trend = form->TrendActions();
    trend->AllTrendOnAction()->trigger();
    const int windows = form->Network().TrendWindowNumbers();
    QCOMPARE(windows, form->Network().DeviceCount());
    form->PollingAction()->trigger();
    QVERIFY(Drive(loop, [&] {
      for (int i = 0; i < form->Network().DeviceCount(); ++i)
        if (trend->Window(i)->IsTrendEmpty()) return false;
      return true;
    }));
    // A recording window asks again before its recording is cancelled; "No" keeps it.
    trend->Window(0)->StartAction()->trigger();
    trend->Window(0)->ArchiveSettingsForm()->PathEdit()->setText(records.filePath("first.csv"));
    trend->Window(0)->ArchiveSettingsForm()->accept();
    QVERIFY(Drive(loop, [&] { return trend->Window(0)->Recorder().RecordingOn(); }, 100));
    prompts.Asked.clear();
    prompts.Answers = {pb_YesToAll, pb_No};
    trend->AllTrendCloseAction()->trigger();
    QVERIFY(Drive(loop, [&] { return form->Network().TrendWindowNumbers() == 1; }, 2000));
    QCOMPARE(prompts.Asked.size(), 2);  // one close question for all, the recording question
    QCOMPARE(prompts.Asked[1], QString(TGenTrendWindow::kRecordingInProgress));
    QVERIFY(form->Network().GetDevice_(0)->GetTrendWindow());
    QVERIFY(form->PollingIsOn());  // resumed for the window that stayed
    QVERIFY(!form->Network().PollingStateIsPaused());
    // A scan would close it: refused with the reason while it records (also after polling stopped).
    form->PollingAction()->trigger();
    QVERIFY(Drive(loop, [&] { return !form->PollingIsOn() && form->Network().IsSystemIdle(); }, 5000));
    QVERIFY(trend->Window(0)->Recorder().RecordingOn());
    form->DetectAction()->trigger();
    QVERIFY(Drive(loop, [&] { return prompts.Asked.size() == 3; }, 100));
    QCOMPARE(prompts.Asked[2], QString(NodeTrendActions::kDetectWhileRecording));
    QCOMPARE(form->Rows().Count() > 0, true);
  }

  // The line goes while a trend records: the window stays with its samples, its whole record file
  // and Save Trend, and says that the line is lost; once the port is connected again and polling
  // runs, samples and records go on in the same file.
  void ATrendWindowOutlivesALostLineAndGoesOnWhenPollingRunsAgain() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    NodeListForm* form = ScannedDemoNetwork(window, loop, 7);
    QVERIFY(form);
    const int row = LevelRow(form);
    form->TrendActions()->OpenTrendWindow(row);
    TGenTrendWindow* trendWindow = form->TrendActions()->Window(row);
    QVERIFY(trendWindow);
    QVERIFY(trendWindow->RecordTo(records.filePath("lost.csv")));  // "Yes": polling starts
    QVERIFY(Drive(loop, [&] { return trendWindow->Samples().Count() >= 3; }));
    QVERIFY(!trendWindow->LineNoteLabel()->isVisibleTo(trendWindow));
    form->MeasWindowOnOFF(row, true);
    TDevWindow* meas = form->Network().GetDevice_(row)->GetMeasWindow();
    QVERIFY(meas && meas->IsWindowVisible());

    auto* wire = dynamic_cast<SimWire*>(form->Engine().ComPort().Device());
    QVERIFY(wire);
    wire->LosePort();
    QVERIFY(Drive(loop, [&] { return form->IsFormDisabledAtModemError(); }, 5000));
    QVERIFY(!form->PollingIsOn());
    QVERIFY(form->TrendActions()->Window(row) == trendWindow);  // the same window, not a new one
    QVERIFY(trendWindow->isVisible());
    QVERIFY(trendWindow->LineNoteLabel()->isVisibleTo(trendWindow));
    QVERIFY(trendWindow->LineNoteLabel()->text().startsWith("The line is lost since "));
    QVERIFY(form->Network().GetDevice_(row)->GetMeasWindow() == meas);  // the measured values stay too
    QVERIFY(meas->IsWindowVisible());
    const int atLoss = trendWindow->Samples().Count();
    QVERIFY(trendWindow->Recorder().RecordingOn());
    QCOMPARE(trendWindow->Recorder().SavedRecordNum(), atLoss);
    const std::string fileAtLoss = Text("lost.csv");
    QCOMPARE(Lines("lost.csv"), 1 + atLoss);
    QVERIFY(fileAtLoss.size() > 2 && fileAtLoss.substr(fileAtLoss.size() - 2) == "\r\n");
    // Recording stopped and started again meanwhile: polling, which cannot start, is not offered.
    prompts.Asked.clear();
    trendWindow->StopAction()->trigger();
    QVERIFY(trendWindow->SaveTrendAction()->isEnabled());
    trendWindow->StartAction()->trigger();
    QVERIFY(trendWindow->Recorder().RecordingOn());
    QVERIFY(!Drive(loop, [&] { return !prompts.Asked.isEmpty(); }, 100));

    QVERIFY(form->TryConnectToCommunicationPort());
    QVERIFY(trendWindow->LineNoteLabel()->text().startsWith("The line was lost from "));
    form->PollingAction()->trigger();
    QVERIFY(Drive(loop, [&] { return trendWindow->Samples().Count() >= atLoss + 3; }));
    QVERIFY(!trendWindow->LineNoteLabel()->isVisibleTo(trendWindow));
    // The chart leaves the gap open: two lines, not one across it.
    trendWindow->Chart()->FitAll();
    trendWindow->Chart()->replot();
    QCOMPARE(trendWindow->Chart()->Series(0)->DrawnRuns(), 2);
    trendWindow->StopAction()->trigger();
    const int all = trendWindow->Samples().Count();
    QCOMPARE(trendWindow->Recorder().SavedRecordNum(), all);
    QCOMPARE(Lines("lost.csv"), 1 + all);
    QCOMPARE(Text("lost.csv").substr(0, fileAtLoss.size()), fileAtLoss);
    QVERIFY(trendWindow->SaveTrendAction()->isEnabled());

    // A port the port list saw removed: the same.
    form->SetEnableDisableFormAtModemError(false);
    QVERIFY(form->TrendActions()->Window(row) == trendWindow);
    QVERIFY(trendWindow->LineNoteLabel()->isVisibleTo(trendWindow));
    QVERIFY(trendWindow->LineNoteLabel()->text().startsWith("The line is lost since "));
  }

  void DiagramSettingsSurviveARestart() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    {
      TProgramSettings settings;
      settings.Load();
      MainWindow window(loop, settings, StartOptions{});
      window.show();
      NodeListForm* form = ScannedDemoNetwork(window, loop, 7);
      QVERIFY(form);
      const int row = LevelRow(form);
      form->TrendActions()->OpenTrendWindow(row);
      TGenDiagramSettingsForm* diagram = form->TrendActions()->Window(row)->DiagramSettingsForm();
      diagram->RefreshFromChart();
      diagram->TitleEdit()->setText("Tank 7");
      emit diagram->TitleEdit()->textEdited("Tank 7");
      diagram->Axes()[0].Automatic->setChecked(false);
      diagram->Axes()[0].AutoMax->setChecked(false);
      diagram->Axes()[0].Maximum->setValue(12.5);
      diagram->ApplyToChart();
      // The program writes its own settings afterwards and keeps what the dialog wrote.
      window.close();
    }
    TProgramSettings settings;
    settings.Load();
    QCOMPARE(QString::fromStdString(settings.Ini().ReadString("TrendDiagram", "Title_Name")), QString("Tank 7"));
    QVERIFY(settings.Ini().SectionExists(TProgramSettings::kMainSection));
    MainWindow window(loop, settings, StartOptions{});
    NodeListForm* form = ScannedDemoNetwork(window, loop, 7);
    QVERIFY(form);
    const int row = LevelRow(form);
    form->TrendActions()->OpenTrendWindow(row);
    TTrendChart* chart = form->TrendActions()->Window(row)->Chart();
    QCOMPARE(chart->TitleElement()->text(), QString("Tank 7"));
    QCOMPARE(chart->yAxis->range().upper, 12.5);
    QVERIFY(!chart->Scaling(chart->yAxis).AutomaticMaximum);
  }
};

DESK_TEST_MAIN(DeskTrendTest)
#include "desk_trend_test.moc"
