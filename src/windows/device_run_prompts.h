#pragma once
// The questions a window asks about its own command run: an error in the run (tell, or ask
// Retry / Cancel / Ignore and answer the network later).
#include <QString>

#include "windows/device_run.h"

class QWidget;

// Sets `run`'s error handler to ask the user through the prompt service on behalf of `window`.
void AskRunErrorsThroughPrompts(TDeviceRun& run, QWidget* window);
