/*
 * Finds where the first HART answer frame in the received bytes ends, tells whether the bytes
 * could hold an answer start at all, and checks that a complete answer matches the request it
 * followed. FrameStart is the one delimiter search that both CompleteAnswerLength and
 * AnswerBelongsToRequest build on. Hex formats bytes for the mismatch reasons written into `why`.
 */
#include "link/answer_frame_end.h"

namespace {

constexpr std::uint8_t kPreamble = 0xFF;
constexpr std::uint8_t kShortAnswer = 0x06;
constexpr std::uint8_t kLongAnswer = 0x86;

// The index of the delimiter: the first non-FFh byte after two FFh bytes, or -1.
int FrameStart(const std::uint8_t* data, int count) {
  // Starting at 2 keeps data[i - 2] inside the buffer, so a count below 3 always gives -1.
  for (int i = 2; i < count; ++i)
    if (data[i - 2] == kPreamble && data[i - 1] == kPreamble && data[i] != kPreamble) return i;
  return -1;
}

std::string Hex(std::uint8_t value) {
  static const char digits[] = "0123456789abcdef";
  return std::string{digits[value >> 4], digits[value & 0x0F]} + "h";
}

}  // namespace

int CompleteAnswerLength(const std::uint8_t* data, int count) {
  const int start = FrameStart(data, count);
  if (start < 0) return 0;
  const std::uint8_t delimiter = data[start];
  if (delimiter != kShortAnswer && delimiter != kLongAnswer) return 0;
  const int addressBytes = delimiter == kLongAnswer ? 5 : 1;
  // For a short answer whose delimiter is at 3, the address is at 4, the command at 5 and the byte
  // count at 6.
  const int byteCountAt = start + 1 + addressBytes + 1;  // delimiter, address, command
  if (byteCountAt >= count) return 0;
  // With a byte count of 4 in that example, end = 6 + 1 + 4 + 1 = 12, and the check byte is at 11.
  const int end = byteCountAt + 1 + data[byteCountAt] + 1;  // data bytes, then the check byte
  if (end > count) return 0;
  std::uint8_t check = 0;
  // The XOR from the delimiter through the check byte comes out 0 exactly when the check byte
  // equals the XOR of all the bytes before it.
  for (int i = start; i < end; ++i) check ^= data[i];
  return check == 0 ? end : 0;
}

bool MayHoldAnswerStart(const std::uint8_t* data, int count) {
  for (int i = 1; i < count; ++i)
    if (data[i - 1] == kPreamble && data[i] == kPreamble) return true;
  return false;
}

bool AnswerBelongsToRequest(const std::uint8_t* request, int requestCount, const std::uint8_t* answer, int answerCount,
                            std::string& why) {
  constexpr std::uint8_t kLongAddress = 0x80, kBurstBit = 0x40, kExpansionBits = 0x60;
  int req = 0;  // a request is ours: its delimiter is its first byte after the preambles
  while (req < requestCount && request[req] == kPreamble) ++req;
  // A request made only of preamble bytes has no delimiter, so it is treated as no frame.
  if (req == requestCount) req = -1;
  const int ans = FrameStart(answer, answerCount);
  if (req < 0 || ans < 0) {
    why = "no frame";
    return false;
  }
  const std::uint8_t reqDelimiter = request[req], ansDelimiter = answer[ans];
  // Only the long-address bit and the two expansion bits are compared, so a request delimiter of
  // 02h still matches an answer delimiter of 06h.
  if ((reqDelimiter & (kLongAddress | kExpansionBits)) != (ansDelimiter & (kLongAddress | kExpansionBits))) {
    why = "delimiter " + Hex(ansDelimiter) + " to a request with delimiter " + Hex(reqDelimiter);
    return false;
  }
  const int addressBytes = (reqDelimiter & kLongAddress) ? 5 : 1;
  // The expansion bits count 0 to 3 expansion bytes before the command. For example, delimiter A2h
  // has bits 20h, which gives one expansion byte, so commandAt = 1 + 5 + 1 = 7.
  const int commandAt = 1 + addressBytes + ((reqDelimiter & kExpansionBits) >> 5);
  if (req + commandAt >= requestCount || ans + commandAt >= answerCount) {
    why = "frame too short";
    return false;
  }
  // A long address whose bytes are all zero, apart from the top two bits of its first byte, is a
  // broadcast, and any answer address is then accepted.
  bool broadcast = addressBytes == 5 && (request[req + 1] & 0x3F) == 0;
  for (int i = 2; broadcast && i <= addressBytes; ++i) broadcast = request[req + i] == 0;
  if (!broadcast) {
    for (int i = 1; i <= addressBytes; ++i) {
      // The first address byte is compared without bit 6, the burst-mode bit.
      const std::uint8_t mask = i == 1 ? static_cast<std::uint8_t>(~kBurstBit) : 0xFF;
      if ((request[req + i] & mask) != (answer[ans + i] & mask)) {
        why = "address byte " + std::to_string(i) + " is " + Hex(answer[ans + i]) + ", the request's " +
              Hex(request[req + i]);
        return false;
      }
    }
  }
  if (request[req + commandAt] != answer[ans + commandAt]) {
    why = "command " + std::to_string(answer[ans + commandAt]) + " to a command-" +
          std::to_string(request[req + commandAt]) + " request";
    return false;
  }
  return true;
}
