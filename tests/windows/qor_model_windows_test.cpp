// The model windows of the maker's instruments on the demo line, driven through their basic view:
// every bound control shows what the instrument holds after the opening read; edits of each kind
// of control are sent and read back; a value outside its limits never reaches the line; the
// customer edition's window opens for the labelled instrument.
#include "maker_window_fixture.h"

#include "data/parameters/parameter_holder.h"
#include "devices/hart_qor_generic.h"
#include "sim/sim_maker_instrument.h"
#include "windows/hart_qor_model_prg_wforms.h"
#include "windows/qor_field_frame.h"
#include "windows/vmt_list_frame.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cmath>

namespace {

// Sets `control` as the user does: the choice's item, or the number.
void Set(QWidget* control, double value) {
  if (auto* box = qobject_cast<QComboBox*>(control)) box->setCurrentIndex(static_cast<int>(value));
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(control)) spin->setValue(value);
  if (auto* spin = qobject_cast<QSpinBox*>(control)) spin->setValue(static_cast<int>(value));
}

}  // namespace

class QorModelWindowsTest : public QObject, MakerWindowFixture {
  Q_OBJECT

  THARTQorModelPrgWForm* Open(int address) { return OpenAs<THARTQorModelPrgWForm>(address); }

private slots:
  void init() { QVERIFY(Start()); }
  void cleanup() { Stop(); }

