// The basic view of the maker's programming windows, on each model's embedded parameter list:
// filling controls from parameters and digits, storing the user's changes, unit propagation and
// the dependent fields.
#include "core/clock.h"
#include "data/parameters/parameter_holder.h"
#include "data/parameters/parameter_list_resources.h"
#include "window_test_support.h"
#include "windows/qor_basic_view.h"
#include "windows/qor_dependent_frames.h"
#include "windows/sound_velocity_form.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {
// Records pages in the order the view adds them. Enabling and visibility go straight to the page
// widgets, so tests read page state from them.
struct FakeHost : TQorBasicViewHost {
  QWidget Window;
  QList<QWidget*> Pages;
  QStringList Captions, Hints;
  QWidget* AddBasicViewPage(const QString& caption, const QString& hint) override {
    // Pages are parented to Window, so they are deleted with the host.
    auto* page = new QWidget(&Window);
    Pages << page;
    Captions << caption;
    Hints << hint;
    return page;
  }
  void SetBasicViewPageEnabled(QWidget* page, bool on) override { page->setEnabled(on); }
  void SetBasicViewPageVisible(QWidget* page, bool on) override { page->setVisible(on); }
};

// HL600 falls out of the switch to the final return, so any value not named in the cases also maps
// to the HL600 list.
const char* ListOf(TQorModel model) {
  switch (model) {
    case TQorModel::K210:
      return "DevQorK210_ParameterList";
    case TQorModel::UP500:
      return "DevQorUP500_ParameterList";
    case TQorModel::UE500:
      return "DevQorUE500_ParameterList";
    case TQorModel::HL600:
      break;
  }
  return "DevQorHL600_ParameterList";
}

// One model's view on its own parameter list.
struct Fixture {
  // Parameters and Host are declared before View, so they are built before it and destroyed after
  // it; View is constructed from both.
  TParameterHolder Parameters;
  FakeHost Host;
  std::unique_ptr<TQorBasicView> View;
  std::unique_ptr<QSignalSpy> Edited;
  explicit Fixture(TQorModel model, bool customer = false) {
    Parameters.LoadFromParameterList(ListOf(model));
    View = std::make_unique<TQorBasicView>(model, customer, Parameters, Host);
    // The spy is attached after View is constructed, so emissions made inside the constructor are
    // not counted.
    Edited = std::make_unique<QSignalSpy>(View.get(), &TQorBasicView::ParameterEdited);
  }
  TParameterItems& Items() { return Parameters.Parameters(); }
  float P(int number) { return Items().GetPValueATDigitSingle(number); }
  // SetPValue returns a negative value on failure. A QVERIFY here records the failure and returns
  // only from this helper.
  void Set(int number, float value) { QVERIFY(Items().SetPValue(number, value) >= 0); }
  QComboBox* Combo(const char* property) { return qobject_cast<QComboBox*>(View->Field(property)); }
  QDoubleSpinBox* Real(const char* property) { return qobject_cast<QDoubleSpinBox*>(View->Field(property)); }
  QSpinBox* Whole(const char* property) { return qobject_cast<QSpinBox*>(View->Field(property)); }
  // Enabled inside its frame (the page may be disabled as a whole).
  bool Enabled(const QString& property) {
    // isEnabledTo(frame) ignores a disabled ancestor above the frame, such as a whole page
    // switched off by the measurement mode.
    return View->Field(property)->isEnabledTo(View->FrameOf(property));
  }
  QString Unit(const char* property) { return View->FrameOf(property)->UnitText(property); }
  // Returns the parameter numbers from each ParameterEdited in emission order, then clears the
  // spy, so each check sees only the edits since the previous one.
  QList<int> EditedNumbers() {
    QList<int> numbers;
    for (const QList<QVariant>& args : *Edited) numbers << args.at(0).toInt();
    Edited->clear();
    return numbers;
  }
};

// Reduces a control to one number: combo index, spin value, or 0/1 for a check box. Any other type
// gives -999, so the compare fails.
double ControlValue(QWidget* control) {
  if (auto* box = qobject_cast<QComboBox*>(control)) return box->currentIndex();
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(control)) return spin->value();
  if (auto* spin = qobject_cast<QSpinBox*>(control)) return spin->value();
  if (auto* check = qobject_cast<QCheckBox*>(control)) return check->isChecked();
  return -999;
}
}  // namespace

