#pragma once
// The port names of HART-IP lines: "hart-ip://HOST[:PORT]" (UDP) and "hart-ip+tcp://HOST[:PORT]"
// (TCP), port 5094 when none is given. HOST is an IPv4 address, "localhost" or an IPv6 address in
// brackets; names are not looked up, because a lookup may block the program's one thread.
#include <cstdint>
#include <string>

struct THartIpAddress {
  bool Tcp = false;
  std::string Host;  // numeric, as given ("localhost" becomes 127.0.0.1)
  std::uint16_t Port = 5094;
  bool V6 = false;
};

// True for a name that starts with one of the HART-IP schemes (well formed or not).
bool IsHartIpPortName(const std::string& name);
// False with a text for the user in `error` when the name is not a usable HART-IP address.
bool ParseHartIpPortName(const std::string& name, THartIpAddress& address, std::string& error);
// The name of an address: "hart-ip://127.0.0.1:5094".
std::string HartIpPortName(const THartIpAddress& address);
