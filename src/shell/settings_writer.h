#pragma once
// Writes the settings file soon after something in it changed, not only at the end: a change is
// on the disk at most kMaxDelayMs after it was made, and changes that follow each other closely
// (a window dragged across the screen) share one write, so the file is written at most once in
// that time. A process that is killed loses at most the changes of that last moment.
#include <functional>

#include "core/event_loop.h"

class TSettingsWriter {
public:
  static constexpr int kMaxDelayMs = 1000;

  // `write` puts the current settings into the file (atomically); false when it could not.
  TSettingsWriter(EventLoop& loop, std::function<bool()> write);
  ~TSettingsWriter();
  TSettingsWriter(const TSettingsWriter&) = delete;
  TSettingsWriter& operator=(const TSettingsWriter&) = delete;

  // Something to be kept changed: written with the others at most kMaxDelayMs from now.
  void Changed();
  // Writes at once (the program ends); a pending write is done by it.
  bool WriteNow();
  bool Pending() const { return timer_ != 0; }
  // Writes done, and how many of them failed.
  int Writes() const { return writes_; }
  int Failures() const { return failures_; }

private:
  EventLoop& loop_;
  std::function<bool()> write_;
  EventLoop::Handle timer_ = 0;
  int writes_ = 0;
  int failures_ = 0;
};
