// Quitting the program as a user does (File > Exit, closing the main window) while a network
// polls with a trend window and measured-value windows open and another network has a
// programming window with a change not sent yet: the window asks once, then every window of the
// program closes and the program's event loop ends with 0, the networks and their ports closed
// and the settings written.
#include "app_test_support.h"

#include "app/node_list_form.h"
#include "app/node_trend_actions.h"
#include "trend/gen_trend_window.h"
#include "windows/hart_generic_prg_wform.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

class DeskQuitTest : public QObject {
  Q_OBJECT

  static void Select(NodeListForm* form, int row) { form->Table()->setCurrentIndex(form->Table()->model()->index(row, 0)); }

  // Runs the program's event loop (as main() does) while virtual time passes; `start` is what
  // the user does once it runs. The loop's exit code, or -1 when it was still running after
  // `limitMs` of real time.
  static int RunProgram(VirtualEventLoop& loop, const std::function<void()>& start, int limitMs = 20000) {
    QTimer time;
    QObject::connect(&time, &QTimer::timeout, [&loop] { loop.Advance(10); });
    time.start(1);
    QTimer::singleShot(0, start);
    QTimer::singleShot(limitMs, [] { QCoreApplication::exit(-1); });
    return QCoreApplication::exec();
  }

private slots:
  void quittingClosesEveryWindowAndEndsTheProgram_data() {
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("File > Exit") << true;
    QTest::newRow("closing the main window (Alt+F4)") << false;
  }
  void quittingClosesEveryWindowAndEndsTheProgram() {
    QFETCH(bool, byMenu);
    ScriptedPrompts prompts;
    prompts.DefaultAnswer = pb_No;  // the programming window: close without sending
    VirtualEventLoop loop;
    TProgramSettings settings;
    QFile::remove(QString::fromStdString(settings.FileName()));
    MainWindow window(loop, settings, StartOptions{});
    window.show();

    // A network that polls, with a trend window and measured-value windows.
    NodeListForm* polled = ScannedDemoNetwork(window, loop, 3);
    QVERIFY(polled);
    QVERIFY(polled->Rows().Count() >= 2);
    polled->MeasWindowOnOFF(0, true);
    polled->MeasWindowOnOFF(1, true);
    Select(polled, 1);
    polled->TrendActions()->TrendOnAction()->trigger();
    QPointer<QWidget> trend = polled->TrendActions()->Window(1);
    QVERIFY(trend && trend->isVisible());
    polled->PollingON();
    QVERIFY(Drive(loop, [&] { return polled->PollingIsOn(); }, 1000));
    QList<QPointer<QWidget>> programWindows;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top != &window) programWindows << top;
    QVERIFY(programWindows.size() >= 3);  // two measured-value windows and the trend window

    // Another network with a programming window and a tag typed but not sent.
    NodeListForm* programmed = ScannedDemoNetwork(window, loop, 1);
    QVERIFY(programmed);
    Select(programmed, 0);
    programmed->DeviceSettingsAction()->trigger();
    QPointer<THARTGenericPrgWForm> prog = ProgWindowOf(programmed->Network().GetDevice_(0)->GetProgWindow());
    QVERIFY(prog && prog->isVisible());
    QVERIFY(Drive(loop, [&] { return programmed->Network().IsSystemIdle() && !prog->AblakTiltva(); }));
    prog->Fields().Tag->selectAll();
    QTest::keyClicks(prog->Fields().Tag, "NEWTAG");
    programWindows << prog.data();
    prompts.Asked.clear();
    // Nothing blocks the main window: its menus and its close reach the program.
    QVERIFY(!QApplication::activeModalWidget());

    const int code = RunProgram(loop, [&] {
      if (byMenu)
        window.ExitAction()->trigger();
      else
        window.close();
    });
    QCOMPARE(code, 0);
    QCOMPARE(prompts.Asked.count(QStringLiteral("The settings changed!\r\nDownload the new settings (parameters) into the device?")), 1);
    QVERIFY(!window.isVisible());
    for (const QPointer<QWidget>& w : programWindows) QVERIFY(!w || !w->isVisible());
    for (QWidget* top : QApplication::topLevelWidgets()) QVERIFY2(!top->isVisible(), qPrintable(top->objectName() + " " + top->windowTitle()));
    QCOMPARE(window.NetworkCount(), 0);  // networks stopped, their ports closed
    QVERIFY(QFile::exists(QString::fromStdString(settings.FileName())));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A "Cancel" to a window's question keeps the program and every window as they were.
  void aCancelledQuestionKeepsTheProgram() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    NodeListForm* programmed = ScannedDemoNetwork(window, loop, 1);
    QVERIFY(programmed);
    Select(programmed, 0);
    programmed->DeviceSettingsAction()->trigger();
    QPointer<THARTGenericPrgWForm> prog = ProgWindowOf(programmed->Network().GetDevice_(0)->GetProgWindow());
    QVERIFY(prog);
    QVERIFY(Drive(loop, [&] { return programmed->Network().IsSystemIdle() && !prog->AblakTiltva(); }));
    prog->Fields().Tag->selectAll();
    QTest::keyClicks(prog->Fields().Tag, "NEWTAG");
    prompts.Answers = {pb_Cancel};
    window.ExitAction()->trigger();
    QVERIFY(Drive(loop, [&] { return !prompts.Asked.isEmpty(); }, 100));
    Drive(loop, [] { return false; }, 200);  // time for anything that would follow the answer
    QVERIFY(window.isVisible());
    QVERIFY(prog && prog->isVisible());
    QCOMPARE(window.NetworkCount(), 1);
    // Asked again, a "No" lets the program go.
    prompts.Answers = {pb_No};
    const int code = RunProgram(loop, [&] { window.ExitAction()->trigger(); });
    QCOMPARE(code, 0);
    QCOMPARE(prompts.Asked.size(), 2);
    QVERIFY(!prog || !prog->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

DESK_TEST_MAIN(DeskQuitTest)
#include "desk_quit_test.moc"
