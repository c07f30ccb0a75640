#include "shell/settings_writer.h"

TSettingsWriter::TSettingsWriter(EventLoop& loop, std::function<bool()> write)
    : loop_(loop), write_(std::move(write)) {}

TSettingsWriter::~TSettingsWriter() { loop_.StopTimer(timer_); }

void TSettingsWriter::Changed() {
  // The first change since the last write sets the time; later ones ride along with it.
  if (timer_) return;
  timer_ = loop_.StartTimer(kMaxDelayMs, false, [this] {
    timer_ = 0;
    WriteNow();
  });
}

bool TSettingsWriter::WriteNow() {
  loop_.StopTimer(timer_);
  timer_ = 0;
  ++writes_;
  const bool ok = write_ && write_();
  if (!ok) ++failures_;
  return ok;
}
