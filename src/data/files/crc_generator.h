#pragma once
// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320), one table step per byte. A running
// register starts at kCrcPreset; the finished checksum is the register complemented, which is
// the value zlib's crc32 gives for the same bytes.
#include <cstdint>
#include <string>
#include <string_view>

class TCRC_Generator {
public:
  static constexpr std::uint32_t kCrcPreset = 0xFFFFFFFFu;

  // One table step of `byte` into the running register `crc`.
  static std::uint32_t ReCountCRC(std::uint8_t byte, std::uint32_t crc);
  // 8 upper-case hex digits, most significant first; `invert` writes the complement (writers
  // pass the running register with invert set).
  static std::string LongwordToHex(std::uint32_t value, bool invert);
  // The digits with or without a leading "$"; 0 for text that is not hexadecimal.
  static std::uint32_t HexToLongword(std::string_view text);
  // As above, but tells whether the text was hexadecimal at all.
  static bool TryHexToLongword(std::string_view text, std::uint32_t& value);
};

// A running checksum over the values a file kind covers, fed in little-endian byte order.
class TCrcAccumulator {
public:
  void AddByte(std::uint8_t byte) { FCrc = TCRC_Generator::ReCountCRC(byte, FCrc); }
  void AddInt32(std::int32_t value);
  void AddFloat(float value);
  std::uint32_t Register() const { return FCrc; }
  // The finished checksum (the register complemented).
  std::uint32_t Value() const { return ~FCrc; }
  std::string Hex() const { return TCRC_Generator::LongwordToHex(FCrc, true); }

private:
  std::uint32_t FCrc = TCRC_Generator::kCrcPreset;
};
