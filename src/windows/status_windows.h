#pragma once
// The device status windows registered with the descriptors' window factories: the maker's
// status window per model and the HART 7 additional-status window.
class TDevWindow;
class TGenDeviceStatusANDErrorForm;

void RegisterStatusWindows();
// The window behind a descriptor's status window handle (none for another kind).
TGenDeviceStatusANDErrorForm* StatusWindowOf(TDevWindow* window);
