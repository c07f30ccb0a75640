// The measured-value and status windows in the program, on the demo line as a user drives them:
// a checked row's window opens with polling and goes when the row is unchecked (checking it again
// makes a fresh one); an instrument that falls silent turns its window red until it answers
// again; "Show Device Status Window" opens the selected instrument's status window.
#include "app_test_support.h"

#include "app/main_window.h"
#include "app/node_list_form.h"
#include "sim/line_ports.h"
#include "sim/sim_maker_instrument.h"
#include "windows/gen_device_status_and_error_form.h"
#include "windows/meas_wforms.h"
#include "windows/qor_gen_status_and_error_forms.h"
#include "windows/status_windows.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

class DeskInstrumentWindowsTest : public QObject {
  Q_OBJECT

  static TGenericMeasWFormGenGraphic* MeasWindow(NodeListForm* form, int row) {
    return MeasWindowOf(form->Network().GetDevice_(row)->GetMeasWindow());
  }

private slots:
  void ACheckedRowsWindowFollowsPollingErrorsAndItsCheck() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    NodeListForm* form = ScannedDemoNetwork(window, loop, 3);
    QVERIFY(form);
    form->MeasWindowOnOFF(0, true);
    form->MeasWindowOnOFF(1, true);
    QVERIFY(!MeasWindow(form, 0));  // opened when polling starts
    form->PollingON();
    TGenericMeasWFormGenGraphic* meas = MeasWindow(form, 0);
    QVERIFY(meas && meas->isVisible());
    QVERIFY(Drive(loop, [&] { return !meas->FieldText("Primary value:").isEmpty(); }));
    QVERIFY(!meas->DeviceErrorModeOn());

    SimInstrument* sim = form->Ports().DemoLine()->ByPollingAddress(0);
    QVERIFY(sim);
    // From its first missed turn the row and the window say so, before the error is reported as
    // persisting.
    int reported = 0;
    EventConnection errors =
        form->Network().OnPollingDeviceError.Connect([&](THARTNetwork&, const std::string&, int) { ++reported; });
    sim->Faults.Silent = true;
    QVERIFY(Drive(loop, [&] { return meas->DeviceErrorModeOn(); }, 120000));
    QCOMPARE(reported, 0);
    QCOMPARE(QString::fromStdString(form->Rows().Row(0).Status), QStringLiteral("No answer!"));
    QCOMPARE(meas->MeasurementsGroup()->palette().color(QPalette::Window), QColor(0xFF, 0x00, 0x00));
    sim->Faults.Silent = false;
    QVERIFY(Drive(loop, [&] { return !meas->DeviceErrorModeOn(); }, 120000));
    QCOMPARE(QString::fromStdString(form->Rows().Row(0).Status), QStringLiteral("OK!"));

    // Closing with the frame button only hides it; unchecking the row releases it.
    meas->close();
    QVERIFY(MeasWindow(form, 0) == meas && !meas->isVisible());
    QVERIFY(form->PollingIsOn());
    form->MeasWindowOnOFF(0, false);
    QVERIFY(!form->Network().GetDevice_(0)->GetMeasWindow());
    QVERIFY(form->PollingIsOn());  // row 1 is still polled
    form->MeasWindowOnOFF(0, true);
    TGenericMeasWFormGenGraphic* fresh = MeasWindow(form, 0);
    QVERIFY(fresh && fresh->isVisible());
    QVERIFY(!fresh->DeviceErrorModeOn());

    // Closing all of them stops polling.
    form->MeasWindowOnOFF(0, false);
    form->MeasWindowOnOFF(1, false);
    QVERIFY(!form->Network().GetDevice_(1)->GetMeasWindow());
    QVERIFY(Drive(loop, [&] { return !form->PollingIsOn(); }));
    QVERIFY(form->Rows().Row(0).Value.size() > 0);  // the value column keeps working
  }

  void ShowDeviceStatusWindowOpensTheSelectedInstrumentsWindow() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    NodeListForm* form = ScannedDemoNetwork(window, loop, 3);
    QVERIFY(form);
    QAction* action = form->StatusWindowAction();
    QVERIFY(!action->isEnabled());  // nothing selected
    form->Table()->setCurrentIndex(form->Table()->model()->index(0, 0));
    QVERIFY(action->isEnabled());
    action->trigger();
    TGenDeviceStatusANDErrorForm* status = StatusWindowOf(form->Network().GetDevice_(0)->GetStatusWindow());
    QVERIFY(status && status->isVisible());
    QVERIFY(status->RefreshButton()->isEnabled());

    auto* sim = static_cast<SimMakerInstrument*>(form->Ports().DemoLine()->ByPollingAddress(0));
    sim->ErrorWord = 1;
    status->RefreshButton()->click();
    QVERIFY(Drive(loop, [&] {
      return form->Network().IsSystemIdle() && form->Network().GetDevice_(0)->GetStatusWindow() &&
             prompts.Asked.isEmpty() &&
             static_cast<TQorGenDeviceStatusANDErrorForm*>(status)->DeviceErrorAndStatus() & 1u;
    }));
  }
};

DESK_TEST_MAIN(DeskInstrumentWindowsTest)
#include "desk_instrument_windows_test.moc"
