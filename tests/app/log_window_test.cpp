// The log window over a network's log: the exchange with passwords masked, colours by class, the
// error list, saving to a file with the overwrite question.
#include "app_test_support.h"

#include "app/log_window.h"
#include "core/clock.h"
#include "app/main_window.h"
#include "app/node_list_form.h"
#include "devices/hart_qor_ux500.h"

#include <QDockWidget>
#include <QFile>
#include <QTableView>
#include <QTest>

class LogWindowTest : public QObject {
  Q_OBJECT

private slots:
  // Walks through a demo network: the dock opens only through the form's action, detection is
  // awaited until one row exists and the network is idle, then one command carrying the password
  // is sent so the masking can be checked on screen and in the saved file.
  void ShowsTheExchangeWithPasswordsMaskedAndSavesIt() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    TNodeNetworkSettingsHolder demo;
    demo.SetSelectedComPort("demo");
    demo.SetSpecialDetectOn(true);
    demo.SetSDStartAddress(0);
    demo.SetSDEndAddress(0);
    NodeListForm* form = window.CreateNetworkWith(demo);
    QDockWidget* dock = window.NodeLogDock(form->NodeID());
    LogWindow* log = window.NodeLogWindow(form->NodeID());
    QVERIFY(dock->isHidden());  // network logs start hidden, and record nothing then
    form->LogWindowAction()->trigger();
    QVERIFY(!dock->isHidden());
    QCOMPARE(dock->windowTitle(), QStringLiteral("Log window - Node [00]"));

    form->DetectAction()->trigger();
    // Drive's result is checked, so the test fails if the row count and idle state never both come
    // true.
    QVERIFY(Drive(loop, [&] { return form->Rows().Count() == 1 && form->Network().IsSystemIdle(); }));
    // Remote mode with the password 1234: the request carries it as BCD 12 34.
    auto* device = dynamic_cast<THART_QorUE500*>(form->Network().GetDevice(0));
    QVERIFY(device);
    QVERIFY(device->EnterExit(1234, 1));
    form->Network().SendOneCmd(0);
    QVERIFY(Drive(loop, [&] { return form->Network().IsSystemIdle(); }));

