#pragma once
// The frames of the basic view whose fields depend on each other: the tank (shape decides the
// editable dimensions and the drawing), the flow measurement (method decides P41/P42) and the
// data logger (logging mode decides the logging fields; a real-time clock that is only written).
#include "windows/qor_field_frame.h"

class QLabel;
class QPushButton;

// A schematic of a tank shape (the shape's index; -1 draws nothing).
class TTankSchematic : public QWidget {
  Q_OBJECT
public:
  explicit TTankSchematic(QWidget* parent = nullptr);
  void SetShape(int shape);
  int Shape() const { return FShape; }
  QSize sizeHint() const override { return {160, 160}; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int FShape = -1;
};

class TTankSiloAlakFrame : public TQorFieldFrame {
  Q_OBJECT
public:
  explicit TTankSiloAlakFrame(QWidget* parent = nullptr);
  void ShowValue(const QString& property, double value) override;
  // The dimensions the shape uses (P41..P45) and whether the second digit is selectable.
  static QList<int> DimensionsOf(int shape);
  static bool SecondDigitSelectable(int shape);
  TTankSchematic* Drawing() const { return FDrawing; }

protected:
  void UserChanged(const QString& property, double value) override;

private:
  void ApplyShape(int shape);
  TTankSchematic* FDrawing;
};

class TAramlasMeresFrame : public TQorFieldFrame {
  Q_OBJECT
public:
  explicit TAramlasMeresFrame(QWidget* parent = nullptr);
  void ShowValue(const QString& property, double value) override;
  // Whether the method uses P41, P42.
  static bool UsesP41(int method);
  static bool UsesP42(int method);
  // The picture resource of a method ("" when it has none).
  static QString PictureName(int method);

protected:
  void UserChanged(const QString& property, double value) override;

private:
  void ApplyMethod(int method);
  QLabel* FPictureName;
};

class TLoggerFrame : public TQorFieldFrame {
  Q_OBJECT
public:
  explicit TLoggerFrame(QWidget* parent = nullptr);
  void ShowValue(const QString& property, double value) override;
  // Without a logger the frame shows only a notice.
  void SetLoggerAvailable(bool on);
  bool LoggerAvailable() const { return FAvailable; }
  QPushButton* SystemTimeButton() const { return FSystemTime; }
  QPushButton* DateButton() const { return FDate; }
  // Copies a date into the clock fields as the user would (raises the changes).
  void TakeDate(int year, int month, int day);
  static int DaysInMonth(int year, int month);

protected:
  void UserChanged(const QString& property, double value) override;

private:
  void ApplyMode(int mode, TQorFieldChanges* changes);
  void LimitDay(TQorFieldChanges* changes);
  void TakeSystemTime();
  void AskDate();

  QLabel* FNotAvailable;
  QPushButton* FSystemTime;
  QPushButton* FDate;
  bool FAvailable = true;
};