class QorBasicViewTest : public QObject {
  Q_OBJECT
private slots:
  // Clears any clock override left by loggerClockIsWrittenButNeverFilled.
  void init() { SetLocalClockForTesting({}); }

  void pagesFollowTheModelsOrder() {
    Fixture k210(TQorModel::K210);
    QCOMPARE(k210.Host.Captions, (QStringList{"Application", "Measurement Configuration", "Outputs",
                                              "Measurement Optimalization", "Tank parameters", "Linearisation"}));
    QCOMPARE(k210.Host.Hints.last(), QString("VMT"));
    Fixture up(TQorModel::UP500);
    QCOMPARE(up.Host.Captions, (QStringList{"Application", "Measurement configuration", "Outputs",
                                           "Measurement optimalization", "Tank parameters", "Flow measurement",
                                           "Linearisation", "Data logger"}));
    QCOMPARE(up.Host.Hints[4], QString("Volume measurement"));
    Fixture hl(TQorModel::HL600);
    QCOMPARE(hl.Host.Captions, (QStringList{"Application", "Temperature Sensor", "Output and PV"}));
  }

  // Per model: a choice, a real and a digit-segmented field are filled from the list, and
  // filling raises no edit.
  void fillsBoundControlsWithoutEdits() {
    struct Case {
      TQorModel Model;
      QList<QPair<int, float>> Values;
      QList<QPair<const char*, double>> Expected;
    };
    // Digits of one parameter feed several combos. For example, K210's P2 = 311 puts 3 in the
    // hundreds digit that TimeMode_ItemIndex shows.
    const QList<Case> cases = {
        {TQorModel::K210,
         {{0, 1110}, {2, 311}, {4, 12345}, {25, 2}},
         {{"OperatingMode_ItemIndex", 1}, {"CalculationSystem_ItemIndex", 1}, {"EngineeringUnits_ItemIndex", 1},
          {"TemperatureMode_ItemIndex", 1}, {"MeasureUnitIndex", 1}, {"TimeMode_ItemIndex", 3},
          {"P4_Value", 12345}, {"EchoSelection", 2}}},
        {TQorModel::UP500,
         {{2, 201}, {4, 7.5}, {28, 3}, {40, 13}},
         {{"TemperatureMode_ItemIndex", 1}, {"MeasureUnitIndex", 0}, {"TimeMode_ItemIndex", 2}, {"P4_Value", 7.5},
          {"EchoLossHandling_ItemIndex", 3}, {"TartalyAlak_ItemIndex", 3}, {"TartalyAlak_b_ItemIndex", 1},
          {"AramlasMeresModszerei_ItemIndex", 13}}},
        {TQorModel::UE500,
         {{1, 13}, {3, 4}, {29, 2.25}},
         {{"MeasurementModeIndex", 3}, {"BargraphMode_ItemIndex", 1}, {"Rounding_ItemIndex", 4},
          {"DistanceObject1", 2.25}}},
        {TQorModel::HL600,
         {{0, 12.5}, {1, 250}, {12, 1}},
         {{"OutputValueFor4mA", 12.5}, {"OutputValueFor20mA", 250}, {"ErrorIndication_ItemIndex", 1}}},
    };
    for (const Case& c : cases) {
      Fixture f(c.Model);
      for (const auto& [number, value] : c.Values) f.Set(number, value);
      // Marks the Set calls as unchanged, so a nonzero GetParamChangedNum afterwards could only
      // come from filling the controls.
      f.Items().ValuesChangedOK();
      f.View->ShowAllParameters();
      for (const auto& [property, expected] : c.Expected)
        QVERIFY2(qAbs(ControlValue(f.View->Field(property)) - expected) < 1e-6,
                 qPrintable(QString("%1 shows %2").arg(property).arg(ControlValue(f.View->Field(property)))));
      QCOMPARE(f.Edited->count(), 0);
      QCOMPARE(f.Items().GetParamChangedNum(), 0);
    }
  }

