/*
 * Wraps one repeating event-loop timer: Start and Stop create and drop its handle, and the setters
 * act only when a value actually changes.
 */
#include "core/my_timer.h"

void TMyTimer::SetInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  if (enabled_) {
    Stop();
    Start();
  }
}

void TMyTimer::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (on)
    Start();
  else
    Stop();
}

void TMyTimer::Start() {
  if (interval_ <= 0) return;
  handle_ = loop_.StartTimer(interval_, true, [this] {
    if (OnTimer) OnTimer();
  });
}

void TMyTimer::Stop() {
  if (handle_) loop_.StopTimer(handle_);
  handle_ = 0;
}