  void everyBoundControlShowsTheInstrumentsValue_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("customer");
    QTest::newRow("UE500") << 0 << int(TQorModel::UE500) << false;
    QTest::newRow("UP500") << 1 << int(TQorModel::UP500) << false;
    QTest::newRow("K210") << 2 << int(TQorModel::K210) << false;
    QTest::newRow("HL600") << 3 << int(TQorModel::HL600) << false;
    QTest::newRow("UE500, labelled by the customer") << 4 << int(TQorModel::UE500) << true;
  }
  void everyBoundControlShowsTheInstrumentsValue() {
    QFETCH(int, address);
    QFETCH(int, model);
    QFETCH(bool, customer);
    // Values unlike the list's, so what is shown was read: parameters at 0 set to 1 where their
    // limits allow (not P00, P04 and P10: they choose modes and units, and must agree).
    SimMakerInstrument& sim = Sim(address);
    for (auto& [number, param] : sim.Params())
      if (number != 0 && number != 4 && number != 10 && !param.ReadOnly && param.MaxCheck && param.Max >= 1 && param.Min <= 1 &&
          param.Value == 0)
        sim.Param(number)->Value = 1;
    THARTQorModelPrgWForm* window = Open(address);
    QVERIFY(window);
    QCOMPARE(int(window->Model()), model);
    QVERIFY(window->BasicAdvancedMode());
    TQorBasicView& view = window->BasicView();
    int compared = 0;
    for (const TQorBinding& binding : QorBindings(TQorModel(model))) {
      TParameterItem* item = Items(address).GetItemByPID(binding.Number);
      TQorFieldFrame* frame = view.FrameOf(binding.Property);
      if (!binding.Filled || !item || !item->Used() || !frame || !frame->Field(binding.Property)->isEnabled()) continue;
      double expected = item->Value();
      if (binding.Digit != 0) {
        int digit = 0;
        QVERIFY(Items(address).GetPValueATDigit(binding.Number, binding.Digit, digit));
        expected = digit;
      }
      QVERIFY2(std::fabs(frame->Value(binding.Property) - expected) < 1e-3,
               qPrintable(QString("%1 (P%2/%3): %4, expected %5").arg(binding.Property).arg(binding.Number)
                              .arg(binding.Digit).arg(frame->Value(binding.Property)).arg(expected)));
      ++compared;
    }
    QVERIFY(compared >= (model == int(TQorModel::HL600) ? 3 : 15));
    // The network's instruments get the customer edition's windows; the caption names who
    // labelled the instrument.
    QVERIFY(window->CustomerEdition());
    QVERIFY(window->windowTitle().endsWith(customer ? "UE500 programming" : "programming"));
    QVERIFY(!window->SendButton()->isEnabled());
    QVERIFY(prompts->Asked.isEmpty());
  }

  // A choice (a digit of a parameter), a real and a whole number, as the user sets them.
  void sendsEditsOfTheBasicViewAndReadsThemBack_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("property");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("number");
    QTest::addColumn<float>("written");
    QTest::newRow("UE500 measurement mode (digit)") << 0 << "MeasurementModeIndex" << 3.0 << 1 << 3.0f;
    QTest::newRow("UE500 bargraph (second digit)") << 0 << "BargraphMode_ItemIndex" << 1.0 << 1 << 11.0f;
    QTest::newRow("UP500 maximum distance (real)") << 1 << "P4_Value" << 7.5 << 4 << 7.5f;
    QTest::newRow("UP500 damping (choice)") << 1 << "DampingTime" << 4.0 << 20 << 4.0f;
    QTest::newRow("K210 damping (whole number)") << 2 << "DampingTime" << 25.0 << 20 << 25.0f;
    QTest::newRow("K210 specific gravity (real)") << 2 << "SpecificGravity" << 1.25 << 32 << 1.25f;
    QTest::newRow("HL600 error indication (digit)") << 3 << "ErrorIndication_ItemIndex" << 1.0 << 12 << 1.0f;
  }
  void sendsEditsOfTheBasicViewAndReadsThemBack() {
    QFETCH(int, address);
    QFETCH(QString, property);
    QFETCH(double, value);
    QFETCH(int, number);
    QFETCH(float, written);
    THARTQorModelPrgWForm* window = Open(address);
    QVERIFY(window);
    QWidget* control = window->BasicView().Field(property);
    QVERIFY(control);
    Set(control, value);
    QVERIFY(window->ParameterItemChanged());
    QVERIFY(window->SendButton()->isEnabled());
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(Idle(window));
    QCOMPARE(prompts->Asked.size(), 1);  // the confirmation only
    SimMakerInstrument& sim = Sim(address);
    QVERIFY2(std::fabs(sim.Param(number)->Value - written) < 1e-4,
             qPrintable(QString("P%1 = %2").arg(number).arg(sim.Param(number)->Value)));
    QVERIFY(!sim.RemoteMode());
    QVERIFY(!window->SendButton()->isEnabled());

    // Read back: the control shows the instrument's value after "Refresh".
    Set(control, 0);
    window->RefreshSettings();
    QVERIFY(Idle(window));
    QVERIFY(std::fabs(window->BasicView().FrameOf(property)->Value(property) - value) < 1e-4);
  }

  // Texts: the basic view's identification fields go out with the parameters in one Send.
  void aTextOfTheBasicViewIsSentWithAParameter() {
    THARTQorModelPrgWForm* window = Open(2);
    QVERIFY(window);
    QLineEdit* tag = window->IdentificationCopy().Tag;
    tag->selectAll();
    QTest::keyClicks(tag, "LT-777");
    Set(window->BasicView().Field("SpecificGravity"), 1.5);
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(Idle(window));
    QCOMPARE(QString::fromStdString(Sim(2).Config.Tag), QString("LT-777"));
    QCOMPARE(Sim(2).Param(32)->Value, 1.5f);
    QVERIFY(!window->SendButton()->isEnabled());
    tag->clear();
    QTest::mouseClick(window->Fields().TagRead, Qt::LeftButton);
    QVERIFY(Idle(window));
    QCOMPARE(tag->text(), QString("LT-777"));
  }

  void aValueOutsideItsLimitsIsNeverSent() {
    THARTQorModelPrgWForm* window = Open(2);  // K210: specific gravity 0.1 .. 10
    QVERIFY(window);
    const int before = Sim(2).RequestCount();
    auto* spin = qobject_cast<QDoubleSpinBox*>(window->BasicView().Field("SpecificGravity"));
    QVERIFY(spin);
    spin->setMaximum(1000);  // past whatever the control itself allows
    spin->setValue(50);
    QVERIFY(demo->Drive([&] { return !prompts->Asked.isEmpty(); }));
    QVERIFY(prompts->Asked[0].contains("is not accepted"));
    QVERIFY(!window->ParameterItemChanged());
    QVERIFY(!window->SendButton()->isEnabled());
    QCOMPARE(Sim(2).RequestCount(), before);
  }

  // The HL600's new firmware: the output range is checked before anything goes on the line; a
  // range reaching below the sensor's lower limit is refused even when its other end is inside.
  void theHL600RangeIsCheckedBeforeSending() {
    SimMakerInstrument& sim = Sim(3);
    sim.Param(97)->Value = 2.06f;
    sim.Param(20)->Value = 0;
    sim.Param(21)->Value = 1000;
    sim.Param(22)->Value = 0.1f;
    sim.Param(23)->Value = 0.2f;
    THARTQorModelPrgWForm* window = Open(3);
    QVERIFY(window);
    QVERIFY(window->BasicView().HL600NewFirmwareMode());
    auto* low = qobject_cast<QDoubleSpinBox*>(window->BasicView().Field("OutputValueFor4mA"));
    auto* high = qobject_cast<QDoubleSpinBox*>(window->BasicView().Field("OutputValueFor20mA"));
    QVERIFY(low && high);
    low->setMinimum(-10000);
    const float p00 = sim.Param(0)->Value;
    const struct {
      double Low, High;
      const char* Told;
      bool Sent;
    } kCases[] = {
        {-100, 500, "The entered output current values are wrong, outside of the possible measuring range!", false},
        {100, 150, "The entered output current values are wrong, the span value is too small!", false},
        {100, 250, "Attention to the specified output current values is close to the minimum possible span value!", true},
    };
    for (const auto& c : kCases) {
      prompts->Asked.clear();
      const int before = sim.RequestCount();
      low->setValue(c.Low);
      high->setValue(c.High);
      QVERIFY(window->SendButton()->isEnabled());
      QTest::mouseClick(window->SendButton(), Qt::LeftButton);
      QVERIFY(Idle(window));
      QVERIFY2(!prompts->Asked.isEmpty() && prompts->Asked[0].startsWith(c.Told), qPrintable(prompts->Asked.join('|')));
      QCOMPARE(sim.RequestCount() > before, c.Sent);
    }
    // The outputs go to the instrument in mbar (P02, P03); P00 is not written.
    QCOMPARE(sim.Param(2)->Value, 100.0f);
    QCOMPARE(sim.Param(3)->Value, 250.0f);
    QCOMPARE(sim.Param(0)->Value, p00);
  }

  // The K210's background echo image: a run that ends without an image says so, and the command
  // parameter it used is never written again by a later "Send".
  void aBackgroundImageThatDidNotComeIsSaid() {
    SimMakerInstrument& sim = Sim(2);
    sim.Param(97)->Value = 125;
    sim.BkgImageDelayPolls = -1;  // the instrument never takes the image
    auto* window = dynamic_cast<THARTQorK210PrgWForm*>(Open(2));
    QVERIFY(window);
    QPushButton* save = window->BasicView().BackgroundSaveButton();
    QVERIFY(save && save->isEnabled());
    save->click();
    QVERIFY(Idle(window));
    QVERIFY(!prompts->Asked.isEmpty());
    QVERIFY(prompts->Asked.last().startsWith("The device did not store a background echo image!"));
    QVERIFY(!Items(2).GetPDwlUplCheckedState(49));
    QVERIFY(!static_cast<THART_QorGeneric&>(Slot(2)->GetDeviceHARTEngine()).GetParam(49).Checked);
    QVERIFY(!window->SendButton()->isEnabled());

    sim.BkgImageDelayPolls = 0;
    save->click();
    QVERIFY(Idle(window));
    QVERIFY(sim.BkgImagePresent());
    QVERIFY(prompts->Asked.last().startsWith("The device did not store"));  // nothing new said
  }

  // An instrument that stops answering in the middle of a read leaves the window usable.
  void anInstrumentLostInARunLeavesTheWindowUsable() {
    THARTQorModelPrgWForm* window = Open(1);
    QVERIFY(window);
    Sim(1).Faults.Silent = true;
    window->RefreshSettings();
    QVERIFY(demo->Drive([&] { return !window->AblakTiltva() && demo->net->IsSystemIdle(); }, 120000));
    QVERIFY(!prompts->Asked.isEmpty());
    QVERIFY(prompts->Asked.last().startsWith("Error: "));
    QVERIFY(window->isVisible());
    Sim(1).Faults.Silent = false;
    window->RefreshSettings();
    QVERIFY(Idle(window));
    QVERIFY(window->RefreshButton()->isEnabled());
  }

  // The table is checked before a "Send" that carries it: with linearisation on, a table whose
  // inputs fall stops everything.
  void aTableThatFailsItsCheckStopsTheSendWithLinearisationOn() {
    THARTQorModelPrgWForm* window = Open(0);
    QVERIFY(window);
    Set(window->BasicView().Field("Linearizalas_ItemIndex"), 1);
    QVERIFY(window->LinearisationOn());
    TVMTHolder& table = static_cast<THART_QorGeneric&>(Slot(0)->GetDeviceHARTEngine()).GetVMTTable();
    table.SetTableSize(0);
    table.AddNewItem(2.0f, 5.0f, "");
    table.AddNewItem(1.0f, 9.0f, "");  // the inputs fall
    emit window->BasicTableFrame()->VMTChanged();
    const int before = Sim(0).RequestCount();
    const float p47 = Sim(0).Param(47)->Value;
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(Idle(window));
    QCOMPARE(prompts->Asked.size(), 2);
    QVERIFY(prompts->Asked[1].startsWith("The linearization is on, but the level<=>volume conversion table is not correct!"));
    QCOMPARE(Sim(0).RequestCount(), before);
    QCOMPARE(Sim(0).Param(47)->Value, p47);
  }
};

int main(int argc, char** argv) {
  TestFolders folders;
  QApplication app(argc, argv);
  QorModelWindowsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "qor_model_windows_test.moc"
