// What a network's device list shows while the line is busy or gone, on the demo line: the batch
// waiting window of the tag reading after a scan (its cancel asks first), a port that goes away
// under a running scan, which the user hears about once, and the polling panel's texts.
#include "app_test_support.h"

#include "windows/device_waiting_form.h"
#include "app/main_window.h"
#include "app/node_list_form.h"
#include "app/scanning_network_form.h"
#include "sim/sim_wire.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// Checks how a demo-line network's device list behaves while the line is busy or lost, on a
// simulated line driven by a virtual event loop, with prompts answered from a script. The first
// test runs the tag reading after a scan twice: once to the end, checking the batch waiting
// window's texts and bar and that the table is disabled meanwhile, and once with the cancel
// button, where "No" lets the reading go on and "Yes" ends it. The second test drops the simulated
// port in the middle of a scan and expects a single message, a disabled form and a stopped scan.
// The third feeds the static polling-text helpers a table of states and times. Each test builds
// its own prompts, loop, settings and window, so nothing carries from one test to the next.
class DeviceListWaitsTest : public QObject {
  Q_OBJECT

  static NodeListForm* DemoNetwork(MainWindow& window) {
    // Selecting the "demo" port is what puts the new network on the simulated line rather than a
    // real port.
    TNodeNetworkSettingsHolder demo;
    demo.SetSelectedComPort("demo");
    return window.CreateNetworkWith(demo);
  }

private slots:
  void TheTagReadingAfterAScanWaitsInItsWindow() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    NodeListForm* form = DemoNetwork(window);
    // The waiting window is fetched once before any scan and the same object is checked for both
    // runs, shown and hidden each time.
    DeviceWaitingForm* wait = form->BatchWaitWindow();
    form->DetectAction()->trigger();
    QVERIFY(Drive(loop, [&] { return wait->isVisible(); }));
    QCOMPARE(wait->windowTitle(), QStringLiteral("Node [00]"));
    QCOMPARE(wait->TitleLabel()->text(), QStringLiteral("Reading the devices \"Tag\" processing..."));
    // The waiting window is the only thing to press meanwhile.
    QVERIFY(!form->Table()->isEnabled());
    // Row 01 is the device being read when the text starts this way.
    QVERIFY(Drive(loop, [&] { return wait->MessageLabel()->text().startsWith(QStringLiteral("Device: 01 [")); }));
    // A text ending in ", " would mean the part after the comma, the command's name, was empty.
    QVERIFY(!wait->MessageLabel()->text().endsWith(QStringLiteral(", ")));  // the command's name
    QVERIFY(wait->Bar()->value() >= 1);
    QVERIFY(Drive(loop, [&] { return !wait->isVisible(); }));
    QVERIFY(form->Table()->isEnabled());
    // The hidden window alone is not enough: the network must also be idle and no question asked
    // on an uncancelled run.
    QVERIFY(form->Network().IsSystemIdle());
    QVERIFY(prompts.Asked.isEmpty());

    // Cancel asks first; "No" goes on, "Yes" ends the reading early.
    form->DetectAction()->trigger();
    QVERIFY(Drive(loop, [&] { return wait->isVisible(); }));
    // The answer is queued before the click so the confirmation takes "No".
    prompts.Answers = {pb_No};
    QTest::mouseClick(wait->CancelButton(), Qt::LeftButton);
    // This text is set by the click itself, before the question has been answered.
    QCOMPARE(wait->MessageLabel()->text(), QStringLiteral("The aborting in progress"));
    // An empty answer queue shows the question has consumed the "No".
    QVERIFY(Drive(loop, [&] { return prompts.Answers.empty(); }, 2000));
    QCOMPARE(prompts.Asked.last(), QStringLiteral("Are you sure the process terminated?"));
    // The second cancel must wait until the reading is still running and no decision is open, so
    // it raises a fresh question.
    QVERIFY(Drive(loop, [&] { return form->Network().MultiBatchIsProgress() && !form->Network().DecisionPending(); }, 2000));
    prompts.Answers = {pb_Yes};
    QTest::mouseClick(wait->CancelButton(), Qt::LeftButton);
    QVERIFY(Drive(loop, [&] { return !wait->isVisible(); }, 5000));
    QVERIFY(form->Table()->isEnabled());
    QVERIFY(!form->Network().MultiBatchIsProgress());
    // One question per cancel click, two clicks in all.
    QCOMPARE(prompts.Asked.size(), 2);
  }

  void APortLostDuringAScanIsReportedOnce() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    NodeListForm* form = DemoNetwork(window);
    form->DetectAction()->trigger();
    // Position 2 or more means the scan is under way when the port is dropped.
    QVERIFY(Drive(loop, [&] { return form->ScanningWindow()->State().Position() >= 2; }));
    // Fails the test if the engine's port device is not the simulated wire.
    auto* wire = dynamic_cast<SimWire*>(form->Engine().ComPort().Device());
    QVERIFY(wire);
    wire->LosePort();
    QVERIFY(Drive(loop, [&] { return form->IsFormDisabledAtModemError(); }, 1000));
    // Negated: for a further second no second prompt may appear, which is what "once" means here.
    QVERIFY(!Drive(loop, [&] { return prompts.Asked.size() > 1; }, 1000));
    QCOMPARE(prompts.Asked, QStringList({"Node 00: the communication port " + QString::fromStdString(form->Engine().Port()) +
                                         " disappeared or no longer exists!\r\nCheck the Modem and / or the communication "
                                         "port, then press \"Connect\" (or choose the port again in Node Settings)."}));
    QVERIFY(!form->ScanningWindow()->isVisible());
    QVERIFY(!form->Network().DetectingIsProgress());
  }

  void ThePollingPanelSaysWhatThePolledInstrumentDoes() {
    struct Case {
      int State;
      qint64 Remaining;
      const char* Text;
    } cases[] = {
        {0, -1, "Polling progress...  LT-101, 0"},
        {2, -1, "Polling progress...  LT-101, 2"},
        {9, 1500, "Polling progress...  LT-101, wait next cmd (0:00.01,5)"},
        {10, 61'234, "Polling progress...  LT-101, wait next device (0:01.01,2)"},
        {11, 3'723'900, "Polling progress...  LT-101, wait next cycle time (1:02.03,9)"},
        {11, -1, "Polling progress...  LT-101, wait next cycle time ()"},
        {3, -1, ""},  // answered: the panel keeps its text
        {12, -1, ""},
    };
    // Times are in milliseconds and print as h:mm.ss,tenths: 3'723'900 ms is 1 h 2 min 3.9 s,
    // giving "1:02.03,9", and 61'234 gives "0:01.01,2". A time of -1 leaves the parentheses empty,
    // and states 3 and 12 give no text.
    for (const Case& c : cases)
      QCOMPARE(NodeListForm::PollingProgressText(QStringLiteral("LT-101"), c.State, c.Remaining), QString::fromLatin1(c.Text));
    // A negative time prints as all zeros.
    QCOMPARE(NodeListForm::PollingWaitTimeText(-5), QStringLiteral("0:00.00,0"));
  }
};

DESK_TEST_MAIN(DeviceListWaitsTest)
#include "device_list_waits_test.moc"
