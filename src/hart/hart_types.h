#pragma once
// Types shared by the frame codec, the command handlers and the layers above them.
#include <array>
#include <cstdint>
#include <string>

// One frame buffer: the request being built or the answer being analysed.
constexpr int kHARTBufferSize = 257;
using TBufferType = std::array<std::uint8_t, kHARTBufferSize>;

// Result of the analysis of one answer frame. The texts (FrameErrorText) are compared literally
// by the network ("CRC", "LENGTH", "OK").
enum THART_FRAMERROR : std::uint8_t {
  hferr_NONE,
  hferr_NOFRAME,
  hferr_CRC,
  hferr_SYNCH,
  hferr_SADDR,
  hferr_LADDR,
  hferr_CMD,
  hferr_LEN,
  hferr_SLAVEERROR,
};
std::string FrameErrorText(THART_FRAMERROR error);

// Result of handing one answer to an instrument object.
enum TComError : std::uint8_t {
  cerr_OK,
  cerr_WRONGCMD,
  cerr_UNKOWNCMD,
  cerr_TIMEDOUT,
  cerr_FRAMEERROR,
  cerr_SLAVEERROR,
};

// The two status bytes of an answer, decoded.
struct THART_ResponsesCode_ErrorStatus {
  std::uint8_t ResponsesCMD = 0;  // response code (first status byte, bit 7 clear)
  std::uint8_t Com_Error = 0;     // communication-error byte (first status byte, bit 7 set)
  std::uint8_t Status = 0;        // field device status
  bool operator==(const THART_ResponsesCode_ErrorStatus&) const = default;
};
THART_ResponsesCode_ErrorStatus DecodeResponseCodes(std::uint8_t firstStatus, std::uint8_t secondStatus);
// Text of a first status byte: "Communication error!" when bit 7 is set, else the response code's.
std::string ResponseCodeText(std::uint8_t code);

// The 5-byte unique (long) address of an instrument, most significant byte first. Below HART 7
// bytes 0 and 1 are the manufacturer ID and device type; from HART 7 they are the expanded device
// type. Bytes 2..4 are the 24-bit device ID.
struct THART_Laddress {
  std::array<std::uint8_t, 5> LAddressBytes{};

  std::uint8_t Manuf_ID() const { return LAddressBytes[0]; }
  std::uint8_t Type_ID() const { return LAddressBytes[1]; }
  std::uint16_t ExpandedDeviceTypeID() const {
    return static_cast<std::uint16_t>(LAddressBytes[0] << 8 | LAddressBytes[1]);
  }
  std::uint32_t DeviceID() const {
    return static_cast<std::uint32_t>(LAddressBytes[2]) << 16 | LAddressBytes[3] << 8 | LAddressBytes[4];
  }
  void SetExpandedDeviceTypeID(std::uint16_t type) {
    LAddressBytes[0] = static_cast<std::uint8_t>(type >> 8);
    LAddressBytes[1] = static_cast<std::uint8_t>(type);
  }
  void SetDeviceID(std::uint32_t id) {
    LAddressBytes[2] = static_cast<std::uint8_t>(id >> 16);
    LAddressBytes[3] = static_cast<std::uint8_t>(id >> 8);
    LAddressBytes[4] = static_cast<std::uint8_t>(id);
  }
  void Clear() { LAddressBytes.fill(0); }
  bool operator==(const THART_Laddress&) const = default;
};

// Identity of an instrument as the network stores and restores it.
struct TDevice {
  bool Enabled = false;
  std::uint8_t Saddress = 0;
  std::uint32_t DevID = 0;
  std::uint16_t DevFactID = 0;
  std::uint16_t DevTypeID = 0;
  std::int32_t DevHARTType = 0;  // HART revision
  bool operator==(const TDevice&) const = default;
};
