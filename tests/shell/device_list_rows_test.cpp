/*
 * Tests the table model behind the device list. Rows are built from device identities, and each
 * row gets a state from its device ID: a zero ID is invalid unless it was accepted. The table
 * decides cell texts, check boxes, which cells may be edited, and whether an edited text or
 * address is allowed. Address edits are compared with the other usable rows, and after a device
 * changes, MarkAddressConflicts flags, and later clears, the row that shares its address.
 */
#include "shell/device_list_rows.h"

#include "hart/hart_generic.h"

#include <gtest/gtest.h>

namespace {

// Rows built from identities alone: (address, device ID, DEVID-zero accepted).
struct RowSpec {
  int Address;
  std::uint32_t DevID;
  // Only matters when DevID is 0: true gives drs_InvalidIDAccepted instead of drs_InvalidID.
  bool ZeroAccepted = false;
};

// Every row gets the same maker 151 and type 3, and only the address and DevID vary.
TDeviceListRows MakeRows(std::initializer_list<RowSpec> specs) {
  TDeviceListRows rows;
  for (const RowSpec& s : specs) {
    THART_Generic device;
    TDevice ident;
    // The address is cast to 8 bits, so values above 255 would wrap.
    ident.Saddress = static_cast<std::uint8_t>(s.Address);
    ident.DevID = s.DevID;
    ident.DevFactID = 151;
    ident.DevTypeID = 3;
    device.SetDeviceIDData(ident);
    rows.Add(device, s.ZeroAccepted);
  }
  return rows;
}

// States in row order, so a whole table can be compared at once.
std::vector<int> States(const TDeviceListRows& rows) {
  std::vector<int> states;
  for (int i = 0; i < rows.Count(); ++i) states.push_back(rows.Row(i).State);
  return states;
}

TEST(DeviceListRows, InvalidDeviceIDsAreMarkedAndOnlyUsableRowsKeepAChecks) {
  TDeviceListRows rows = MakeRows({{0, 0x0A1B01}, {1, 0}, {2, 0, true}});
  EXPECT_EQ((std::vector<int>{drs_Usable, drs_InvalidID, drs_InvalidIDAccepted}), States(rows));
  // DevID shows as six lower-case hex digits and the type as two.
  EXPECT_EQ("0a1b01", rows.CellText(0, dlc_DevID));
  EXPECT_EQ("03", rows.CellText(0, dlc_DevTypeID));
  EXPECT_EQ("WARNING: Invalid DeviceID!", rows.CellText(1, dlc_Status));
  // An accepted row shows its later texts with the warning after them.
  rows.SetStatus(2, "OK!");
  EXPECT_EQ("OK! BUT WARNING: Invalid DeviceID!", rows.CellText(2, dlc_Status));

  EXPECT_TRUE(rows.SetChecked(0, true));
  // On a row with an invalid ID that was not accepted, SetChecked returns false and leaves the box
  // clear.
  EXPECT_FALSE(rows.SetChecked(1, true));
  EXPECT_FALSE(rows.Row(1).Checked);
  EXPECT_TRUE(rows.SetChecked(2, true));
  EXPECT_TRUE(rows.AnyChecked());
  // Editing: the address except on a refused row; the texts only on usable rows.
  EXPECT_TRUE(rows.IsEditable(0, dlc_Tag));
  EXPECT_FALSE(rows.IsEditable(1, dlc_Tag));
  EXPECT_FALSE(rows.IsEditable(1, dlc_Address));
  EXPECT_TRUE(rows.IsEditable(2, dlc_Address));
  // DevID is never editable, even on a usable row.
  EXPECT_FALSE(rows.IsEditable(0, dlc_DevID));

  TDevice other;
  other.Saddress = 7;
  other.DevID = 0x26A107;
  // AddUnsupported returns the new row's index; such a row can be neither checked nor given a new
  // address.
  const int unsupported = rows.AddUnsupported(other);
  EXPECT_EQ("Device found, not supported", rows.CellText(unsupported, dlc_Status));
  EXPECT_FALSE(rows.SetChecked(unsupported, true));
  EXPECT_FALSE(rows.IsEditable(unsupported, dlc_Address));
}

// The message is empty exactly when the verdict is ev_OK; the length limits are 8 for Tag, 16 for
// Descriptor and 32 for Message.
TEST(DeviceListRows, EditedTextsAreCheckedForLengthAndCharacterSet) {
  struct Case {
    TDeviceListColumn Column;
    std::string Text;
    std::string Error;
  } cases[] = {
      {dlc_Tag, "FT-7,?", ""},  // comma and question mark belong to the packed-ASCII set
      {dlc_Tag, "lt-101", ""},  // lower case is upper-cased on the way
      {dlc_Tag, "ABCDEFGHI", "Too long, max length is: 8"},
      {dlc_Tag, "LT~1", "Error! Incorrect syntax for Tag fields!"},
      {dlc_Descriptor, std::string(16, 'D'), ""},
      {dlc_Descriptor, std::string(17, 'D'), "Too long, max length is: 16"},
      {dlc_Descriptor, "A\tB", "Error! Incorrect syntax for Descriptor fields!"},
      {dlc_Message, std::string(33, 'M'), "Too long, max length is: 32"},
      {dlc_Message, "{}", "Error! Incorrect syntax for Message fields!"},
  };
  for (const Case& c : cases) {
    const TDeviceListRows::TEditCheck check = TDeviceListRows::CheckText(c.Column, c.Text);
    EXPECT_EQ(c.Error, check.Message) << c.Text;
    EXPECT_EQ(c.Error.empty(), check.Verdict == TDeviceListRows::ev_OK) << c.Text;
  }
}

TEST(DeviceListRows, AddressEditsAreCheckedAgainstRangeAndOtherRows) {
  const TDeviceListRows rows = MakeRows({{0, 1}, {1, 2}, {2, 0, true}});
  // Empty text counts as not a number.
  EXPECT_EQ("Error! The \"address\" Only can be numbers!", rows.CheckAddress(0, "x1", 15).Message);
  EXPECT_EQ("Error! The \"address\" Only can be numbers!", rows.CheckAddress(0, "", 15).Message);
  // The last argument is the highest address allowed, so 16 is refused with 15.
  EXPECT_EQ("Error! The address used to be between 0 and 15!", rows.CheckAddress(0, "16", 15).Message);
  EXPECT_EQ(TDeviceListRows::ev_OK, rows.CheckAddress(0, "5", 15).Verdict);
  EXPECT_EQ(TDeviceListRows::ev_OK, rows.CheckAddress(0, "0", 15).Verdict);  // its own address
  // A row with an invalid device ID does not count as a partner.
  EXPECT_EQ(TDeviceListRows::ev_OK, rows.CheckAddress(0, "2", 15).Verdict);
  // Row 1 already holds address 1, so the verdict names it as ConflictRow and the message asks
  // whether to keep or change.
  const TDeviceListRows::TEditCheck conflict = rows.CheckAddress(0, "1", 15);
  EXPECT_EQ(TDeviceListRows::ev_AddressConflict, conflict.Verdict);
  EXPECT_EQ(1, conflict.ConflictRow);
  EXPECT_EQ("Error! Address conflict! The specified address (1) is already in use!\r\nTo keep this a new address or change?",
            conflict.Message);
}

TEST(DeviceListRows, AddressConflictsAreMarkedAndClearedAgain) {
  TDeviceListRows rows = MakeRows({{0, 1}, {1, 2}, {2, 3}, {1, 0}});
  // Row 1 is checked first, to show that a conflict clears the check.
  rows.SetChecked(1, true);
  // Row 0 took address 1, which row 1 has: row 1 turns yellow and loses its check.
  THART_Generic moved;
  TDevice ident = rows.Row(0).Ident;
  ident.Saddress = 1;
  moved.SetDeviceIDData(ident);
  rows.DeviceChanged(0, moved, 6);
  // The changed row and its new address are passed. Row 3 also has address 1 but keeps
  // drs_InvalidID, because rows with invalid IDs are not partners.
  rows.MarkAddressConflicts(0, 1);
  EXPECT_EQ((std::vector<int>{drs_Usable, drs_AddressConflict, drs_Usable, drs_InvalidID}), States(rows));
  EXPECT_FALSE(rows.Row(1).Checked);
  EXPECT_EQ("Error! \"Polling Address\" conflict!", rows.CellText(1, dlc_Status));

  // Row 0 moves on to a free address: both rows return to normal.
  ident.Saddress = 9;
  moved.SetDeviceIDData(ident);
  rows.DeviceChanged(0, moved, 6);
  // Called again with -1 after the move, it clears the earlier conflict on row 1 along with its
  // status text.
  rows.MarkAddressConflicts(0, -1);
  EXPECT_EQ((std::vector<int>{drs_Usable, drs_Usable, drs_Usable, drs_InvalidID}), States(rows));
  EXPECT_EQ("", rows.CellText(1, dlc_Status));
}

}  // namespace
