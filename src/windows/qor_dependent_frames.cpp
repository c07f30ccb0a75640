/*
 * Provides the frames with logic of their own for the tank shape, the flow measurement method and
 * the data logger, plus a widget that sketches the chosen tank shape. Each frame builds its fields
 * from a local table. Its ShowValue override lets values filled from the list drive the dependent
 * enabling as well. Its UserChanged override turns one user choice into several property changes,
 * which are sent together through Report. Dependent controls are set with SetQuietly, and their
 * new values are reported explicitly. The logger frame also keeps its day within the month and
 * offers system-time and calendar shortcuts.
 */
#include "windows/qor_dependent_frames.h"

#include "core/clock.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

// ---------------------------------------------------------------- tank drawing

TTankSchematic::TTankSchematic(QWidget* parent) : QWidget(parent) {
  // The minimum keeps the drawing square positive: a 140 by 220 widget gives a 110 px side.
  setMinimumSize(140, 140);
  setMaximumHeight(220);
}

// Repaints only when the shape actually changes.
void TTankSchematic::SetShape(int shape) {
  if (shape == FShape) return;
  FShape = shape;
  update();
}

void TTankSchematic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(palette().color(QPalette::WindowText), 2));
  // The outline fits a centred square whose side is the smaller dimension minus 30.
  const qreal side = qMin(width(), height()) - 30;
  const QRectF r((width() - side) / 2, (height() - side) / 2, side, side);
  const qreal w = r.width(), h = r.height();
  QPainterPath path;
  // Cases 0 and 1 stay open at the top, while case 2 is closed. The case numbers follow the order
  // of the tank shape choice list.
  switch (FShape) {
    case 0:  // standing cylinder, domed bottom
      path.moveTo(r.topLeft());
      path.lineTo(r.left(), r.top() + h * 0.75);
      // A control point 10% of the height below the square bends the bottom into a dome.
      path.quadTo(r.center().x(), r.bottom() + h * 0.1, r.right(), r.top() + h * 0.75);
      path.lineTo(r.topRight());
      break;
    case 1:  // standing cylinder, conical bottom
      path.moveTo(r.topLeft());
      path.lineTo(r.left(), r.top() + h * 0.6);
      path.lineTo(r.center().x() - w * 0.1, r.bottom());
      path.lineTo(r.center().x() + w * 0.1, r.bottom());
      path.lineTo(r.right(), r.top() + h * 0.6);
      path.lineTo(r.topRight());
      break;
    case 2:  // rectangular with chute
      path.moveTo(r.topLeft());
      path.lineTo(r.left(), r.top() + h * 0.55);
      path.lineTo(r.center().x() - w * 0.15, r.bottom());
      path.lineTo(r.center().x() + w * 0.15, r.bottom());
      path.lineTo(r.right(), r.top() + h * 0.55);
      path.lineTo(r.topRight());
      path.closeSubpath();
      break;
    case 3:  // lying cylinder
      // A box of half the height, centred vertically, with corner radii of a quarter height gives
      // semicircular ends.
      path.addRoundedRect(QRectF(r.left(), r.top() + h * 0.25, w, h * 0.5), h * 0.25, h * 0.25);
      break;
    case 4:  // sphere
      path.addEllipse(r.center(), qMin(w, h) / 2, qMin(w, h) / 2);
      break;
    // Unknown shapes, including the -1 used before a shape is known, draw nothing.
    default:
      return;
  }
  p.drawPath(path);
}

// ---------------------------------------------------------------- tank frame

namespace {
const QString kShape = "TartalyAlak_ItemIndex";
const QString kShapeB = "TartalyAlak_b_ItemIndex";

std::vector<TQorFieldDesc> TankFields() {
  std::vector<TQorFieldDesc> fields = {
      {kShape, "Tank / silo shape:", TQorFieldKind::Choice,
       {"Standing cylindrical tank / silo domed shape bottom", "Standing cylindrical tank / silo with conical bottom",
        "Standing rectangular tank / silo (with chute)", "Lying cylindrical tank /silo shape", "Spherical tank"}},
      {kShapeB, "Shape variant:", TQorFieldKind::Choice, {"0", "1", "2", "3"}},
  };
  // Parameters 41 to 45 get letter captions a to e, for example "P43 (c):".
  for (int n = 41; n <= 45; ++n)
    fields.push_back({QString("TartalySiloMeret_P%1").arg(n), QString("P%1 (%2):").arg(n).arg(QChar('a' + n - 41)),
                      TQorFieldKind::Real, {}, TQorUnitRole::Engineering});
  return fields;
}
}  // namespace

