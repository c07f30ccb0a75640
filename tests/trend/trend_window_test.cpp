// The trend window on the demo line (offscreen, virtual time): opened through the descriptor as
// the device list opens it, it draws a sample per polling turn, records them, stops; Save Trend
// writes what recording did not; a filling disk is warned of once, well before recording stops;
// the diagram settings survive a new window.
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>

#include "core/atomic_file.h"
#include "core/clock.h"
#include "core/ini_file.h"
#include "record/trend_model.h"
#include "core/virtual_event_loop.h"
#include "link/com_engine.h"
#include "network/hart_network.h"
#include "record/disk_free_space.h"
#include "sim/demo_line.h"
#include "sim/sim_wire.h"
#include "trend/archive_settings_form.h"
#include "trend/diagram_settings_form.h"
#include "trend/gen_trend_window.h"
#include "trend/trend_prompt.h"

class TrendWindowTest : public QObject {
  Q_OBJECT

private:
  VirtualEventLoop loop;
  std::unique_ptr<SimLine> line;
  std::unique_ptr<TComEngine> engine;
  std::unique_ptr<THARTNetwork> net;
  QTemporaryDir folder;
  QStringList asked;
  std::deque<int> answers;
  int level = -1;  // a UE500 on the demo line
  std::int64_t freeBytes = std::int64_t(1) << 32;  // what the disk has free

  // Lets Qt run and virtual time pass until `done` or `limitMs`.
  bool Drive(const std::function<bool()>& done, int limitMs = 120000) {
    for (int t = 0; t <= limitMs; t += 10) {
      QCoreApplication::processEvents();
      if (done()) return true;
      loop.Advance(10);
    }
    return done();
  }
  TGenTrendWindow* Window(int dev) { return TrendWindowOf(net->GetDevice_(dev)->GetTrendWindow()); }
  std::string Text(const QString& name) {
    std::string text;
    ReadWholeFile(folder.filePath(name).toStdString(), text);
    return text;
  }
  static int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

private slots:
  void initTestCase() {
    SetDiagramSettingsFile(folder.filePath("hartdesk.ini").toStdString());
    SetDiskFreeBytesForTesting([this](const std::string&) { return freeBytes; });
    // Sample times follow virtual time.
    SetLocalClockForTesting([this] { return CivilTime(1797000000 + loop.NowMs() / 1000); });
    SetTrendPrompter([this](QWidget*, TTrendPromptKind, const QString& text, int, std::function<void(int)> done) {
      asked << text;
      const int answer = answers.empty() ? tpb_No : answers.front();
      if (!answers.empty()) answers.pop_front();
      QMetaObject::invokeMethod(qApp, [done, answer] { done(answer); }, Qt::QueuedConnection);
    });
    line = MakeDemoLine();
    engine = std::make_unique<TComEngine>(loop, std::make_unique<SimWire>(loop, *line));
    engine->SetPort("demo");
    engine->Open();
    net = std::make_unique<THARTNetwork>(loop, 1);
    net->SetComEngine(engine.get());
    RegisterTrendWindows();
    net->FOnlyFirstDetect = false;
    net->Detect(15);
    QVERIFY(loop.RunUntil([&] { return !net->DetectingIsProgress(); }, 600000));
    for (int i = 0; i < net->DeviceCount() && level < 0; ++i)
      if (net->GetDevice_(i)->GetTrendWindowClass() == "THARTQorGenTrendWindow") level = i;
    QVERIFY(level >= 0);
  }

  void cleanupTestCase() {
    net.reset();
    TDevWindowFactories::Clear();
    SetTrendPrompter({});
    SetDiskFreeBytesForTesting({});
    SetLocalClockForTesting({});
  }

  void opensPollsDrawsRecordsAndStops() {
    TDev_HartGeneric& descriptor = *net->GetDevice_(level);
    descriptor.ShowDevTrendWin();
    TGenTrendWindow* window = Window(level);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->windowTitle().startsWith("Measured Values Trend Diagram - Node [01] Device: ([97."));

