/*
 * Formats text from a printf-like pattern with typed arguments and a chosen decimal separator, and
 * turns doubles and bytes into text. Format walks the pattern, parses each directive into a
 * Directive and hands it with the next argument to FormatOne, which makes digits, fixed-point text
 * or a string by the directive's kind and then pads it to the width. FormatFixed and FloatToStr
 * write doubles with the point replaced by the separator. HexDump and HexDumpMasked write bytes as
 * lower-case pairs, the masked one hiding secret positions.
 */
#include "core/format.h"
#include "core/secret_mask.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The do-while gives "0" for zero; digits are prepended, so 255 in base 16 gives "FF".
std::string Digits(unsigned long long v, int base, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), set[v % base]);
    v /= base;
  } while (v);
  return out;
}

std::string ReplacePoint(std::string text, char decimalSeparator) {
  for (char& c : text)
    if (c == '.') c = decimalSeparator;
  return text;
}

struct Directive {
  bool left = false;
  int width = -1;
  int precision = -1;
  char kind = 0;
};

bool FormatOne(const Directive& dir, const FormatArg& arg, char sep, std::string& out) {
  const auto& v = arg.Value();
  std::string body;
  bool negative = false;
  switch (dir.kind) {
    case 'd':
    case 'u':
    case 'x': {
      unsigned long long magnitude;
      if (auto* s = std::get_if<long long>(&v)) {
        if (dir.kind == 'x')
          magnitude = static_cast<unsigned long long>(*s) & (*s < 0 ? 0xFFFFFFFFull : ~0ull);
        else {
          negative = *s < 0;
          // Negating in unsigned arithmetic also covers the smallest long long, whose magnitude
          // does not fit in a signed value.
          magnitude = negative ? 0ull - static_cast<unsigned long long>(*s) : static_cast<unsigned long long>(*s);
        }
      } else if (auto* u = std::get_if<unsigned long long>(&v)) {
        magnitude = *u;
      } else {
        return false;
      }
      body = Digits(magnitude, dir.kind == 'x' ? 16 : 10, true);
      // Precision is a minimum digit count: "%.4d" with -42 gives "0042", and the sign goes in
      // front afterwards, "-0042".
      if (dir.precision > static_cast<int>(body.size()))
        body.insert(0, dir.precision - body.size(), '0');
      if (negative) body.insert(body.begin(), '-');
      break;
    }
    case 'f': {
      double d;
      if (auto* f = std::get_if<double>(&v))
        d = *f;
      else if (auto* s = std::get_if<long long>(&v))
        d = static_cast<double>(*s);
      else if (auto* u = std::get_if<unsigned long long>(&v))
        d = static_cast<double>(*u);
      else
        return false;
      body = FormatFixed(d, dir.precision < 0 ? 2 : dir.precision, sep);
      break;
    }
    case 's': {
      auto* s = std::get_if<std::string>(&v);
      if (!s) return false;
      // Precision cuts a string: "%.3s" with "abcdef" gives "abc".
      body = (dir.precision >= 0 && static_cast<int>(s->size()) > dir.precision) ? s->substr(0, dir.precision) : *s;
      break;
    }
    default:
      return false;
  }
  if (dir.width > static_cast<int>(body.size())) {
    const std::string pad(dir.width - body.size(), ' ');
    body = dir.left ? body + pad : pad + body;
  }
  out += body;
  return true;
}

}  // namespace

std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args, char decimalSeparator) {
  std::string out;
  auto next = args.begin();
  size_t i = 0;
  while (i < fmt.size()) {
    if (fmt[i] != '%') {
      out += fmt[i++];
      continue;
    }
    const size_t start = i++;
    if (i < fmt.size() && fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Directive directive;
    if (i < fmt.size() && fmt[i] == '-') {
      directive.left = true;
      ++i;
    }
    auto number = [&](int& target) {
      // A number is read only when a digit follows, so a missing width stays -1 and "%.f" keeps
      // precision 0.
      if (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) {
        target = 0;
        while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) target = target * 10 + (fmt[i++] - '0');
      }
    };
    number(directive.width);
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      directive.precision = 0;
      number(directive.precision);
    }
    // A pattern that ends inside a directive, such as "50%" or "%-5", is copied unchanged.
    if (i >= fmt.size()) {
      out += fmt.substr(start);
      break;
    }
    // Lower-casing makes "%X" the same as "%x"; hex digits are upper-case either way.
    directive.kind = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i++])));
    // A missing or mismatched argument leaves the directive's text as written: Format("%d",
    // {"abc"}) gives "%d". The argument is still used up, so the following directives keep their
    // pairing.
    if (next == args.end() || !FormatOne(directive, *next, decimalSeparator, out)) out += fmt.substr(start, i - start);
    if (next != args.end()) ++next;
  }
  return out;
}

std::string FormatFixed(double value, int decimals, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  char buffer[512];
  // Decimals are held to 0..18.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals < 0 ? 0 : (decimals > 18 ? 18 : decimals), value);
  std::string text = buffer;
  // -0.001 at 2 decimals prints "-0.00", made only of '-', '0' and '.', so the sign is dropped.
  if (text == "-0" || text.find_first_not_of("-0.") == std::string::npos) {
    if (text[0] == '-') text.erase(0, 1);  // no "-0.00"
  }
  return ReplacePoint(text, decimalSeparator);
}

std::string FloatToStr(double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14e", value);  // 15 significant digits
  std::string text = buffer;
  const size_t e = text.find('e');
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string mantissa = text.substr(0, e);
  const bool negative = mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  // 1234.5 prints as "1.23450000000000e+03": exponent 3, digits "123450000000000", trimmed below
  // to "12345".
  std::string digits = mantissa.substr(0, 1) + mantissa.substr(2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  // Scientific form outside this range: 1e20 gives "1E20", 1e-6 gives "1E-6", while 0.00012
  // (exponent -4) gives "0.00012".
  if (exponent < -5 || exponent >= 15) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    out = "0." + std::string(-exponent - 1, '0') + digits;
  } else {
    // 1500 has digits "15" and exponent 3, so zeros fill to "1500"; 1234.5 has more digits and
    // gives "1234.5".
    if (static_cast<int>(digits.size()) <= exponent + 1) {
      out = digits + std::string(exponent + 1 - digits.size(), '0');
    } else {
      out = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    }
  }
  return ReplacePoint((negative ? "-" : "") + out, decimalSeparator);
}

std::string HexDump(const std::uint8_t* bytes, std::size_t count) {
  std::string out;
  out.reserve(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ' ';
    // Each nibble alone, so every byte is two characters: 0x0A gives "0a".
    out += Digits(bytes[i] >> 4, 16, false);
    out += Digits(bytes[i] & 0x0F, 16, false);
  }
  return out;
}

std::string HexDumpMasked(const std::uint8_t* bytes, std::size_t count, const SecretMask& mask) {
  std::string out;
  out.reserve(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ' ';
    // Bytes {01, 02, 03} with position 1 secret give "01 ** 03".
    out += mask.IsSecret(static_cast<int>(i)) ? std::string("**") : HexDump(bytes + i, 1);
  }
  return out;
}
