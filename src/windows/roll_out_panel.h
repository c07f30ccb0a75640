#pragma once
// A panel that rolls its content in and out under a caption button (the status windows' sections).
// The caption button can carry a summary colour; a value label beside it shows one short text
// (a status byte) that stays visible while the panel is rolled in or disabled.
#include <QWidget>

class QLabel;
class QToolButton;

class TRollOutPanel : public QWidget {
  Q_OBJECT
public:
  // `withValue`: a value label sits beside the caption button.
  explicit TRollOutPanel(const QString& caption, bool withValue = false, QWidget* parent = nullptr);

  // The content rolled in and out; the panel takes it over.
  void SetContent(QWidget* content);
  QWidget* Content() const { return FContent; }

  bool IsCollapsed() const { return FCollapsed; }
  // Rolls the content in or out; Toggled follows only when the state changed.
  void SetCollapsed(bool collapsed);
  // A disabled panel cannot be rolled out: only its caption and value are seen.
  void SetOpenable(bool openable);
  bool IsOpenable() const { return FOpenable; }

  // The caption button's colour; an invalid colour gives the normal button face.
  void SetButtonColor(const QColor& color);
  QColor ButtonColor() const { return FButtonColor; }

  QLabel* ValueLabel() const { return FValue; }
  QToolButton* CaptionButton() const { return FButton; }

signals:
  // The user or the program rolled the panel in (true) or out (false).
  void Toggled(bool collapsed);

private:
  void ApplyState();

  QToolButton* FButton;
  QLabel* FValue = nullptr;
  QWidget* FContent = nullptr;
  QColor FButtonColor;
  bool FCollapsed = false;
  bool FOpenable = true;
};
