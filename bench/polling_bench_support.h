#pragma once
// What the polling benchmarks share: a measured-value window that is always shown (so the
// network polls its instrument) and the processor time of this process.
#include "devices/dev_windows.h"

#include <ctime>

class ShownWindow : public TDevWindow {
public:
  bool IsWindowVisible() const override { return true; }
};

inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
