#pragma once
// Two parameter lists side by side (an instrument's and a file's, or two files'): which
// parameters differ, and taking one value across. Without Qt.
#include <cstdint>
#include <string>
#include <vector>

#include "data/parameters/parameter_holder.h"

struct TParamComparison {
  int Number = -1;
  std::string Caption;      // "P05 Name" from whichever side has the item
  std::string Left, Right;  // value texts; empty where the side lacks the parameter
  std::string Unit;
  bool OnlyLeft = false, OnlyRight = false;
  bool Differs = false;
};

// Every parameter shown at `level` on either side, in number order, with whether it differs (both
// sides hold it with another value; a file usually holds a part of the list, so a parameter on one
// side only is listed as missing there, not as a difference).
std::vector<TParamComparison> CompareParameters(const TParameterHolder& left, const TParameterHolder& right,
                                                std::uint8_t level);
// Copies the value of parameter `number` from `from` into `to` (the item must exist on both
// sides and `to` must accept the value); the item taken is marked as changed by the user.
bool TakeParameterValue(const TParameterHolder& from, TParameterHolder& to, int number);
// Reads a parameter file of any form into `into` as it stands in the file (no matching against
// an instrument). The number of parameters read; `code` is the reader's result code.
int LoadParameterFileAsIs(const std::string& fileName, TParameterHolder& into, int& code);
