#pragma once
// Where a HART answer ends, from the bytes received so far: the one piece of framing the engine
// knows, so that it can end an answer at its check byte instead of waiting for the line to fall
// quiet. The search for the frame start is the one the frame analysis uses (the first non-FFh
// byte after two FFh bytes), so the engine and the analysis agree on where a frame begins.
#include <cstdint>
#include <string>

// The length of the received bytes up to and including the check byte of the first answer frame
// (short 06h or long 86h delimiter, the byte count's data bytes, a check byte that is right), or
// 0 while no such frame is complete. Bytes after it are not part of the answer.
int CompleteAnswerLength(const std::uint8_t* data, int count);

// Whether the received bytes may hold the start of an answer: two FFh preamble bytes in a row.
// Bytes without them are noise (or the stray end of an earlier frame), not an answer.
bool MayHoldAnswerStart(const std::uint8_t* data, int count);

// The longest answer a HART slave can send: 20 preambles, a long address with three expansion
// bytes, the command, the byte count, 255 data bytes and the check byte, with room for a few bytes
// of noise before the preambles. An answer that grows past it is not a HART frame.
constexpr int kLongestHartAnswer = 300;

// Whether a complete answer frame (as found by CompleteAnswerLength) answers the request frame:
// the same kind of address, the same address (the burst-mode bit aside; any address answers a
// long-frame broadcast) and the same command. False with the difference in `why`.
bool AnswerBelongsToRequest(const std::uint8_t* request, int requestCount, const std::uint8_t* answer, int answerCount,
                            std::string& why);
