#pragma once
// The program's text formatting rules, in one place:
//  - "%d", "%u", "%s", "%x", "%f" with optional "-" flag, width and precision ("%0.2d");
//  - a precision on "%d"/"%u"/"%x" is a minimum digit count padded with zeros;
//  - "%x" prints upper-case hex; "%f" without precision prints two decimals;
//  - a precision on "%s" is a maximum character count; "%%" prints "%".
// Frame dumps are lower-case hex ("%0.2x" per byte), made by HexDump. The decimal separator is
// always passed in; the process locale is never consulted or changed.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

class FormatArg {
public:
  template <class T>
    requires std::is_integral_v<T>
  FormatArg(T v) {
    if constexpr (std::is_signed_v<T>)
      value_ = static_cast<long long>(v);
    else
      value_ = static_cast<unsigned long long>(v);
  }
  FormatArg(double v) : value_(v) {}
  FormatArg(float v) : value_(static_cast<double>(v)) {}
  FormatArg(const char* v) : value_(std::string(v ? v : "")) {}
  FormatArg(std::string_view v) : value_(std::string(v)) {}
  FormatArg(const std::string& v) : value_(v) {}

  const std::variant<long long, unsigned long long, double, std::string>& Value() const { return value_; }

private:
  std::variant<long long, unsigned long long, double, std::string> value_;
};

// Formats `fmt` with `args`. A directive without a matching argument, or with an argument of the
// wrong kind, prints the directive itself, so a wrong format never crashes the program.
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args, char decimalSeparator = '.');

// Fixed-point text of `value` with `decimals` decimals.
std::string FormatFixed(double value, int decimals, char decimalSeparator = '.');

// The general form of a real: at most 15 significant digits, no trailing zeros, exponent form
// ("1.5E-7", "1E20") for very small or very large magnitudes.
std::string FloatToStr(double value, char decimalSeparator = '.');

// Each byte as two lower-case hex digits, separated by single blanks: "02 80 00 00 82".
std::string HexDump(const std::uint8_t* bytes, std::size_t count);
