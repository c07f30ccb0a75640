/*
 * Splits a HART-IP port name into scheme, host and port, checks the host with inet_pton and never
 * with a name lookup, and builds a name back from an address. ParseHartIpPortName fills a local
 * result and copies it into the caller's address only after every check has passed, so a failed
 * parse leaves that address as it was.
 */
#include "link/hart_ip_address.h"

#include <arpa/inet.h>

namespace {

constexpr const char kUdpScheme[] = "hart-ip://";
constexpr const char kTcpScheme[] = "hart-ip+tcp://";

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Only digits are taken, at most five, so the value stays below 100000 and cannot overflow before
// the range check. "0" and "65536" fail the range check, and "-" fails the digit test.
bool ParsePort(const std::string& text, std::uint16_t& port) {
  if (text.empty() || text.size() > 5) return false;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

bool IsHartIpPortName(const std::string& name) { return StartsWith(name, kUdpScheme) || StartsWith(name, kTcpScheme); }

bool ParseHartIpPortName(const std::string& name, THartIpAddress& address, std::string& error) {
  const std::string usage = "give hart-ip://HOST[:PORT] or hart-ip+tcp://HOST[:PORT] with HOST an IPv4 address, "
                            "localhost or an IPv6 address in brackets, and PORT from 1 to 65535 (default 5094).";
  THartIpAddress result;
  std::string rest;
  if (StartsWith(name, kUdpScheme)) {
    rest = name.substr(sizeof kUdpScheme - 1);
  } else if (StartsWith(name, kTcpScheme)) {
    result.Tcp = true;
    rest = name.substr(sizeof kTcpScheme - 1);
  } else {
    error = "\"" + name + "\" is not a HART-IP address: " + usage;
    return false;
  }
  std::string host, port;
  if (!rest.empty() && rest[0] == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos) {
      error = "\"" + name + "\": the IPv6 address has no closing bracket; " + usage;
      return false;
    }
    host = rest.substr(1, close - 1);
    result.V6 = true;
    const std::string after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') {
        error = "\"" + name + "\": unexpected text after the address; " + usage;
        return false;
      }
      port = after.substr(1);
      // A colon with nothing after it becomes "-", so ParsePort rejects it instead of treating the
      // empty port as the default 5094.
      if (port.empty()) port = "-";
    }
  } else {
    const std::size_t colon = rest.find(':');
    host = rest.substr(0, colon);
    if (colon != std::string::npos) {
      port = rest.substr(colon + 1);
      if (port.empty()) port = "-";
    }
  }
  // Only an IPv4 host is mapped, so "[localhost]" still fails inet_pton as an IPv6 address.
  if (!result.V6 && host == "localhost") host = "127.0.0.1";
  // Sixteen bytes hold an IPv6 address. The parsed value is thrown away, because only its validity
  // is checked here.
  unsigned char buffer[16];
  if (host.empty() || inet_pton(result.V6 ? AF_INET6 : AF_INET, host.c_str(), buffer) != 1) {
    error = "\"" + name + "\": \"" + host + "\" is not a numeric address; " + usage;
    return false;
  }
  if (!port.empty() && !ParsePort(port, result.Port)) {
    error = "\"" + name + "\": \"" + port + "\" is not a port number; " + usage;
    return false;
  }
  result.Host = host;
  address = result;
  return true;
}

std::string HartIpPortName(const THartIpAddress& address) {
  const std::string host = address.V6 ? "[" + address.Host + "]" : address.Host;
  return std::string(address.Tcp ? kTcpScheme : kUdpScheme) + host + ":" + std::to_string(address.Port);
}
