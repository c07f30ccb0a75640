#pragma once
// The check a linearisation table must pass before it is written to an instrument, and the
// message that tells the user what is wrong. Without Qt.
#include <string>

class TVMTHolder;

struct TVMTCheck {
  bool Ok = false;
  int ErrorCode = 0;   // 0 ok; 255 no filled pair; -255 no table; 1 inputs, 2 outputs not increasing; -1 a lone pair with a 0
  int ErrorHely = -1;  // 1-based row of the offending pair (-1: none)
};

// Over the filled pairs: every input and every output must be larger than the one before; a
// lone pair must have a non-zero input and output.
TVMTCheck CheckVMTTable(const TVMTHolder* table);
// What the user is told about a failed check ("" when it passed or there is no table).
std::string VMTCheckMessage(const TVMTCheck& check);
