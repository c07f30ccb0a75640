/*
 * Builds a caption tool button, with an optional bold value label beside it, above one content
 * widget that is shown or hidden. Every change of collapsed state, openability or content ends in
 * ApplyState, which sets the arrow and the content's visibility together, so the two never
 * disagree.
 */
#include "windows/roll_out_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TRollOutPanel::TRollOutPanel(const QString& caption, bool withValue, QWidget* parent) : QWidget(parent) {
  FButton = new QToolButton(this);
  FButton->setText(caption);
  FButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FButton->setAutoRaise(false);
  FButton->setAutoFillBackground(true);
  // Clicks change nothing while the panel is not openable, so a disabled panel stays rolled in.
  connect(FButton, &QToolButton::clicked, this, [this] {
    if (FOpenable) SetCollapsed(!FCollapsed);
  });

  auto* head = new QHBoxLayout;
  head->setContentsMargins(0, 0, 0, 0);
  head->setSpacing(4);
  head->addWidget(FButton, 1);
  if (withValue) {
    FValue = new QLabel(QStringLiteral("-"), this);
    QFont bold = FValue->font();
    bold.setBold(true);
    FValue->setFont(bold);
    FValue->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FValue->setAlignment(Qt::AlignCenter);
    // Wide enough for three wide letters plus 8 pixels of frame, so a short value does not make
    // the label change width.
    FValue->setMinimumWidth(FValue->fontMetrics().horizontalAdvance(QStringLiteral("MMM")) + 8);
    head->addWidget(FValue);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addLayout(head);
  ApplyState();
}

void TRollOutPanel::SetContent(QWidget* content) {
  // The previous content is deleted on a later event-loop pass; passing null just removes it.
  if (FContent) FContent->deleteLater();
  FContent = content;
  if (FContent) {
    FContent->setParent(this);
    layout()->addWidget(FContent);
  }
  ApplyState();
}

void TRollOutPanel::SetCollapsed(bool collapsed) {
  // A panel that is not openable is forced shut, and an unchanged state returns before ApplyState
  // and Toggled, so repeated calls emit nothing.
  if (!FOpenable) collapsed = true;
  if (collapsed == FCollapsed) return;
  FCollapsed = collapsed;
  ApplyState();
  emit Toggled(FCollapsed);
}

void TRollOutPanel::SetOpenable(bool openable) {
  FOpenable = openable;
  FButton->setEnabled(openable);
  // Closing an open panel here emits Toggled(true) through SetCollapsed.
  if (!openable) SetCollapsed(true);
  ApplyState();
}

void TRollOutPanel::SetButtonColor(const QColor& color) {
  if (color == FButtonColor) return;
  FButtonColor = color;
  QPalette palette = FButton->palette();
  // An invalid colour falls back to the panel's own button colour, the normal face; the early
  // return above also skips a repeated invalid colour.
  palette.setColor(QPalette::Button, color.isValid() ? color : QWidget::palette().color(QPalette::Button));
  FButton->setPalette(palette);
  FButton->update();
}

void TRollOutPanel::ApplyState() {
  FButton->setArrowType(FCollapsed ? Qt::RightArrow : Qt::DownArrow);
  if (FContent) FContent->setVisible(!FCollapsed);
}
