#pragma once
// A simulated HART field instrument: its identity, its state, the table of commands it answers
// and the faults it can be told to show. Models add or replace commands in the table
// (for instance the maker's device-specific commands 128..191) with SetCommand.
#include "sim/sim_answer.h"
#include "sim/sim_faults.h"
#include "sim/sim_frame.h"
#include "sim/sim_process.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

struct SimIdentity {
  std::uint16_t ManufacturerID = 151;
  std::uint16_t DeviceType = 3;      // for HART 7 the 16-bit expanded device type
  std::uint32_t DeviceID = 1;        // 24 bits
  std::uint8_t HartRevision = 5;     // 5 or 7
  std::uint8_t PollingAddress = 0;
  std::uint8_t RequestPreambles = 5;   // preambles the instrument asks a master to send
  std::uint8_t ResponsePreambles = 5;  // preambles in front of the instrument's answers
  std::uint8_t DeviceRevision = 1;
  std::uint8_t SoftwareRevision = 1;
  std::uint8_t HardwareRevision = 1;   // 5 bits
  std::uint8_t PhysicalSignaling = 0;  // 3 bits, 0 = Bell 202 current loop
  std::uint8_t Flags = 0;
  std::uint8_t MaxDeviceVariables = 4;    // HART 7
  std::uint16_t PrivateLabel = 0;         // HART 7 private-label distributor; 0 = the maker
  std::uint8_t ProfileCode = 1;           // HART 7 device profile
};

// The settings a master reads and writes with the universal commands.
struct SimConfig {
  std::string Tag;         // 8 packed characters
  std::string Descriptor;  // 16 packed characters
  std::string Message;     // 32 packed characters
  std::string LongTag;     // 32 Latin-1 characters (HART 7)
  std::uint8_t Day = 1, Month = 1, Year = 126;  // year - 1900
  std::uint32_t FinalAssemblyNumber = 0;        // 24 bits
  std::uint8_t LoopCurrentMode = 1;             // 1: the loop current follows the PV
};

// What a command handler answers: a response code and the payload after the status bytes.
// An instrument that must not answer at all (a tag that is not its own) sets NoAnswer.
// A change that must wait until the answer has been framed (a new polling address or a new
// number of preambles applies from the next request on) goes into After.
struct SimReply {
  std::uint8_t ResponseCode = 0;
  SimBytes Payload;
  bool NoAnswer = false;
  std::function<void()> After;

  static SimReply Error(std::uint8_t code) { return SimReply{code, {}, false, {}}; }
  static SimReply Silence() { return SimReply{0, {}, true, {}}; }
};

// Response codes the simulated instruments use. Codes 9 to 15 mean different things for
// different commands.
enum : std::uint8_t {
  kRcSuccess = 0,
  kRcInvalidSelection = 2,
  kRcTooLarge = 3,
  kRcTooSmall = 4,
  kRcTooFewData = 5,
  kRcWriteProtected = 7,
  kRcWarnSetToNearest = 8,
  kRcInvalidDate = 9,           // command 18
  kRcCounterMismatch = 9,       // command 38
  kRcWrongCurrentMode = 9,      // commands 45, 46: not in fixed-current mode
  kRcProcessTooHigh = 9,        // commands 36, 37
  kRcProcessTooLow = 10,        // commands 36, 37
  kRcLowerTooHigh = 9,          // command 35
  kRcLowerTooLow = 10,          // command 35
  kRcUpperTooHigh = 11,         // command 35
  kRcInMultidrop = 11,          // command 40
  kRcInvalidVariable = 11,      // command 53
  kRcUpperTooLow = 12,          // command 35
  kRcInvalidUnits = 12,         // command 53
  kRcSpanTooSmall = 14,         // commands 35, 36, 37
  kRcStatusMismatch = 14,       // command 48 (a warning)
  kRcAccessRestricted = 16,
  kRcBusy = 32,
  kRcNotImplemented = 64,
};