TTankSiloAlakFrame::TTankSiloAlakFrame(QWidget* parent) : TQorFieldFrame("TTankSiloAlakFrame", TankFields(), parent) {
  FDrawing = new TTankSchematic(this);
  ExtraArea()->addWidget(FDrawing);
  // Starts with no shape: every dimension field and the variant are disabled, and the drawing is
  // blank.
  ApplyShape(-1);
}

// Lists the dimension parameters each shape uses; shape 1 uses P41, P43 and P44, and unknown
// shapes use none.
QList<int> TTankSiloAlakFrame::DimensionsOf(int shape) {
  switch (shape) {
    case 0:
    case 4:
      return {41};
    case 1:
      return {41, 43, 44};
    case 2:
      return {41, 42, 43, 44, 45};
    case 3:
      return {41, 42};
    default:
      return {};
  }
}

bool TTankSiloAlakFrame::SecondDigitSelectable(int shape) { return shape == 0 || shape == 3; }

void TTankSiloAlakFrame::ApplyShape(int shape) {
  const QList<int> used = DimensionsOf(shape);
  for (int n = 41; n <= 45; ++n) SetFieldEnabled(QString("TartalySiloMeret_P%1").arg(n), used.contains(n));
  const bool second = SecondDigitSelectable(shape);
  SetFieldEnabled(kShapeB, second);
  // -1 clears the variant choice for shapes without one.
  if (!second) SetQuietly(kShapeB, -1);
  FDrawing->SetShape(shape);
}

void TTankSiloAlakFrame::ShowValue(const QString& property, double value) {
  // The check uses the shape already in the frame, so a variant filled before its shape is judged
  // by the previous shape.
  if (property == kShapeB && !SecondDigitSelectable(static_cast<int>(Value(kShape)))) return;
  TQorFieldFrame::ShowValue(property, value);
  if (property == kShape) ApplyShape(static_cast<int>(value));
}

void TTankSiloAlakFrame::UserChanged(const QString& property, double value) {
  // Every other property gets the base handling.
  if (property != kShape) return TQorFieldFrame::UserChanged(property, value);
  const int shape = static_cast<int>(value);
  ApplyShape(shape);
  // The second digit goes first: 0 for the shapes that have it, -1 (left unchanged) otherwise.
  double second = -1;
  if (SecondDigitSelectable(shape)) {
    SetQuietly(kShapeB, 0);
    second = 0;
  }
  // One report carries both digits, so the view writes both before it shows the parameter again.
  Report({{kShapeB, second}, {kShape, value}});
}

// ---------------------------------------------------------------- flow frame

namespace {
const QString kMethod = "AramlasMeresModszerei_ItemIndex";
const QString kFlowP41 = "AramlasMeres_P41";
const QString kFlowP42 = "AramlasMeres_P42";

std::vector<TQorFieldDesc> FlowFields() {
  QStringList methods;
  // Indexes 0 to 8 are the nine Parshall flumes, and the named methods follow from 9 to 21.
  // UsesP41, UsesP42 and PictureName depend on these positions.
  for (int i = 1; i <= 9; ++i) methods << QString("Parshall flume - P%1").arg(i);
  methods << "General PARSHALL flume" << "Palmer-Bowlus (D/2)" << "Palmer-Bowlus (D/3)" << "Palmer-Bowlus (Rectangular)"
          << "Khafagi Venturi" << "Bottom-step weir" << "Suppressed rectangular or BAZIN weir" << "Trapezoidal weir"
          << "Special trapezoidal (4:1) weir" << "V-notch weir" << QString::fromUtf8("THOMSON (90°-notch) weir")
          << "Circular weir" << "General flow formula: Q[l/s]=1000*P41*h^P42, h[m]";
  return {
      {kMethod, "Flow measurement method:", TQorFieldKind::Choice, methods},
      {kFlowP41, "P41:", TQorFieldKind::Real},
      {kFlowP42, "P42:", TQorFieldKind::Real},
      {"P46_Value", "P46:", TQorFieldKind::Real, {}, TQorUnitRole::Engineering},
  };
}
}  // namespace

