// "Device Settings" in a network's device list: it opens the instrument's programming window,
// the list's own activities wait while it is open, and the row shows what the window wrote once
// it closes.
#include "app_test_support.h"

#include "app/node_list_form.h"
#include "windows/device_waiting_form.h"
#include "windows/hart_generic_prg_wform.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QTest>

// Checks "Device Settings" on demo-line networks: opening a row's programming window, locking the
// list's own actions while it is open, and updating the row from what the window wrote. The
// networks come either from a limited scan started with NodeDetectStart or from
// ScannedDemoNetwork. Every test follows the same order: make a row current, open its window
// through the action or the keyboard, and get the window from the row's device slot through
// ProgWindowOf. It then waits for an idle network and a window that is not AblakTiltva before each
// click, closes the window, and waits for the slot to drop it. Posted deferred deletes are run at
// the end, before the window and loop go out of scope.
class DeviceSettingsActionTest : public QObject {
  Q_OBJECT

private slots:
  void opensTheProgrammingWindowOfTheSelectedRow() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    TNodeNetworkSettingsHolder demo;
    demo.SetSelectedComPort("demo");
    // Detection is limited to addresses 0 to 3 with no retries, which keeps the scan short.
    demo.SetSpecialDetectOn(true);
    demo.SetSDStartAddress(0);
    demo.SetSDEndAddress(3);
    demo.SetMaxRetryCount(0);
    NodeListForm* form = window.CreateNetworkWith(demo);
    QVERIFY(form);
    // With no rows there is nothing to configure, so the action starts disabled.
    QVERIFY(!form->DeviceSettingsAction()->isEnabled());  // nothing found yet
    form->NodeDetectStart();
    // Row 1 needs its tag read as well as the scan finished; the limit is 120000.
    QVERIFY(Drive(loop, [&] { return form->Rows().Count() > 1 && form->Network().IsSystemIdle() && !form->Rows().Row(1).Tag.empty(); },
                  120000));
    QVERIFY(form->DeviceSettingsAction()->isEnabled());

    // Row 1 is made current so the trigger opens device 1's window, which is then fetched through
    // GetDevice_(1).
    form->Table()->setCurrentIndex(form->Table()->model()->index(1, 0));
    form->DeviceSettingsAction()->trigger();
    // The slot is kept to check later that it lets go of the window after close.
    TDev_HartGeneric* slot = form->Network().GetDevice_(1);
    THARTGenericPrgWForm* prog = ProgWindowOf(slot->GetProgWindow());
    QVERIFY(prog);
    QVERIFY(prog->isVisible());
    QVERIFY(form->ProgWindowIsOpen());
    // Detect, polling, node settings and device settings all stay disabled while the window is
    // open.
    for (QAction* action : {form->DetectAction(), form->PollingAction(), form->NodeSettingsAction(), form->DeviceSettingsAction()})
      QVERIFY(!action->isEnabled());

    // Editing waits for the window's first read to finish.
    QVERIFY(Drive(loop, [&] { return form->Network().IsSystemIdle() && !prog->AblakTiltva(); }));  // the opening read
    // A write from the window runs through the window alone: the list shows no waiting window.
    QLineEdit* tag = prog->Fields().Tag;
    // Selecting the text first makes the typed tag replace the old one.
    tag->selectAll();
    QTest::keyClicks(tag, "NEWTAG");
    QTest::mouseClick(prog->Fields().TagWrite, Qt::LeftButton);
    QVERIFY(Drive(loop, [&] { return form->Network().IsSystemIdle() && !prog->AblakTiltva(); }));
    QVERIFY(!form->BatchWaitWindow()->isVisible());
    QVERIFY(prompts.Asked.isEmpty());

    prog->close();
    // After close the slot holds no window; the row is checked only after this.
    QVERIFY(Drive(loop, [&] { return !slot->GetProgWindow(); }));
    QVERIFY(!form->ProgWindowIsOpen());
    QCOMPARE(QString::fromStdString(form->Rows().Row(1).Tag), QString("NEWTAG"));
    QVERIFY(form->DetectAction()->isEnabled());
    QVERIFY(form->DeviceSettingsAction()->isEnabled());
    // Runs pending deferred deletions while their owners still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // An instrument of another maker gets the universal programming window; what only the maker's
  // instruments have is disabled in the row's menu, with the reason.
  void anotherMakersInstrumentIsConfiguredThroughTheUniversalWindow() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    NodeListForm* form = ScannedDemoNetwork(window, loop, 7, 7);  // the other maker's transmitter alone
    QVERIFY(form);
    QCOMPARE(form->Rows().Count(), 1);
    QCOMPARE(QString::fromStdString(form->Rows().Row(0).Tag), QStringLiteral("PT-501"));
    form->Table()->setCurrentIndex(form->Table()->model()->index(0, 0));

    // Emitting the signal updates the row menu's entries without showing a popup.
    emit form->RowMenuAboutToShow();
    QAction* saveSettings = nullptr;
    // Matched by prefix; if several match, the last one is kept.
    for (QAction* action : form->Table()->actions())
      if (action->text().startsWith(QStringLiteral("Save Settings"))) saveSettings = action;
    QVERIFY(saveSettings);
    QVERIFY(!saveSettings->isEnabled());
    // On failure the tooltip text is printed.
    QVERIFY2(saveSettings->toolTip().contains(QStringLiteral("PT-501")), qPrintable(saveSettings->toolTip()));

