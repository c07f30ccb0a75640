#pragma once
// Faults a simulated instrument can be told to show on its answers.
#include "sim/sim_encoding.h"

struct SimFaults {
  bool Silent = false;          // the instrument does not answer at all
  bool Busy = false;            // answers every command with response code 32 and does nothing
  bool WrongCheckByte = false;  // the check byte of the answer is corrupted
  SimBytes NoiseBefore;         // bytes sent before the preambles
  SimBytes TrailingBytes;       // bytes sent after the check byte
  int DropByteAt = -1;          // index (in the framed answer, preambles included) of a lost byte
  int ByteCountExtra = 0;       // added to the answer's byte count (the check byte fits the new count)
  int ChunkSize = 0;            // > 0: the answer is sent in pieces of this many bytes ...
  int ChunkPauseMs = 0;         // ... with this pause between the pieces
  int ExtraDelayMs = 0;         // added to the instrument's turnaround
  int AddressOffset = 0;        // added to the last address byte of the answer (check byte fits)
  int CommandOffset = 0;        // added to the command byte of the answer (check byte fits)
  // How many answers the faults affect before they clear themselves; -1 means all of them.
  // A silent instrument counts each request it ignores as one answer.
  int Answers = -1;
  // How many requests are answered cleanly before the faults begin (0: at once).
  int AfterAnswers = 0;
};