TAramlasMeresFrame::TAramlasMeresFrame(QWidget* parent) : TQorFieldFrame("TAramlasMeresFrame", FlowFields(), parent) {
  FPictureName = new QLabel(this);
  FPictureName->setObjectName("FlowPicture");
  ExtraArea()->addWidget(FPictureName);
  // Starts with no method: P41 and P42 are disabled and the picture label is empty.
  ApplyMethod(-1);
}

// Indexes refer to FlowFields' list: 21, the general formula, uses both P41 and P42, while the
// flumes 0 to 8 use neither.
bool TAramlasMeresFrame::UsesP41(int method) {
  return method == 10 || method == 11 || method == 20 || method == 12 || method == 15 || method == 16 || method == 21;
}

bool TAramlasMeresFrame::UsesP42(int method) {
  return method == 9 || method == 13 || method == 14 || method == 17 || method == 18 || method == 12 || method == 15 ||
         method == 16 || method == 21;
}

// Flumes 0 to 8 share one picture name; 9 to 20 each get a two-digit suffix, so 9 gives "_09"; 21
// and unknown indexes get none.
QString TAramlasMeresFrame::PictureName(int method) {
  if (method >= 0 && method <= 8) return "PharshallCsatornaKepek_00_08";
  if (method >= 9 && method <= 20) return QString("PharshallCsatornaKepek_%1").arg(method, 2, 10, QChar('0'));
  return {};
}

void TAramlasMeresFrame::ApplyMethod(int method) {
  SetFieldEnabled(kFlowP41, UsesP41(method));
  SetFieldEnabled(kFlowP42, UsesP42(method));
  // No bitmaps are shipped: the method's name stands in for its drawing, empty when it has none.
  FPictureName->setText(PictureName(method).isEmpty() ? QString() : ItemText(kMethod));
}

void TAramlasMeresFrame::ShowValue(const QString& property, double value) {
  TQorFieldFrame::ShowValue(property, value);
  if (property == kMethod) ApplyMethod(static_cast<int>(value));
}

void TAramlasMeresFrame::UserChanged(const QString& property, double value) {
  // The enabling is updated before the base reports the change.
  if (property == kMethod) ApplyMethod(static_cast<int>(value));
  TQorFieldFrame::UserChanged(property, value);
}

// ---------------------------------------------------------------- data logger frame

