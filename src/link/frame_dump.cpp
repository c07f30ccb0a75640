#include "link/frame_dump.h"

#include "core/format.h"

namespace {

std::string Dump(const char* title, const std::uint8_t* buffer, int count, const SecretMask& mask, int countIndex,
                 int lastDataIndex) {
  std::string out = title;
  if (!buffer) return out;
  for (int i = 0; i < count; ++i) {
    const bool last = i == count - 1;
    if (last) out += '[';
    if (i == countIndex) out += '>';
    if (i == lastDataIndex) out += ">>";
    out += mask.IsSecret(i) ? std::string("**") : HexDump(buffer + i, 1);
    if (i == lastDataIndex) out += "<<";
    if (i == countIndex) out += '<';
    if (last) out += ']';
    out += ' ';
  }
  return out;
}

}  // namespace

std::string TXDumpLog(const std::uint8_t* buffer, int count, const SecretMask& mask) {
  return Dump("OutFrame: ", buffer, count, mask, -1, -1);
}

std::string RXDumpLog(const std::uint8_t* buffer, int count, const SecretMask& mask) {
  int countIndex = -1;
  int lastDataIndex = -1;
  if (buffer && count >= 4) {
    for (int d = 2; d <= count - 2; ++d) {
      if (buffer[d - 2] == 0xFF && buffer[d - 1] == 0xFF && buffer[d] != 0xFF) {
        if (d + 7 < count) {
          countIndex = d + 7;
          const int last = countIndex + buffer[countIndex];
          if (last < count) lastDataIndex = last;
        }
        break;
      }
    }
  }
  return Dump("InputFrame: ", buffer, count, mask, countIndex, lastDataIndex);
}
