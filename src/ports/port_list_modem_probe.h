#pragma once
// The port list's private modem probe: one LNK-330 port on which it asks a maker's Bluetooth
// modem for its status, or tells a maker's USB modem to find its Bluetooth module behind a given
// Bluetooth serial port. Each probe runs as steps on the event loop and ends with one call of its
// completion, made as a step of its own (never from inside the port's callbacks). A safety timer
// bounds the wait for the modem: 60 s for the status, 120 s for the search.
#include "core/event_loop.h"
#include "core/my_timer.h"
#include "link/comport_lnk330.h"
#include "link/serial_device.h"
#include "ports/lnk330_command_channel.h"

#include <functional>
#include <memory>
#include <string>

// A port of the port list's own (DTR blinking, modem probes): it opens for a modem command and
// closes after it, and its failures are results, never errors shown to the user.
std::unique_ptr<TLNK330ComPort> MakePortListComPort(EventLoop& loop, SerialDeviceFactory factory);

class TPortListModemProbe {
public:
  static constexpr int kStatusProbeSeconds = 60;
  static constexpr int kPairSearchSeconds = 120;

  enum class TOutcome {
    Positive,      // the modem answered its status / found its module behind the Bluetooth port
    Negative,      // it answered with an error, said "not found", or stayed silent
    NotConnected,  // the port did not open, or the command could not be started
    TimedOut       // the safety timer expired first
  };
  using Completion = std::function<void(TOutcome)>;

  TPortListModemProbe(EventLoop& loop, SerialDeviceFactory factory);
  ~TPortListModemProbe();
  TPortListModemProbe(const TPortListModemProbe&) = delete;
  TPortListModemProbe& operator=(const TPortListModemProbe&) = delete;

  // Asks the modem on `port` (a maker modem of sub-type `subType`) for its status. False (and
  // `done` is never called) while another probe runs.
  bool ProbeStatus(const std::string& port, int subType, Completion done);
  // Tells the USB modem on `usbPort` to find its Bluetooth module while `btPort` is held open.
  bool FindBluetoothModule(const std::string& usbPort, int subType, const std::string& btPort, Completion done);

  // A probe runs (a modem command is in progress, or the safety timer runs).
  bool Busy() const { return static_cast<bool>(FDone); }

private:
  enum class TKind { Status, Search };
  bool Run(TKind kind, const std::string& port, int subType, const std::function<bool(TLNK330CommandChannel&)>& start,
           int seconds, Completion done);
  void MakePort();
  // Ends the probe as a step of its own: with `outcome`, or with what the channel reports when
  // `outcome` is Positive.
  void Finish(TOutcome outcome);
  TOutcome ChannelOutcome() const;

  EventLoop& FLoop;
  SerialDeviceFactory FFactory;
  std::unique_ptr<TLNK330ComPort> FtempComportBTPairSearch;
  TLNK330CommandChannel* FChannel = nullptr;
  TLNK330EventLink FLink;
  TMyTimer FSafetyTimer;
  TKind FKind = TKind::Status;
  Completion FDone;
  EventLoop::Handle FFinishStep = 0;
};
