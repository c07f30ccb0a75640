#pragma once
// Reading numbers from texts written by people or by other programs (settings files, tables,
// CSV columns). Conversions never consult the process locale and never throw.
#include <string_view>

// A whole decimal number with an optional sign; "$1F" and "0x1F" are read as hex. Surrounding
// blanks are allowed, anything else makes the text unreadable.
bool TryStrToInt(std::string_view text, long long& value);

// A real number in plain or exponent form. Either "," or "." is taken as the decimal separator
// (a text holds at most one of them), so tables written under either convention read back.
// Surrounding blanks are allowed; "inf"/"nan" and anything else make the text unreadable.
bool TryStrToReal(std::string_view text, double& value);

// Why a text is not a real, for messages that tell the user what is wrong with it.
enum class TNumberTextFault {
  None,
  NotANumber,  // not a real at all (letters, stray signs, two separators, "nan", an empty text)
  OutOfRange   // written as a real, but beyond what a double holds ("1e400", "1e-400")
};
// TryStrToReal with the reason a text is refused.
TNumberTextFault ReadRealText(std::string_view text, double& value);
