#include "link/answer_frame_end.h"

namespace {

constexpr std::uint8_t kPreamble = 0xFF;
constexpr std::uint8_t kShortAnswer = 0x06;
constexpr std::uint8_t kLongAnswer = 0x86;

}  // namespace

int CompleteAnswerLength(const std::uint8_t* data, int count) {
  int start = -1;
  for (int i = 2; i < count; ++i) {
    if (data[i - 2] == kPreamble && data[i - 1] == kPreamble && data[i] != kPreamble) {
      start = i;
      break;
    }
  }
  if (start < 0) return 0;
  const std::uint8_t delimiter = data[start];
  if (delimiter != kShortAnswer && delimiter != kLongAnswer) return 0;
  const int addressBytes = delimiter == kLongAnswer ? 5 : 1;
  const int byteCountAt = start + 1 + addressBytes + 1;  // delimiter, address, command
  if (byteCountAt >= count) return 0;
  const int end = byteCountAt + 1 + data[byteCountAt] + 1;  // data bytes, then the check byte
  if (end > count) return 0;
  std::uint8_t check = 0;
  for (int i = start; i < end; ++i) check ^= data[i];
  return check == 0 ? end : 0;
}
