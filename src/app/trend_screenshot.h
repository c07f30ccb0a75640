#pragma once
// The trend window's picture for `hartdesk --screenshots`: an hour of the demo line's level
// transmitter recorded on virtual time (its own simulated line, network and clock, so the hour
// passes in a second or two), drawn in a trend window with its panels shown.
#include <QString>

// Writes `trend-window.png` into `folder`; false (with the reason on stderr) when it failed.
bool SaveTrendScreenshot(const QString& folder);