  void userChangeStoresTheDigitAndRaisesOneEdit() {
    Fixture f(TQorModel::K210);
    f.Set(2, 311);
    f.View->ShowAllParameters();
    // TimeMode is the hundreds digit of P2: choosing 1 turns 311 into 111, with one edit for P2.
    f.Combo("TimeMode_ItemIndex")->setCurrentIndex(1);
    QCOMPARE(f.P(2), 111.f);
    QCOMPARE(f.EditedNumbers(), QList<int>{2});
    f.Real("P4_Value")->setValue(5000);
    QCOMPARE(f.P(4), 5000.f);
    QCOMPARE(f.EditedNumbers(), QList<int>{4});
  }

  void valueOutsideTheLimitsIsRefusedAndSaid() {
    ScriptedPrompts prompts;
    Fixture f(TQorModel::K210);
    f.Set(8, 4);
    f.View->ShowAllParameters();
    // The list allows 3.8 to 22 mA, so 25 is refused: P8 keeps 4, the control goes back to 4, and
    // one prompt names P08.
    f.Real("FixOutputCurrent")->setValue(25);  // the list allows 3.8 .. 22 mA
    QCOMPARE(f.P(8), 4.f);
    QCOMPARE(f.Edited->count(), 0);
    QCOMPARE(f.Real("FixOutputCurrent")->value(), 4.0);
    QCOMPARE(prompts.Asked.size(), 1);
    QVERIFY(prompts.Asked[0].contains("P08"));
  }

  void metricToImperialChangesEveryUnit() {
    struct Case {
      TQorModel Model;
      float P00, P01;
      QString MetricOutput, ImperialOutput;
    };
    const QList<Case> cases = {
        {TQorModel::K210, 0, 1, "m", "ft"},            // level: the engineering unit
        {TQorModel::K210, 0, 2, "m3", "ft3"},          // volume: the volume unit
        {TQorModel::UP500, 0, 13, "m3\\tons", "ft3\\lb (pound)"},
        {TQorModel::UE500, 0, 11, "m", "ft"},
    };
    for (const Case& c : cases) {
      Fixture f(c.Model);
      // P2 is set to 0 so that it cannot move any unit. P1 picks which unit the outputs show, per
      // the case comments.
      f.Set(0, c.P00);
      f.Set(1, c.P01);
      f.Set(2, 0);
      f.View->ShowAllParameters();
      QVERIFY(f.View->MetricSystem());
      QCOMPARE(f.Unit("OutputValueFor4mA"), c.MetricOutput);
      QCOMPARE(f.Unit("P4_Value"), QString("m"));
      QSignalSpy units(f.View.get(), &TQorBasicView::UnitsChanged);
      // CalculationSystem is digit 3 of P0. Choosing imperial sets that digit to 1, gives one edit
      // for P0 and one UnitsChanged, and every unit label follows.
      f.Combo("CalculationSystem_ItemIndex")->setCurrentIndex(1);
      QCOMPARE(f.Items().GetPValueATDigitInteger(0, 3), 1);
      QCOMPARE(f.EditedNumbers(), QList<int>{0});
      QVERIFY(!f.View->MetricSystem());
      QCOMPARE(units.count(), 1);
      QCOMPARE(f.Unit("OutputValueFor4mA"), c.ImperialOutput);
      QCOMPARE(f.Unit("OutputValueFor20mA"), c.ImperialOutput);
      for (const char* property : {"P4_Value", "P5_Value", "TartalySiloMeret_P41"}) QCOMPARE(f.Unit(property), QString("ft"));
      QCOMPARE(f.Unit("LevelElevationRate"), QString("ft/h"));
      QCOMPARE(f.View->TableInputUnit(), QString("ft"));
      if (c.Model != TQorModel::K210) QCOMPARE(f.Unit("SoundVelocityAt20C"), QString("ft/s"));
    }
  }

  void customerEditionAndUE500WriteLiter() {
    // The UP500 customer edition and UE500 spell the unit "liter", while the plain UP500 spells it
    // "litre".
    Fixture up(TQorModel::UP500), upCustomer(TQorModel::UP500, true), ue(TQorModel::UE500);
    QCOMPARE(up.Combo("MeasureUnitIndex")->itemText(1), QString("litre\\tons"));
    QCOMPARE(upCustomer.Combo("MeasureUnitIndex")->itemText(1), QString("liter\\tons"));
    QCOMPARE(ue.Combo("MeasureUnitIndex")->itemText(1), QString("liter\\tons"));
  }

