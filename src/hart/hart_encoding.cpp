/*
 * Implements the HART frame encodings declared in hart_encoding.h as stateless free functions:
 * byte swaps, big-endian reads and appends, IEEE singles, four-digit BCD, the XOR check byte,
 * packed ASCII, fixed-width fields, dates and the long tag. Floats are moved between bit patterns
 * with memcpy, so their wire bytes are the big-endian bit pattern. Every text routine first splits
 * UTF-8 into code points with a lenient decoder, so packing, padding and the long tag count
 * characters rather than bytes. Fixed-width fields chain Pad then PackASCII going out, and
 * UnpackASCII then TrimSpaces coming in.
 */
#include "hart/hart_encoding.h"

#include <cmath>
#include <cstring>

// The shift is done in int and the cast drops the bits above 16, so 0x1234 becomes 0x3412.
std::uint16_t Swap(std::uint16_t value) { return static_cast<std::uint16_t>(value << 8 | value >> 8); }

std::int16_t SwapInt(std::uint16_t value) { return static_cast<std::int16_t>(Swap(value)); }

// Reverses all four bytes, e.g. 0x11223344 gives 0x44332211.
std::uint32_t SwapLong(std::uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// The 16-bit halves stay in place, e.g. 0x11223344 gives 0x22114433.
std::uint32_t SwapES(std::uint32_t value) {
  return ((value & 0x00FF00FFu) << 8) | ((value & 0xFF00FF00u) >> 8);
}

std::uint16_t GetBE16(const std::uint8_t* b) { return static_cast<std::uint16_t>(b[0] << 8 | b[1]); }

std::uint32_t GetBE24(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) << 16 | static_cast<std::uint32_t>(b[1]) << 8 | b[2];
}

std::uint32_t GetBE32(const std::uint8_t* b) { return static_cast<std::uint32_t>(b[0]) << 24 | GetBE24(b + 1); }

void AppendBE16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void AppendBE24(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  AppendBE16(out, static_cast<std::uint16_t>(v));
}

void AppendBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  AppendBE16(out, static_cast<std::uint16_t>(v >> 16));
  AppendBE16(out, static_cast<std::uint16_t>(v));
}

// Uses FloatToWire, so appended floats have exactly the byte order that SwapFloat reads back.
void AppendFloat(std::vector<std::uint8_t>& out, float value) {
  const auto w = FloatToWire(value);
  out.insert(out.end(), w.begin(), w.end());
}

// Only NaN is replaced by 0.0; infinities and denormals pass through unchanged.
float SwapFloat(const std::uint8_t* bytes) {
  const std::uint32_t bits = GetBE32(bytes);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return std::isnan(value) ? 0.0f : value;
}

// Decodes like SwapFloat but reports NaN instead of hiding it, so a caller can tell a NaN from a
// real 0.0.
bool IsNaNSwapFloat(const std::uint8_t* bytes) {
  const std::uint32_t bits = GetBE32(bytes);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return std::isnan(value);
}

std::array<std::uint8_t, 4> FloatToWire(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
          static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

// Takes decimal digits from the lowest upward, and digits above the fourth are lost, e.g. 12345
// gives 0x2345.
std::uint16_t ToBCD16(std::uint16_t value) {
  std::uint16_t bcd = 0;
  for (int shift = 0; shift < 16; shift += 4) {
    bcd |= static_cast<std::uint16_t>((value % 10) << shift);
    value /= 10;
  }
  return bcd;
}

// Reads nibbles from the most significant downward, e.g. 0x2345 gives 2345, while 0x12A4 returns
// -1 at the A nibble.
int FromBCD16(std::uint16_t bcd) {
  int value = 0;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const int digit = (bcd >> shift) & 0xF;
    if (digit > 9) return -1;
    value = value * 10 + digit;
  }
  return value;
}

// Running XOR. Over a whole frame including its check byte the result is 0, which is how
// CheckAndMoveData tests answers. A count of zero yields 0.
std::uint8_t CheckByte(const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t x = 0;
  for (std::size_t i = 0; i < count; ++i) x ^= bytes[i];
  return x;
}

namespace {

// Code points of a UTF-8 text; a byte that does not start a valid sequence counts as itself.
std::vector<std::uint32_t> CodePoints(std::string_view text) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the number of continuation bytes: F0..F7 gives 3, E0..EF gives 2, C0..DF
    // gives 1, and ASCII and stray continuation bytes give none.
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0xF8) extra = 0;
    // Keeps the payload bits of the lead byte: 0x1F for two-byte, 0x0F for three-byte and 0x07 for
    // four-byte sequences.
    std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    // Checks that every continuation byte lies inside the text; for a single byte the added 1
    // makes this always true.
    bool ok = i + extra < text.size() + (extra == 0 ? 1 : 0);
    for (int k = 1; ok && k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      else cp = cp << 6 | (cc & 0x3F);
    }
    // A truncated or malformed sequence yields its lead byte as a code point of its own and
    // decoding resumes at the next byte, so a lone 0xE9 reads as U+00E9.
    if (!ok) {
      out.push_back(c);
      ++i;
    } else {
      out.push_back(cp);
      i += extra + 1;
    }
  }
  return out;
}

// Picks 1 to 4 bytes by the code point's range, e.g. U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | cp >> 18));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Only a to z are changed; every other code point keeps its value.
std::uint32_t UpperAscii(std::uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

}  // namespace

