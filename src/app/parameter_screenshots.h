#pragma once
// The pictures of the parameter file editor, the compare view, the linearisation table window and
// the echo map window for `hartdesk --screenshots`, made on their own simulated demo line on
// virtual time.
#include <QString>

// Writes parameter-editor.png, parameter-compare.png, table-window.png and echo-map-window.png into
// `folder`; false (with the reason on stderr) when one failed.
bool SaveParameterScreenshots(const QString& folder);