    QVERIFY(form->DeviceSettingsAction()->isEnabled());
    form->DeviceSettingsAction()->trigger();
    TDev_HartGeneric* slot = form->Network().GetDevice_(0);
    THARTGenericPrgWForm* prog = ProgWindowOf(slot->GetProgWindow());
    QVERIFY(prog);
    QCOMPARE(prog->windowTitle(), QStringLiteral("HART Generic Device"));
    // Reused after each click, so every step starts from an idle network and window.
    auto idle = [&] { return Drive(loop, [&] { return form->Network().IsSystemIdle() && !prog->AblakTiltva(); }); };
    QVERIFY(idle());
    const auto& f = prog->Fields();
    auto type = [](QLineEdit* field, const QString& text) {
      field->selectAll();
      QTest::keyClicks(field, text);
    };
    type(f.Tag, QStringLiteral("PT-777"));
    QTest::mouseClick(f.TagWrite, Qt::LeftButton);
    QVERIFY(idle());
    type(f.Damping, QStringLiteral("2.5"));
    QTest::mouseClick(f.DampingWrite, Qt::LeftButton);
    QVERIFY(idle());
    // Read back from the instrument.
    f.Tag->clear();
    f.Damping->clear();
    QTest::mouseClick(f.TagRead, Qt::LeftButton);
    QVERIFY(idle());
    // The damping field is filled by the output read.
    QTest::mouseClick(f.OutputRead, Qt::LeftButton);
    QVERIFY(idle());
    QCOMPARE(f.Tag->text(), QStringLiteral("PT-777"));
    // Compared as a number so formatting such as "2.50" still passes.
    QCOMPARE(f.Damping->text().toDouble(), 2.5);
    prog->close();
    QVERIFY(Drive(loop, [&] { return !slot->GetProgWindow(); }));
    QCOMPARE(QString::fromStdString(form->Rows().Row(0).Tag), QStringLiteral("PT-777"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The keyboard: Shift+F10 opens the row's menu, Enter the row's programming window.
  void theKeyboardReachesTheRowsMenuAndWindow() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    NodeListForm* form = ScannedDemoNetwork(window, loop, 1);
    QVERIFY(form);
    QTableView* table = form->Table();
    table->setCurrentIndex(table->model()->index(1, 0));
    // Activation and focus are set by hand so the key events reach the table offscreen.
    QApplication::setActiveWindow(&window);
    table->setFocus();
    QVERIFY(table->hasFocus());
    QStringList shown;
    // Queued before the key press; if a popup is active when it fires, it records the popup's
    // entries and closes it, so the key click can return.
    QTimer::singleShot(0, [&] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        for (QAction* action : popup->actions()) shown << action->text();
        popup->close();
      }
    });
    QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
    // The menu must offer the same entry as the device settings action.
    QVERIFY(shown.contains(form->DeviceSettingsAction()->text()));
    // Activation and focus are set again because closing the menu takes them away.
    QApplication::setActiveWindow(&window);  // the closed menu's focus (offscreen)
    table->setFocus();
    // Return on the current row 1 opens that device's window.
    QTest::keyClick(table, Qt::Key_Return);
    TDev_HartGeneric* slot = form->Network().GetDevice_(1);
    THARTGenericPrgWForm* prog = ProgWindowOf(slot->GetProgWindow());
    QVERIFY(prog && prog->isVisible());
    QVERIFY(Drive(loop, [&] { return form->Network().IsSystemIdle() && !prog->AblakTiltva(); }));
    prog->close();
    QVERIFY(Drive(loop, [&] { return !slot->GetProgWindow(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // After "Send" the window's status bar says what was written, and where.
  void theStatusBarSaysWhatASendWrote() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    NodeListForm* form = ScannedDemoNetwork(window, loop, 1);
    QVERIFY(form);
    form->Table()->setCurrentIndex(form->Table()->model()->index(1, 0));
    form->DeviceSettingsAction()->trigger();
    TDev_HartGeneric* slot = form->Network().GetDevice_(1);
    THARTGenericPrgWForm* prog = ProgWindowOf(slot->GetProgWindow());
    QVERIFY(prog);
    QVERIFY(Drive(loop, [&] { return form->Network().IsSystemIdle() && !prog->AblakTiltva(); }));
    QStatusBar* bar = prog->findChild<QStatusBar*>();
    QVERIFY(bar);
    prog->Fields().Tag->selectAll();
    QTest::keyClicks(prog->Fields().Tag, "TK-9");
    prog->Fields().Descriptor->selectAll();
    QTest::keyClicks(prog->Fields().Descriptor, "CHECKED 2026");
    // Send is expected to be enabled once the fields have been edited.
    QVERIFY(prog->SendButton()->isEnabled());
    QTest::mouseClick(prog->SendButton(), Qt::LeftButton);
    QVERIFY(Drive(loop, [&] { return form->Network().IsSystemIdle() && !prog->AblakTiltva(); }));
    QCOMPARE(prompts.Asked.size(), 1);  // "Are you sure upload ...?" (answered Yes)
    // Tag and descriptor, and on a HART 7 instrument the long tag written with the tag.
    const int written = slot->GetDeviceHARTEngine().IsHART7Device() ? 3 : 2;
    QCOMPARE(bar->currentMessage(), QString("%1 parameters written to TK-9").arg(written));
    prog->close();
    QVERIFY(Drive(loop, [&] { return !slot->GetProgWindow(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

DESK_TEST_MAIN(DeviceSettingsActionTest)
#include "device_settings_action_test.moc"
