/*
 * Describes the programming pages of each TQorModel as data: pages with their captions, frame
 * class names, frame kinds and editable fields, plus the bindings that tie numbered entries to the
 * fields' property names. Small helper builders fill field descriptions positionally. The page
 * builders branch per model, and the bindings are a shared echo list extended per model.
 * QorBasicPages and QorBindings return these; the binding lists are built once and returned by
 * reference. The unit tables give the choice texts per calculation system, and HL600UnitText turns
 * an HL600 unit code back into its text.
 */
#include "windows/qor_basic_layout.h"

namespace {
using K = TQorFieldKind;
using U = TQorUnitRole;

// Index 0 is the metric system and 1 the imperial one; QorUnitTable keys its unit arrays by the
// same index.
const QStringList kCalcSystems = {"Metric (EU)", "Imperial (US)"};
const QStringList kTimeModes = {"sec", "min", "hour", "day"};
const QStringList kTemperatureModes = {"Celsius", "Fahrenheit"};
const QStringList kOnOff = {"Off", "On"};
// Fields with this group form one group on the Outputs page; only the Ux500 models carry them.
const QString kRelayGroup = "Relay";

// Fields are filled positionally: property, caption, kind, items, unit role, fixed unit text,
// decimals, group. A choice has no unit and no decimals.
TQorFieldDesc Choice(const QString& property, const QString& caption, const QStringList& items,
                     const QString& group = {}) {
  return {property, caption, K::Choice, items, U::None, {}, 0, group};
}
// Three decimals unless given. `fixed` is the unit text used with U::Fixed; the other roles leave
// it empty.
TQorFieldDesc Real(const QString& property, const QString& caption, U unit = U::None, const QString& fixed = {},
                   int decimals = 3, const QString& group = {}) {
  return {property, caption, K::Real, {}, unit, fixed, decimals, group};
}
// Always a fixed unit and zero decimals, without a group.
TQorFieldDesc Whole(const QString& property, const QString& caption, const QString& fixedUnit) {
  return {property, caption, K::Integer, {}, U::Fixed, fixedUnit, 0};
}

// TQorModel::HL600 gets its own frame kind and no field list; TQorModel::K210 lacks the far-end
// blocking field; the remaining models share four fields.
TQorPageDesc Application(TQorModel model) {
  if (model == TQorModel::HL600)
    return {TQorPageId::Application, "Application", "", "TApplication_Frame_HL600", TQorFrameKind::HL600Application};
  if (model == TQorModel::K210)
    return {TQorPageId::Application, "Application", "", "TApplication_Frame_K210", TQorFrameKind::Fields,
            {Choice("OperatingMode_ItemIndex", "Operating mode:", {"Normal Mode", "Demo Mode"}),
             Real("P4_Value", "Max. measuring distance:", U::Engineering),
             Real("P5_Value", "Close-end blocking distance:", U::Engineering)}};
  return {TQorPageId::Application, "Application", "", "TApplication_Frame", TQorFrameKind::Fields,
          {Choice("OperatingMode_ItemIndex", "Operating mode:", {"Level measurement"}),
           Real("P4_Value", "Maximum measuring distance (H):", U::Engineering),
           Real("P5_Value", "Close-end blocking distance:", U::Engineering),
           Real("P6_Value", "Far-end blocking distance:", U::Engineering)}};
}

TQorPageDesc MeasureConfig(TQorModel model) {
  const bool k210 = model == TQorModel::K210;
  // The unit and mode choices start with empty item lists; only the K210 caption names mass rather
  // than flow.
  std::vector<TQorFieldDesc> fields = {
      Choice("CalculationSystem_ItemIndex", "Calculation system:", kCalcSystems),
      Choice("EngineeringUnits_ItemIndex", "Engineering unit:", {}),
      Choice("MeasurementModeIndex", "Measurement mode:", {}),
      Choice("MeasureUnitIndex", k210 ? "Volume / mass unit:" : "Volume / flow unit:", {}),
  };
  // Only UE500 adds bargraph and rounding, placed before the temperature and time choices so the
  // page keeps that order.
  if (model == TQorModel::UE500) {
    fields.push_back(Choice("BargraphMode_ItemIndex", "Bargraph:", {"Echo strength", "Current output"}));
    fields.push_back(Choice("Rounding_ItemIndex", "Rounding:", {"No rounding", "2", "5", "10", "20", "50"}));
  }
  fields.push_back(Choice("TemperatureMode_ItemIndex", "Temperature unit:", kTemperatureModes));
  fields.push_back(Choice("TimeMode_ItemIndex", "Time unit:", kTimeModes));
  fields.push_back(Real("SpecificGravity", "Specific gravity:"));
  // The K210 caption and frame differ only in capitalisation and frame class from the shared Ux500
  // page.
  return {TQorPageId::MeasureConfig, k210 ? "Measurement Configuration" : "Measurement configuration", "",
          k210 ? "TMeasureConfigFrame_K210" : "TMeasureConfigFrame_Ux500", TQorFrameKind::Fields, fields};
}

TQorPageDesc Outputs(TQorModel model) {
  // K210 and HL600 return their own complete pages; UP500 and UE500 break out to the shared list
  // below, which leaves the function's last return to them.
  switch (model) {
    case TQorModel::K210:
      return {TQorPageId::Outputs, "Outputs", "", "TOutputsFrame_K210", TQorFrameKind::Fields,
              {Choice("CurrentGeneratorMode_ItemIndex", "Current output mode:", {"Automatic", "Manual"}),
               Real("OutputValueFor4mA", "Value assigned to 4 mA:", U::Output),
               Real("OutputValueFor20mA", "Value assigned to 20 mA:", U::Output),
               Choice("ErrorIndication_ItemIndex", "Error indication:", {"Hold - last measured value", "3.8mA", "22mA"}),
               Real("FixOutputCurrent", "Fix output current:", U::Fixed, "mA", 1)}};
    case TQorModel::HL600:
      return {TQorPageId::Outputs, "Output and PV", "", "TOutputsFrame_HL600", TQorFrameKind::Fields,
              {Real("OutputValueFor4mA", "Value assigned to 4 mA:", U::Output, {}, 2),
               Real("OutputValueFor20mA", "Value assigned to 20 mA:", U::Output, {}, 2),
               Choice("ErrorIndication_ItemIndex", "Error indication:", {"3.9mA", "21mA"})}};
    case TQorModel::UP500:
    case TQorModel::UE500:
      break;
  }
  std::vector<TQorFieldDesc> fields = {
      Real("OutputValueFor4mA", "Value assigned to 4 mA:", U::Output),
      Real("OutputValueFor20mA", "Value assigned to 20 mA:", U::Output),
      Choice("ErrorIndication_ItemIndex", "Error indication:", {"Hold-last value", "3.6mA", "22mA"}),
  };
  // Only UP500 gets the fixed output current (one decimal, in mA) on the shared page.
  if (model == TQorModel::UP500) fields.push_back(Real("FixOutputCurrent", "Fix output current:", U::Fixed, "mA", 1));
  // The four relay fields all carry kRelayGroup, so they are kept together after the output
  // fields.
  fields.push_back(Choice("RelayFunction_ItemIndex", "Relay function:",
                          {"Differential Level Control", "Relay is energised in case of Echo Loss",
                           "Relay is de-energised in case of Echo Loss", "Counter"},
                          kRelayGroup));
  fields.push_back(Real("RelayMeghuzasiErtek", "Relay operating value:", U::Output, {}, 3, kRelayGroup));
  fields.push_back(Real("RelayElengedesiErtek", "Relay release value:", U::Output, {}, 3, kRelayGroup));
  fields.push_back(
      Choice("RelayImpulzusArany", "Relay pulse rate:", {"1:1", "1:10", "1:100", "1:1000", "1:10000"}, kRelayGroup));
  // Both Ux500 models end here, and the frame class depends on which one it is.
  return {TQorPageId::Outputs, "Outputs", "",
          model == TQorModel::UP500 ? "TOutputsFrame_UEUP" : "TOutputsFrame_Ux500", TQorFrameKind::Fields, fields};
}

TQorPageDesc Optimisation(TQorModel model) {
  // On K210 the damping and echo-loss times are whole seconds and the background image is a check
  // box; the other models pick the damping time from a list.
  if (model == TQorModel::K210)
    return {TQorPageId::Optimisation, "Measurement Optimalization", "", "TMeasureOptimalizeFrame_K210",
            TQorFrameKind::Fields,
            {Whole("DampingTime", "Damping time:", "sec"),
             Choice("EchoSelection", "Echo selection:", {"Auto", "First", "Highest Amplitude", "Last"}),
             Real("LevelElevationRate", "Level elevation rate:", U::EngineeringPerHour, {}, 2),
             Real("LevelDescentRate", "Level descent rate:", U::EngineeringPerHour, {}, 2),
             Real("ThresholdValue", "Threshold value:", U::Fixed, "dB", 1),
             Whole("EchoLossDelayTime", "Echo loss delay time:", "sec"),
             {"BackGroundUsedOn", "Background echo image in use", K::Check}}};
  return {TQorPageId::Optimisation, "Measurement optimalization", "", "TMeasureOptimalizeFrame_Ux500",
          TQorFrameKind::Fields,
          {Choice("DampingTime", "Damping time:",
                  {"No damping", "3 sec", "6 sec", "10 sec", "30 sec", "60 sec", "100 sec", "300 sec", "600 sec",
                   "1000 sec"}),
           Choice("DomeTopTankCompensation_ItemIndex", "Dome top tank compensation:", kOnOff),
           Choice("RezsuSzog_ItemIndex", "Angle of repose:",
                  {"No angle of repose", QString::fromUtf8("Below 15°"), QString::fromUtf8("Over 15°")}),
           Choice("TartgetTrackingSpeed_ItemIndex", "Target tracking speed:", {"Standard", "Fast", "Special"}),
           Choice("EchoException_ItemIndex", "Echo selection:", {"With the highest amplitude", "First one", "Largest one"}),
           Choice("EchoLossHandling_ItemIndex", "Echo loss handling:",
                  {"Delayed", "None", "Advance to full", "Immediate",
                   "No echo-loss indication in case of empty tank/silo"}),
           Real("LevelElevationRate", "Level elevation rate:", U::EngineeringPerHour, {}, 2),
           Real("LevelDescentRate", "Level descent rate:", U::EngineeringPerHour, {}, 2),
           Real("DistanceObject1", "Distance of object 1:", U::Engineering),
           Real("SoundVelocityAt20C", QString::fromUtf8("Sound velocity at 20 °C:"), U::Fixed, "m/s", 1)}};
}

// The third text, "VMT", is set only on this page; the other pages leave it empty apart from the
// tank page.
TQorPageDesc Linearisation() {
  return {TQorPageId::Linearisation, "Linearisation", "VMT", "TVMTOnOffWithRightPanel", TQorFrameKind::Fields,
          {Choice("Linearizalas_ItemIndex", "Linearisation:", kOnOff)}};
}

TQorPageDesc Tank(TQorModel model) {
  // The tank page carries no fields; K210 leaves the third text empty, the other models set it.
  return {TQorPageId::Tank, "Tank parameters", model == TQorModel::K210 ? "" : "Volume measurement",
          "TTankSiloAlakFrame", TQorFrameKind::Tank};
}

std::vector<TQorBinding> EchoCommonBindings() {
  // Entries sharing a first number differ by the second, as 0 with 3 and with 2, and each names
  // the property it fills. The model lists below are appended after these.
  std::vector<TQorBinding> b = {
      {0, 3, "CalculationSystem_ItemIndex"}, {0, 2, "EngineeringUnits_ItemIndex"}, {1, 1, "MeasurementModeIndex"},
      {2, 1, "TemperatureMode_ItemIndex"},   {2, 2, "MeasureUnitIndex"},           {2, 3, "TimeMode_ItemIndex"},
      {4, 0, "P4_Value"},                    {5, 0, "P5_Value"},                   {10, 0, "OutputValueFor4mA"},
      {11, 0, "OutputValueFor20mA"},         {12, 1, "ErrorIndication_ItemIndex"}, {26, 0, "LevelElevationRate"},
      {27, 0, "LevelDescentRate"},           {32, 0, "SpecificGravity"},           {40, 1, "TartalyAlak_ItemIndex"},
      {40, 2, "TartalyAlak_b_ItemIndex"},    {47, 1, "Linearizalas_ItemIndex"},
  };
  // Adds five entries with the same shape, n = 41 to 45, giving TartalySiloMeret_P41 to
  // TartalySiloMeret_P45, each with 0 as its second number.
  for (int n = 41; n <= 45; ++n) b.push_back({n, 0, QString("TartalySiloMeret_P%1").arg(n)});
  return b;
}

std::vector<TQorBinding> UxBindings(TQorModel model) {
  std::vector<TQorBinding> b = EchoCommonBindings();
  // Entries with a trailing false set the fourth member to false; the others keep its default.
  const std::vector<TQorBinding> own = {
      {0, 1, "OperatingMode_ItemIndex"},
      {6, 0, "P6_Value"},
      {13, 1, "RelayFunction_ItemIndex"},
      {14, 0, "RelayMeghuzasiErtek"},
      {15, 0, "RelayElengedesiErtek"},
      {16, 1, "RelayImpulzusArany"},
      {20, 1, "DampingTime"},
      {22, 1, "DomeTopTankCompensation_ItemIndex"},
      {23, 1, "RezsuSzog_ItemIndex", false},
      {24, 1, "TartgetTrackingSpeed_ItemIndex"},
      {25, 1, "EchoException_ItemIndex"},
      {28, 1, "EchoLossHandling_ItemIndex"},
      {29, 0, "DistanceObject1"},
      {31, 0, "SoundVelocityAt20C"},
      {34, 1, "NaplozasMod_ItemIndex"},
      {34, 2, "HibakNaplozasa_ItemIndex"},
      {34, 3, "StatuszNaplozasa_ItemIndex"},
      {35, 0, "P35_Value"},
      {36, 0, "P36_Value"},
      {37, 0, "RTC_Year", false},
      {38, 1100, "RTC_Month", false},
      {38, 11, "RTC_Day", false},
      {39, 1100, "RTC_Hour", false},
      {39, 11, "RTC_Minute", false},
      {40, 11, "AramlasMeresModszerei_ItemIndex"},
      {41, 0, "AramlasMeres_P41"},
      {42, 0, "AramlasMeres_P42"},
      {46, 0, "P46_Value"},
  };
  // The model's own entries follow the common ones, so a lookup that stops at the first match
  // finds a common entry before an own entry with the same numbers.
  b.insert(b.end(), own.begin(), own.end());
  // Matches the page layout: the fixed output current exists only on UP500, bargraph and rounding
  // only on UE500.
  if (model == TQorModel::UP500) b.push_back({8, 0, "FixOutputCurrent"});
  if (model == TQorModel::UE500) {
    b.push_back({1, 2, "BargraphMode_ItemIndex"});
    b.push_back({3, 1, "Rounding_ItemIndex"});
  }
  return b;
}

std::vector<TQorBinding> K210Bindings() {
  std::vector<TQorBinding> b = EchoCommonBindings();
  const std::vector<TQorBinding> own = {
      {0, 4, "OperatingMode_ItemIndex"},   {8, 0, "FixOutputCurrent"},  {12, 2, "CurrentGeneratorMode_ItemIndex"},
      {20, 0, "DampingTime"},              {25, 1, "EchoSelection"},    {29, 0, "ThresholdValue"},
      {35, 1, "BackGroundUsedOn"},         {37, 0, "EchoLossDelayTime"},
  };
  b.insert(b.end(), own.begin(), own.end());
  return b;
}

// HL600 does not start from the common echo list; it has only these seven entries.
std::vector<TQorBinding> HL600Bindings() {
  return {
      {0, 0, "OutputValueFor4mA"},
      {1, 0, "OutputValueFor20mA"},
      {4, 1, "OperatingMode_ItemIndex"},
      {10, 1111, "P10Value"},
      {11, 0, "TemperatureUnit"},
      {12, 1, "ErrorIndication_ItemIndex"},
      {24, 0, "DampingTime"},
  };
}
}  // namespace

