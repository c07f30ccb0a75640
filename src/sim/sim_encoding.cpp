#include "sim/sim_encoding.h"

#include "hart/hart_encoding.h"

#include <bit>

// The encodings are the protocol layer's; only reading a float differs, because an instrument
// must see a NaN that a master sends (the program's reader turns it into 0.0).

void PutU8(SimBytes& out, unsigned value) { out.push_back(static_cast<std::uint8_t>(value)); }
void PutU16(SimBytes& out, unsigned value) { AppendBE16(out, static_cast<std::uint16_t>(value)); }
void PutU24(SimBytes& out, std::uint32_t value) { AppendBE24(out, value); }
void PutU32(SimBytes& out, std::uint32_t value) { AppendBE32(out, value); }
void PutF32(SimBytes& out, float value) { AppendFloat(out, value); }

void PutPacked(SimBytes& out, const std::string& text, std::size_t chars) {
  const SimBytes packed = PackField(text, chars);
  out.insert(out.end(), packed.begin(), packed.end());
}

std::uint16_t GetU16(const std::uint8_t* p) { return GetBE16(p); }
std::uint32_t GetU24(const std::uint8_t* p) { return GetBE24(p); }
std::uint32_t GetU32(const std::uint8_t* p) { return GetBE32(p); }
float GetF32(const std::uint8_t* p) { return std::bit_cast<float>(GetBE32(p)); }

std::string GetPacked(const std::uint8_t* p, std::size_t count) { return UnpackASCII(p, count); }

std::string TrimRight(std::string text, char pad) {
  while (!text.empty() && text.back() == pad) text.pop_back();
  return text;
}

std::uint8_t XorOf(const std::uint8_t* p, std::size_t count) { return CheckByte(p, count); }
