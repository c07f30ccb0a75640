/*
 * Turns the field texts of a loaded file into 32-bit reals, or into the words of the reason they
 * are refused. It also builds the quoted-text and file-size texts that those reasons and the
 * too-large-file message use. Every number is read into a double through ReadRealText first, and
 * only then tested against what a float holds.
 */
#include "data/files/file_values.h"

#include "core/format.h"
#include "core/number_text.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr double kLargestWhole = 16777216.0;  // 2^24: every whole number up to it is held exactly

}  // namespace

std::string ReadFileReal(std::string_view text, float& value) {
  double real = 0;
  switch (ReadRealText(text, real)) {
    case TNumberTextFault::NotANumber: return "is not a number";
    case TNumberTextFault::OutOfRange: return "is out of range (a value lies between -3.4E+38 and 3.4E+38)";
    case TNumberTextFault::None: break;
  }
  // ReadRealText accepts anything a double holds, so 1E+39 reaches this line and is refused here
  // by the float's limit. On any fault, `value` keeps its old value.
  if (std::fabs(real) > FLT_MAX) return "is out of range (a value lies between -3.4E+38 and 3.4E+38)";
  value = static_cast<float>(real);
  return "";
}

// Example: 2.5 fails the first test. 16777217 becomes 16777216 as a float, so the round trip
// differs and it counts as too large. 16777216 passes.
std::string WholeNumberFault(double value) {
  if (value != std::trunc(value)) return "is not a whole number";
  if (std::fabs(value) > FLT_MAX || static_cast<double>(static_cast<float>(value)) != value)
    return Format("is too large to be held exactly (whole numbers up to %d are)", {static_cast<long long>(kLargestWhole)});
  return "";
}

std::string ReadFileWhole(std::string_view text, float& value) {
  double real = 0;
  switch (ReadRealText(text, real)) {
    case TNumberTextFault::NotANumber: return "is not a number";
    // HUGE_VAL is whole and above FLT_MAX, so a whole-number field beyond the double's range gets
    // the too-large reason.
    case TNumberTextFault::OutOfRange: return WholeNumberFault(HUGE_VAL);
    case TNumberTextFault::None: break;
  }
  if (std::string fault = WholeNumberFault(real); !fault.empty()) return fault;
  value = static_cast<float>(real);
  return "";
}

std::string QuoteFileText(std::string_view text) {
  constexpr size_t kShown = 40;
  bool cut = false;
  if (text.size() > kShown) {
    // Steps back over UTF-8 continuation bytes, so the cut never splits a multi-byte character;
    // the byte at `end` becomes the first one dropped.
    size_t end = kShown;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // not inside a character
    text = text.substr(0, end);
    cut = true;
  }
  std::string quoted = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
      quoted += Format("\\x%0.2x", {static_cast<int>(byte)});
    else
      quoted += c;
  }
  return quoted + (cut ? "...'" : "'");
}

std::string FileSizeText(long long bytes) {
  constexpr long long kMegabyte = 1024 * 1024;
  // An exact number of megabytes has no decimal, so 10485760 bytes gives "10 MB". Other sizes get
  // one decimal: 1572864 bytes gives "1.5 MB".
  if (bytes % kMegabyte == 0) return std::to_string(bytes / kMegabyte) + " MB";
  return FormatFixed(static_cast<double>(bytes) / kMegabyte, 1) + " MB";
}

std::string FileTooLargeReason(long long bytes) {
  return Format("the file is %s (%d bytes), larger than the %s a file to load may be; check that it is the right file",
                {FileSizeText(bytes), bytes, FileSizeText(kMaxLoadFileBytes)});
}
