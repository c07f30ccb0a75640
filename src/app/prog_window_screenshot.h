#pragma once
// The programming window's pictures for `hartdesk --screenshots`: the window of a HART 7
// instrument of the demo line (its own simulated line and network on virtual time), every field
// read from the instrument, one picture per page.
#include <QString>

// Writes `prog-window-<page>.png` into `folder`; false (with the reason on stderr) when it failed.
bool SaveProgWindowScreenshots(const QString& folder);
