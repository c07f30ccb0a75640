/*
 * Builds the model's pages from the layout tables and keeps their frames and the instrument's
 * parameter list in step in both directions. The constructor creates one frame per page, records
 * which frame holds each property, and routes every frame's FieldsChanged into StoreChanges.
 * ShowParameter walks the model's binding table to push list values into frames, and StoreChanges
 * walks the same table to write digits back. Both paths end in UpdateUnits when a unit-deciding
 * parameter is involved; it recomputes the cached unit strings, relabels the frames and emits
 * UnitsChanged only on a real change. The version and hardware-code setters enable, hide or mark
 * parameters as used by threshold.
 */
#include "windows/qor_basic_view.h"

#include "data/parameters/parameter_holder.h"
#include "windows/hl600_application_frame.h"
#include "windows/prompt_service.h"
#include "windows/qor_dependent_frames.h"
#include "windows/qor_field_frame.h"
#include "windows/sound_velocity_form.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace {
// Parameters whose fields decide the units shown elsewhere.
bool AffectsUnits(TQorModel model, int number) {
  // The HL600's units depend only on parameter 10; on the echo models parameters 0 to 2 decide
  // them, and a negative number never counts.
  return model == TQorModel::HL600 ? number == 10 : number >= 0 && number <= 2;
}

// Words the item's limit checks for the refusal warning: both checks give a range, one gives a
// single bound, and neither gives a general phrase.
QString LimitsText(const TParameterItem& item) {
  if (item.MinValueCheck() && item.MaxValueCheck())
    return QString("between %1 and %2").arg(item.MinValue()).arg(item.MaxValue());
  if (item.MinValueCheck()) return QString("at least %1").arg(item.MinValue());
  if (item.MaxValueCheck()) return QString("at most %1").arg(item.MaxValue());
  return "within its limits";
}
}  // namespace

// Order matters: every frame must be in FFrameOf before the item lists, model buttons and version
// rules below look frames up by property. UpdateUnits runs last so the cached units and the unit
// captions start out matching the frames' first values.
TQorBasicView::TQorBasicView(TQorModel model, bool customerEdition, TParameterHolder& parameters,
                             TQorBasicViewHost& host, QObject* parent)
    : QObject(parent),
      FModel(model),
      FCustomerEdition(customerEdition),
      FParameters(parameters),
      FHost(host),
      FUnitTable(QorUnitTable(model, customerEdition)) {
  for (const TQorPageDesc& desc : QorBasicPages(model)) {
    QWidget* page = FHost.AddBasicViewPage(desc.Caption, desc.Hint);
    TQorFieldFrame* frame = MakeFrame(desc, page);
    // The host's page may already have a layout; a QVBoxLayout is created only when it has none.
    QLayout* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
    layout->addWidget(frame);
    FPages.push_back({desc.Id, page, frame});
    // If two frames had the same property, the frame inserted last would win, since QMap::insert
    // replaces the earlier entry.
    for (const QString& property : frame->Properties()) FFrameOf.insert(property, frame);
    connect(frame, &TQorFieldFrame::FieldsChanged, this, &TQorBasicView::StoreChanges);
  }
  // The HL600 has its own application frame and unit tables, so the mode and system item lists are
  // set only for the echo models.
  if (FModel != TQorModel::HL600) {
    if (TQorFieldFrame* config = FrameOf("MeasurementModeIndex"))
      config->SetItems("MeasurementModeIndex", FUnitTable.MeasurementModes);
    if (TQorFieldFrame* config = FrameOf("CalculationSystem_ItemIndex"))
      config->SetItems("CalculationSystem_ItemIndex", FUnitTable.Systems);
  }
  AddModelButtons();
  if (FModel == TQorModel::K210) ApplyK210Version();
  // Until P97 arrives, the HL600 is set up as version 0, which means old firmware, and the list's
  // used flags are not touched.
  if (FModel == TQorModel::HL600) ApplyHL600Version(0, false);
  UpdateUnits();
}

