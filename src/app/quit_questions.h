#pragma once
// Before the program ends, every open window that may hold changes not sent or saved yet
// (TQuitCloseable: programming windows, the modem settings window) is asked, one after another,
// once each. The answer is true when all of them let go, false as soon as one keeps the program
// (the windows after it are not asked). A window that goes away while it asks counts as letting go.
#include <functional>

void AskWindowsBeforeQuit(std::function<void(bool mayQuit)> done);
