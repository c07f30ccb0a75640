/*
 * Builds and reads HART-IP messages: Encode writes the 8-byte header, with the sequence and the
 * total byte count both big-endian, ahead of the body, and Parse checks a header before it takes a
 * whole message. Parse is the one reader under both transports. TStreamReader feeds it a growing
 * buffer of TCP chunks and loops while messages complete, while ReadDatagram asks it once and
 * requires the datagram to hold exactly that message. The session initiate helpers pack and unpack
 * the master type and the 32-bit inactivity timer, and the name functions turn header bytes into
 * log text.
 */
#include "link/hart_ip_message.h"

#include "core/format.h"

namespace HartIp {

std::vector<std::uint8_t> Encode(const TMessage& message) {
  // The byte count covers header and body, so a 3-byte body gives a total of 11 (0x000B); only the
  // low 16 bits of it are written.
  const std::size_t total = kHeaderSize + message.Body.size();
  std::vector<std::uint8_t> out;
  out.reserve(total);
  out.push_back(message.Version);
  out.push_back(message.Type);
  out.push_back(message.Id);
  out.push_back(message.Status);
  // Sequence goes high byte first: 0x1234 is written as 0x12, then 0x34.
  out.push_back(static_cast<std::uint8_t>(message.Sequence >> 8));
  out.push_back(static_cast<std::uint8_t>(message.Sequence & 0xFF));
  out.push_back(static_cast<std::uint8_t>(total >> 8));
  out.push_back(static_cast<std::uint8_t>(total & 0xFF));
  out.insert(out.end(), message.Body.begin(), message.Body.end());
  return out;
}

std::vector<std::uint8_t> SessionInitiateBody(std::uint32_t inactivityCloseMs) {
  // Master type first, then the timer big-endian: 30000 ms (0x00007530) gives 01 00 00 75 30.
  return {kPrimaryMaster, static_cast<std::uint8_t>(inactivityCloseMs >> 24),
          static_cast<std::uint8_t>(inactivityCloseMs >> 16), static_cast<std::uint8_t>(inactivityCloseMs >> 8),
          static_cast<std::uint8_t>(inactivityCloseMs)};
}

bool ReadInactivityTimer(const std::vector<std::uint8_t>& body, std::uint32_t& ms) {
  // Byte 0 is the master type and is not checked here; a body of fewer than five bytes is refused
  // and leaves ms untouched.
  if (body.size() < kSessionInitiateBody) return false;
  ms = (std::uint32_t{body[1]} << 24) | (std::uint32_t{body[2]} << 16) | (std::uint32_t{body[3]} << 8) | body[4];
  return true;
}

namespace {

bool KnownType(std::uint8_t type) {
  return type == mtRequest || type == mtResponse || type == mtPublish || type == mtError || type == mtNak;
}

}  // namespace

TParse Parse(const std::uint8_t* data, std::size_t count, TMessage& message, std::size_t& length, std::string& why) {
  length = 0;
  // Version and type are checked as soon as their bytes are present, so a stream that starts with
  // a wrong byte fails on that byte instead of waiting for a full header.
  if (count >= 1 && data[0] != kVersion) {
    why = Format("version %d is not supported (only %d)", {static_cast<int>(data[0]), static_cast<int>(kVersion)});
    return TParse::Invalid;
  }
  if (count >= 2 && !KnownType(data[1])) {
    why = Format("unknown message type %d", {static_cast<int>(data[1])});
    return TParse::Invalid;
  }
  if (count < kHeaderSize) return TParse::NeedMore;
  // Bytes 6 and 7 give the length of the whole message; below 8 it could not hold its own header,
  // and above kMaxMessage it is refused before any wait for its body.
  const std::size_t total = (std::size_t{data[6]} << 8) | data[7];
  if (total < kHeaderSize || total > kMaxMessage) {
    why = Format("byte count %d out of range (%d to %d)",
                 {static_cast<int>(total), static_cast<int>(kHeaderSize), static_cast<int>(kMaxMessage)});
    return TParse::Invalid;
  }
  // With total checked, NeedMore here means only body bytes are missing; message and length stay
  // untouched until the message is complete.
  if (count < total) return TParse::NeedMore;
  message.Version = data[0];
  message.Type = data[1];
  message.Id = data[2];
  message.Status = data[3];
  message.Sequence = static_cast<std::uint16_t>((data[4] << 8) | data[5]);
  message.Body.assign(data + kHeaderSize, data + total);
  length = total;
  return TParse::Complete;
}

std::string TypeName(std::uint8_t type) {
  switch (type) {
    case mtRequest: return "request";
    case mtResponse: return "response";
    case mtPublish: return "publish";
    case mtError: return "error";
    case mtNak: return "NAK";
  }
  // Unknown values still name their number, so 7 gives "type 7".
  return Format("type %d", {static_cast<int>(type)});
}

std::string IdName(std::uint8_t id) {
  switch (id) {
    case miSessionInitiate: return "session initiate";
    case miSessionClose: return "session close";
    case miKeepAlive: return "keep alive";
    case miTokenPassingPdu: return "token-passing PDU";
  }
  return Format("message %d", {static_cast<int>(id)});
}

std::string StatusText(std::uint8_t status) {
  const char* meaning = nullptr;
  switch (status) {
    case 0: meaning = "success"; break;
    case 2: meaning = "invalid selection"; break;
    case 5: meaning = "too few data bytes"; break;
    case 8: meaning = "set to nearest possible value"; break;
    case 14: meaning = "version not supported"; break;
    case 15: meaning = "all sessions in use"; break;
    case 16: meaning = "session already established"; break;
  }
  const std::string number = Format("%d", {static_cast<int>(status)});
  // 15 gives "15 (all sessions in use)", while 3 gives just "3".
  return meaning ? number + " (" + meaning + ")" : number;
}

bool TStreamReader::Take(const std::uint8_t* data, std::size_t count, std::vector<TMessage>& out, std::string& why) {
  // Once failed, the reader refuses every chunk without buffering it, until Reset.
  if (failed_) {
    why = "the stream went wrong before";
    return false;
  }
  // New bytes go after any partial message left over from earlier chunks; used counts the bytes of
  // complete messages taken from the front.
  buffer_.insert(buffer_.end(), data, data + count);
  std::size_t used = 0;
  for (;;) {
    TMessage message;
    std::size_t length = 0;
    const TParse result = Parse(buffer_.data() + used, buffer_.size() - used, message, length, why);
    // An invalid header drops every buffered byte; messages completed earlier in this call stay in
    // out.
    if (result == TParse::Invalid) {
      failed_ = true;
      buffer_.clear();
      return false;
    }
    if (result == TParse::NeedMore) break;
    used += length;
    out.push_back(std::move(message));
  }
  // The consumed prefix is removed once, after the loop, so a partial message carries over: 20
  // buffered bytes holding one 12-byte message leave 8 pending.
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(used));
  return true;
}

bool ReadDatagram(const std::uint8_t* data, std::size_t count, TMessage& message, std::string& why) {
  std::size_t length = 0;
  switch (Parse(data, count, message, length, why)) {
    case TParse::Invalid: return false;
    case TParse::NeedMore:
      why = Format("datagram of %d bytes is shorter than its message", {static_cast<int>(count)});
      return false;
    case TParse::Complete: break;
  }
  // Trailing bytes also refuse the datagram: 14 bytes that hold a 12-byte message fail.
  if (length != count) {
    why = Format("datagram of %d bytes holds a message of %d", {static_cast<int>(count), static_cast<int>(length)});
    return false;
  }
  return true;
}

}  // namespace HartIp