TQorBasicView::~TQorBasicView() = default;

// The four special kinds get their own frame classes. The logger and HL600 application frames are
// also kept in members because the hardware-code and version handling call them directly. Fields
// pages are built from the descriptor's field list.
TQorFieldFrame* TQorBasicView::MakeFrame(const TQorPageDesc& desc, QWidget* page) {
  switch (desc.Kind) {
    case TQorFrameKind::Tank:
      return new TTankSiloAlakFrame(page);
    case TQorFrameKind::Flow:
      return new TAramlasMeresFrame(page);
    case TQorFrameKind::Logger:
      return FLogger = new TLoggerFrame(page);
    case TQorFrameKind::HL600Application:
      return FHL600Application = new THL600ApplicationFrame(page);
    case TQorFrameKind::Fields:
      break;
  }
  return new TQorFieldFrame(desc.FrameClass, desc.Fields, page);
}

// The K210 gets the two background-echo buttons on the frame holding EchoSelection, and
// UP500/UE500 get the sound velocity button beside SoundVelocityAt20C. The HL600 gets no button,
// so those members stay null for it.
void TQorBasicView::AddModelButtons() {
  if (FModel == TQorModel::K210) {
    TQorFieldFrame* optimisation = FrameOf("EchoSelection");
    FBackgroundSave = optimisation->AddButton("BackgroundSave", "Save background echo image");
    FBackgroundClear = optimisation->AddButton("BackgroundClear", "Clear background echo image");
    connect(FBackgroundSave, &QPushButton::clicked, this, &TQorBasicView::BackgroundImageSaveRequested);
    connect(FBackgroundClear, &QPushButton::clicked, this, &TQorBasicView::BackgroundImageClearRequested);
  } else if (FModel != TQorModel::HL600) {
    FSoundVelocity = FrameOf("SoundVelocityAt20C")->AddButton("SoundVelocity", "Sound velocity - material selection table");
    connect(FSoundVelocity, &QPushButton::clicked, this, &TQorBasicView::AskSoundVelocity);
  }
}

QWidget* TQorBasicView::Field(const QString& property) const {
  TQorFieldFrame* frame = FrameOf(property);
  return frame ? frame->Field(property) : nullptr;
}

// Null for a property no frame has, because QMap::value returns a default-constructed pointer.
TQorFieldFrame* TQorBasicView::FrameOf(const QString& property) const { return FFrameOf.value(property); }

// Null when the model lacks the page; the host's enable and visibility setters then receive that
// null.
QWidget* TQorBasicView::Page(TQorPageId id) const {
  for (const PageEntry& entry : FPages)
    if (entry.Id == id) return entry.Page;
  return nullptr;
}

// ---------------------------------------------------------------- filling

void TQorBasicView::ShowParameter(int number) {
  const TParameterItems& items = FParameters.Parameters();
  // Numbers the list does not hold are ignored without any message.
  if (!items.GetItemIsExist(number)) return;
  auto fill = [&] {
    for (const TQorBinding& binding : QorBindings(FModel)) {
      if (binding.Number != number || !binding.Filled) continue;
      TQorFieldFrame* frame = FrameOf(binding.Property);
      if (!frame) continue;
      // Digit 0 reads the whole value as a real. Every other digit value, including 1111 for the
      // whole value as a whole number, goes to the integer-digit reader.
      double value = binding.Digit == 0 ? items.GetPValueATDigitSingle(number)
                                        : items.GetPValueATDigitInteger(number, binding.Digit);
      // Below K210 software version 125 the echo-loss delay field shows 0, whatever the list
      // holds.
      if (FModel == TQorModel::K210 && binding.Property == "EchoLossDelayTime" && FSoftwareVersion < 125) value = 0;
      frame->ShowValue(binding.Property, value);
    }
  };
  fill();
  // Only unit-deciding parameters take the second pass.
  if (!AffectsUnits(FModel, number)) return;
  // The unit lists depend on digits of the same parameters: fill again once they are right.
  UpdateUnits();
  fill();
  UpdateUnits();
}

