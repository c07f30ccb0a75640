/*
 * Finds the status bar of a widget's window and shows a text there for 15 seconds, doing nothing
 * for a null widget or a plain window without a bar.
 */
#include "windows/status_message.h"

#include <QMainWindow>
#include <QStatusBar>

namespace {
constexpr int kShownMs = 15000;
}

QStatusBar* StatusBarOf(QWidget* widget) {
  if (!widget) return nullptr;
  QWidget* window = widget->window();
  if (auto* main = qobject_cast<QMainWindow*>(window)) return main->statusBar();
  return window->findChild<QStatusBar*>();
}

void ShowStatusMessage(QWidget* widget, const QString& text) {
  if (QStatusBar* bar = StatusBarOf(widget)) bar->showMessage(text, kShownMs);
}