std::vector<TQorPageDesc> QorBasicPages(TQorModel model) {
  // HL600 has three pages: application, a temperature page whose one coded choice lists
  // "Celsius=32" and "Fahrenheit=33", and outputs.
  if (model == TQorModel::HL600)
    return {Application(model),
            {TQorPageId::Temperature, "Temperature Sensor", "", "TTemperatureSensorFrame_HL600", TQorFrameKind::Fields,
             {{"TemperatureUnit", "Temperature unit:", K::CodedChoice, {"Celsius=32", "Fahrenheit=33"}}}},
            Outputs(model)};
  // The other models have five fixed pages. Non-K210 models add flow after tank and the logger
  // last, so K210 ends with six pages and the Ux500 models with eight.
  std::vector<TQorPageDesc> pages = {Application(model), MeasureConfig(model), Outputs(model), Optimisation(model),
                                     Tank(model)};
  if (model != TQorModel::K210)
    pages.push_back({TQorPageId::Flow, "Flow measurement", "", "TAramlasMeresFrame", TQorFrameKind::Flow});
  pages.push_back(Linearisation());
  if (model != TQorModel::K210)
    pages.push_back({TQorPageId::Logger, "Data logger", "", "TLoggerFrame", TQorFrameKind::Logger});
  return pages;
}

