#pragma once
// Data encodings of HART frames, as free functions so that the instrument objects and the
// simulator share one implementation: big-endian integers, IEEE singles, BCD, packed ASCII,
// fixed-width text fields, dates and the Latin-1 long tag. Texts are UTF-8 std::strings.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"

// Byte swaps.
std::uint16_t Swap(std::uint16_t value);
std::int16_t SwapInt(std::uint16_t value);
std::uint32_t SwapLong(std::uint32_t value);
// Swaps the two bytes within each 16-bit half.
std::uint32_t SwapES(std::uint32_t value);

// Big-endian reads of received bytes; the caller guarantees the bytes exist.
std::uint16_t GetBE16(const std::uint8_t* bytes);
std::uint32_t GetBE24(const std::uint8_t* bytes);
std::uint32_t GetBE32(const std::uint8_t* bytes);
// Appends big-endian values.
void AppendBE16(std::vector<std::uint8_t>& out, std::uint16_t value);
void AppendBE24(std::vector<std::uint8_t>& out, std::uint32_t value);
void AppendBE32(std::vector<std::uint8_t>& out, std::uint32_t value);
void AppendFloat(std::vector<std::uint8_t>& out, float value);

// IEEE-754 single from 4 bytes in wire order (most significant first). A NaN reads as 0.0.
float SwapFloat(const std::uint8_t* bytes);
bool IsNaNSwapFloat(const std::uint8_t* bytes);
// The wire bytes of a single.
std::array<std::uint8_t, 4> FloatToWire(float value);

// BCD of an unsigned 16-bit value: least significant decimal digit in the lowest nibble, one
// digit per nibble (the four lowest decimal digits).
std::uint16_t ToBCD16(std::uint16_t value);
// The value of a BCD word; -1 when a nibble is not a decimal digit.
int FromBCD16(std::uint16_t bcd);

// XOR of `count` bytes.
std::uint8_t CheckByte(const std::uint8_t* bytes, std::size_t count);

// Packed ASCII: the text is upper-cased, each group of 4 characters (a short last group padded
// with spaces) becomes 3 bytes from the low 6 bits of each character.
std::vector<std::uint8_t> PackASCII(std::string_view text);
// Every 3 bytes become 4 characters (value v -> v + 64 when v < 32, else v).
std::string UnpackASCII(const std::uint8_t* bytes, std::size_t count);
// True when every character of the upper-cased text lies in the packed-ASCII set (20h..5Fh).
bool IsPackedASCIIText(std::string_view text);

// Fixed-width fields: truncate to n characters or pad up to n; trim trailing pads.
std::string PadWithSpaces(std::string_view text, std::size_t n);
std::string PadWithZeros(std::string_view text, std::size_t n);
std::string TrimSpaces(std::string_view text);
std::string TrimZeros(std::string_view text);

// Packed fixed-width fields of the universal commands.
constexpr std::size_t kTagChars = 8, kDescriptorChars = 16, kMessageChars = 32, kLongTagBytes = 32;
std::vector<std::uint8_t> PackField(std::string_view text, std::size_t chars);  // pad + pack
std::string UnpackField(const std::uint8_t* bytes, std::size_t count);          // unpack + trim

// Date as 3 bytes: day, month, year - 1900. A date that cannot be split (not a calendar date or
// a year outside 1900..2155) is sent as 0, 0, 0; received bytes that do not form a valid date
// read as 1 January 1900.
std::array<std::uint8_t, 3> EncodeHARTDate(const TDateTimeParts& date);
TDateTimeParts DecodeHARTDate(std::uint8_t day, std::uint8_t month, std::uint8_t year);

// Long tag: one byte per character (the low byte of its code point), padded with character 0
// to 32 bytes; read back as Latin-1 with trailing character-0s trimmed.
std::array<std::uint8_t, kLongTagBytes> EncodeLongTag(std::string_view text);
std::string DecodeLongTag(const std::uint8_t* bytes, std::size_t count);
