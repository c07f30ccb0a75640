#pragma once
// What the basic view of each model is made of, as data: its pages (caption, hint, frame and the
// frame's fields), the bindings of frame properties to parameters and digits, and the unit
// tables of the calculation systems.
#include "windows/qor_field_frame.h"

#include <QString>
#include <QStringList>

#include <vector>

enum class TQorModel { K210, UP500, UE500, HL600 };

// The frames with logic of their own; every other page is a plain field frame.
enum class TQorFrameKind { Fields, Tank, Flow, Logger, HL600Application };

// A page of the basic view.
enum class TQorPageId {
  Application, MeasureConfig, Outputs, Optimisation, Tank, Flow, Linearisation, Logger, Temperature
};

struct TQorPageDesc {
  TQorPageDesc(TQorPageId id, QString caption, QString hint, QString frameClass,
               TQorFrameKind kind = TQorFrameKind::Fields, std::vector<TQorFieldDesc> fields = {})
      : Id(id), Caption(std::move(caption)), Hint(std::move(hint)), FrameClass(std::move(frameClass)), Kind(kind),
        Fields(std::move(fields)) {}
  TQorPageId Id;
  QString Caption;
  QString Hint;
  QString FrameClass;
  TQorFrameKind Kind;
  std::vector<TQorFieldDesc> Fields;  // for TQorFrameKind::Fields
};

// Frame property `Property` shows digit `Digit` of parameter `Number` (0: the whole value as a
// real; 1111: the whole value as a whole number). Fields that are only written are never filled
// from the instrument.
struct TQorBinding {
  TQorBinding(int number, int digit, QString property, bool filled = true)
      : Number(number), Digit(digit), Property(std::move(property)), Filled(filled) {}
  int Number;
  int Digit;
  QString Property;
  bool Filled;
};

// The pages in the order the window shows them.
std::vector<TQorPageDesc> QorBasicPages(TQorModel model);
// The bindings, in the order the fields of one parameter are filled.
const std::vector<TQorBinding>& QorBindings(TQorModel model);

// Calculation systems, engineering units and measurement-mode units of the echo-based models.
struct TQorUnitTable {
  QStringList Systems;                   // "Metric (EU)", "Imperial (US)"
  QStringList EngineeringUnits[2];       // by system
  QStringList MeasurementModes;
  QStringList VolumeUnits[2];            // by system
  QStringList MassUnits[2];              // K210 mass mode
  QStringList FlowUnits[2];              // UP500/UE500 flow mode
};
// The customer edition of the UP500 writes "liter" as the UE500 does.
TQorUnitTable QorUnitTable(TQorModel model, bool customerEdition);

// The HL600's pressure and level units by firmware (table 1, 2 or 3): items "name=unit code".
struct THL600UnitTable {
  QStringList Systems;
  QStringList PressureUnits[2];
  QStringList LevelUnits[2];
};
THL600UnitTable HL600UnitTable(int table);
// The text of an HL600 engineering-unit code (P10), "" for an unknown code.
QString HL600UnitText(int code);