const std::vector<TQorBinding>& QorBindings(TQorModel model) {
  // Each list is built on the first call and lives until exit, so the returned references stay
  // valid.
  static const std::vector<TQorBinding> k210 = K210Bindings();
  static const std::vector<TQorBinding> up500 = UxBindings(TQorModel::UP500);
  static const std::vector<TQorBinding> ue500 = UxBindings(TQorModel::UE500);
  static const std::vector<TQorBinding> hl600 = HL600Bindings();
  switch (model) {
    case TQorModel::K210:
      return k210;
    case TQorModel::UP500:
      return up500;
    case TQorModel::UE500:
      return ue500;
    case TQorModel::HL600:
      break;
  }
  // HL600, and any value the switch does not return for, gets the HL600 list.
  return hl600;
}

TQorUnitTable QorUnitTable(TQorModel model, bool customerEdition) {
  TQorUnitTable t;
  t.Systems = kCalcSystems;
  // K210 returns early with its own lists, including mass units, and sets no flow units.
  if (model == TQorModel::K210) {
    t.EngineeringUnits[0] = {"m", "cm", "mm"};
    t.EngineeringUnits[1] = {"ft", "inch"};
    t.MeasurementModes = {"Distance", "Level", "Volume", "Mass"};
    t.VolumeUnits[0] = {"m3", "litre"};
    t.VolumeUnits[1] = {"ft3", "gallon"};
    t.MassUnits[0] = {"tons", "tons"};
    t.MassUnits[1] = {"lb (pound)", "tons"};
    return t;
  }
  // "liter" for UE500 or the customer edition, else "litre"; e.g. UP500 without it gives
  // "litre\\tons" and "litre/time".
  const QString litre = model == TQorModel::UE500 || customerEdition ? "liter" : "litre";
  t.EngineeringUnits[0] = {"m", "cm"};
  t.EngineeringUnits[1] = {"ft", "inch"};
  t.MeasurementModes = {"Distance", "Level", "Level percentage", "Volume", "Volume percentage", "Flow"};
  // Each volume entry pairs a volume unit and a mass unit separated by a backslash.
  t.VolumeUnits[0] = {"m3\\tons", litre + "\\tons"};
  t.VolumeUnits[1] = {"ft3\\lb (pound)", "gallon\\tons"};
  t.FlowUnits[0] = {"m3/time", litre + "/time"};
  t.FlowUnits[1] = {"ft3/time", "gallon/time"};
  return t;
}