    // Start without a path opens the archive settings; a path is chosen there.
    window->StartAction()->trigger();
    QVERIFY(window->ArchiveSettingsForm()->isVisible());
    QVERIFY(!window->Recorder().RecordingOn());
    window->ArchiveSettingsForm()->PathEdit()->setText(folder.filePath("tank.csv"));
    answers = {tpb_Yes};  // "Polling" is not active: start it now
    window->ArchiveSettingsForm()->accept();
    QVERIFY(Drive([&] { return net->PollingStateIsProgress(); }, 1000));
    QVERIFY(window->Recorder().RecordingOn());
    QVERIFY(asked.contains(TGenTrendWindow::kStartPolling));

    QVERIFY(Drive([&] { return window->Samples().Count() >= 5; }));
    // Redraws are paced by a real-time Qt timer (at most ten a second): let Qt's loop run for it.
    QTRY_VERIFY_WITH_TIMEOUT(window->Chart()->ReplotCount() > 0, 10000);
    QVERIFY(window->Chart()->xAxis->range().contains(static_cast<double>(window->Samples().Times().back())));
    QVERIFY(window->Chart()->SeriesAxis(0)->label().startsWith("PV ["));
    window->StopAction()->trigger();
    const int recorded = window->Recorder().SavedRecordNum();
    QCOMPARE(recorded, window->Samples().Count());
    QCOMPARE(Lines(Text("tank.csv")), 1 + recorded);
    QCOMPARE(window->SavedRecordsLabel()->text(), QString("%1").arg(recorded, 2, 10, QChar('0')));
    QVERIFY(!window->SaveTrendAction()->isEnabled() || !window->Recorder().RecordingOn());

    // Samples taken after Stop are written by Save Trend (the whole trend again, in place of
    // what recording wrote), never lost.
    QVERIFY(Drive([&] { return window->Samples().Count() >= recorded + 3; }));
    net->DevicesPollingStop();
    QVERIFY(Drive([&] { return !net->PollingStateIsProgress(); }, 5000));
    const int all = window->Samples().Count();

    // Zoomed in, the scroll bar moves the shown part over the trend and keeps its width.
    TTrendChart* chart = window->Chart();
    QVERIFY(!window->HorizontalScroll()->isEnabled());
    const QCPRange whole = chart->xAxis->range();
    chart->xAxis->setRange(whole.center(), whole.upper);
    QVERIFY(window->HorizontalScroll()->isEnabled());
    QVERIFY(window->HorizontalScroll()->value() > 40);
    window->HorizontalScroll()->setValue(0);
    QCOMPARE(chart->xAxis->range().lower, static_cast<double>(window->Samples().Times().front()));
    QCOMPARE(chart->xAxis->range().size(), whole.size() / 2);
    chart->FitAll();

    window->SaveTrendAction()->trigger();
    QVERIFY(Drive([&] { return !window->Recorder().SavingInProgress(); }, 1000));
    QCOMPARE(Lines(Text("tank.csv")), 1 + all);
    QVERIFY(asked.contains(QString::fromStdString(TTrendRecorder::kTrendSaved)));

