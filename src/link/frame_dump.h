#pragma once
// Frame dumps of the communication log: each byte as two lower-case hex digits and a blank, the
// last one in brackets ("OutFrame: 02 80 00 00 [82] "). Secret bytes show as "**" (the mask of a
// frame that carries a secret covers its check byte as well); the bytes themselves are never
// changed.
#include "core/secret_mask.h"

#include <cstdint>
#include <string>

std::string TXDumpLog(const std::uint8_t* buffer, int count, const SecretMask& mask = SecretMask());

// As TXDumpLog after "InputFrame: ", with two marks when a start delimiter is found (the first
// non-0xFF byte after two 0xFF bytes): ">..<" around the byte count of a long-address frame
// (delimiter + 7) and ">>..<<" around the last data byte that count points at. A mark is only
// written on a byte inside the dump.
// `mask` is the request's mask: its answer ranges mark the payload bytes of the answer that echo
// a secret, and the answer's check byte is then masked too (an answer without a recognisable
// frame start is masked whole).
std::string RXDumpLog(const std::uint8_t* buffer, int count, const SecretMask& mask = SecretMask());