void TQorBasicView::ShowAllParameters() {
  std::set<int> shown;
  // A parameter with several bindings is shown once, because ShowParameter already fills all of
  // that number's bindings.
  for (const TQorBinding& binding : QorBindings(FModel))
    if (shown.insert(binding.Number).second) ShowParameter(binding.Number);
}

// ---------------------------------------------------------------- storing the user's changes

void TQorBasicView::StoreChanges(const QList<QPair<QString, double>>& changes) {
  // A changed property can match several bindings, one per digit, and each binding is written
  // separately. A parameter counts as edited only when its stored value differs afterwards, so
  // writing the value it already holds gives neither an edit nor a warning.
  TParameterItems& items = FParameters.Parameters();
  std::vector<int> edited;
  bool units = false;
  for (const auto& [property, value] : changes) {
    for (const TQorBinding& binding : QorBindings(FModel)) {
      if (binding.Property != property) continue;
      TParameterItem* item = items.GetItemByPID(binding.Number);
      if (!item) continue;
      units = units || AffectsUnits(FModel, binding.Number);
      // The value before the write detects a real change without relying on what SetPValueATDigit
      // returns.
      const float before = item->Value();
      // A negative value with a digit selector (a choice left without selection) is refused by
      // the list: the digit stays as it is.
      const bool stored = items.SetPValueATDigit(binding.Number, binding.Digit, static_cast<float>(value));
      if (item->Value() != before) {
        // Each parameter is recorded once, in first-edit order, even when several of its digits
        // changed in this batch.
        if (std::find(edited.begin(), edited.end(), binding.Number) == edited.end()) edited.push_back(binding.Number);
      } else if (!stored && (value >= 0 || binding.Digit == 0)) {
        // Out of the parameter's limits: say so, and show what the list still holds.
        ShowParameter(binding.Number);
        // A refused whole value is quoted as a number; a refused digit is a choice index, so no
        // number is given.
        const QString what = binding.Digit == 0 ? QString("The value %1").arg(value) : QString("This choice");
        PromptService::Instance().Tell(
            PromptKind::Warning,
            QString("%1 is not accepted for %2 (%3): its value must be %4.\r\nThe parameter keeps its value %5.")
                .arg(what, QString::fromStdString(item->DisplayName()), QString::fromStdString(item->Name()),
                     LimitsText(*item), QString::fromStdString(item->ValueInStr())));
      }
    }
  }
  // Units are refreshed before the edited parameters are shown again, so their fields are refilled
  // under the new unit captions.
  if (units) UpdateUnits();
  // Other fields may show digits of the same parameters (the tank shape and the flow method).
  for (int number : edited) ShowParameter(number);
  // The signals follow the refill, so listeners see frames that already match the list.
  for (int number : edited) emit ParameterEdited(number);
}

void TQorBasicView::AskSoundVelocity() {
  // The dialog receives the metric flag, the list's parameter 31 read as a real, and the button;
  // its answer comes back through ApplySoundVelocity.
  TSoundVelocityForm::Ask(FMetric, FParameters.Parameters().GetPValueATDigitSingle(31), FSoundVelocity,
                          [this](double value) { ApplySoundVelocity(value); });
}

void TQorBasicView::ApplySoundVelocity(double value) {
  // A negative answer means no choice and changes nothing.
  if (value < 0) return;
  TQorFieldFrame* frame = FrameOf("SoundVelocityAt20C");
  if (!frame) return;
  frame->ShowValue("SoundVelocityAt20C", value);
  // The value is stored as if the user had typed it, so limit refusal and ParameterEdited behave
  // exactly as for a manual edit.
  StoreChanges({{"SoundVelocityAt20C", value}});
}

// ---------------------------------------------------------------- units

