#pragma once
// The demo line: a simulated line with instruments of several makers, models and HART
// revisions, so the program can be tried without hardware.
#include "sim/sim_line.h"

#include <memory>

std::unique_ptr<SimLine> MakeDemoLine();
