#pragma once
// An instrument object with a known identity, and helpers that answer its requests.
#include <gtest/gtest.h>

#include "hart/hart_encoding.h"
#include "hart/hart_generic.h"
#include "hart_frames.h"

namespace hart_test {

inline TDevice Identity(std::int32_t rev, std::uint32_t devID = 0x0A0B0C) {
  TDevice d;
  d.Enabled = true;
  d.DevID = devID;
  d.DevFactID = 151;
  d.DevTypeID = rev >= 7 ? 0xE203 : 3;
  d.DevHARTType = rev;
  return d;
}

inline Bytes F(float v) {
  const auto w = FloatToWire(v);
  return {w.begin(), w.end()};
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Data bytes of the request in the outgoing buffer (after preambles and header).
inline Bytes RequestData(const THART_Generic& dev) {
  const Bytes f = dev.GetOutgoingFrame();
  std::size_t start = 0;
  while (start < f.size() && f[start] == 0xFF) ++start;
  if (start >= f.size()) return {};
  const std::size_t header = f[start] == 0x82 ? 8 : 4;
  if (start + header + 1 > f.size()) return {};
  return {f.begin() + static_cast<long>(start + header), f.end() - 1};
}

// Command byte of the request in the outgoing buffer.
inline int RequestCommand(const THART_Generic& dev) {
  const Bytes f = dev.GetOutgoingFrame();
  std::size_t start = 0;
  while (start < f.size() && f[start] == 0xFF) ++start;
  if (start >= f.size()) return -1;
  return f[start + (f[start] == 0x82 ? 6 : 2)];
}

class InstrumentTest : public ::testing::Test {
protected:
  void Use(std::int32_t rev) { dev.SetDeviceIDData(Identity(rev)); }
  // The answer of the instrument to the request just built: `cmd` with status 0 and `payload`.
  TComError Answer(const Bytes& payload) {
    return dev.Process(LongAnswer(dev.GetLaddress(), static_cast<std::uint8_t>(dev.GetCmdTransmitted()), Data(payload)));
  }
  THART_Generic dev;
};

}  // namespace hart_test