  void measurementModeEnablesTankOrFlowAndSetsTheOutputUnit() {
    struct Case {
      int Mode;
      bool Tank, Flow;
      QString Output;
    };
    const QList<Case> cases = {{0, false, false, "m"}, {2, false, false, "%"}, {3, true, false, "m3\\tons"},
                               {4, true, false, "%"},  {5, false, true, "m3/time"}};
    Fixture f(TQorModel::UP500);
    f.Set(0, 0);
    f.Set(2, 0);
    f.View->ShowAllParameters();
    for (const Case& c : cases) {
      // P1 holds 10 plus the mode, so mode 3 stores 13. ShowParameter(1) refreshes only what
      // depends on P1.
      f.Set(1, 10 + c.Mode);
      f.View->ShowParameter(1);
      QCOMPARE(f.View->Page(TQorPageId::Tank)->isEnabled(), c.Tank);
      QCOMPARE(f.View->Page(TQorPageId::Flow)->isEnabled(), c.Flow);
      QCOMPARE(f.View->OutputUnit(), c.Output);
    }
    // The user's choice does the same.
    f.Combo("MeasurementModeIndex")->setCurrentIndex(3);
    QCOMPARE(f.P(1), 13.f);
    QVERIFY(f.View->Page(TQorPageId::Tank)->isEnabled());
    QCOMPARE(f.View->TableOutputUnit(), QString("m3\\tons"));
  }

  void tankShapeDecidesDimensionsAndSecondDigit() {
    Fixture f(TQorModel::UP500);
    // The shape is the units digit of P40 and the variant the tens digit: 13 is shape 3, variant
    // 1.
    f.Set(40, 13);  // lying cylinder, variant 1
    f.View->ShowAllParameters();
    auto enabled = [&](int n) { return f.Enabled(QString("TartalySiloMeret_P%1").arg(n)); };
    QVERIFY(enabled(41) && enabled(42) && !enabled(43));
    QCOMPARE(f.Combo("TartalyAlak_b_ItemIndex")->currentIndex(), 1);
    // Rectangular: the variant is not selectable and its digit stays.
    f.Combo("TartalyAlak_ItemIndex")->setCurrentIndex(2);
    // Rectangular: shape 3 → 2 turns 13 into 12, keeping the tens digit while the variant combo is
    // disabled and cleared.
    QCOMPARE(f.P(40), 12.f);
    QCOMPARE(f.EditedNumbers(), QList<int>{40});
    QVERIFY(!f.Enabled("TartalyAlak_b_ItemIndex"));
    QCOMPARE(f.Combo("TartalyAlak_b_ItemIndex")->currentIndex(), -1);
    for (int n = 41; n <= 45; ++n) QVERIFY(enabled(n));
    // Back to a shape with a variant: the variant restarts at 0.
    f.Combo("TartalyAlak_ItemIndex")->setCurrentIndex(0);
    // Shape 0 has a variant, so the variant restarts at 0 and P40 becomes 0.
    QCOMPARE(f.P(40), 0.f);
    QCOMPARE(f.Combo("TartalyAlak_b_ItemIndex")->currentIndex(), 0);
    QVERIFY(enabled(41) && !enabled(42));
    QCOMPARE(f.EditedNumbers(), QList<int>{40});
    f.Combo("TartalyAlak_ItemIndex")->setCurrentIndex(1);
    QVERIFY(enabled(41) && !enabled(42) && enabled(43) && enabled(44) && !enabled(45));
  }

