#pragma once
// A frame of plain controls built from field descriptions: each field is a choice list, a real,
// a whole number or a check box, with a caption and an optional unit label. The frame
// knows nothing of parameters: it shows values it is given (raising nothing) and reports what
// the user changes as (property, value) pairs. Frames whose fields depend on each other derive
// from it and add that logic.
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class QFormLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

enum class TQorFieldKind {
  Choice,       // item index is the value; -1 shows no selection
  CodedChoice,  // items "Name=code": the code is the value
  Real,
  Integer,
  Check,        // 0 or 1
};

// Which unit text a field's unit label follows; the view sets the texts by role.
enum class TQorUnitRole { None, Fixed, Engineering, EngineeringPerHour, Output };

struct TQorFieldDesc {
  TQorFieldDesc(QString property = {}, QString caption = {}, TQorFieldKind kind = TQorFieldKind::Real, QStringList items = {},
                TQorUnitRole unit = TQorUnitRole::None, QString fixedUnit = {}, int decimals = 3, QString group = {})
      : Property(std::move(property)), Caption(std::move(caption)), Kind(kind), Items(std::move(items)), Unit(unit),
        FixedUnit(std::move(fixedUnit)), Decimals(decimals), Group(std::move(group)) {}
  QString Property;
  QString Caption;
  TQorFieldKind Kind;
  QStringList Items;
  TQorUnitRole Unit;
  QString FixedUnit;  // the label's text for TQorUnitRole::Fixed
  int Decimals;
  QString Group;      // fields with the same group share a group box ("" = none)
};

using TQorFieldChanges = QList<QPair<QString, double>>;

class TQorFieldFrame : public QWidget {
  Q_OBJECT
public:
  TQorFieldFrame(const QString& frameClass, const std::vector<TQorFieldDesc>& fields, QWidget* parent = nullptr);

  const QString& FrameClass() const { return FFrameClass; }
  bool HasField(const QString& property) const { return FFields.contains(property); }
  QStringList Properties() const { return FOrder; }
  // The control of `property`, or none.
  virtual QWidget* Field(const QString& property) const;

  // Shows `value` in the field without raising FieldsChanged.
  virtual void ShowValue(const QString& property, double value);
  // The field's value as the user sees it (-1 for a choice without selection).
  virtual double Value(const QString& property) const;
  // A choice's current item text.
  QString ItemText(const QString& property) const;

  // Replaces a choice's items keeping its index (no selection when it is out of the new list).
  void SetItems(const QString& property, const QStringList& items);
  void SetUnitText(TQorUnitRole role, const QString& text);
  QString UnitText(const QString& property) const;
  // The unit label of one field (the logger's captions, say).
  void SetFieldUnit(const QString& property, const QString& text);
  void SetFieldEnabled(const QString& property, bool on);
  void SetFieldVisible(const QString& property, bool on);
  void SetGroupVisible(const QString& group, bool on);
  bool GroupVisible(const QString& group) const;
  // A button below the fields (its click is the caller's to connect).
  QPushButton* AddButton(const QString& objectName, const QString& text);

signals:
  // The user changed fields (one action may change several, in the order they are to be stored).
  void FieldsChanged(const TQorFieldChanges& changes);

protected:
  // A control changed by the user; the default reports it alone. Dependent frames override it.
  virtual void UserChanged(const QString& property, double value);
  void Report(const TQorFieldChanges& changes);
  // Sets a control without raising anything.
  void SetQuietly(const QString& property, double value);
  // Where derived frames add their own widgets (below the fields).
  QVBoxLayout* ExtraArea() const { return FExtra; }
  bool Filling() const { return FFilling > 0; }

private:
  struct Entry {
    TQorFieldDesc Desc;
    QWidget* Control = nullptr;
    QLabel* Label = nullptr;
    QLabel* UnitLabel = nullptr;
  };
  QWidget* MakeControl(const TQorFieldDesc& desc);
  static int CodeIndex(const QStringList& items, int code);

  QString FFrameClass;
  QMap<QString, Entry> FFields;
  QStringList FOrder;
  QMap<QString, QGroupBox*> FGroups;
  QVBoxLayout* FExtra = nullptr;
  int FFilling = 0;
};
