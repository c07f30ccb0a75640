#pragma once
// The measured-value and status windows' pictures for `hartdesk --screenshots`: one instrument of
// each of the maker's models on the demo line (its own simulated line and network on virtual
// time), polled until its windows show values.
#include <QString>

// Writes `meas-window-<model>.png` and `status-window-<model>.png` into `folder`; false (with the
// reason on stderr) when a picture was not made. The instrument windows must be registered.
bool SaveInstrumentWindowScreenshots(const QString& folder);
