#include "link/frame_dump.h"

#include "core/format.h"

#include <functional>

namespace {

std::string Dump(const char* title, const std::uint8_t* buffer, int count, const std::function<bool(int)>& secret,
                 int countIndex, int lastDataIndex) {
  std::string out = title;
  if (!buffer) return out;
  for (int i = 0; i < count; ++i) {
    const bool last = i == count - 1;
    if (last) out += '[';
    if (i == countIndex) out += '>';
    if (i == lastDataIndex) out += ">>";
    out += secret(i) ? std::string("**") : HexDump(buffer + i, 1);
    if (i == lastDataIndex) out += "<<";
    if (i == countIndex) out += '<';
    if (last) out += ']';
    out += ' ';
  }
  return out;
}

}  // namespace

std::string TXDumpLog(const std::uint8_t* buffer, int count, const SecretMask& mask) {
  return Dump("OutFrame: ", buffer, count, [&](int i) { return mask.IsSecret(i); }, -1, -1);
}

std::string RXDumpLog(const std::uint8_t* buffer, int count, const SecretMask& mask) {
  int countIndex = -1;
  int lastDataIndex = -1;
  int payloadStart = -1;
  int checkIndex = -1;
  if (buffer && count >= 4) {
    for (int d = 2; d <= count - 2; ++d) {
      if (buffer[d - 2] == 0xFF && buffer[d - 1] == 0xFF && buffer[d] != 0xFF) {
        if (mask.HasAnswerSecrets()) {
          // Delimiter, address (5 bytes in a long frame), command, byte count, two status
          // bytes, and the 16-bit command number first when a long answer carries command 31.
          const bool longFrame = (buffer[d] & 0x80) != 0;
          const int command = d + (longFrame ? 6 : 2);
          payloadStart = command + 4;
          if (longFrame && command < count && buffer[command] == 31) payloadStart += 2;
          // The check byte follows the data the byte count announces.
          if (command + 1 < count) checkIndex = command + 2 + buffer[command + 1];
        }
        if (d + 7 < count) {
          countIndex = d + 7;
          const int last = countIndex + buffer[countIndex];
          if (last < count) lastDataIndex = last;
        }
        break;
      }
    }
  }
  if (mask.HasAnswerSecrets() && payloadStart < 0) {
    // No frame start found: nothing tells where an echoed secret would be, so show none of it.
    std::string out = "InputFrame: ";
    for (int i = 0; buffer && i < count; ++i) out += (i == count - 1) ? "[**] " : "** ";
    return out;
  }
  // Only the answer ranges apply to an answer; the request's own ranges are positions in the request.
  const auto secret = [&](int i) {
    return i == checkIndex || (payloadStart >= 0 && i >= payloadStart && mask.IsAnswerPayloadSecret(i - payloadStart));
  };
  return Dump("InputFrame: ", buffer, count, secret, countIndex, lastDataIndex);
}