void TQorBasicView::UpdateUnits() {
  // The four values are saved first so UnitsChanged fires only when one of them differs
  // afterwards; filling the same system and mode again emits nothing.
  const QString engineering = FEngineeringUnit, volume = FVolumeUnit, output = FOutputUnit;
  const bool metric = FMetric;
  if (FModel == TQorModel::HL600)
    UpdateHL600Units();
  else
    UpdateEchoUnits();
  if (engineering != FEngineeringUnit || volume != FVolumeUnit || output != FOutputUnit || metric != FMetric)
    emit UnitsChanged();
}

void TQorBasicView::UpdateEchoUnits() {
  TQorFieldFrame* config = FrameOf("CalculationSystem_ItemIndex");
  // Every system index other than 1 counts as metric, so a system with no selection (-1) falls
  // back to system 0.
  const int system = config->Value("CalculationSystem_ItemIndex") == 1 ? 1 : 0;
  const int mode = static_cast<int>(config->Value("MeasurementModeIndex"));
  FMetric = system == 0;
  config->SetItems("EngineeringUnits_ItemIndex", FUnitTable.EngineeringUnits[system]);
  const bool k210 = FModel == TQorModel::K210;
  // K210 mode 3 selects mass units and UP500/UE500 mode 5 selects flow units; all other modes use
  // volume units. The table is indexed by system, so Imperial (1) with K210 mode 3 gives
  // MassUnits[1].
  const QStringList& measureUnits = k210 ? (mode == 3 ? FUnitTable.MassUnits : FUnitTable.VolumeUnits)[system]
                                         : (mode == 5 ? FUnitTable.FlowUnits : FUnitTable.VolumeUnits)[system];
  config->SetItems("MeasureUnitIndex", measureUnits);
  // The unit texts are read back after SetItems, so they are whatever items the frame now shows at
  // its current indexes.
  FEngineeringUnit = config->ItemText("EngineeringUnits_ItemIndex");
  FVolumeUnit = config->ItemText("MeasureUnitIndex");
  // The K210 outputs the volume or mass unit in modes 2 and 3. The other echo models output
  // percent in modes 2 and 4 and the volume or flow unit in modes 3 and 5. Every other mode uses
  // the engineering unit, so UP500 mode 5 outputs the flow unit.
  if (k210)
    FOutputUnit = mode == 2 || mode == 3 ? FVolumeUnit : FEngineeringUnit;
  else if (mode == 2 || mode == 4)
    FOutputUnit = "%";
  else
    FOutputUnit = mode == 3 || mode == 5 ? FVolumeUnit : FEngineeringUnit;
  for (const PageEntry& entry : FPages) {
    entry.Frame->SetUnitText(TQorUnitRole::Engineering, FEngineeringUnit);
    // An empty engineering unit gives an empty per-hour caption rather than "/h".
    entry.Frame->SetUnitText(TQorUnitRole::EngineeringPerHour, FEngineeringUnit.isEmpty() ? "" : FEngineeringUnit + "/h");
    entry.Frame->SetUnitText(TQorUnitRole::Output, FOutputUnit);
  }
  if (TQorFieldFrame* optimisation = FrameOf("SoundVelocityAt20C"))
    optimisation->SetFieldUnit("SoundVelocityAt20C", FMetric ? "m/s" : "ft/s");
  if (!k210) {
    // Volume measurement for modes 3-4, flow measurement for mode 5.
    FHost.SetBasicViewPageEnabled(Page(TQorPageId::Tank), mode == 3 || mode == 4);
    FHost.SetBasicViewPageEnabled(Page(TQorPageId::Flow), mode == 5);
  }
}

void TQorBasicView::UpdateHL600Units() {
  // The HL600 takes its system and unit code from the application frame. It has no volume unit, so
  // the linearisation output unit becomes empty, and only Output captions are set.
  FMetric = FHL600Application->Metric();
  FEngineeringUnit = HL600UnitText(FHL600Application->UnitCode());
  FOutputUnit = FEngineeringUnit;
  FVolumeUnit.clear();
  for (const PageEntry& entry : FPages) entry.Frame->SetUnitText(TQorUnitRole::Output, FOutputUnit);
}

