/*
 * Computes CRC-32 one byte per call from a table built at compile time, and turns checksums into
 * and out of 8-digit hex text. TCrcAccumulator chains ReCountCRC from the preset and passes its
 * register to LongwordToHex with invert set, so the stored text is the finished checksum.
 */
#include "data/files/crc_generator.h"

#include <array>
#include <bit>
#include <cctype>
#include <cstring>

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // Eight shift steps per byte value, XORing in the polynomial whenever the bit shifted out was
    // 1.
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t TCRC_Generator::ReCountCRC(std::uint8_t byte, std::uint32_t crc) {
  return kTable[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
}

std::string TCRC_Generator::LongwordToHex(std::uint32_t value, bool invert) {
  if (invert) value = ~value;
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  // Fills from the right, one nibble per step, so 0x1A gives "0000001A".
  for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 0xFu];
  return text;
}

bool TCRC_Generator::TryHexToLongword(std::string_view text, std::uint32_t& value) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  // More than 8 digits is rejected before the loop, so the shifts below never lose bits; a lone
  // "$" ends up empty and fails.
  if (text.empty() || text.size() > 8) return false;
  std::uint32_t result = 0;
  for (char c : text) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                      : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                                  : -1;
    if (digit < 0) return false;
    result = (result << 4) | static_cast<std::uint32_t>(digit);
  }
  value = result;
  return true;
}

std::uint32_t TCRC_Generator::HexToLongword(std::string_view text) {
  std::uint32_t value = 0;
  // Text that is not hexadecimal and the text "0" both give 0 here.
  return TryHexToLongword(text, value) ? value : 0;
}

void TCrcAccumulator::AddInt32(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  // Lowest byte first, so 0x01020304 feeds 04, 03, 02, 01.
  for (int i = 0; i < 4; ++i) AddByte(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// The float's bit pattern is fed, not its numeric value, so 0.0 and -0.0 give different checksums.
void TCrcAccumulator::AddFloat(float value) { AddInt32(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(value))); }
