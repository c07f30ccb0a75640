#pragma once
// The instrument's side of the frame layer: master requests are recognised in a byte stream
// (preambles, delimiter, address, command, byte count, data, check byte) and answers are
// framed the way a slave sends them.
#include "sim/sim_encoding.h"

#include <array>
#include <cstdint>
#include <functional>

// One master request as an instrument receives it.
struct SimRequest {
  bool Long = false;                    // delimiter 82h (5-byte address) rather than 02h
  std::array<std::uint8_t, 5> Address{};  // short frame: only Address[0] is used
  bool PrimaryMaster = false;           // bit 7 of the (first) address byte
  std::uint8_t CommandByte = 0;         // as on the wire (31 for the 16-bit escape)
  std::uint16_t Command = 0;            // the command meant (the escaped number for 31)
  bool Extended = false;                // long frame, command byte 31 with a 16-bit number
  SimBytes Data;                        // data bytes after the escape number, if any
  int Preambles = 0;                    // FFh bytes seen right before the delimiter

  // The polling address of a short frame.
  std::uint8_t PollingAddress() const { return Address[0] & 0x3F; }
};

// Finds requests in a stream of bytes fed in any pieces. Bytes that do not form a request
// (noise, answers of other instruments, frames with a wrong check byte) are skipped; the
// receiver then hunts for the next preambles.
class SimRequestParser {
public:
  std::function<void(const SimRequest&)> OnRequest;
  // A frame was complete but its check byte was wrong.
  std::function<void()> OnCheckByteError;

  void Feed(const std::uint8_t* data, std::size_t count);
  // Forgets a partly received frame.
  void Reset();

private:
  enum class State { Hunt, Address, Command, ByteCount, Data, Check };
  void Take(std::uint8_t byte);
  void Finish(std::uint8_t check);

  State state_ = State::Hunt;
  int preambles_ = 0;
  SimBytes frame_;  // delimiter .. last data byte
  int addressLeft_ = 0;
  int dataLeft_ = 0;
  SimRequest request_;
};

// Frames an answer: `preambles` FFh, delimiter 06h/86h, the address with the master and burst
// bits, the command (31 plus the number in the data for an escaped request), byte count, the
// two status bytes, the payload and the check byte.
struct SimAnswerFrame {
  const SimRequest* Request = nullptr;          // the request being answered
  std::array<std::uint8_t, 5> OwnAddress{};     // polling address (short) or unique address
  bool Burst = false;
  std::uint8_t ResponseCode = 0;
  std::uint8_t DeviceStatus = 0;
  const SimBytes* Payload = nullptr;
  int Preambles = 5;
};
SimBytes BuildSlaveAnswer(const SimAnswerFrame& answer);