namespace {
const QString kMode = "NaplozasMod_ItemIndex";
const QString kErrors = "HibakNaplozasa_ItemIndex";
const QString kStatus = "StatuszNaplozasa_ItemIndex";
const QString kP35 = "P35_Value";
const QString kP36 = "P36_Value";
const QString kYear = "RTC_Year", kMonth = "RTC_Month", kDay = "RTC_Day", kHour = "RTC_Hour", kMinute = "RTC_Minute";
const QString kClockGroup = "Real-time clock";

std::vector<TQorFieldDesc> LoggerFields() {
  return {
      {kMode, "Logging mode:", TQorFieldKind::Choice,
       {"No logging", "Linear logging", "Event-controlled logging when the primary value changes",
        "Event-controlled logging when primary value changes",
        "Event-controlled logging when the primary value gets out of range"}},
      {kP35, "Logging parameter 1:", TQorFieldKind::Real, {}, TQorUnitRole::Fixed, {}, 2},
      {kP36, "Logging parameter 2:", TQorFieldKind::Real, {}, TQorUnitRole::Fixed, {}, 2},
      {kErrors, "Error logging:", TQorFieldKind::Choice,
       {"No logging", "Logging of all errors and warnings", "Logging of errors only", "Logging of NoEcho only"}},
      {kStatus, "Status logging:", TQorFieldKind::Choice, {"No logging", "Logging of change in status"}},
      {kYear, "Year:", TQorFieldKind::Integer, {}, TQorUnitRole::None, {}, 0, kClockGroup},
      {kMonth, "Month:", TQorFieldKind::Integer, {}, TQorUnitRole::None, {}, 0, kClockGroup},
      {kDay, "Day:", TQorFieldKind::Integer, {}, TQorUnitRole::None, {}, 0, kClockGroup},
      {kHour, "Hour:", TQorFieldKind::Integer, {}, TQorUnitRole::None, {}, 0, kClockGroup},
      {kMinute, "Minute:", TQorFieldKind::Integer, {}, TQorUnitRole::None, {}, 0, kClockGroup},
  };
}

void SetRange(QWidget* field, int low, int high) {
  // Only spin boxes get a range; other controls are left as they are.
  if (auto* spin = qobject_cast<QSpinBox*>(field)) spin->setRange(low, high);
}
}  // namespace

TLoggerFrame::TLoggerFrame(QWidget* parent) : TQorFieldFrame("TLoggerFrame", LoggerFields(), parent) {
  const TDateTimeParts now = LocalNow();
  SetRange(Field(kYear), 2000, 2099);
  SetRange(Field(kMonth), 1, 12);
  SetRange(Field(kDay), 1, 31);
  SetRange(Field(kHour), 0, 23);
  SetRange(Field(kMinute), 0, 59);
  // The clock fields start at local time, with the year clamped into the 2000-2099 range; LimitDay
  // then caps the day for that month without reporting anything.
  SetQuietly(kYear, qBound(2000, now.Year, 2099));
  SetQuietly(kMonth, now.Month);
  SetQuietly(kDay, now.Day);
  SetQuietly(kHour, now.Hour);
  SetQuietly(kMinute, now.Minute);
  LimitDay(nullptr);
  FSystemTime = new QPushButton("System time", this);
  FDate = new QPushButton("Date...", this);
  ExtraArea()->addWidget(FSystemTime);
  ExtraArea()->addWidget(FDate);
  FNotAvailable = new QLabel("This feature is not available for this type of device!", this);
  FNotAvailable->setVisible(false);
  ExtraArea()->addWidget(FNotAvailable);
  connect(FSystemTime, &QPushButton::clicked, this, &TLoggerFrame::TakeSystemTime);
  connect(FDate, &QPushButton::clicked, this, &TLoggerFrame::AskDate);
  // Starts in mode 0: the logging fields are disabled, the error and status choices are cleared,
  // and nothing is reported.
  ApplyMode(0, nullptr);
}

// Gregorian leap years: 2000 and 2024 are leap years and 2100 is not. A month outside 1 to 12
// gives 31, so the day is not restricted.
int TLoggerFrame::DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// QSpinBox lowers its value to a new maximum, so day 31 becomes 30 when April is chosen. Signals
// are blocked so this clamp is not a user change; when a change list is given, the clamped day is
// added to it so it is stored too.
void TLoggerFrame::LimitDay(TQorFieldChanges* changes) {
  auto* day = qobject_cast<QSpinBox*>(Field(kDay));
  const int before = day->value();
  const int last = DaysInMonth(static_cast<int>(Value(kYear)), static_cast<int>(Value(kMonth)));
  const QSignalBlocker block(day);
  day->setMaximum(last);
  if (changes && day->value() != before) changes->append({kDay, day->value()});
}