  void flowMethodDecidesP41AndP42() {
    struct Case {
      int Method;
      bool P41, P42;
    };
    const QList<Case> cases = {{0, false, false}, {8, false, false}, {9, false, true},  {10, true, false},
                               {12, true, true},  {19, false, false}, {20, true, false}, {21, true, true}};
    Fixture f(TQorModel::UE500);
    // The flow method enables AramlasMeres_P41 and AramlasMeres_P42 per case, while P46_Value
    // stays enabled throughout.
    for (const Case& c : cases) {
      f.Set(40, c.Method);
      f.View->ShowParameter(40);
      QCOMPARE(f.Enabled("AramlasMeres_P41"), c.P41);
      QCOMPARE(f.Enabled("AramlasMeres_P42"), c.P42);
      QVERIFY(f.Enabled("P46_Value"));
    }
    // The tank frame shows digits of the same parameter and follows the user's method.
    f.Combo("AramlasMeresModszerei_ItemIndex")->setCurrentIndex(13);
    QCOMPARE(f.P(40), 13.f);
    QCOMPARE(f.Combo("TartalyAlak_ItemIndex")->currentIndex(), 3);
    QCOMPARE(f.Combo("TartalyAlak_b_ItemIndex")->currentIndex(), 1);
    // Methods 3 and 9 map to different pictures, and 21 maps to none.
    QCOMPARE(TAramlasMeresFrame::PictureName(3), QString("PharshallCsatornaKepek_00_08"));
    QCOMPARE(TAramlasMeresFrame::PictureName(9), QString("PharshallCsatornaKepek_09"));
    QCOMPARE(TAramlasMeresFrame::PictureName(21), QString());
  }

  void loggerModeSetsItsFields() {
    Fixture f(TQorModel::UP500);
    // Following the case comment, the logging mode is the units digit of P34.
    f.Set(34, 123);  // status 1, errors 2, mode 3
    f.Set(35, 7);
    f.View->ShowAllParameters();
    auto* frame = f.View->FrameOf("P35_Value");
    QCOMPARE(frame->UnitText("P35_Value"), QString("%"));
    QCOMPARE(f.Real("P35_Value")->value(), 7.0);
    // No logging: P35/P36 cleared and disabled, the error and status digits left as they are.
    f.Combo("NaplozasMod_ItemIndex")->setCurrentIndex(0);
    // Mode 0 turns 123 into 120 and clears P35. P36 was already 0, so it raises no edit.
    QCOMPARE(f.P(34), 120.f);
    QCOMPARE(f.P(35), 0.f);
    QVERIFY(!f.Enabled("P35_Value"));
    QCOMPARE(f.Combo("HibakNaplozasa_ItemIndex")->currentIndex(), -1);
    QVERIFY(!f.Enabled("StatuszNaplozasa_ItemIndex"));
    QCOMPARE(f.EditedNumbers(), (QList<int>{34, 35}));  // P36 stayed 0: no edit
    // Out-of-range logging: both limits, "Low"/"High", error and status logging to "No logging".
    f.Combo("NaplozasMod_ItemIndex")->setCurrentIndex(4);
    // Mode 4 zeroes the error and status digits, leaving P34 = 4, and sets P35 to 1.
    QCOMPARE(f.P(34), 4.f);
    QCOMPARE(f.P(35), 1.f);
    QCOMPARE(frame->UnitText("P35_Value"), QString("Low"));
    QCOMPARE(frame->UnitText("P36_Value"), QString("High"));
    QVERIFY(f.Enabled("P36_Value"));
    QCOMPARE(f.Combo("StatuszNaplozasa_ItemIndex")->currentIndex(), 0);
  }

  void loggerClockIsWrittenButNeverFilled() {
    // Fixes the local clock at 2024-02-10 13:45.
    SetLocalClockForTesting([] { return TDateTimeParts{2024, 2, 10, 13, 45, 0, 0}; });
    Fixture f(TQorModel::UE500);
    auto* logger = static_cast<TLoggerFrame*>(f.View->FrameOf("RTC_Hour"));
    logger->SystemTimeButton()->click();
    // The time is stored as hour × 100 + minute: 13:45 becomes 1345.
    QCOMPARE(f.P(39), 1345.f);
    QCOMPARE(f.EditedNumbers(), QList<int>{39});
    // The date dialog hands its day to the clock fields.
    logger->DateButton()->click();
    auto* calendar = logger->findChild<QCalendarWidget*>();
    QVERIFY(calendar);
    calendar->setSelectedDate(QDate(2024, 2, 29));
    static_cast<QDialog*>(calendar->parentWidget())->accept();
    QCOMPARE(f.P(37), 2024.f);
    // The date is stored in two parameters: the year in P37 and month × 100 + day in P38, so 29
    // February becomes 229.
    QCOMPARE(f.P(38), 229.f);
    QCOMPARE(f.EditedNumbers(), (QList<int>{37, 38}));
    f.Set(39, 0);
    f.View->ShowAllParameters();
    // P39 was reset to 0 and shown again, yet the hour field still reads 13: the clock fields are
    // not filled from the list.
    QCOMPARE(f.Whole("RTC_Hour")->value(), 13);
    // The day follows the month (and the leap year).
    f.Whole("RTC_Year")->setValue(2023);
    // 2023 is not a leap year, so the day's maximum drops to 28, and the day of 29 is clamped,
    // storing 228.
    QCOMPARE(f.Whole("RTC_Day")->maximum(), 28);
    QCOMPARE(f.P(38), 228.f);
    // 2000 is divisible by 400 and is a leap year; 2100 is divisible by 100 but not 400 and is
    // not.
    QCOMPARE(TLoggerFrame::DaysInMonth(2000, 2), 29);
    QCOMPARE(TLoggerFrame::DaysInMonth(2100, 2), 28);
  }