double TQorBasicView::OutputValueFor4mA() const {
  TQorFieldFrame* frame = FrameOf("OutputValueFor4mA");
  // 0 when the model has no such field.
  return frame ? frame->Value("OutputValueFor4mA") : 0;
}

double TQorBasicView::OutputValueFor20mA() const {
  TQorFieldFrame* frame = FrameOf("OutputValueFor20mA");
  return frame ? frame->Value("OutputValueFor20mA") : 0;
}

// -1 when the model has no HL600 application frame.
int TQorBasicView::PressureUnitCode() const { return FHL600Application ? FHL600Application->UnitCode() : -1; }

// ---------------------------------------------------------------- versions and hardware code

void TQorBasicView::SetUsed(int number, bool used) {
  // Numbers the list does not hold are ignored.
  if (TParameterItem* item = FParameters.Parameters().GetItemByPID(number)) item->SetUsed(used);
}

void TQorBasicView::ApplyK210Version() {
  // The background-echo buttons need version 119, and the echo-loss delay field needs 125.
  // Parameter 37 is shown again so fields under ShowParameter's version rule are refilled.
  const bool background = FSoftwareVersion >= 119;
  FBackgroundSave->setEnabled(background);
  FBackgroundClear->setEnabled(background);
  TQorFieldFrame* optimisation = FrameOf("EchoLossDelayTime");
  optimisation->SetFieldEnabled("EchoLossDelayTime", FSoftwareVersion >= 125);
  ShowParameter(37);
}

void TQorBasicView::SetSoftwareVersion(float p97) {
  if (FModel == TQorModel::K210) {
    // K210 versions are whole numbers; the fraction of P97 is truncated.
    FSoftwareVersion = static_cast<int>(p97);
    ApplyK210Version();
    return;
  }
  // HL600 versions are kept as rounded hundredths: a P97 of 2.0599 becomes 206, not 205.
  if (FModel == TQorModel::HL600) ApplyHL600Version(static_cast<int>(std::lround(p97 * 100.0)), true);
}

void TQorBasicView::ApplyHL600Version(int hundredths, bool setUsedParameters) {
  FSoftwareVersion = hundredths;
  // Thresholds in hundredths: from 200, new-firmware mode shows Outputs and hides the
  // error-indication field; from 202, the Temperature page and parameter 11; from 201, the damping
  // group and parameter 24.
  FHL600NewFirmware = hundredths >= 200;
  FHost.SetBasicViewPageVisible(Page(TQorPageId::Outputs), FHL600NewFirmware);
  FHost.SetBasicViewPageVisible(Page(TQorPageId::Temperature), hundredths >= 202);
  // Unit table 1 for old firmware, 3 from 206, and 2 in between; version 204 gives table 2.
  FHL600Application->SetUnitTable(!FHL600NewFirmware ? 1 : hundredths >= 206 ? 3 : 2);
  FHL600Application->SetGroupVisible(THL600ApplicationFrame::kDampingGroup, hundredths > 200);
  FrameOf("ErrorIndication_ItemIndex")->SetFieldVisible("ErrorIndication_ItemIndex", !FHL600NewFirmware);
  if (setUsedParameters) {
    SetUsed(11, hundredths >= 202);
    SetUsed(24, hundredths > 200);
  }
  // Parameter 10 holds the unit code, so it is shown again under the new unit table before the
  // captions are recomputed.
  ShowParameter(10);
  UpdateUnits();
}

void TQorBasicView::SetHardwareCode(float p98) {
  if (FModel != TQorModel::UP500 && FModel != TQorModel::UE500) return;
  // Takes the tens digit of P98: 137 gives 3, which shows both the relay group and the logger. A
  // negative code counts as 0 and hides both.
  const int digit = p98 < 0 ? 0 : static_cast<int>(p98) / 10 % 10;
  FrameOf("RelayFunction_ItemIndex")->SetGroupVisible("Relay", digit == 1 || digit == 3);
  FLogger->SetLoggerAvailable(digit == 2 || digit == 3);
}