// Bits of the field device status byte.
enum : std::uint8_t {
  kFdsMalfunction = 0x80,
  kFdsConfigChanged = 0x40,
  kFdsColdStart = 0x20,
  kFdsMoreStatus = 0x10,
  kFdsCurrentFixed = 0x08,
  kFdsCurrentSaturated = 0x04,
  kFdsNonPvOutOfLimits = 0x02,
  kFdsPvOutOfLimits = 0x01,
};

class SimInstrument {
public:
  using CommandHandler = std::function<SimReply(const SimRequest&)>;

  explicit SimInstrument(const SimIdentity& identity);
  virtual ~SimInstrument() = default;
  SimInstrument(const SimInstrument&) = delete;
  SimInstrument& operator=(const SimInstrument&) = delete;

  SimIdentity& Identity() { return identity_; }
  const SimIdentity& Identity() const { return identity_; }
  bool IsHart7() const { return identity_.HartRevision >= 7; }
  // The 5-byte unique (long) address: manufacturer and device type (HART 5) or the expanded
  // device type (HART 7), then the device ID; the first byte without the master and burst bits.
  std::array<std::uint8_t, 5> UniqueAddress() const;

  // Whether the request is meant for this instrument (its polling address, its unique
  // address, or the broadcast address for the commands that find an instrument by its tag).
  bool IsAddressed(const SimRequest& request) const;
  // Answers a request; nothing when the instrument stays silent. `nowMs` is the line's clock.
  std::optional<SimAnswer> Answer(const SimRequest& request, std::int64_t nowMs);

  // The command table.
  void SetCommand(std::uint16_t command, CommandHandler handler);
  void RemoveCommand(std::uint16_t command);
  bool HasCommand(std::uint16_t command) const { return commands_.count(command) != 0; }

  // When set, a request with fewer preambles than the instrument asks for is not understood
  // (as with a receiver that needs longer to lock on).
  bool RequirePreambles = false;

  SimConfig Config;
  SimProcess Process;
  SimFaults Faults;
  // Command-48 bytes: device-specific status (the first six bytes) and operating mode.
  std::array<std::uint8_t, 6> DeviceSpecificStatus{};
  std::uint8_t OperatingMode = 0;
  // The additional status a command 48 answers with, as it stands now.
  SimBytes AdditionalStatus() const;
  bool IsMultidrop() const { return Config.LoopCurrentMode == 0; }
  double LoopCurrent(bool* saturated = nullptr) const;
  int TurnaroundMs = 20;
  // Field device status bits a test or model forces on, besides those the state produces.
  std::uint8_t ExtraDeviceStatus = 0;
  bool BurstMode = false;
  // HART 7 extended field device status (command 0, command 9, command 48 byte 6).
  std::uint8_t ExtendedStatus = 0;

  // A write changed the configuration: the counter moves on and the status bit is set until a
  // master resets it (command 38).
  void MarkConfigurationChanged();
  std::uint16_t ConfigChangeCounter() const { return configChangeCounter_; }
  bool ConfigChanged() const { return configChanged_; }

  // Requests this instrument was addressed by, and the last of them.
  int RequestCount() const { return requestCount_; }
  const std::optional<SimRequest>& LastRequest() const { return lastRequest_; }

protected:
  // Time of the request being answered, on the line's clock.
  std::int64_t NowMs() const { return nowMs_; }
  // The field device status byte sent with every answer.
  virtual std::uint8_t DeviceStatus() const;
  // Called after an answer went out (for instance to drop the cold-start flag).
  virtual void AfterAnswer(const SimRequest& request, const SimReply& reply);

  SimReply IdentityReply() const;  // the command-0 payload
  // What a master reset (command 42) restores once its answer is out.
  virtual void MasterReset();
  bool WriteProtected() const { return Process.Output.WriteProtect == 1; }

  bool coldStart_ = true;
  bool configChanged_ = false;
  std::uint16_t configChangeCounter_ = 0;

private:
  void RegisterUniversalCommands();
  SimReply Write(SimReply reply);  // marks the configuration changed when the write succeeded

  SimIdentity identity_;
  SimBytes lastReadStatus_;  // additional status as the master last read it
  std::map<std::uint16_t, CommandHandler> commands_;
  int requestCount_ = 0;
  std::optional<SimRequest> lastRequest_;
  std::int64_t nowMs_ = 0;
};