std::vector<std::uint8_t> PackASCII(std::string_view text) {
  std::vector<std::uint32_t> chars = CodePoints(text);
  while (chars.size() % 4 != 0) chars.push_back(' ');
  std::vector<std::uint8_t> out;
  out.reserve(chars.size() / 4 * 3);
  for (std::size_t i = 0; i < chars.size(); i += 4) {
    // Upper-casing before masking gives lower-case letters the same 6-bit values as capitals.
    // Characters outside 20h..5Fh also keep only their low 6 bits; IsPackedASCIIText tells
    // beforehand whether a text fits that range.
    const std::uint32_t c0 = UpperAscii(chars[i]) & 0x3F, c1 = UpperAscii(chars[i + 1]) & 0x3F,
                        c2 = UpperAscii(chars[i + 2]) & 0x3F, c3 = UpperAscii(chars[i + 3]) & 0x3F;
    // The four 6-bit values form one 24-bit group, most significant first. For example, ABCD gives
    // the values 1, 2, 3 and 4, which pack to the bytes 04 20 C4.
    out.push_back(static_cast<std::uint8_t>(c0 * 4 + c1 / 16));
    out.push_back(static_cast<std::uint8_t>((c1 % 16) * 16 + c2 / 4));
    out.push_back(static_cast<std::uint8_t>((c2 % 4) * 64 + c3));
  }
  return out;
}

std::string UnpackASCII(const std::uint8_t* bytes, std::size_t count) {
  std::string out;
  // Only whole 3-byte groups are read; one or two leftover bytes are ignored.
  for (std::size_t i = 0; i + 3 <= count; i += 3) {
    const std::uint32_t group = GetBE24(bytes + i);
    for (int shift = 18; shift >= 0; shift -= 6) {
      const auto v = static_cast<char>((group >> shift) & 0x3F);
      // Values below 32 stand for the characters 40h..5Fh, so 1 becomes A, while 32..63 already
      // are the characters 20h..3Fh; for example, 04 20 C4 reads back as ABCD.
      out.push_back(v < 32 ? static_cast<char>(v + 64) : v);
    }
  }
  return out;
}

bool IsPackedASCIIText(std::string_view text) {
  for (std::uint32_t c : CodePoints(text)) {
    c = UpperAscii(c);
    // Checked after upper-casing, so lower-case letters pass, matching what PackASCII sends; an
    // empty text passes.
    if (c < 0x20 || c > 0x5F) return false;
  }
  return true;
}

namespace {
std::string Pad(std::string_view text, std::size_t n, char pad) {
  // Works on characters, not bytes, so a multi-byte character is never cut in half.
  std::string out;
  std::size_t chars = 0;
  for (std::uint32_t cp : CodePoints(text)) {
    if (chars == n) break;
    AppendUtf8(out, cp);
    ++chars;
  }
  // Appends the missing count of pad characters, which is zero when the text already had n or more
  // characters.
  out.append(n - chars, pad);
  return out;
}
}  // namespace

std::string PadWithSpaces(std::string_view text, std::size_t n) { return Pad(text, n, ' '); }
std::string PadWithZeros(std::string_view text, std::size_t n) { return Pad(text, n, '\0'); }

// Only trailing spaces are removed; leading spaces stay.
std::string TrimSpaces(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::string TrimZeros(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == '\0') --end;
  return std::string(text.substr(0, end));
}

// For example, TAG with 8 characters becomes TAG followed by five spaces, which packs to 6 bytes.
std::vector<std::uint8_t> PackField(std::string_view text, std::size_t chars) {
  return PackASCII(PadWithSpaces(text, chars));
}

std::string UnpackField(const std::uint8_t* bytes, std::size_t count) {
  return TrimSpaces(UnpackASCII(bytes, count));
}

std::array<std::uint8_t, 3> EncodeHARTDate(const TDateTimeParts& date) {
  // The year must fit one byte after subtracting 1900; a date that fails either test goes out as
  // three zero bytes.
  if (!IsValidDate(date.Year, date.Month, date.Day) || date.Year < 1900 || date.Year > 1900 + 255)
    return {0, 0, 0};
  return {static_cast<std::uint8_t>(date.Day), static_cast<std::uint8_t>(date.Month),
          static_cast<std::uint8_t>(date.Year - 1900)};
}

TDateTimeParts DecodeHARTDate(std::uint8_t day, std::uint8_t month, std::uint8_t year) {
  TDateTimeParts d;  // 1 January 1900, 00:00
  // Three zero bytes (day 0) fail this test and leave the default date.
  if (IsValidDate(1900 + year, month, day)) {
    d.Year = 1900 + year;
    d.Month = month;
    d.Day = day;
  }
  return d;
}

// Code points above 0xFF keep only their low byte. A text longer than 32 characters is cut, and
// unused bytes stay 0 because the array is value-initialised.
std::array<std::uint8_t, kLongTagBytes> EncodeLongTag(std::string_view text) {
  std::array<std::uint8_t, kLongTagBytes> out{};
  std::size_t i = 0;
  for (std::uint32_t cp : CodePoints(text)) {
    if (i == out.size()) break;
    out[i++] = static_cast<std::uint8_t>(cp);
  }
  return out;
}

std::string DecodeLongTag(const std::uint8_t* bytes, std::size_t count) {
  std::size_t end = count;
  while (end > 0 && bytes[end - 1] == 0) --end;
  std::string out;
  // Each byte is taken as a Latin-1 code point and re-encoded, so 0xE9 becomes two UTF-8 bytes.
  for (std::size_t i = 0; i < end; ++i) AppendUtf8(out, bytes[i]);
  return out;
}
