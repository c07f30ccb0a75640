/*
 * Checks a linearisation table and turns the result into a message. CheckVMTTable counts the pairs
 * that have valid values, then tests only that many leading pairs: each neighbour must rise
 * strictly in both input and output.
 */
#include "windows/vmt_table_check.h"

#include "core/format.h"
#include "data/vmt/vmt_holder.h"

TVMTCheck CheckVMTTable(const TVMTHolder* table) {
  TVMTCheck check;
  int filled = 0;
  if (table)
    for (int i = 0; i < table->GetTableSize(); ++i) filled += table->Items(i)->ValueOkValid() ? 1 : 0;
  // No valid pair gives code 255, which the message calls an all-zero table.
  if (filled == 0) {
    check.ErrorCode = 255;
    return check;
  }
  if (!table) {
    check.ErrorCode = -255;
    return check;
  }
  // A single valid pair is checked at index 0, and both its values must be nonzero; otherwise code
  // -1 at place 1.
  if (filled == 1) {
    const TVMTItem* pair = table->Items(0);
    check.Ok = pair->InputValue() != 0 && pair->OutputValue() != 0;
    if (!check.Ok) check.ErrorCode = -1, check.ErrorHely = 1;
    return check;
  }
  for (int i = 0; i + 1 < filled; ++i) {
    const TVMTItem* a = table->Items(i);
    const TVMTItem* b = table->Items(i + 1);
    if (!(a->InputValue() < b->InputValue())) {
      // ErrorHely is the 1-based number of the later pair of the two: indices 2 and 3 failing give
      // i = 2 and place 4.
      check.ErrorCode = 1, check.ErrorHely = i + 2;
      return check;
    }
    if (!(a->OutputValue() < b->OutputValue())) {
      check.ErrorCode = 2, check.ErrorHely = i + 2;
      return check;
    }
  }
  check.Ok = true;
  return check;
}

std::string VMTCheckMessage(const TVMTCheck& check) {
  if (check.Ok) return "";
  switch (check.ErrorCode) {
    case 255: return "The table contains values of only 0.0 items! \r\n Please check the values";
    case -1: return "The first table element is zero (0)!\r\nPlease check your values!";
    case 1:
    case 2:
      return Format("The table values are not strictly monotone increasing! [%d/%d] \r\nPlease check your values!",
                    {check.ErrorCode, check.ErrorHely});
    // Other codes give no text.
    default: return "";
  }
}
