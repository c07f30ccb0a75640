/*
 * Paints a status label for an engine state: a bold label with a fixed background and black text
 * for the busy, receiving and failed states, and otherwise the button colours in a plain font; the
 * state text is shown as given.
 */
#include "windows/engine_state_panel.h"

void ShowEngineState(QLabel* panel, const std::string& state) {
  QPalette palette = panel->palette();
  QColor back = palette.color(QPalette::Button), text = palette.color(QPalette::ButtonText);
  bool bold = true;
  if (state == "WAIT" || state == "TX") {
    back = Qt::yellow;
    text = Qt::black;
  } else if (state == "RX") {
    back = Qt::green;
    text = Qt::black;
  } else if (state == "FAILED") {
    back = Qt::red;
    text = Qt::black;
  } else {
    bold = false;
  }
  // Only the Window and WindowText roles change, so other palette roles keep their values.
  palette.setColor(QPalette::Window, back);
  palette.setColor(QPalette::WindowText, text);
  panel->setPalette(palette);
  QFont font = panel->font();
  font.setBold(bold);
  panel->setFont(font);
  panel->setText(QString::fromStdString(state));
}
