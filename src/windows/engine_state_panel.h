#pragma once
// The engine's state in a status panel, as every window that shows it draws it: "WAIT" and "TX"
// on yellow, "RX" on green, "FAILED" on red, those in bold; any other state plain.
#include <QLabel>

#include <string>

void ShowEngineState(QLabel* panel, const std::string& state);
