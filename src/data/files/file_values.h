#pragma once
// The fields of a file to load, read whole: a field is a value of its kind, or it is refused with
// the reason in words a user can act on. Every number of these files is held in a 32-bit real.
#include <string>
#include <string_view>

// The most a file to load may hold; a larger one is refused before it is read. No instrument's
// data comes near it: a set of 10 000 parameters with names and units is under 2 MB.
constexpr long long kMaxLoadFileBytes = 10LL * 1024 * 1024;
// The most items (parameters, table pairs) one file may hold, far more than any instrument has
// (its protocol numbers at most 256 parameters, and a table holds at most 99 pairs).
constexpr int kMaxFileItems = 16384;

// "" when `text` is a real that a 32-bit real holds (then `value` is set); otherwise why not:
// "is not a number" or "is out of range ...".
std::string ReadFileReal(std::string_view text, float& value);
// The same for a whole number, which the 32-bit real must hold exactly: a fraction is refused
// ("is not a whole number"), never rounded.
std::string ReadFileWhole(std::string_view text, float& value);
// Why `text` is not a whole number the instrument takes, for a value read as a real: "" when it
// is one.
std::string WholeNumberFault(double value);

// `text` as a message quotes it: between single quotes, control bytes written as \xNN, and cut
// (at a character boundary) after 40 bytes.
std::string QuoteFileText(std::string_view text);
// A file size for messages: "104.0 MB".
std::string FileSizeText(long long bytes);
// Why a file of `bytes` is not loaded: "the file is 104.0 MB (109051904 bytes), larger than ...".
std::string FileTooLargeReason(long long bytes);
