#pragma once
// An in-process serial device wired to a simulated line. A write hands the request to the
// line (and may leave in the background like a real one); the answer comes back through OnReceived from the event loop, either all at once or
// paced like a real 1200 bit/s line (11 bits per byte), after the instrument's turnaround.
// The modem-control lines are recorded so tests can check them; the port can fail to open,
// vanish while open, and receive bytes nobody asked for.
#include "core/event_loop.h"
#include "link/serial_device.h"
#include "sim/sim_line.h"
#include "sim/sim_modem.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

class SimWire : public SerialDevice {
public:
  enum class TPacing { Instant, Paced };

  SimWire(EventLoop& loop, SimLine& line);
  ~SimWire() override;
  SimWire(const SimWire&) = delete;
  SimWire& operator=(const SimWire&) = delete;

  bool Open(const std::string& name, std::string& error) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  bool Configure(const SerialLineSettings& settings) override;
  int Write(const std::uint8_t* data, int count) override;
  bool Sending() const override { return sendTimer_ != 0; }
  int BytesWaiting() override { return static_cast<int>(rx_.size()); }
  int Read(std::uint8_t* buffer, int maxCount) override;
  void Purge(bool input, bool output) override;
  void SetDTR(bool on) override;
  bool DTR() const override { return dtr_; }

  // --- control and inspection for tests and the demo line ---
  void SetPacing(TPacing pacing) { pacing_ = pacing; }
  // The line sits behind a simulated modem, which takes the written bytes first (none: direct).
  void SetModem(SimModem* modem) { modem_ = modem; }
  // Writes return at once and the request leaves in the background, 11 bits per byte at
  // 1200 bit/s, as on the termios device: RTS stays up and Sending() is true until its last byte
  // is out, then OnWriteDone reports it. Off (the default): the request is out when Write returns.
  void SetSendInBackground(bool on) { background_ = on; }
  TPacing Pacing() const { return pacing_; }

  // Makes Open fail with `error` (an empty text lets it succeed again).
  void FailOpen(const std::string& error) { openError_ = error; }
  // The device disappears: an open port reports "ReadFile function failed", answers in flight
  // are lost, writes fail and Open fails until RestorePort.
  void LosePort();
  void RestorePort() { present_ = true; }
  bool Present() const { return present_; }
  // Bytes arriving unasked `delayMs` from now (paced like an answer when pacing is on).
  void Inject(const SimBytes& bytes, int delayMs = 0);
  // Requests reach the instruments only when the port runs at the line's settings (1200 bit/s,
  // 8 data bits, odd parity, 1 stop bit); otherwise they hear noise. Tests may switch it off.
  bool RequireLineSettings = true;
  // Writes and signal changes are kept for tests to look at; a long run switches that off and
  // counts the writes only.
  bool KeepRecords = true;
  std::size_t WriteCount() const { return writeCount_; }

  struct SignalChange {
    std::int64_t AtMs;
    char Line;  // 'D' for DTR, 'R' for RTS
    bool High;
    bool operator==(const SignalChange&) const = default;
  };
  const std::vector<SignalChange>& Signals() const { return signals_; }
  bool RTS() const { return rts_; }

  struct WriteRecord {
    std::int64_t AtMs;
    SimBytes Bytes;
    bool Rts;  // RTS while the bytes went out
    bool Dtr;
  };
  const std::vector<WriteRecord>& Writes() const { return writes_; }
  const std::string& OpenedName() const { return name_; }
  const SerialLineSettings& Settings() const { return settings_; }
  // Bytes the wire has handed to the port so far (answers and injected bytes).
  std::int64_t BytesDelivered() const { return delivered_; }
  // Timers of bytes still on their way.
  bool HasBytesInFlight() const { return !timers_.empty(); }

private:
  void Schedule(const SimAnswer& answer);
  void Deliver(SimBytes bytes, unsigned generation);
  void PostError(TSerialErrorKind kind, const std::string& message);
  void CancelInFlight();
  void SetRTS(bool on);
  // A request leaving in the background is thrown away (RTS drops, no report).
  void DropSend();
  bool LineSettingsOk() const;

  EventLoop& loop_;
  SimLine& line_;
  SimModem* modem_ = nullptr;
  TPacing pacing_ = TPacing::Instant;
  bool background_ = false;
  EventLoop::Handle sendTimer_ = 0;
  bool open_ = false;
  bool present_ = true;
  bool dtr_ = false;
  bool rts_ = false;
  std::string name_;
  std::string openError_;
  SerialLineSettings settings_;
  std::deque<std::uint8_t> rx_;
  std::set<EventLoop::Handle> timers_;
  unsigned generation_ = 0;  // bumped by Close and port loss: bytes in flight are dropped
  std::int64_t lineBusyUntil_ = 0;
  std::int64_t delivered_ = 0;
  std::vector<SignalChange> signals_;
  std::vector<WriteRecord> writes_;
  std::size_t writeCount_ = 0;
};