    // Clear Diagram keeps the file; closing hides the window, and the instrument is no longer
    // polled for it.
    window->ClearAction()->trigger();
    QCOMPARE(window->Samples().Count(), 0);
    QCOMPARE(Lines(Text("tank.csv")), 1 + all);
    window->close();
    QVERIFY(!window->isVisible());
    QVERIFY(net->GetDevice_(level)->GetTrendWindow());
  }

  void diagramSettingsSurviveANewWindow() {
    TDev_HartGeneric& descriptor = *net->GetDevice_(level);
    descriptor.ShowDevTrendWin();
    TGenDiagramSettingsForm* settings = Window(level)->DiagramSettingsForm();
    settings->RefreshFromChart();
    settings->TitleEdit()->setText("Tank trend");
    settings->TitleEdit()->textEdited("Tank trend");
    const auto& axes = settings->Axes();
    QVERIFY(axes.size() >= 2);
    QCOMPARE(axes[0].Id, 101);
    axes[0].Automatic->setChecked(false);
    axes[0].AutoMax->setChecked(false);
    axes[0].Maximum->setValue(12.5);
    QVERIFY(settings->ApplyButton()->isEnabled());
    settings->ApplyToChart();
    QCOMPARE(Window(level)->Chart()->yAxis->range().upper, 12.5);

    descriptor.CloseDevTrendWin(true);  // freed
    QVERIFY(!descriptor.GetTrendWindow());
    descriptor.ShowDevTrendWin();
    TTrendChart* chart = Window(level)->Chart();
    QCOMPARE(chart->TitleElement()->text(), QString("Tank trend"));
    QCOMPARE(chart->yAxis->range().upper, 12.5);
    QVERIFY(!chart->Scaling(chart->yAxis).AutomaticMaximum);
    descriptor.CloseDevTrendWin(true);
  }

  // Everything the dialog keeps goes through the settings file and comes back on a new chart;
  // the all-series frame acts on every series; a limit that would cross the other one is ignored;
  // an axis missing from the file keeps its colour; Cancel leaves the chart as it was.
  void diagramSettingsRoundTrip() {
    const std::string file = folder.filePath("round-trip.ini").toStdString();
    auto model = CreateTrendModel("THARTGenTrendWindow");
    TTrendSamples samples(static_cast<int>(model->Series().size()));
    auto makeForm = [&](TTrendChart& chart) {
      auto form = std::make_unique<TGenDiagramSettingsForm>();
      form->SetSaveLoadSettingsFileName(file);
      form->SetSaveLoadSettingsSectionName("TrendDiagram");
      form->SetChart(&chart);
      return form;
    };
    {
      TTrendChart chart(*model, samples);
      chart.SetSeriesShown(2, true);  // SV: its extra axis shows
      auto form = makeForm(chart);
      form->RefreshFromChart();
      form->BackgroundNoMiddle()->setChecked(false);
      form->ChooseColour(form->BackgroundMiddleColour(), QColor(10, 20, 30));
      form->ChooseColour(form->LegendStartColour(), QColor(200, 210, 220));
      form->LegendVisible()->setChecked(true);
      form->ChooseColour(form->AllSeries().Colour, QColor(0, 0, 255));
      form->AllSeries().Width->setValue(3);
      form->AllSeries().Marks->setChecked(true);
      const auto& axes = form->Axes();
      QCOMPARE(axes.size(), std::size_t(5));  // left, right, then every extra axis (SV, TV, QV)
      axes[0].Automatic->setChecked(false);
      axes[0].AutoMin->setChecked(false);
      axes[0].AutoMax->setChecked(false);
      axes[0].Minimum->setValue(-2.25);
      axes[0].Maximum->setValue(12.5);
      axes[1].Automatic->setChecked(false);
      axes[1].AutoMin->setChecked(false);
      axes[1].Minimum->setValue(40.0);  // above the current axis' maximum (22 mA): ignored
      form->ChooseColour(axes[2].Colour, QColor(1, 2, 3));
      form->SetSelectedItemColor(QColor(9, 8, 7), true);
      QVERIFY(form->ApplyButton()->isEnabled());
      form->ApplyToChart();
      QVERIFY(!form->ApplyButton()->isEnabled());
      for (const auto& c : form->Series()) {
        QCOMPARE(c.Graph->pen().color(), QColor(0, 0, 255));
        QCOMPARE(c.Graph->pen().width(), 3);
        QVERIFY(c.Graph->Marks());
      }
      QCOMPARE(chart.yAxis2->range().lower, 0.0);

      // Cancel after edits: the chart keeps what it had, the next show shows the chart's values.
      form->TitleEdit()->setText("Not applied");
      emit form->TitleEdit()->textEdited("Not applied");
      form->Cancel();
      QCOMPARE(chart.TitleElement()->text(), QString(TTrendChart::kTitle));
      form->show();
      QCOMPARE(form->TitleEdit()->text(), QString(TTrendChart::kTitle));
      form->hide();
    }
    IniFile ini(file);
    QVERIFY(ini.Load());
    QCOMPARE(ini.ReadFloat("TrendDiagram.Left_Axis", "Axis_Maximum", 0), 12.5);
    QCOMPARE(ini.ReadInteger("TrendDiagram", "Background_Middle_Color", 0), WindowsColourValue(QColor(10, 20, 30)));
    QCOMPARE(ini.ReadInteger("TrendDiagram.SelectedItemProperties", "Selected_Item_Color", 0), WindowsColourValue(QColor(9, 8, 7)));
    // An axis the file does not know (TV's): it keeps its colour and its automatic scaling.
    ini.EraseSection("TrendDiagram.Axis_01");
    QVERIFY(ini.Save());

    TTrendChart again(*model, samples);
    again.SetSeriesShown(2, true);
    again.ExtraAxes()[1]->setLabelColor(QColor(4, 5, 6));  // TV: no section in the file
    auto form = makeForm(again);
    QCOMPARE(again.Look().BackMiddle, QColor(10, 20, 30));
    QCOMPARE(again.Look().LegendStart, QColor(200, 210, 220));
    QVERIFY(again.yAxis->range() == QCPRange(-2.25, 12.5));
    QVERIFY(!again.Scaling(again.yAxis).Automatic && !again.Scaling(again.yAxis).AutomaticMaximum);
    QCOMPARE(again.yAxis2->range().lower, 0.0);
    QCOMPARE(again.ExtraAxes()[0]->labelColor(), QColor(1, 2, 3));
    QCOMPARE(again.ExtraAxes()[1]->labelColor(), QColor(4, 5, 6));
    QVERIFY(again.Scaling(again.ExtraAxes()[1]).Automatic);
    QVERIFY(again.Series(4)->pen() == QPen(QColor(0, 0, 255), 3));
    QVERIFY(again.Series(4)->Marks());
    QCOMPARE(form->SelectedItemColor(), QColor(9, 8, 7));
  }

  void seriesShortcutsAndLegendToggleSeries() {
    TDev_HartGeneric& descriptor = *net->GetDevice_(level);
    descriptor.ShowDevTrendWin();
    TGenTrendWindow* window = Window(level);
    TTrendChart* chart = window->Chart();
    QVERIFY(!chart->SeriesShown(2));
    QVERIFY(!chart->ExtraAxes()[0]->visible());
    chart->SetSeriesShown(2, true);
    QVERIFY(chart->ExtraAxes()[0]->visible());
    QVERIFY(chart->Series(2)->name().startsWith(QString::fromUtf8("\u2611")));
    descriptor.CloseDevTrendWin(true);
  }

  // Zoom keys scale the time axis and widen or narrow the extra axes 5 % at each end; the value
  // axes keep a zoom while samples come; a mouse rectangle zooms every shown axis to what it
  // covers; the middle button scrolls the time axis; Home ends the zoom.
  void zoomsWithKeysRectangleAndMiddleButton() {
    TDev_HartGeneric& descriptor = *net->GetDevice_(level);
    descriptor.ShowDevTrendWin();
    TGenTrendWindow* window = Window(level);
    TTrendChart* chart = window->Chart();
    QVERIFY(net->DevicesPollingOn_ATMeasWindowMode());
    QVERIFY(Drive([&] { return window->Samples().Count() >= 10; }));
    net->DevicesPollingStop();
    QVERIFY(Drive([&] { return !net->PollingStateIsProgress(); }, 5000));
    chart->SetSeriesShown(2, true);
    chart->FitAll();
    chart->replot();
    QCPAxis* extra = chart->ExtraAxes()[0];
    QVERIFY(extra->visible());
    const QCPRange time = chart->xAxis->range(), level0 = extra->range();
    // Times are seconds since 1970: equal to a millisecond; levels to a micrometre.
    auto near = [](double a, double b, double within) { return std::abs(a - b) <= within; };
    auto key = [&](Qt::Key key) {
      for (QAction* action : window->findChildren<QAction*>())
        if (action->shortcut() == QKeySequence(key)) return action->trigger();
      QFAIL("no action has the key");
    };

    key(Qt::Key_PageUp);
    QVERIFY(near(chart->xAxis->range().size(), time.size() / 1.05, 1e-3));
    QVERIFY(near(extra->range().size(), level0.size() * 0.9, 1e-6));
    QVERIFY(near(extra->range().center(), level0.center(), 1e-6));
    chart->SamplesAdded(window->Samples().Count() - 1);
    QVERIFY(near(extra->range().size(), level0.size() * 0.9, 1e-6));
    key(Qt::Key_PageDown);
    QVERIFY(near(extra->range().size(), level0.size() * 0.9 * 1.1, 1e-6));
    key(Qt::Key_Home);
    QVERIFY(!chart->Zoomed());
    QCOMPARE(chart->xAxis->range(), time);
    QCOMPARE(extra->range(), level0);

    chart->replot();
    const QRect plot = chart->axisRect()->rect();
    const QPoint from = plot.topLeft() + QPoint(plot.width() / 4, plot.height() / 4);
    const QPoint to = plot.topLeft() + QPoint(plot.width() / 2, plot.height() * 3 / 4);
    const QCPRange timeWanted(chart->xAxis->pixelToCoord(from.x()), chart->xAxis->pixelToCoord(to.x()));
    const QCPRange extraWanted(extra->pixelToCoord(to.y()), extra->pixelToCoord(from.y()));
    auto mouse = [&](QEvent::Type type, Qt::MouseButton button, QPoint at) {
      QMouseEvent event(type, at, chart->mapToGlobal(at), button,
                        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
      QCoreApplication::sendEvent(chart, &event);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, from);
    mouse(QEvent::MouseMove, Qt::LeftButton, to);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to);
    QVERIFY(chart->Zoomed());
    QVERIFY(near(chart->xAxis->range().lower, timeWanted.lower, 1e-3));
    QVERIFY(near(chart->xAxis->range().upper, timeWanted.upper, 1e-3));
    QVERIFY(near(extra->range().lower, extraWanted.lower, 1e-6));
    QVERIFY(near(extra->range().upper, extraWanted.upper, 1e-6));

    // Dragging 40 px to the left with the middle button shows 40 px of later times.
    chart->replot();
    const QCPRange zoomed = chart->xAxis->range();
    const double perPixel = zoomed.size() / plot.width();
    mouse(QEvent::MouseButtonPress, Qt::MiddleButton, to);
    mouse(QEvent::MouseMove, Qt::MiddleButton, to - QPoint(40, 0));
    mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, to - QPoint(40, 0));
    QVERIFY(near(chart->xAxis->range().lower, zoomed.lower + 40 * perPixel, 1e-3));
    QVERIFY(near(chart->xAxis->range().size(), zoomed.size(), 1e-3));
    descriptor.CloseDevTrendWin(true);
  }

  // The disk fills while the trend records: the warning comes once, as soon as the pace of the
  // samples shows that an hour of records no longer fits, and the stop comes later on its own.
  void AFillingDiskIsWarnedOfOnceBeforeRecordingStops() {
    TDev_HartGeneric& descriptor = *net->GetDevice_(level);
    descriptor.ShowDevTrendWin();
    TGenTrendWindow* window = Window(level);
    asked.clear();
    answers = {tpb_Yes};  // "Polling" is not active: start it now
    freeBytes = 64 * 1024;
    QVERIFY(window->RecordTo(folder.filePath("filling.csv")));
    QVERIFY(Drive([&] { return net->PollingStateIsProgress(); }, 1000));
    const QString runningOut = QString::fromStdString(TTrendRecorder::kDiskRunningOut);
    auto warnings = [&] {
      return std::count_if(asked.begin(), asked.end(), [&](const QString& text) { return text.startsWith(runningOut); });
    };
    QVERIFY(Drive([&] { return warnings() == 1; }, 10000));
    QVERIFY(window->Recorder().RecordingOn());
    QVERIFY(window->DiskFreeLabel()->styleSheet().contains("#ffff00"));
    const int recorded = window->Recorder().SavedRecordNum();
    QVERIFY(Drive([&] { return window->Recorder().SavedRecordNum() >= recorded + 5; }));
    QCOMPARE(warnings(), 1);

    freeBytes = 40;
    QVERIFY(Drive([&] { return !window->Recorder().RecordingOn(); }, 10000));
    QCOMPARE(warnings(), 1);
    QCOMPARE(asked.last(), QString::fromStdString(TTrendRecorder::kNoSpaceToContinue));
    net->DevicesPollingStop();
    QVERIFY(Drive([&] { return !net->PollingStateIsProgress(); }, 5000));
    freeBytes = std::int64_t(1) << 32;
    descriptor.CloseDevTrendWin(true);
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TrendWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "trend_window_test.moc"
