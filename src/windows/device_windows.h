#pragma once
// Registers the factories of the instrument windows with TDevWindowFactories, so the descriptors
// of a network open them. Called once by the program (and by window tests).
void RegisterDeviceWindows();
