// The echo map window on the demo line (offscreen, virtual time): the map is read once, listed,
// drawn and saved; read repeatedly it goes on until "Get" is released or the window closes; the
// drawing follows the map's units, negative amplitudes and the distance marks.
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "core/atomic_file.h"
#include "data/echomap/echo_map_holder.h"
#include "demo_network.h"
#include "sim/sim_maker_instrument.h"
#include "windows/echo_map_chart.h"
#include "windows/echo_map_drawing.h"
#include "windows/echo_map_frame.h"
#include "windows/echo_map_window.h"

// Each slot gets a freshly scanned demo network in init and drops it in cleanup, so the simulated
// instrument's read counts start over; Sim() is the instrument at polling address 0, and the
// reference dynamic_cast throws if that instrument is of another type.
class EchoMapWindowTest : public QObject {
  Q_OBJECT

  TestFolders folders;
  QTemporaryDir dir;
  std::unique_ptr<DemoNetwork> demo;

  SimMakerInstrument& Sim() { return dynamic_cast<SimMakerInstrument&>(*demo->line->ByPollingAddress(0)); }

private slots:
  void init() {
    demo = std::make_unique<DemoNetwork>();
    // Scanning only up to address 1 keeps the scan short.
    QVERIFY(demo->Scan(1));
  }
  void cleanup() { demo.reset(); }

  void TheMapIsReadDrawnAndSaved() {
    ScriptedPrompts prompts;
    EchoMapWindow window(*demo->net, 0);
    window.show();
    bool ended = false;
    // ReadEnded carries success, so a failed read leaves ended false and the Drive below runs out
    // its limit.
    connect(&window, &EchoMapWindow::ReadEnded, this, [&](bool ok) { ended = ok; });
    window.Frame()->GetButton()->click();
    QVERIFY(demo->Drive([&] { return ended; }, 300000));
    QVERIFY(!window.Reading());
    const int records = window.Frame()->List()->rowCount();
    QCOMPARE(records, Sim().EchoCount);
    const TEchoMapDrawing& drawing = window.Chart()->Drawing();
    QCOMPARE(int(drawing.Bars.size()), records);
    QCOMPARE(std::count_if(drawing.Bars.begin(), drawing.Bars.end(), [](auto& b) { return b.SelectedPeak; }), 1l);
    // Four marks, the first naming the maximum distance parameter.
    QCOMPARE(drawing.Marks.size(), size_t(4));
    QVERIFY(QString::fromStdString(drawing.Marks[0].Text).startsWith("Max. Distance (P04="));
    QVERIFY(window.Chart()->xAxis->label().startsWith("Distance ["));
    // The selected peak's row is the bold one.
    int bold = -1;
    for (int row = 0; row < records; ++row)
      if (window.Frame()->List()->item(row, 1)->font().bold()) bold = row;
    QVERIFY(bold >= 0 && drawing.Bars[size_t(bold)].SelectedPeak);

    const QString path = dir.filePath("tank.map");
    window.Frame()->SaveToFile(path);
    QVERIFY(prompts.Asked.isEmpty());
    std::string text;
    QVERIFY(ReadWholeFile(path.toStdString(), text));
    // The saved file holds the record count, one Item per record and the row index of the selected
    // peak, the bold row found above.
    QVERIFY(text.find("<Record_Number>" + std::to_string(records) + "</Record_Number>") != std::string::npos);
    QCOMPARE(int(QString::fromStdString(text).count("<Item ID=")), records);
    QVERIFY(text.find("Selected_Peak=\"" + std::to_string(bold) + "\"") != std::string::npos);

    // A folder at the file's path makes saving fail; the failure is reported through the prompt
    // service.
    const QString blocked = dir.filePath("blocked.map");
    QVERIFY(QDir().mkpath(blocked));
    window.Frame()->SaveToFile(blocked);
    QVERIFY(prompts.Asked.last().startsWith("The file could not be saved!"));
  }