  void hardwareCodeShowsRelayAndLogger() {
    struct Case {
      float Code;
      bool Relay, Logger;
    };
    // Code 10 shows only the relay, 120 only the logger, 30 both, and 0 neither.
    const QList<Case> cases = {{0, false, false}, {10, true, false}, {120, false, true}, {30, true, true}};
    Fixture f(TQorModel::UP500);
    auto* logger = static_cast<TLoggerFrame*>(f.View->FrameOf("NaplozasMod_ItemIndex"));
    for (const Case& c : cases) {
      f.View->SetHardwareCode(c.Code);
      QCOMPARE(f.View->FrameOf("RelayFunction_ItemIndex")->GroupVisible("Relay"), c.Relay);
      QCOMPARE(logger->LoggerAvailable(), c.Logger);
    }
  }

  void hl600FirmwareSwitchesPagesUnitsAndParameters() {
    struct Case {
      float Version;
      bool NewMode, Temperature, Damping;
      int Systems, MetricLevelUnits;
    };
    const QList<Case> cases = {{1.5f, false, false, false, 1, 1},
                               {2.0f, true, false, false, 2, 1},
                               {2.02f, true, true, true, 2, 1},
                               {2.06f, true, true, true, 2, 3}};
    Fixture f(TQorModel::HL600);
    // Before any version is set, PID 11 is still in use.
    QVERIFY(f.Items().GetItemByPID(11)->Used());  // the list is left alone until the version is known
    // P10 = 2 selects mmH2O, which keeps level mode and the metric system for every version below.
    f.Set(10, 2);  // mmH2O: level mode, metric
    for (const Case& c : cases) {
      f.View->SetSoftwareVersion(c.Version);
      QCOMPARE(f.View->HL600NewFirmwareMode(), c.NewMode);
      QCOMPARE(!f.View->Page(TQorPageId::Outputs)->isHidden(), c.NewMode);
      QCOMPARE(!f.View->Page(TQorPageId::Temperature)->isHidden(), c.Temperature);
      QCOMPARE(f.View->FrameOf("DampingTime")->GroupVisible("Damping"), c.Damping);
      QCOMPARE(f.Items().GetItemByPID(11)->Used(), c.Temperature);
      QCOMPARE(f.Items().GetItemByPID(24)->Used(), c.Damping);
      QCOMPARE(!f.View->Field("ErrorIndication_ItemIndex")->parentWidget()->isHidden(), !c.NewMode);
      QCOMPARE(f.Combo("CalculationSystem_ItemIndex")->count(), c.Systems);
      QCOMPARE(f.Combo("P10Value")->count(), c.MetricLevelUnits);
      QCOMPARE(f.Combo("P10Value")->currentText(), QString("mmH2O"));
    }
    // Choosing pressure measurement stores the unit code and the outputs take its unit.
    f.Combo("OperatingMode_ItemIndex")->setCurrentIndex(0);
    QCOMPARE(f.P(10), 0.f);
    QCOMPARE(f.P(4), 0.f);
    QCOMPARE(f.Unit("OutputValueFor4mA"), QString("mBar"));
    // Imperial stores unit code 1 in P10 and the outputs show psi. Each of the two choices raised
    // one edit for P10.
    f.Combo("CalculationSystem_ItemIndex")->setCurrentIndex(1);
    QCOMPARE(f.P(10), 1.f);
    QCOMPARE(f.View->PressureUnitCode(), 1);
    QCOMPARE(f.Unit("OutputValueFor20mA"), QString("psi"));
    QCOMPARE(f.EditedNumbers(), (QList<int>{10, 10}));
  }

