#pragma once
// Master-side frames for the simulator tests, built and taken apart by hand from the frame
// layout, so the tests do not lean on the simulator's own framing code.
#include "sim/sim_encoding.h"

#include <array>
#include <cstdint>

inline SimBytes WithCheck(SimBytes frame, int preambles) {
  std::uint8_t x = 0;
  for (auto b : frame) x ^= b;
  frame.push_back(x);
  frame.insert(frame.begin(), static_cast<std::size_t>(preambles), 0xFF);
  return frame;
}

// A primary master's short-frame request.
inline SimBytes ShortRequest(std::uint8_t address, std::uint8_t command, const SimBytes& data = {}, int preambles = 5) {
  SimBytes f{0x02, static_cast<std::uint8_t>(0x80 | address), command, static_cast<std::uint8_t>(data.size())};
  f.insert(f.end(), data.begin(), data.end());
  return WithCheck(f, preambles);
}

// A primary master's long-frame request; commands above 255 use the 16-bit escape.
inline SimBytes LongRequest(std::array<std::uint8_t, 5> address, std::uint16_t command, const SimBytes& data = {},
                            int preambles = 5) {
  SimBytes f{0x82};
  address[0] = static_cast<std::uint8_t>((address[0] & 0x3F) | 0x80);
  f.insert(f.end(), address.begin(), address.end());
  SimBytes d;
  if (command > 255) {
    f.push_back(31);
    d = {static_cast<std::uint8_t>(command >> 8), static_cast<std::uint8_t>(command)};
  } else {
    f.push_back(static_cast<std::uint8_t>(command));
  }
  d.insert(d.end(), data.begin(), data.end());
  f.push_back(static_cast<std::uint8_t>(d.size()));
  f.insert(f.end(), d.begin(), d.end());
  return WithCheck(f, preambles);
}

// An answer taken apart; Valid is false when it is not one well-formed slave frame.
struct DecodedAnswer {
  bool Valid = false;
  int Preambles = 0;
  bool Long = false;
  std::array<std::uint8_t, 5> Address{};
  std::uint8_t CommandByte = 0;
  std::uint16_t Command = 0;
  std::uint8_t ResponseCode = 0;
  std::uint8_t DeviceStatus = 0;
  SimBytes Payload;
};

inline DecodedAnswer DecodeAnswer(const SimBytes& bytes) {
  DecodedAnswer a;
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] == 0xFF) ++i;
  a.Preambles = static_cast<int>(i);
  if (i >= bytes.size() || (bytes[i] != 0x06 && bytes[i] != 0x86)) return a;
  const std::size_t start = i;
  a.Long = bytes[i] == 0x86;
  const std::size_t addressLen = a.Long ? 5 : 1;
  if (bytes.size() < start + 3 + addressLen) return a;
  for (std::size_t k = 0; k < addressLen; ++k) a.Address[k] = bytes[start + 1 + k];
  std::size_t p = start + 1 + addressLen;
  a.CommandByte = a.Command = bytes[p++];
  const std::size_t count = bytes[p++];
  if (bytes.size() != p + count + 1 || count < 2) return a;
  std::uint8_t x = 0;
  for (std::size_t k = start; k <= p + count; ++k) x ^= bytes[k];
  if (x != 0) return a;
  std::size_t data = p;
  if (a.Long && a.CommandByte == 31) {
    a.Command = static_cast<std::uint16_t>(bytes[data] << 8 | bytes[data + 1]);
    data += 2;
  }
  a.ResponseCode = bytes[data];
  a.DeviceStatus = bytes[data + 1];
  a.Payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(data + 2), bytes.begin() + static_cast<std::ptrdiff_t>(p + count));
  a.Valid = true;
  return a;
}
