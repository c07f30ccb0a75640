// The measured-value windows on the demo line (offscreen, virtual time), opened through the
// network as the device list opens them: each class shows what the simulator sends, the LED
// follows polling, an instrument that answers with an error or falls silent turns the window's
// measurement group red (a silent one from its first missed turn) until it answers again, and the
// level bar lights its range marks.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include <set>

#include "core/format.h"
#include "demo_network.h"
#include "devices/hart_qor_generic.h"
#include "sim/sim_instrument.h"
#include "windows/meas_wforms.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

class MeasWindowsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<DemoNetwork> demo;

  // Opens the measured-value window of the first instrument of `windowClass` and polls it until
  // the window shows values; -1 when there is no such instrument.
  int OpenAndPoll(const std::string& windowClass) {
    const int index = demo->Find(dwk_Meas, windowClass);
    if (index < 0) return -1;
    demo->net->ShowDeviceMeroAblak(index, {});
    if (!demo->net->PollingStateIsProgress()) demo->net->DevicesPollingOn_ATMeasWindowMode();
    TGenericMeasWFormGenGraphic* window = Window(index);
    const bool shown = demo->Drive([&] { return window && !window->FieldText("Primary value:").isEmpty(); });
    return shown ? index : -1;
  }
  TGenericMeasWFormGenGraphic* Window(int index) const {
    return MeasWindowOf(demo->net->GetDevice_(index)->GetMeasWindow());
  }
  // Every colour the LED of `window` takes, as the polling steps come (the LED changes faster than
  // a test's steps look).
  std::set<QRgb> ledSeen;
  EventConnection ledWatch;
  void WatchLed(TGenericMeasWFormGenGraphic* window) {
    ledSeen.clear();
    ledWatch = demo->net->OnPollingDeviceProgress.Connect(
        [this, window](THARTNetwork&, int, int, int) { ledSeen.insert(window->PollingLed().rgb()); });
  }
  static QRgb Led(int state) { return TGenericMeasWFormGenGraphic::PollingLedColor(state).rgb(); }
  SimInstrument* Sim(int index) const {
    return demo->line->ByDeviceID(demo->net->GetDevice(index)->GetDeviceIDData().DevID);
  }