  void hl600TemperatureUnitIsACode() {
    Fixture f(TQorModel::HL600);
    // P11 holds a code: 33 shows Fahrenheit, and choosing index 0 stores 32.
    f.Set(11, 33);
    f.View->ShowParameter(11);
    QCOMPARE(f.Combo("TemperatureUnit")->currentText(), QString("Fahrenheit"));
    f.Combo("TemperatureUnit")->setCurrentIndex(0);
    QCOMPARE(f.P(11), 32.f);
  }

  void k210VersionEnablesBackgroundAndEchoLossDelay() {
    Fixture f(TQorModel::K210);
    // P37 = 30 shows in EchoLossDelayTime only from version 125; below that the field reads 0.
    f.Set(37, 30);
    QSignalSpy save(f.View.get(), &TQorBasicView::BackgroundImageSaveRequested);
    struct Case {
      float Version;
      bool Background, Delay;
    };
    // Version 118 has neither feature, 119 enables the background buttons, and 125 also enables
    // the delay.
    for (const Case& c : QList<Case>{{118, false, false}, {119, true, false}, {125, true, true}}) {
      f.View->SetSoftwareVersion(c.Version);
      QCOMPARE(f.View->BackgroundSaveButton()->isEnabled(), c.Background);
      QCOMPARE(f.View->BackgroundClearButton()->isEnabled(), c.Background);
      QCOMPARE(f.View->Field("EchoLossDelayTime")->isEnabled(), c.Delay);
      QCOMPARE(f.Whole("EchoLossDelayTime")->value(), c.Delay ? 30 : 0);
    }
    // The save button only asks for the save through the signal; no parameter is edited.
    f.View->BackgroundSaveButton()->click();
    QCOMPARE(save.count(), 1);
    QCOMPARE(f.Edited->count(), 0);
  }

  void soundVelocityDialog() {
    // 349.1 m/s selects row 18. Switching to imperial shows it as 1145.3 ft/s, and the selected
    // value is 349.1 × kFeetPerMetre.
    TSoundVelocityForm metric(true, 349.1);
    QCOMPARE(TSoundVelocityForm::kGasCount, 23);
    QCOMPARE(metric.SelectedRow(), 18);  // Nitrogen
    QCOMPARE(metric.Table()->item(18, 2)->text(), QString("349.1"));
    metric.SetMetric(false);
    QCOMPARE(metric.Table()->item(18, 2)->text(), QString("1145.3"));
    QVERIFY(qAbs(metric.SelectedValue() - 349.1 * TSoundVelocityForm::kFeetPerMetre) < 1e-9);
    // Imperial: the present value in ft/s finds its row; an unknown value selects row 0.
    QCOMPARE(TSoundVelocityForm(false, 994.5 * TSoundVelocityForm::kFeetPerMetre).SelectedRow(), 13);
    QCOMPARE(TSoundVelocityForm(true, 1).SelectedRow(), 0);
  }

  void soundVelocityButtonStoresTheChoiceAndCancelKeepsP31() {
    Fixture f(TQorModel::UP500);
    f.Host.Window.show();
    f.Set(31, 343.8f);
    f.View->ShowAllParameters();
    // The dialog opens on row 0 each time; it is deleted so the next findChild finds only the new
    // form.
    auto run = [&](bool accept, int row) {
      f.View->SoundVelocityButton()->click();
      auto* form = f.Host.Window.findChild<TSoundVelocityForm*>();
      QVERIFY(form);
      QCOMPARE(form->SelectedRow(), 0);
      form->Table()->setCurrentCell(row, 0);
      accept ? form->accept() : form->reject();
      delete form;
    };
    // Cancelling leaves P31 at 343.8 and raises no edit.
    run(false, 3);
    QCOMPARE(f.P(31), 343.8f);
    QCOMPARE(f.Edited->count(), 0);
    run(true, 3);  // Argon
    // Accepting row 3 stores 319.1 in P31, with one edit for 31.
    QCOMPARE(f.P(31), 319.1f);
    QCOMPARE(f.EditedNumbers(), QList<int>{31});
  }
};

QTEST_MAIN(QorBasicViewTest)
#include "qor_basic_view_test.moc"
