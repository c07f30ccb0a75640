#pragma once
// Answer frames as an instrument sends them, built byte by byte for the tests.
#include <cstdint>
#include <vector>

#include "hart/hart_types.h"

namespace hart_test {

using Bytes = std::vector<std::uint8_t>;

inline std::uint8_t Xor(const Bytes& b, std::size_t from = 0) {
  std::uint8_t x = 0;
  for (std::size_t i = from; i < b.size(); ++i) x ^= b[i];
  return x;
}

// Data field of an answer: the two status bytes, then the payload.
inline Bytes Data(const Bytes& payload, std::uint8_t code = 0, std::uint8_t status = 0) {
  Bytes d{code, status};
  d.insert(d.end(), payload.begin(), payload.end());
  return d;
}

inline Bytes Frame(Bytes header, const Bytes& data, int preambles) {
  header.push_back(static_cast<std::uint8_t>(data.size()));
  header.insert(header.end(), data.begin(), data.end());
  header.push_back(Xor(header));
  Bytes out(static_cast<std::size_t>(preambles), 0xFF);
  out.insert(out.end(), header.begin(), header.end());
  return out;
}

// Short answer from `address` to the primary master.
inline Bytes ShortAnswer(std::uint8_t address, std::uint8_t cmd, const Bytes& data, int preambles = 2,
                         bool primary = true) {
  return Frame({0x06, static_cast<std::uint8_t>((address & 0x3F) | (primary ? 0x80 : 0)), cmd}, data, preambles);
}

// Long answer from the instrument with long address `la`.
inline Bytes LongAnswer(const THART_Laddress& la, std::uint8_t cmd, const Bytes& data, int preambles = 2,
                        bool primary = true) {
  Bytes h{0x86, static_cast<std::uint8_t>((la.LAddressBytes[0] & 0x3F) | (primary ? 0x80 : 0))};
  h.insert(h.end(), la.LAddressBytes.begin() + 1, la.LAddressBytes.end());
  h.push_back(cmd);
  return Frame(h, data, preambles);
}

// Long answer to a 16-bit command (escape 31, command word before the status bytes).
inline Bytes LongAnswer16(const THART_Laddress& la, std::uint16_t cmd, const Bytes& data) {
  Bytes d{static_cast<std::uint8_t>(cmd >> 8), static_cast<std::uint8_t>(cmd)};
  d.insert(d.end(), data.begin(), data.end());
  return LongAnswer(la, 31, d);
}

// Payload of a HART 5 command-0 answer (12 bytes).
inline Bytes Hart5Identity(std::uint8_t manuf, std::uint8_t type, std::uint32_t devID, std::uint8_t preambles = 5) {
  return {254, manuf, type, preambles, 5, 1, 2, 0x2A, 0x00, static_cast<std::uint8_t>(devID >> 16),
          static_cast<std::uint8_t>(devID >> 8), static_cast<std::uint8_t>(devID)};
}

// Payload of a HART 7 command-0 answer (22 bytes).
inline Bytes Hart7Identity(std::uint16_t type, std::uint16_t manuf, std::uint32_t devID) {
  return {254, static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type), 5, 7, 3, 4, 0x2A, 0x01,
          static_cast<std::uint8_t>(devID >> 16), static_cast<std::uint8_t>(devID >> 8),
          static_cast<std::uint8_t>(devID),
          6,     // response preambles
          8,     // max device variables
          0x01, 0x02,  // configuration change counter
          0x40,        // extended device status
          static_cast<std::uint8_t>(manuf >> 8), static_cast<std::uint8_t>(manuf),
          0x00, 0x26,  // private label distributor
          0x01};       // profile
}

}  // namespace hart_test