void TLoggerFrame::ApplyMode(int mode, TQorFieldChanges* changes) {
  // With `changes` the user chose the mode: the dependent fields take their start values.
  const bool logging = mode >= 1 && mode <= 4;
  // P35's caption by mode, with none for mode 0; only mode 4 also labels P36 "High".
  static const char* kP35Captions[] = {"", "minute", "abs", "%", "Low"};
  SetFieldUnit(kP35, mode >= 0 && mode <= 4 ? kP35Captions[mode] : "");
  SetFieldUnit(kP36, mode == 4 ? "High" : "");
  SetFieldEnabled(kP35, logging);
  SetFieldEnabled(kP36, mode == 4);
  SetFieldEnabled(kErrors, logging);
  SetFieldEnabled(kStatus, logging);
  if (!logging) {
    SetQuietly(kErrors, -1);
    SetQuietly(kStatus, -1);
  }
  if (!changes) return;
  // A mode the user picks resets its dependents. With logging, P35 becomes 1, P36 0, and the error
  // and status choices their first item. Without logging, P35 and P36 become 0 and the choices -1.
  const double p35 = logging ? 1 : 0;
  const double choice = logging ? 0 : -1;  // -1: no selection, the digit is left as it is
  SetQuietly(kP35, p35);
  SetQuietly(kP36, 0);
  SetQuietly(kErrors, choice);
  SetQuietly(kStatus, choice);
  // The four resets follow the mode change itself in the same report.
  changes->append(TQorFieldChanges{{kP35, p35}, {kP36, 0}, {kErrors, choice}, {kStatus, choice}});
}

void TLoggerFrame::ShowValue(const QString& property, double value) {
  // The error and status choices are not filled while the mode is 0 or unset, so they stay
  // cleared.
  if ((property == kErrors || property == kStatus) && Value(kMode) <= 0) return;
  TQorFieldFrame::ShowValue(property, value);
  if (property == kMode) ApplyMode(static_cast<int>(value), nullptr);
}

void TLoggerFrame::UserChanged(const QString& property, double value) {
  // The user's own change comes first, followed by any dependent changes from the mode or the day
  // clamp.
  TQorFieldChanges changes{{property, value}};
  if (property == kMode) ApplyMode(static_cast<int>(value), &changes);
  if (property == kMonth || property == kYear) LimitDay(&changes);
  Report(changes);
}

void TLoggerFrame::SetLoggerAvailable(bool on) {
  FAvailable = on;
  // The clock fields are left to the group visibility below; every other field is shown or hidden
  // directly, and the notice does the opposite.
  for (const QString& property : Properties())
    if (property != kYear && property != kMonth && property != kDay && property != kHour && property != kMinute)
      SetFieldVisible(property, on);
  SetGroupVisible(kClockGroup, on);
  FSystemTime->setVisible(on);
  FDate->setVisible(on);
  FNotAvailable->setVisible(!on);
}

void TLoggerFrame::TakeSystemTime() {
  // Only hour and minute are taken; the date is left to the Date dialog.
  const TDateTimeParts now = LocalNow();
  SetQuietly(kHour, now.Hour);
  SetQuietly(kMinute, now.Minute);
  Report({{kHour, now.Hour}, {kMinute, now.Minute}});
}

void TLoggerFrame::TakeDate(int year, int month, int day) {
  // Year and month are set before the day so the day maximum already fits the new month. The
  // reported values are read back from the controls, so any clamp is what gets stored.
  SetQuietly(kYear, year);
  SetQuietly(kMonth, month);
  LimitDay(nullptr);
  SetQuietly(kDay, day);
  Report({{kYear, Value(kYear)}, {kMonth, Value(kMonth)}, {kDay, Value(kDay)}});
}

void TLoggerFrame::AskDate() {
  // The dialog opens window-modal through open() and is deleted when closed; the frame takes the
  // date only when OK is pressed.
  auto* dialog = new QDialog(this);
  dialog->setWindowTitle("Date");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(dialog);
  auto* calendar = new QCalendarWidget(dialog);
  calendar->setSelectedDate(QDate(static_cast<int>(Value(kYear)), static_cast<int>(Value(kMonth)),
                                  static_cast<int>(Value(kDay))));
  layout->addWidget(calendar);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  connect(dialog, &QDialog::accepted, this, [this, calendar] {
    const QDate date = calendar->selectedDate();
    TakeDate(date.year(), date.month(), date.day());
  });
  dialog->open();
}
