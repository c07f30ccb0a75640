#pragma once
// What an action ended with ("3 parameters written to LT-101", "Saved LT-101_2026-12-14.csv"),
// said in the status bar of the window the user acted in (the main window for the device lists
// inside it) for a while, without a box to click away.
#include <QString>

class QStatusBar;
class QWidget;

// The status bar of `widget`'s window: a main window's own, or the first one inside the window.
QStatusBar* StatusBarOf(QWidget* widget);
void ShowStatusMessage(QWidget* widget, const QString& text);
