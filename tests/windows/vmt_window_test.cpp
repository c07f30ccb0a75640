// The linearisation table window on the demo line (offscreen, virtual time): the table is read,
// edited with the pair dialog and the keys, checked (a failing table is refused with its message
// and the offending row selected), written, and read back; several rows delete as selected; a
// table file round-trips and a failed save says so.
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "demo_network.h"
#include "devices/hart_qor_generic.h"
#include "sim/sim_maker_instrument.h"
#include "windows/vmt_edit_dialog.h"
#include "windows/vmt_list_frame.h"
#include "windows/vmt_table_check.h"
#include "windows/vmt_window.h"

class VMTWindowTest : public QObject {
  Q_OBJECT

  TestFolders folders;
  QTemporaryDir dir;
  std::unique_ptr<DemoNetwork> demo;

  SimMakerInstrument& Sim() { return dynamic_cast<SimMakerInstrument&>(*demo->line->ByPollingAddress(0)); }
  bool RunAndWait(VMTWindow& window, const std::function<void()>& start) {
    bool ended = false, ok = false;
    auto c = connect(&window, &VMTWindow::RunEnded, this, [&](bool result) { ended = true, ok = result; });
    start();
    const bool done = demo->Drive([&] { return ended; }, 300000);
    disconnect(c);
    return done && ok;
  }
  static void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &press);
  }
  static void Pair(TVMTHolder& table, std::initializer_list<std::pair<float, float>> pairs) {
    table.DelAllItems();
    for (auto [in, out] : pairs) table.AddNewItem(in, out, "");
  }

