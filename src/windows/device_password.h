#pragma once
// The password questions before a write to one of the maker's instruments, through the prompt
// service (so tests answer them). The password is handed to the instrument object only; it is
// never shown, logged or kept anywhere else.
#include <functional>

class QWidget;
class THART_QorGeneric;

// When the instrument is locked, asks its password and hands it to the instrument object
// (SetPassword); `go` gets false when the user cancelled. An instrument that is not locked goes
// on at once (`go(true)` before this returns). Nothing happens when `parent` closes meanwhile.
void AskDevicePasswordIfLocked(THART_QorGeneric& device, QWidget* parent, std::function<void(bool go)> go);
// The same for a window that does not own the instrument: `device` finds it again after the
// answer (an instrument that has gone meanwhile, none: `go(false)`).
using TFindInstrument = std::function<THART_QorGeneric*()>;
void AskDevicePasswordIfLocked(const TFindInstrument& device, QWidget* parent, std::function<void(bool go)> go);

// A new password: the current one first when the instrument is locked, then the new one typed
// twice, handed to the instrument object (SetNewPassword); `go` gets false when either question
// was cancelled.
void AskNewDevicePassword(THART_QorGeneric& device, QWidget* parent, std::function<void(bool go)> go);
