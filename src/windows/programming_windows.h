#pragma once
// Registers the programming windows with TDevWindowFactories.
void RegisterProgrammingWindows();