    const QAbstractItemModel* lines = log->LinesView()->model();
    QString sent;
    // Column 2 holds the message text; the last line starting with "OutFrame:" is kept as the sent
    // frame, and no line at all may show the clear digits " 12 34 ".
    for (int row = 0; row < lines->rowCount(); ++row) {
      const QString message = lines->data(lines->index(row, 2)).toString();
      if (message.startsWith(QStringLiteral("OutFrame:"))) sent = message;
      QVERIFY2(!message.contains(QStringLiteral(" 12 34 ")), qPrintable(message));
    }
    QVERIFY2(sent.contains(QStringLiteral("** **")), qPrintable(sent));
    // Colours by class: STX lines blue on the window colour.
    for (int row = 0; row < lines->rowCount(); ++row)
      if (lines->data(lines->index(row, 1)).toString() == QStringLiteral("STX")) {
        QCOMPARE(lines->data(lines->index(row, 2), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
        break;
      }

    // Saving: the name gets ".txt"; an existing file is overwritten only after "Yes".
    QTemporaryDir folder;
    // The name is given without an extension, so the saved file appearing as exchange.txt shows
    // that ".txt" was appended.
    const QString file = folder.filePath(QStringLiteral("exchange"));
    // Creating an empty exchange.txt first makes the overwrite question appear; the scripted
    // answers then cover that question and the success message.
    QFile(file + ".txt").open(QIODevice::WriteOnly);
    prompts.FileNames = {file};
    prompts.Answers = {pb_Yes, pb_OK};
    log->SaveToFile();
    QVERIFY(Drive(loop, [&] { return prompts.Asked.contains(QStringLiteral("Save successful.")); }, 100));
    bool namedTheFile = false;  // the overwrite question names the file it would replace
    for (const QString& asked : prompts.Asked)
      namedTheFile = namedTheFile || (asked.startsWith(QStringLiteral("The file already exists!\r\n")) &&
                                      asked.contains(QStringLiteral("exchange.txt")) &&
                                      asked.endsWith(QStringLiteral("Overwrite?")));
    QVERIFY(namedTheFile);
    QFile saved(file + ".txt");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // The file must start with the tab-separated header ending in CRLF, keep the masked bytes and
    // never hold the clear digits.
    QVERIFY(text.startsWith("System Time\tClass\tMessage\r\n"));
    QVERIFY(text.contains("** **"));
    QVERIFY(!text.contains(" 12 34 "));
  }

  void TheErrorListTakesErrorClassesInAnyLetterCase() {
    // Of the three lines added below, only the lower-case "warning" and "ERR" reach the error
    // list, so it has two rows while the full log has three.
    TLogModel model(3);
    LogWindow log(model);
    log.show();
    model.Add_Log("SYS", "Program started.");
    model.Add_Log("warning", "a warning in lower case");
    model.Add_Log("ERR", "an error");
    const QAbstractItemModel* errors = log.ErrorView()->model();
    QCOMPARE(errors->rowCount(), 2);
    QCOMPARE(errors->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Source"));
    // Row 0 of the error list is the warning, drawn on yellow.
    QCOMPARE(errors->data(errors->index(0, 2), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
    QCOMPARE(log.LinesView()->model()->rowCount(), 3);
    // The full log drops its oldest line, row for row.
    for (int i = 0; i < TLogModel::MaxLines; ++i) model.Add_Log("SYS", "line");
    QCOMPARE(log.LinesView()->model()->rowCount(), TLogModel::MaxLines);
    QVERIFY(model.GetLogIsFull());
    // With the window hidden the model still records, so the newest line is the one just added.
    log.hide();
    model.Add_Log("SYS", "kept while hidden");
    QCOMPARE(model.Lines().back().Message, std::string("kept while hidden"));
  }

  void ShowsTheTrafficFromBeforeItOpenedAndDatesOnceTheLogSpansDays() {
    // The local clock is pinned two seconds before midnight so that a later line can fall on the
    // next day.
    SetLocalClockForTesting([] { return TDateTimeParts{2026, 12, 14, 23, 59, 58, 0}; });
    TLogModel model(3);
    // The line is added before any window exists; the window must still show it when it opens.
    model.Add_Log("STX", "sent before any window opened");
    LogWindow log(model);
    log.show();
    const QAbstractItemModel* lines = log.LinesView()->model();
    QCOMPARE(lines->rowCount(), 1);
    // While every line falls on one day, column 0 holds only the time, eight characters wide.
    QCOMPARE(lines->data(lines->index(0, 0)).toString(), QStringLiteral("23:59:58"));
    const int narrow = log.LinesView()->columnWidth(0);
    // Five seconds later it is the next day, so every row, including the earlier one, switches to
    // date and time and the column widens.
    SetLocalClockForTesting([] { return TDateTimeParts{2026, 12, 15, 0, 0, 3, 0}; });
    model.Add_Log("ACK", "after midnight");
    // The real clock is restored so the lines that follow use it.
    SetLocalClockForTesting(nullptr);
    QCOMPARE(lines->data(lines->index(0, 0)).toString(), QStringLiteral("2026-12-14 23:59:58"));
    QCOMPARE(lines->data(lines->index(1, 0)).toString(), QStringLiteral("2026-12-15 00:00:03"));
    QVERIFY(log.LinesView()->columnWidth(0) > narrow);
    // Cleared, the remaining lines are of one day again.
    model.Clear_Log();
    model.Add_Log("SYS", "fresh");
    // After Clear_Log the only line is time-only again, eight characters, and the column returns
    // to its narrow width.
    QVERIFY(lines->data(lines->index(0, 0)).toString().size() == 8);
    QCOMPARE(log.LinesView()->columnWidth(0), narrow);
  }
};

DESK_TEST_MAIN(LogWindowTest)
#include "log_window_test.moc"
