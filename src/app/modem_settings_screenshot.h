#pragma once
// The modem settings window's pictures for `hartdesk --screenshots`: the window on a simulated
// LNK-330 modem with a Bluetooth module (its own port and clock), after it has read the modem.
#include <QString>

// Writes `modem-settings-window.png` and `modem-settings-bluetooth.png` into `folder`; false
// (with the reason on stderr) when it failed.
bool SaveModemSettingsScreenshot(const QString& folder);