THL600UnitTable HL600UnitTable(int table) {
  THL600UnitTable t;
  // Tables 0 and 1 (and any lower number) offer only the metric system, with one pressure and one
  // level unit.
  if (table <= 1) {
    t.Systems = {"Metric (EU)"};
    t.PressureUnits[0] = {"mBar=0"};
    t.LevelUnits[0] = {"mmH2O=2"};
    return t;
  }
  t.Systems = kCalcSystems;
  t.PressureUnits[0] = {"mBar=0"};
  t.PressureUnits[1] = {"psi=1"};
  // Table 2 keeps one metric level unit; every higher table offers three.
  t.LevelUnits[0] = table == 2 ? QStringList{"mmH2O=2"} : QStringList{"mmH2O=2", "cmH2O=4", "mH2O=5"};
  t.LevelUnits[1] = {"ftH2O=3"};
  return t;
}

// The number after "=" in the table entries is this code: "cmH2O=4" maps back through kTexts[4] to
// "cmH2O".
QString HL600UnitText(int code) {
  static const char* kTexts[] = {"mBar", "psi", "mmH2O", "ftH2O", "cmH2O", "mH2O"};
  // Codes outside 0..5, negative ones included, give an empty text instead of reading past the
  // array.
  return code >= 0 && code <= 5 ? kTexts[code] : "";
}