  void TheRepeatedReadingStopsWhenGetIsReleasedOrTheWindowCloses() {
    ScriptedPrompts prompts;
    auto* window = new EchoMapWindow(*demo->net, 0);
    window->show();
    EchoMapFrame* frame = window->Frame();
    frame->AutoRefresh()->setChecked(true);
    frame->Interval()->setValue(2);
    frame->GetButton()->click();
    QVERIFY(frame->GetButton()->isChecked());
    // The interval is locked while Get is pressed and unlocked when it is released.
    QVERIFY(!frame->Interval()->isEnabled());
    const int first = Sim().EchoMapReads();
    QVERIFY(demo->Drive([&] { return Sim().EchoMapReads() >= first + 3; }, 60000));
    // Released: no further reading, and the interval may be changed again.
    frame->GetButton()->click();
    QVERIFY(frame->Interval()->isEnabled());
    // A done that never holds runs the full time: the first 3 s let a read in flight end, then 10
    // s without a new read prove the repetition stopped.
    demo->Drive([] { return false; }, 3000);
    const int afterRelease = Sim().EchoMapReads();
    demo->Drive([] { return false; }, 10000);
    QCOMPARE(Sim().EchoMapReads(), afterRelease);

    // Pressed again, then the window closes: the line goes quiet.
    frame->GetButton()->click();
    QVERIFY(demo->Drive([&] { return Sim().EchoMapReads() >= afterRelease + 2; }, 60000));
    window->close();
    // Pending deferred deletions are delivered so the close has fully taken effect before the line
    // is watched.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    demo->Drive([] { return false; }, 3000);
    const int afterClose = Sim().EchoMapReads();
    demo->Drive([] { return false; }, 10000);
    QCOMPARE(Sim().EchoMapReads(), afterClose);
    // Besides the quiet line, the repetition timer must be stopped and the network idle.
    QVERIFY(!demo->net->AutoRepeatTimerIsProgress());
    QCOMPARE(int(demo->net->GetSystemStatus()), int(sys_stat_IDLE));
  }

  void TheDrawingFollowsUnitsAndNegativeAmplitudes() {
    TEchoMapHolder map;
    map.AddNewItem(-1, 1500.f, "mm", 49, -30.f, "dB", 0, "");
    map.AddNewItem(1, 2500.f, "mm", 49, -12.5f, "dB", 0, "");
    TEchoMapDrawOptions options;
    TEchoMapDrawing drawing = DrawEchoMap(map, options);
    QCOMPARE(drawing.DistanceStep, 1.0);
    QCOMPARE(drawing.DistanceTitle, std::string("Distance [mm]"));
    QVERIFY(QString::fromStdString(drawing.Bars[0].Label).startsWith("1500 mm\n-30.0"));
    QVERIFY(QString::fromStdString(drawing.Bars[1].Label).endsWith("\nSelected peak"));
    // With offsetting on, the bars start at 1.05 times the lowest amplitude, here 1.05 × -30 =
    // -31.5; with it off they start at 0.
    QCOMPARE(drawing.BarBase, 1.05 * -30.0);
    // The distance axis ends at 5000 mm here, with the farthest record at 2500 mm.
    QCOMPARE(drawing.DistanceMax, 5000.0);
    options.OffsetingModeOn = false;
    QCOMPARE(DrawEchoMap(map, options).BarBase, 0.0);

    TEchoMapHolder metres;
    metres.AddNewItem(-1, 1.25f, "m", 45, 20.f, "dB", 0, "");
    drawing = DrawEchoMap(metres, TEchoMapDrawOptions{});
    // In metres the step is 0.001 and the labels show three decimals, against a step of 1 and no
    // decimals in millimetres.
    QCOMPARE(drawing.DistanceStep, 0.001);
    QVERIFY(QString::fromStdString(drawing.Bars[0].Label).startsWith("1.250 m\n20.0"));
    QCOMPARE(int(drawing.Bars.size()), 2);  // a lone record gets a point at 0
    QCOMPARE(drawing.Bars[1].Distance, 0.0);
  }
};

QTEST_MAIN(EchoMapWindowTest)
#include "echo_map_window_test.moc"
