#pragma once
// Texts of the HART engineering-unit codes.
#include <cstdint>
#include <string>

// The unit text of `code`; empty for a code without a text.
std::string GetDimText(std::uint8_t code);