private slots:
  void init() {
    demo = std::make_unique<DemoNetwork>();
    QVERIFY(demo->Scan(3));
  }
  void cleanup() { demo.reset(); }

  void TheTableCheckFindsTheFirstFault_data() {
    QTest::addColumn<QVector<QPointF>>("pairs");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("row");
    QTest::newRow("lone pair with a zero input") << QVector<QPointF>{{0, 5}} << -1 << 1;
    QTest::newRow("lone pair") << QVector<QPointF>{{2, 5}} << 0 << -1;
    QTest::newRow("inputs not increasing") << QVector<QPointF>{{1, 10}, {1, 20}} << 1 << 2;
    QTest::newRow("outputs not increasing") << QVector<QPointF>{{1, 10}, {2, 10}} << 2 << 2;
    QTest::newRow("third pair") << QVector<QPointF>{{1, 10}, {2, 20}, {1.5, 30}} << 1 << 3;
    QTest::newRow("increasing") << QVector<QPointF>{{0, 0}, {1, 10}, {2, 20}} << 0 << -1;
    QTest::newRow("empty") << QVector<QPointF>{} << 255 << -1;
  }
  void TheTableCheckFindsTheFirstFault() {
    QFETCH(QVector<QPointF>, pairs);
    QFETCH(int, code);
    QFETCH(int, row);
    TVMTHolder table(32, "m", "m3");
    for (const QPointF& p : pairs) table.AddNewItem(float(p.x()), float(p.y()), "");
    const TVMTCheck check = CheckVMTTable(&table);
    QCOMPARE(check.Ok, code == 0);
    QCOMPARE(check.ErrorCode, code);
    QCOMPARE(check.ErrorHely, row);
  }

  void ATableIsReadEditedCheckedWrittenAndReadBack() {
    ScriptedPrompts prompts;
    VMTWindow window(*demo->net, 0);
    window.show();
    VMTListFrame* frame = window.Frame();
    QVERIFY(RunAndWait(window, [&] { frame->GetButton()->click(); }));
    TVMTHolder& table = *frame->VMTHolder();
    QCOMPARE(table.GetTableSize(), int(Sim().LinTable.size()));
    QCOMPARE(frame->List()->rowCount(), table.GetTableSize());
    QCOMPARE(frame->List()->item(1, VMTListFrame::col_Source)->text(), QString("0.500"));

    // Enter on the second row opens the pair dialog; a smaller volume than the first pair's.
    frame->SelectVMTItem(2);
    Key(frame->List(), Qt::Key_Return);
    frame->PairDialog()->InputField()->setValue(0.7);
    frame->PairDialog()->OutputField()->setValue(0.0);
    frame->PairDialog()->accept();
    QCOMPARE(frame->List()->item(1, VMTListFrame::col_Source)->text(), QString("0.700"));

    // "Send" refuses it with the check's message and selects the offending row; nothing is written.
    const auto before = Sim().LinTable;
    frame->SendButton()->click();
    QVERIFY(prompts.Asked.last().startsWith("The table values are not strictly monotone increasing! [2/2]"));
    QCOMPARE(frame->List()->currentRow(), 1);
    QVERIFY(!window.Busy());

    // Corrected, and a fifth pair added with Ctrl+Insert: written and read back.
    frame->EditSelected();
    frame->PairDialog()->OutputField()->setValue(2.5);
    frame->PairDialog()->accept();
    Key(frame->List(), Qt::Key_Insert, Qt::ControlModifier);
    frame->PairDialog()->InputField()->setValue(6.0);
    frame->PairDialog()->OutputField()->setValue(17.0);
    frame->PairDialog()->accept();
    QCOMPARE(table.GetTableSize(), int(before.size()) + 1);
    QVERIFY(RunAndWait(window, [&] { frame->SendButton()->click(); }));
    QCOMPARE(int(Sim().LinTable.size()), table.GetTableSize());
    QCOMPARE(Sim().LinTable[1].Input, 0.7f);
    QCOMPARE(Sim().LinTable[1].Output, 2.5f);
    QCOMPARE(Sim().LinTable.back().Output, 17.0f);

    Pair(table, {{9, 9}});
    QVERIFY(RunAndWait(window, [&] { frame->GetButton()->click(); }));
    QCOMPARE(table.GetTableSize(), int(Sim().LinTable.size()));
    QCOMPARE(table.Items(1)->InputValue(), 0.7f);
    QCOMPARE(table.Items(4)->OutputValue(), 17.0f);
  }

  // Several selected rows go, and only they (Ctrl+Delete); Delete empties the selected pairs.
  void SelectedRowsAreDeletedOrEmptied() {
    ScriptedPrompts prompts;
    TVMTHolder table(32, "m", "m3");
    Pair(table, {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}});
    VMTListFrame frame(VMTListFrame::vmt_WithButtons);
    frame.SetVMTHolder(&table);
    frame.show();
    for (int row : {0, 2, 3}) frame.List()->selectionModel()->select(frame.List()->model()->index(row, 0),
                                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Key(frame.List(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(table.GetTableSize(), 2);
    QCOMPARE(table.Items(0)->InputValue(), 2.0f);
    QCOMPARE(table.Items(1)->InputValue(), 5.0f);
    QCOMPARE(frame.List()->rowCount(), 2);

    frame.List()->clearSelection();
    frame.List()->selectRow(1);
    Key(frame.List(), Qt::Key_Delete);
    QVERIFY(!table.Items(1)->ValueOkValid());
    QVERIFY(frame.List()->item(1, VMTListFrame::col_Source)->text().isEmpty());
    // "Send" drops the empty pair first.
    bool asked = false;
    connect(&frame, &VMTListFrame::SendRequested, this, [&] { asked = true; });
    frame.SendButton()->click();
    QVERIFY(asked);
    QCOMPARE(table.GetTableSize(), 1);

    // All empty: "Send" and "Save" are not offered.
    frame.ClearAll();
    QVERIFY(!frame.SendButton()->isEnabled());
    QVERIFY(!frame.SaveButton()->isEnabled());
  }

  void ATableFileRoundTripsAndAFailedSaveSaysSo() {
    ScriptedPrompts prompts;
    TVMTHolder table(32, "m", "m3"), other(32, "m", "m3");
    Pair(table, {{1, 10}, {2, 20}, {3, 30}});
    VMTListFrame frame(VMTListFrame::vmt_WithButtons), second(VMTListFrame::vmt_WithButtons);
    frame.SetVMTHolder(&table);
    second.SetVMTHolder(&other);
    auto* bar = new QStatusBar(&frame);  // as in the windows that hold the frame
    const QString path = dir.filePath("tank.lin");
    frame.SaveToFile(path);
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(prompts.Asked.isEmpty());
    QCOMPARE(bar->currentMessage(), QString("Saved tank.lin"));
    second.LoadFromFile(path);
    QCOMPARE(other.GetTableSize(), 3);
    QCOMPARE(other.Items(2)->OutputValue(), 30.0f);

    // The save dialog's name: an existing file is overwritten only after "Yes".
    prompts.FileNames = {path};
    prompts.Answers = {pb_Cancel};
    prompts.FileNames.push_back(QString());
    frame.SaveButton()->click();
    QVERIFY(demo->Drive([&] { return prompts.FileNames.empty(); }));
    bool namedTheFile = false;  // the overwrite question names the file it would replace
    for (const QString& asked : prompts.Asked)
      namedTheFile = namedTheFile || (asked.startsWith("The file already exists!\r\n") &&
                                      asked.contains(QFileInfo(path).fileName()) && asked.endsWith("Overwrite?"));
    QVERIFY(namedTheFile);

    const QString blocked = dir.filePath("blocked.lin");
    QVERIFY(QDir().mkpath(blocked));
    frame.SaveToFile(blocked);
    QVERIFY(prompts.Asked.last().startsWith("The file could not be saved!"));
    QVERIFY(QFileInfo(blocked).isDir());

    // A file with a field that is no number loads nothing, and the message names its line.
    const QString bad = dir.filePath("bad.csv");
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Source [m];Output [m3]\r\n0.00;0.00\r\n2.5O;7.20\r\n");
    file.close();
    second.LoadFromFile(bad);
    QCOMPARE(other.GetTableSize(), 3);
    QCOMPARE(prompts.Asked.last(),
             "The file failed to load!\r\nCheck the file!\r\n" + bad + " line 3: '2.5O' is not a number.");
  }
};

QTEST_MAIN(VMTWindowTest)
#include "vmt_window_test.moc"
