#pragma once
// A scripted SerialDevice for the link tests: it records what the port does to it (writes with
// their time, DTR levels, purges, line settings) and lets a test deliver received bytes, bogus
// counts and driver failures. Its writes are done when Write returns, unless it is told to send
// in the background on virtual time.
#include "core/event_loop.h"
#include "link/log_sink.h"
#include "link/serial_device.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class FakeSerialDevice : public SerialDevice {
public:
  explicit FakeSerialDevice(const EventLoop* clock = nullptr) : clock_(clock) {}

  bool Open(const std::string& name, std::string& error) override {
    openedNames.push_back(name);
    if (!openSucceeds) {
      error = "cannot open " + name;
      return false;
    }
    open = true;
    return true;
  }
  void Close() override {
    open = false;
    DropSend();
  }
  bool IsOpen() const override { return open; }
  bool Configure(const SerialLineSettings& s) override {
    ++configureCount;
    if (!configureSucceeds) return false;
    settings = s;
    return true;
  }
  int Write(const std::uint8_t* data, int count) override {
    if (transmitter_ && Sending()) return 0;
    writes.emplace_back(data, data + count);
    writeTimes.push_back(clock_ ? clock_->NowMs() : 0);
    const int taken = writeResult < 0 ? count : writeResult;
    if (transmitter_ && taken > 0) {
      rts = true;
      sendTimer_ = transmitter_->StartTimer(taken * msPerByte_, false, [this, taken] {
        sendTimer_ = 0;
        rts = false;
        rtsDropTimes.push_back(transmitter_->NowMs());
        const bool ok = failSendAfter < 0;
        if (OnWriteDone) OnWriteDone(ok, ok ? taken : failSendAfter);
        if (!ok) transmitter_->Post([this] { Fail("WriteFile function failed"); });
      });
    }
    return taken;
  }
  bool Sending() const override { return sendTimer_ != 0; }
  // From now on a frame leaves in the background, `msPerByte` a byte on `loop`, with RTS up
  // until its last byte is out; OnWriteDone then reports it. A purge of the output or a close
  // throws the frame away without a report.
  void SendInBackground(EventLoop& loop, int msPerByte) {
    transmitter_ = &loop;
    msPerByte_ = msPerByte;
  }
  int BytesWaiting() override { return static_cast<int>(input.size()); }
  int Read(std::uint8_t* buffer, int maxCount) override {
    readRequests.push_back(maxCount);
    int n = 0;
    while (n < maxCount && !input.empty()) {
      buffer[n++] = input.front();
      input.pop_front();
    }
    return n;
  }
  void Purge(bool in, bool out) override {
    purges.push_back({in, out});
    if (in) input.clear();
    if (out) DropSend();
  }
  void SetDTR(bool on) override {
    dtr = on;
    dtrHistory.push_back(on);
  }
  bool DTR() const override { return dtr; }
  bool configureSucceeds = true;

  // Bytes arrive; the notification reports what is waiting.
  void Receive(const std::vector<std::uint8_t>& bytes) {
    input.insert(input.end(), bytes.begin(), bytes.end());
    if (OnReceived) OnReceived(static_cast<int>(input.size()));
  }
  // Bytes arrive, but the notification claims `count`.
  void ReceiveClaiming(const std::vector<std::uint8_t>& bytes, int count) {
    input.insert(input.end(), bytes.begin(), bytes.end());
    if (OnReceived) OnReceived(count);
  }
  void Fail(const std::string& message, int code = 5, const std::string& text = "Input/output error") {
    if (OnError) OnError(SerialError{TSerialErrorKind::ReadFailed, message, code, text});
  }

  bool openSucceeds = true;
  bool open = false;
  int writeResult = -1;  // -1: everything is written
  int failSendAfter = -1;  // a background send fails after so many bytes (-1: it succeeds)
  bool rts = false;
  std::vector<std::int64_t> rtsDropTimes;
  bool dtr = false;
  std::vector<bool> dtrHistory;
  std::vector<std::string> openedNames;
  std::vector<std::vector<std::uint8_t>> writes;
  std::vector<std::int64_t> writeTimes;
  std::vector<int> readRequests;
  std::vector<std::pair<bool, bool>> purges;
  std::deque<std::uint8_t> input;
  SerialLineSettings settings;
  int configureCount = 0;

private:
  void DropSend() {
    if (!transmitter_ || !sendTimer_) return;
    transmitter_->StopTimer(sendTimer_);
    sendTimer_ = 0;
    rts = false;
  }
  const EventLoop* clock_;
  EventLoop* transmitter_ = nullptr;
  int msPerByte_ = 0;
  EventLoop::Handle sendTimer_ = 0;
};

// Collects log lines as "CLASS|text".
class RecordingLog : public TLogSink {
public:
  void Add_Log(const std::string& className, const std::string& message, LogClass_Type) override {
    lines.push_back(className + "|" + message);
  }
  std::vector<std::string> lines;
};
