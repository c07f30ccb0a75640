#pragma once
// Renders the program's windows into PNG files: the main window with a demo network scanned and
// polled, the add-network dialog and a log window. Used by `hartdesk --screenshots DIR` (on the
// offscreen platform) to make the pictures of the README.
#include <QString>

#include <functional>

class MainWindow;

// Starts the work; `done(exitCode)` is called when the files are written (or it failed).
void TakeScreenshots(MainWindow& window, const QString& folder, std::function<void(int)> done);
