/*
 * Simulates a serial port driven by an event loop. Write records the request and passes it to the
 * modem or the line, and each answer that comes back is split into timed byte groups; Deliver
 * appends each group to the receive queue and calls OnReceived. Scheduled deliveries and posted
 * errors keep their timer handles in timers_ so that CancelInFlight can stop them. A generation
 * counter, bumped by Close and LosePort, makes any delivery still pending from before that point
 * drop its bytes. lineBusyUntil_ delays each new answer until the previous one has finished.
 */
#include "sim/sim_wire.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

SimWire::SimWire(EventLoop& loop, SimLine& line) : loop_(loop), line_(line) {}

SimWire::~SimWire() {
  // Pending timers capture this, so they are stopped here together with the background send timer.
  CancelInFlight();
  if (sendTimer_) loop_.StopTimer(sendTimer_);
}

void SimWire::CancelInFlight() {
  for (EventLoop::Handle timer : timers_) loop_.StopTimer(timer);
  timers_.clear();
  // With nothing left in flight, the line counts as free, so the next Schedule applies no shift.
  lineBusyUntil_ = 0;
}

bool SimWire::Open(const std::string& name, std::string& error) {
  if (!present_) {
    error = "The device " + name + " is not present.";
    return false;
  }
  if (!openError_.empty()) {
    error = openError_;
    return false;
  }
  name_ = name;
  open_ = true;
  rx_.clear();
  return true;
}

void SimWire::Close() {
  if (!open_) return;
  open_ = false;
  // Any delivery queued before this point now carries a stale generation and drops its bytes.
  ++generation_;
  CancelInFlight();
  DropSend();
  rx_.clear();
  if (rts_) SetRTS(false);
}

bool SimWire::Configure(const SerialLineSettings& settings) {
  if (!open_) return false;
  settings_ = settings;
  return true;
}

bool SimWire::LineSettingsOk() const {
  // With the check on, only the default settings pass, and a port configured any other way gets no
  // answers.
  return !RequireLineSettings || settings_ == SerialLineSettings{};
}

void SimWire::SetRTS(bool on) {
  rts_ = on;
  if (KeepRecords) signals_.push_back({loop_.NowMs(), 'R', on});
}

void SimWire::SetDTR(bool on) {
  dtr_ = on;
  if (KeepRecords) signals_.push_back({loop_.NowMs(), 'D', on});
}

void SimWire::DropSend() {
  if (!sendTimer_) return;
  loop_.StopTimer(sendTimer_);
  sendTimer_ = 0;
  SetRTS(false);
}

int SimWire::Write(const std::uint8_t* data, int count) {
  // A write to a closed port, an empty write, or a write made while a background send is still
  // going out returns 0 and records nothing.
  if (!open_ || count <= 0 || Sending()) return 0;
  if (!present_) {
    PostError(TSerialErrorKind::WriteFailed, "WriteFile function failed");
    return 0;
  }
  SetRTS(true);
  ++writeCount_;
  if (KeepRecords) writes_.push_back({loop_.NowMs(), SimBytes(data, data + count), rts_, dtr_});
  if (modem_ || LineSettingsOk()) {
    // On a paced line the instrument hears the request only once its last byte is out.
    const int requestMs = pacing_ == TPacing::Paced ? static_cast<int>(PacedOffsetMs(count)) : 0;
    const auto n = static_cast<std::size_t>(count);
    for (SimAnswer answer : modem_ ? modem_->Receive(data, n, loop_.NowMs(), settings_)
                                   : line_.Receive(data, n, loop_.NowMs())) {
      // Example: a paced 4-byte request and an answer with DelayMs 50 give 50 + PacedOffsetMs(4).
      answer.DelayMs += requestMs;
      Schedule(answer);
    }
  }
  if (background_) {
    sendTimer_ = loop_.StartTimer(static_cast<int>(PacedOffsetMs(static_cast<std::size_t>(count))), false, [this, count] {
      sendTimer_ = 0;
      SetRTS(false);
      if (OnWriteDone) OnWriteDone(true, count);
    });
    return count;
  }
  // Without background sending, RTS rises and falls within this call.
  SetRTS(false);
  return count;
}

void SimWire::Inject(const SimBytes& bytes, int delayMs) {
  SimAnswer answer;
  answer.Bytes = bytes;
  answer.DelayMs = delayMs;
  Schedule(answer);
}

void SimWire::Schedule(const SimAnswer& answer) {
  if (!open_ || answer.Bytes.empty()) return;
  const std::int64_t now = loop_.NowMs();
  // An answer that would overlap the previous one waits until the line is free again.
  const std::int64_t shift = std::max<std::int64_t>(0, lineBusyUntil_ - (now + answer.DelayMs));
  auto groups = SplitByTime(answer, pacing_ == TPacing::Paced);
  // The offset of the last group, plus one byte time when paced, marks when this answer ends.
  lineBusyUntil_ = now + shift + groups.rbegin()->first + (pacing_ == TPacing::Paced ? PacedOffsetMs(1) : 0);
  const unsigned generation = generation_;
  for (auto& [at, bytes] : groups) {
    // The handle is shared so the callback can erase its own entry from timers_; it is filled in
    // only after StartTimer returns.
    auto handle = std::make_shared<EventLoop::Handle>(0);
    *handle = loop_.StartTimer(static_cast<int>(at + shift), false,
                               [this, handle, generation, bytes = std::move(bytes)] {
                                 timers_.erase(*handle);
                                 Deliver(bytes, generation);
                               });
    timers_.insert(*handle);
  }
}

void SimWire::Deliver(SimBytes bytes, unsigned generation) {
  if (!open_ || generation != generation_) return;
  rx_.insert(rx_.end(), bytes.begin(), bytes.end());
  delivered_ += static_cast<std::int64_t>(bytes.size());
  if (OnReceived) OnReceived(BytesWaiting());
}

int SimWire::Read(std::uint8_t* buffer, int maxCount) {
  // A non-positive maxCount or an empty queue yields 0 and leaves the queue as it is.
  const int n = std::min<int>(maxCount, static_cast<int>(rx_.size()));
  if (n <= 0) return 0;
  std::copy_n(rx_.begin(), n, buffer);
  rx_.erase(rx_.begin(), rx_.begin() + n);
  return n;
}

void SimWire::Purge(bool input, bool output) {
  if (!open_) return;
  if (!present_) {
    PostError(TSerialErrorKind::PurgeFailed, "PurgeComm function failed");
    return;
  }
  if (input) rx_.clear();
  if (output) DropSend();
}

void SimWire::LosePort() {
  present_ = false;
  if (!open_) return;
  ++generation_;
  CancelInFlight();
  DropSend();
  PostError(TSerialErrorKind::ReadFailed, "ReadFile function failed");
}

void SimWire::PostError(TSerialErrorKind kind, const std::string& message) {
  // The error is posted, so OnError runs from the event loop after the failing call has returned.
  SerialError error{kind, message, EIO, std::strerror(EIO)};
  auto handle = std::make_shared<EventLoop::Handle>(0);
  *handle = loop_.Post([this, handle, error] {
    timers_.erase(*handle);
    if (OnError) OnError(error);
  });
  timers_.insert(*handle);
}
