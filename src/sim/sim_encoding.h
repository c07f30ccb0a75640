#pragma once
// Byte-level encodings the simulated instruments write into their answers and read from
// requests: big-endian integers, IEEE singles, packed ASCII and dates. Kept here so the
// simulator stays independent of the program's own frame analysis.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using SimBytes = std::vector<std::uint8_t>;

void PutU8(SimBytes& out, unsigned value);
void PutU16(SimBytes& out, unsigned value);
void PutU24(SimBytes& out, std::uint32_t value);
void PutU32(SimBytes& out, std::uint32_t value);
void PutF32(SimBytes& out, float value);
// Appends `text` packed 4 characters into 3 bytes, padded with spaces to `chars` characters.
void PutPacked(SimBytes& out, const std::string& text, std::size_t chars);

// Readers; the caller has checked that the bytes exist.
std::uint16_t GetU16(const std::uint8_t* p);
std::uint32_t GetU24(const std::uint8_t* p);
std::uint32_t GetU32(const std::uint8_t* p);
float GetF32(const std::uint8_t* p);
// Unpacks `count` bytes (a multiple of 3) into text; trailing spaces are kept.
std::string GetPacked(const std::uint8_t* p, std::size_t count);
std::string TrimRight(std::string text, char pad);

// XOR of `count` bytes: the frame check byte.
std::uint8_t XorOf(const std::uint8_t* p, std::size_t count);
