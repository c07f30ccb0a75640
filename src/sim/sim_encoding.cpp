#include "sim/sim_encoding.h"

#include <bit>
#include <cctype>

void PutU8(SimBytes& out, unsigned value) { out.push_back(static_cast<std::uint8_t>(value)); }

void PutU16(SimBytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void PutU24(SimBytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  PutU16(out, value & 0xFFFF);
}

void PutU32(SimBytes& out, std::uint32_t value) {
  PutU16(out, value >> 16);
  PutU16(out, value & 0xFFFF);
}

void PutF32(SimBytes& out, float value) { PutU32(out, std::bit_cast<std::uint32_t>(value)); }

void PutPacked(SimBytes& out, const std::string& text, std::size_t chars) {
  std::string padded = text.substr(0, chars);
  padded.resize(chars, ' ');
  for (std::size_t i = 0; i < padded.size(); i += 4) {
    std::uint8_t c[4];
    for (int k = 0; k < 4; ++k) {
      const std::size_t at = i + k;
      const unsigned char ch = at < padded.size() ? static_cast<unsigned char>(padded[at]) : ' ';
      c[k] = static_cast<std::uint8_t>(std::toupper(ch) & 0x3F);
    }
    out.push_back(static_cast<std::uint8_t>(c[0] << 2 | c[1] >> 4));
    out.push_back(static_cast<std::uint8_t>((c[1] & 0x0F) << 4 | c[2] >> 2));
    out.push_back(static_cast<std::uint8_t>((c[2] & 0x03) << 6 | c[3]));
  }
}

std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t GetU24(const std::uint8_t* p) { return std::uint32_t(p[0]) << 16 | GetU16(p + 1); }
std::uint32_t GetU32(const std::uint8_t* p) { return std::uint32_t(GetU16(p)) << 16 | GetU16(p + 2); }
float GetF32(const std::uint8_t* p) { return std::bit_cast<float>(GetU32(p)); }

std::string GetPacked(const std::uint8_t* p, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i + 2 < count; i += 3) {
    const std::uint32_t group = GetU24(p + i);
    for (int shift = 18; shift >= 0; shift -= 6) {
      const unsigned v = (group >> shift) & 0x3F;
      text.push_back(static_cast<char>(v < 32 ? v + 64 : v));
    }
  }
  return text;
}

std::string TrimRight(std::string text, char pad) {
  while (!text.empty() && text.back() == pad) text.pop_back();
  return text;
}

std::uint8_t XorOf(const std::uint8_t* p, std::size_t count) {
  std::uint8_t x = 0;
  for (std::size_t i = 0; i < count; ++i) x ^= p[i];
  return x;
}
