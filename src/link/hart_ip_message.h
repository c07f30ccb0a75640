#pragma once
// The messages of HART over IP (UDP or TCP, port 5094): an 8-byte header (version, message type,
// message ID, status, sequence number, byte count of the whole message, both big-endian) and a
// body. A token-passing PDU carries one HART frame without its preambles; a session initiate
// carries the master type and the inactivity close timer. The reader is bounded: a message never
// exceeds kMaxMessage bytes, and a header that is not one of ours is refused, not guessed at.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace HartIp {

constexpr std::uint16_t kDefaultPort = 5094;
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHeaderSize = 8;
// The largest message taken: a HART frame is at most a few hundred bytes, so anything longer is
// not an answer of an instrument.
constexpr std::size_t kMaxMessage = 520;

enum TMessageType : std::uint8_t { mtRequest = 0, mtResponse = 1, mtPublish = 2, mtError = 3, mtNak = 15 };
enum TMessageId : std::uint8_t { miSessionInitiate = 0, miSessionClose = 1, miKeepAlive = 2, miTokenPassingPdu = 3 };

// Session initiate: the master type (1 = primary) and the inactivity close timer in ms.
constexpr std::uint8_t kPrimaryMaster = 1;
constexpr std::size_t kSessionInitiateBody = 5;
// Session initiate statuses that still open the session: success, and "set to nearest possible
// value" (the server chose another inactivity timer).
constexpr std::uint8_t kStatusSuccess = 0;
constexpr std::uint8_t kStatusNearestValue = 8;

struct TMessage {
  std::uint8_t Version = kVersion;
  std::uint8_t Type = mtRequest;
  std::uint8_t Id = miKeepAlive;
  std::uint8_t Status = 0;
  std::uint16_t Sequence = 0;
  std::vector<std::uint8_t> Body;
};

std::vector<std::uint8_t> Encode(const TMessage& message);
// A session initiate request body for a primary master.
std::vector<std::uint8_t> SessionInitiateBody(std::uint32_t inactivityCloseMs);
// The inactivity close timer of a session initiate body; false when the body is too short.
bool ReadInactivityTimer(const std::vector<std::uint8_t>& body, std::uint32_t& ms);

enum class TParse { Complete, NeedMore, Invalid };

// Reads the message at the start of `data`. Complete: `message` is filled and `length` bytes
// were used. NeedMore: the bytes so far are the start of a valid message. Invalid: `why` says
// what is wrong (wrong version, unknown type, byte count out of range).
TParse Parse(const std::uint8_t* data, std::size_t count, TMessage& message, std::size_t& length, std::string& why);

// Names for log lines: "response", "keep alive", ...
std::string TypeName(std::uint8_t type);
std::string IdName(std::uint8_t id);
// A status byte with its meaning where it is one of the common ones: "15 (all sessions in use)".
std::string StatusText(std::uint8_t status);

// The messages of a TCP stream, as its chunks arrive. Bytes are kept only up to one message;
// after an invalid header the stream cannot be trusted any more and the reader stays failed.
class TStreamReader {
public:
  // Takes a chunk; the complete messages in it go to `out`. False (with `why`) once the stream
  // has gone wrong.
  bool Take(const std::uint8_t* data, std::size_t count, std::vector<TMessage>& out, std::string& why);
  std::size_t Pending() const { return buffer_.size(); }
  void Reset() {
    buffer_.clear();
    failed_ = false;
  }

private:
  std::vector<std::uint8_t> buffer_;
  bool failed_ = false;
};

// One datagram must hold exactly one whole message; false (with `why`) otherwise.
bool ReadDatagram(const std::uint8_t* data, std::size_t count, TMessage& message, std::string& why);

}  // namespace HartIp