private slots:
  void init() {
    demo = std::make_unique<DemoNetwork>();
    demo->BeforeScan = DemoNetwork::SupportEveryInstrument;
    // A steady level on the first UE500, so the window's text is known.
    SimInstrument* ue500 = demo->line->ByPollingAddress(0);
    for (SimDeviceVariable& v : ue500->Process.Variables) v.Swing = v.Noise = 0;
    ue500->Process.Variables[0].Base = 2.5;
    QVERIFY(demo->Scan(7));
    // The tags and descriptors, as the device list reads them after a scan.
    demo->net->GetTagsMessage();
    QVERIFY(demo->Drive([&] { return demo->net->IsSystemIdle(); }));
  }
  void cleanup() {
    ledWatch.Disconnect();
    demo.reset();
  }

  void PolledInstrumentShowsTheSimulatorsValuesAndTheLedFollowsPolling() {
    const int index = demo->Find(dwk_Meas, "THARTQorUE500MeasWForm");
    QVERIFY(index >= 0);
    demo->net->ShowDeviceMeroAblak(index, {});
    TGenericMeasWFormGenGraphic* window = Window(index);
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->PollingLed(), TGenericMeasWFormGenGraphic::PollingLedColor(kPollStateIdle));
    QCOMPARE(window->windowTitle(), QString("Node [01] - [97.03.0A1B01] LT-101"));
    // The simulator's level changes: the window shows the new one.
    Sim(index)->Process.Variables[0].Base = 3.25;

    WatchLed(window);
    QVERIFY(demo->net->DevicesPollingOn_ATMeasWindowMode());
    QVERIFY(demo->Drive([&] {
      return ledSeen.count(Led(kPollStateWaiting)) && ledSeen.count(Led(kPollStateReceiving)) &&
             ledSeen.count(Led(kPollStateAnswered)) && window->FieldText("Primary value:") == "3.250 m";
    }));
    QVERIFY(!ledSeen.count(Led(kPollStateNoAnswer)));
    const THART_QorGenericMeasBlock& block = static_cast<THART_QorGenericMeasBlock&>(demo->net->GetDevice(index)->GetMeasBlock());
    QCOMPARE(window->FieldText("Current:"), Q(Format("%f mA", {block.GetCurrent()})));
    QCOMPARE(window->FieldText("Level:"), Q(Format("%0.4f %s; %f%%", {block.GetLEV(), block.GetLEVUnit(), block.GetLEVPercent()})));
    QVERIFY(window->FieldText("Totalisers:").startsWith("TOT1: "));
    QVERIFY(window->FieldText("Totalisers:").contains("; TOT2: "));
    QVERIFY(!window->FieldText("Measurement mode:").isEmpty());
    QVERIFY(window->RelayGroup()->isVisibleTo(window));  // the Ux500 family has a relay

    // The information box, switched on by its check box.
    QVERIFY(!window->InfoGroup()->isVisibleTo(window));
    window->InfoCheckBox()->setChecked(true);
    QVERIFY(window->InfoGroup()->isVisibleTo(window));
    QCOMPARE(window->FieldText("Device ID:"), QString("0A1B01"));
    QCOMPARE(window->FieldText("Factory ID:"), QString("0097"));
    QCOMPARE(window->FieldText("Device Type:"), QString("0003"));
    QCOMPARE(window->FieldText("Descriptor:"), QString("BUFFER TANK 1"));
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(window->FieldText("Last update:")).hasMatch());

    demo->net->DevicesPollingStop();
    QVERIFY(demo->Drive([&] { return !demo->net->PollingStateIsProgress(); }));
    QCOMPARE(window->PollingLed(), TGenericMeasWFormGenGraphic::PollingLedColor(kPollStateIdle));
  }

  // Every class the demo line's instruments ask for shows its own fields in its own format.
  void EachClassShowsItsOwnFields_data() {
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("generic") << "THARTGenericMeasWForm" << "Current:" << "^\\d+\\.\\d\\d mA, -?\\d+\\.\\d\\d %$";
    QTest::newRow("generic SV") << "THARTGenericMeasWForm" << "Secondary value:" << "^-?\\d+\\.\\d{3} \\S+";
    QTest::newRow("UP500") << "THARTQorUP500MeasWForm" << "Level %:" << "";
    QTest::newRow("K210") << "THARTQorK210MeasWForm" << "Temperature:" << "^-?\\d+\\.\\d \\S+";
    QTest::newRow("HL600") << "THARTQorHL600MeasWForm" << "Secondary value:" << "^-?\\d+\\.\\d \\S+";
  }
  void EachClassShowsItsOwnFields() {
    QFETCH(QString, windowClass);
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    const int index = OpenAndPoll(windowClass.toStdString());
    QVERIFY2(index >= 0, qPrintable(windowClass));
    TGenericMeasWFormGenGraphic* window = Window(index);
    // The rest of the turn's answers.
    demo->Drive([&] { return !pattern.isEmpty() && QRegularExpression(pattern).match(window->FieldText(field)).hasMatch(); }, 10000);
    if (pattern.isEmpty()) {
      auto* qor = qobject_cast<THARTQorGenericMeasWForm*>(window);
      QVERIFY(qor);
      QVERIFY(qor->LevelBar()->text().endsWith('%'));
      return;
    }
    QVERIFY2(QRegularExpression(pattern).match(window->FieldText(field)).hasMatch(), qPrintable("'" + window->FieldText(field) + "'"));
  }

  // An instrument that answers with an error (busy) is in device-error mode until it answers well.
  void BusyInstrumentPutsTheWindowIntoDeviceErrorModeAndItRecovers() {
    const int index = OpenAndPoll("THARTQorUE500MeasWForm");
    QVERIFY(index >= 0);
    TGenericMeasWFormGenGraphic* window = Window(index);
    const QColor normal = window->MeasurementsGroup()->palette().color(QPalette::Window);
    QVERIFY(!window->DeviceErrorModeOn());
    const QString lastValue = window->FieldText("Primary value:");

    WatchLed(window);
    Sim(index)->Faults.Busy = true;
    QVERIFY(demo->Drive([&] { return window->DeviceErrorModeOn(); }, 120000));
    QVERIFY(ledSeen.count(Led(kPollStateRefused)));
    QCOMPARE(window->MeasurementsGroup()->palette().color(QPalette::Window), QColor(0xFF, 0x00, 0x00));
    QCOMPARE(window->FieldText("Primary value:"), lastValue);  // the last values stay
    QVERIFY(!window->DeviceErrorMsg().empty());

    Sim(index)->Faults.Busy = false;
    QVERIFY(demo->Drive([&] { return !window->DeviceErrorModeOn(); }, 120000));
    QCOMPARE(window->MeasurementsGroup()->palette().color(QPalette::Window), normal);
  }

  // A silent instrument is shown as such from its first unanswered turn, long before the network
  // reports the error as persisting, and never with the status of its last good answer: in
  // "Status:" where the class has it, beside the LED otherwise.
  void SilentInstrumentShowsNoAnswerFromItsFirstMissedTurn_data() {
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("maker's") << "THARTQorUE500MeasWForm";
    QTest::newRow("generic") << "THARTGenericMeasWForm";
  }
  void SilentInstrumentShowsNoAnswerFromItsFirstMissedTurn() {
    QFETCH(QString, windowClass);
    const int index = OpenAndPoll(windowClass.toStdString());
    QVERIFY(index >= 0);
    TGenericMeasWFormGenGraphic* window = Window(index);
    const bool statusField = qobject_cast<THARTQorMeasWFormBase*>(window) != nullptr;
    auto status = [&] {
      if (statusField) return window->FieldText("Status:");
      return window->ErrorLabel()->isVisibleTo(window) ? window->ErrorLabel()->text() : QString();
    };
    QVERIFY(!window->DeviceErrorModeOn());
    const QString answered = status();
    QVERIFY(answered != "No answer!");
    int reported = 0;
    EventConnection errors =
        demo->net->OnPollingDeviceError.Connect([&](THARTNetwork&, const std::string&, int) { ++reported; });
    Sim(index)->Faults.Silent = true;
    QVERIFY(demo->Drive([&] { return window->DeviceErrorModeOn(); }, 120000));
    QCOMPARE(reported, 0);
    QCOMPARE(status(), QString("No answer!"));
    QCOMPARE(window->MeasurementsGroup()->toolTip(), QString("No answer!"));
    QCOMPARE(window->MeasurementsGroup()->palette().color(QPalette::Window), QColor(0xFF, 0x00, 0x00));
    QCOMPARE(window->ErrorLabel()->isVisibleTo(window), !statusField);
    Sim(index)->Faults.Silent = false;
    QVERIFY(demo->Drive([&] { return !window->DeviceErrorModeOn(); }, 120000));
    QCOMPARE(status(), answered);
  }

  void TheLevelBarLightsItsRangeMarks_data() {
    QTest::addColumn<float>("percent");
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("under");
    QTest::addColumn<int>("bar");
    QTest::newRow("above 100") << 100.5f << true << false << 100;
    QTest::newRow("below 0") << -0.1f << false << true << 0;
    QTest::newRow("exactly 100") << 100.0f << false << false << 100;
    QTest::newRow("rounded") << 42.6f << false << false << 43;
  }
  void TheLevelBarLightsItsRangeMarks() {
    QFETCH(float, percent);
    QFETCH(bool, over);
    QFETCH(bool, under);
    QFETCH(int, bar);
    const int index = demo->Find(dwk_Meas, "THARTQorUP500MeasWForm");
    QVERIFY(index >= 0);
    demo->net->ShowDeviceMeroAblak(index, {});
    auto* window = qobject_cast<THARTQorGenericMeasWForm*>(Window(index));
    QVERIFY(window);
    auto& device = static_cast<THART_QorGeneric&>(*demo->net->GetDevice(index));
    device.GetQorMeasBlock().SetLEVPercent(percent);
    demo->net->GetDevice_(index)->GetMeasWindow()->RefreshValues();
    QCOMPARE(window->OverRangeLit(), over);
    QCOMPARE(window->UnderRangeLit(), under);
    QCOMPARE(window->LevelBar()->value(), bar);
    QCOMPARE(window->LevelBar()->text(), Q(Format("%0.2f%%", {percent})));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  MeasWindowsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "meas_windows_test.moc"
