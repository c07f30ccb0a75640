/*
 * Tests TParameterItem, a single parameter with a number, a typed value and its limits, a
 * confirmed history, display texts, digit-wise access and access levels, together with the way it
 * reports changes. Listeners reach an item in three ways: its own On… callbacks, registered
 * TParamEventsLink objects and a spec change hook. The Limited fixture logs the first two into one
 * list so their order can be checked. Values are floats, except that string4 items pack up to four
 * characters into the float's bits and string items hold free text only.
 */
#include "data/parameters/parameter_item.h"
#include "data/parameters/parameter_items.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

// One item has both a registered link and its own callbacks for limit breaches, and each of them
// logs a distinct text so the order in which they run is visible.
struct Limited : ::testing::Test {
  TParameterItem item;
  TParamEventsLink link;
  std::vector<std::string> events;

  void SetUp() override {
    link.OnValueTooBig = [&](TParameterItem&, float v, float max) {
      events.push_back("link big " + std::to_string(v) + "/" + std::to_string(max));
    };
    link.OnValueTooSmall = [&](TParameterItem&, float v, float min) {
      events.push_back("link small " + std::to_string(v) + "/" + std::to_string(min));
    };
    item.OnItemValueTooBig = [&](TParameterItem&, float, float) { events.push_back("own big"); };
    item.OnItemValueTooSmall = [&](TParameterItem&, float, float) { events.push_back("own small"); };
    item.RegisterLink(&link);
  }
  // Sets the bounds first and only then turns on both checks.
  void Limit(float min, float max) {
    item.SetMinValue(min);
    item.SetMaxValue(max);
    item.SetMinValueCheck(true);
    item.SetMaxValueCheck(true);
  }
};

}  // namespace

TEST(ParameterItem, NumberTextAndDisplayName) {
  TParameterItem item;
  // A fresh item has the number -1 and shows Pxx.
  EXPECT_EQ(-1, item.ParameterNumberID());
  EXPECT_EQ("Pxx", item.DisplayName());
  // Numbers are shown with at least two digits after P, and -1 gives an empty text.
  const std::pair<int, const char*> cases[] = {{7, "P07"}, {0, "P00"}, {123, "P123"}, {-1, ""}};
  for (auto [number, text] : cases) {
    item.SetParameterNumberID(number);
    EXPECT_EQ(text, item.NumStr()) << number;
  }
  // DisplayName stays Pxx here even though a number was set.
  EXPECT_EQ("Pxx", item.DisplayName());

  // A lower-case p is accepted, and the text is shown back as P12.
  item.SetNumStr("p12");
  EXPECT_EQ(12, item.ParameterNumberID());
  EXPECT_EQ("P12", item.NumStr());
  // Each refused text leaves the number at 12: a different letter, no digits, a sign, trailing
  // letters, or no P at all.
  for (const char* refused : {"X5", "P", "P-3", "P1a", "12"}) {
    item.SetNumStr(refused);
    EXPECT_EQ(12, item.ParameterNumberID()) << refused;
  }
  // An empty text clears the number back to -1.
  item.SetNumStr("");
  EXPECT_EQ(-1, item.ParameterNumberID());
  EXPECT_EQ("", item.NumStr());
}

TEST_F(Limited, InclusiveLimitsRefuseWithTheEventsAndKeepTheValue) {
  // The limits are inclusive: 100 is taken and 100.5 is refused.
  Limit(0, 100);
  EXPECT_TRUE(item.SetValue(100));
  EXPECT_FALSE(item.SetValue(100.5f));
  EXPECT_EQ(100, item.Value());
  // A refused assignment leaves Value and OldValue at the last accepted 100. The text uses a
  // decimal comma with three decimals.
  EXPECT_EQ(100, item.OldValue());
  EXPECT_EQ("100,000", item.ValueInStr());
  // The link's handler runs before the item's own handler and receives the refused value and the
  // bound it broke.
  EXPECT_EQ((std::vector<std::string>{"link big 100.500000/100.000000", "own big"}), events);
  // ThisValueIsPossibleAssignIn checks against the limits without raising any event, so the list
  // still holds only the two entries from before.
  EXPECT_TRUE(item.ThisValueIsPossibleAssignIn(0));
  EXPECT_FALSE(item.ThisValueIsPossibleAssignIn(-0.1f));
  EXPECT_EQ(2u, events.size()) << "the test has no side effects";
}

TEST_F(Limited, OneRefusedValueCanRaiseBothEvents) {
  // The minimum 10 lies above the maximum 5, so 7 is both over the maximum and under the minimum.
  Limit(10, 5);
  EXPECT_FALSE(item.SetValue(7));
  // The too-big check comes first and then the too-small check, and each reaches the link before
  // the item's own handler.
  EXPECT_EQ((std::vector<std::string>{"link big 7.000000/5.000000", "own big", "link small 7.000000/10.000000",
                                      "own small"}),
            events);
  // Raised also inside an update bracket.
  events.clear();
  item.BeginUpdate();
  // BeginUpdate does not hold back limit events: all four are logged before EndUpdate.
  item.SetValue(7);
  EXPECT_EQ(4u, events.size());
  item.EndUpdate();
}

TEST(ParameterItem, SameValueNotifiesOnlyTheFirstAssignmentAfterConfirmation) {
  TParameterItems items;
  // AddUsed gives an item that belongs to a collection.
  TParameterItem& item = items.AddUsed();
  int valueChanges = 0;
  item.OnItemValueChange = [&](TParameterItem&, float, float) { ++valueChanges; };
  item.SetValue(5);
  // ValueChangeOK confirms 5 and clears the changed flag.
  item.ValueChangeOK();
  EXPECT_FALSE(item.ValueChanged());
  valueChanges = 0;

  // Assigning the confirmed value again still counts once as a change. It fires OnItemValueChange
  // and sets ValueChanged, while ValueChangedAtLastAssign reports that the number itself did not
  // differ.
  EXPECT_TRUE(item.SetValue(5));
  EXPECT_EQ(1, valueChanges) << "re-reading an unchanged value marks it assigned";
  EXPECT_TRUE(item.ValueChanged());
  EXPECT_FALSE(item.ValueChangedAtLastAssign());
  // A further equal assignment fires nothing.
  EXPECT_TRUE(item.SetValue(5));
  EXPECT_EQ(1, valueChanges);
  // A real change fires again and keeps the previous value, 5, as OldValue.
  EXPECT_TRUE(item.SetValue(6));
  EXPECT_EQ(2, valueChanges);
  EXPECT_TRUE(item.ValueChangedAtLastAssign());
  EXPECT_EQ(5, item.OldValue());
}

TEST(ParameterItem, DisplayTexts) {
  TParameterItem item;
  // The default text uses a decimal comma and three decimals.
  EXPECT_EQ("0,000", item.ValueInStr());
  EXPECT_EQ("0,000", item.DefaultValueInStr());
  item.SetValue(1234.5f);
  // Thousands are grouped with a space.
  EXPECT_EQ("1 234,500", item.ValueInStr());
  // The decimal count is capped at 4, so asking for 9 gives 4, and -0.123456 rounds to -0,1235.
  item.SetValueDecimalNum(9);
  EXPECT_EQ(4, item.ValueDecimalNum());
  item.SetValue(-0.123456f);
  EXPECT_EQ("-0,1235", item.ValueInStr());
  item.SetValueDecimalNum(1);
  EXPECT_EQ("-0,1", item.ValueInStr()) << "the text follows the precision";

  // An integer item shows four zero-padded digits. The default 12.9 is truncated to 0012, not
  // rounded.
  item.SetValueType(t_pvalue_integer);
  item.SetValue(7);
  EXPECT_EQ("0007", item.ValueInStr());
  item.SetDefaultValue(12.9f);
  EXPECT_EQ("0012", item.DefaultValueInStr());
}

TEST(ParameterItem, DigitReads) {
  TParameterItem item;
  item.SetValue(1234);
  // Each code's decimal digits mark which positions of the integer value are read, with position 1
  // the units. For 1234, code 11 picks units and tens and gives 34, code 1100 picks thousands and
  // hundreds and gives 12, and codes 0 and 1111 return the whole number.
  const std::pair<int, int> cases[] = {{0, 1234},  {1, 4},      {2, 3},      {3, 2},      {4, 1},   {11, 34},
                                       {110, 23}, {111, 234}, {1100, 12}, {1110, 123}, {1111, 1234}};
  for (auto [code, expected] : cases) {
    int value = -5;
    EXPECT_TRUE(item.GetValueATDigit(code, value)) << code;
    EXPECT_EQ(expected, value) << code;
  }
  // The codes 5, 9999, 12 and -1 are not accepted here: each returns false and sets the out value
  // to -1.
  for (int code : {5, 9999, 12, -1}) {
    int value = 0;
    EXPECT_FALSE(item.GetValueATDigit(code, value)) << code;
    EXPECT_EQ(-1, value);
  }
  // The fraction is dropped before digits are read, so 7.9 reads as 7.
  item.SetValue(7.9f);
  int value = 0;
  EXPECT_TRUE(item.GetValueATDigit(11, value));
  EXPECT_EQ(7, value);
}

TEST(ParameterItem, DigitWrites) {
  struct Case {
    int code;
    float value;
    bool accepted;
    float result;
  };
  // Each case starts from 1234. Single digits and the two-digit fields 11 and 1100 can be written.
  // Code 0 replaces the whole value, and 1111 replaces it truncated to an integer. For example, 56
  // at 1100 gives 5634, and 0 there gives 34. Fields 110, 111 and 1110, negative or too-wide
  // values, and code 7 are refused and leave 1234.
  const Case cases[] = {
      {11, 7, true, 1207},       {1100, 56, true, 5634},   {3, 9, true, 1934},      {1, 0, true, 1230},
      {11, 56, true, 1256},      {1100, 0, true, 34},      {0, 77.5f, true, 77.5f}, {1111, 12.9f, true, 12},
      {4, 9.7f, true, 9234},     {110, 1, false, 1234},    {111, 1, false, 1234},   {1110, 1, false, 1234},
      {2, -1, false, 1234},      {4, 100, false, 1234},    {1, 10, false, 1234},    {7, 1, false, 1234},
  };
  for (const Case& c : cases) {
    TParameterItem item;
    item.SetValue(1234);
    EXPECT_EQ(c.accepted, item.SetValueATDigit(c.code, c.value)) << c.code << " " << c.value;
    EXPECT_EQ(c.result, item.Value()) << c.code << " " << c.value;
  }
}

TEST(ParameterItem, SingleAndTwoDigitWritesRefuseImpossiblePositions) {
  TParameterItem item;
  item.SetValue(1234);
  // This three-argument form takes the digit first and then the position. The last flag asks for a
  // two-digit field that reaches one position lower.
  EXPECT_FALSE(item.SetValueATDigit(7, 1, true)) << "a two-digit field at position 1 would reach position 0";
  EXPECT_FALSE(item.SetValueATDigit(-1, 2, false)) << "negative digit";
  EXPECT_FALSE(item.SetValueATDigit(5, 0, false));
  EXPECT_FALSE(item.SetValueATDigit(5, 5, false));
  EXPECT_EQ(1234, item.Value());
  // A two-digit 07 at positions 4 and 3 turns 1234 into 0734, that is 734.
  EXPECT_TRUE(item.SetValueATDigit(7, 4, true));
  EXPECT_EQ(734, item.Value());

  item.SetMaxValue(1110);
  item.SetMaxValueCheck(true);
  // Writing 9 at position 4 would give 9734, which is above the maximum 1110, so it is refused.
  EXPECT_FALSE(item.SetValueATDigit(4, 9)) << "limits apply to digit writes";
  EXPECT_EQ(734, item.Value());

  item.SetMaxValueCheck(false);
  item.SetValue(-5);
  // While the current value is negative, digit writes are refused.
  EXPECT_FALSE(item.SetValueATDigit(1, 3)) << "negative current value";
  item.SetValue(70000);
  // 70000 mod 65536 is 4464, and replacing its units digit with 9 gives 4469.
  EXPECT_TRUE(item.SetValueATDigit(1, 9));
  EXPECT_EQ(4469, item.Value()) << "digits of the value modulo 65536";
}

TEST(ParameterItem, PackedFourCharacterText) {
  TParameterItem item;
  int valueChanges = 0;
  item.OnItemValueChange = [&](TParameterItem&, float, float) { ++valueChanges; };
  // A string4 item holds at most four characters packed into the float's bits, and it starts with
  // an empty text.
  item.SetValueType(t_pvalue_string4);
  EXPECT_EQ(4, item.ValueInStrMaxLength());
  EXPECT_EQ("", item.ValueInStr());
  // Longer text is cut to four characters. The next check compares the bits of the stored float
  // with the packed characters.
  item.SetValueInStr("ABCDE");
  EXPECT_EQ("ABCD", item.ValueInStr());
  EXPECT_EQ(0x44434241u, std::bit_cast<std::uint32_t>(item.Value()));
  // Writing the same text again still notifies, so two writes give two notifications.
  item.SetValueInStr("ABCD");
  EXPECT_EQ(2, valueChanges) << "every text write notifies";
  item.SetValueInStr("AB");
  EXPECT_EQ("AB", item.ValueInStr());
  // A numeric limit refuses a number but doesn't touch the stored text.
  item.SetMaxValue(1);
  item.SetMaxValueCheck(true);
  EXPECT_FALSE(item.SetValue(2));
  EXPECT_EQ("AB", item.ValueInStr()) << "a refused number leaves the packed text";
  // A text whose last byte has the high bit set packs into a negative real: still a text.
  EXPECT_TRUE(item.SetValueATDigit(9999, TParameterItem::PackString4("\xC3\xA9\xC3\xA9")));
  EXPECT_EQ("\xC3\xA9\xC3\xA9", item.ValueInStr());

  // A plain item written through code 9999 with a packed value becomes a string4 item holding that
  // text.
  TParameterItem number;
  EXPECT_TRUE(number.SetValueATDigit(9999, TParameterItem::PackString4("XY")));
  EXPECT_EQ(t_pvalue_string4, number.ValueType());
  EXPECT_EQ("XY", number.ValueInStr());
  // A numeric assignment turns the item back into a single real, shown with three decimals.
  EXPECT_TRUE(number.SetValue(5));
  EXPECT_EQ(t_pvalue_single, number.ValueType()) << "a numeric assignment makes it a real again";
  EXPECT_EQ("5,000", number.ValueInStr());
}

TEST(ParameterItem, FreeTextItemsTakeOnlyText) {
  TParameterItem item;
  // A string item refuses every numeric path: SetValue, the limit check and the 9999 digit write.
  item.SetValueType(t_pvalue_string);
  EXPECT_FALSE(item.SetValue(1));
  EXPECT_FALSE(item.ThisValueIsPossibleAssignIn(0));
  EXPECT_FALSE(item.SetValueATDigit(9999, 1));
  // The text is cut to the maximum length, and lowering the maximum later cuts the stored text
  // too. The default text is cut the same way when the item is reset to it.
  item.SetValueInStrMaxLength(5);
  item.SetValueInStr("Tank 12 north");
  EXPECT_EQ("Tank ", item.ValueInStr());
  item.SetValueInStrMaxLength(2);
  EXPECT_EQ("Ta", item.ValueInStr());
  item.SetDefaultValueInStr("def");
  item.ResetValueDefault();
  EXPECT_EQ("de", item.ValueInStr());

  // On a numeric item the text setters have no effect, and both texts stay 0,000.
  TParameterItem numeric;
  numeric.SetValueInStr("12");
  numeric.SetDefaultValueInStr("x");
  EXPECT_EQ("0,000", numeric.ValueInStr());
  EXPECT_EQ("0,000", numeric.DefaultValueInStr());
}

TEST(ParameterItem, ConfirmResetAndRollBack) {
  TParameterItem item;
  // Two confirmations build a history: LastValue is the latest confirmed value and BeforeLastValue
  // is the one before it.
  item.SetDefaultValue(3);
  item.SetValue(10);
  item.ValueChangeOK();
  item.SetValue(20);
  item.ValueChangeOK();
  EXPECT_EQ(20, item.LastValue());
  EXPECT_EQ(10, item.BeforeLastValue());
  item.SetValue(30);
  item.SetStatus("Busy");
  // Rolling back restores 20, clears the changed flag and empties the status.
  item.ResetValueToLastOkValue();
  EXPECT_EQ(20, item.Value());
  EXPECT_FALSE(item.ValueChanged());
  EXPECT_EQ("", item.Status());
  item.ResetValueDefault();
  EXPECT_EQ(3, item.Value());
  item.SetChecked(true);
  // Confirms the default 3 as the last value and unchecks the item in one call.
  item.ValueChangeOKAndClearCheckedState();
  EXPECT_FALSE(item.Checked());
  EXPECT_EQ(3, item.LastValue());

  TParameterItem text4;
  text4.SetValueType(t_pvalue_string4);
  // A string4 default is given as a packed value and comes back as text.
  text4.SetDefaultValue(TParameterItem::PackString4("OK"));
  text4.ResetValueDefault();
  EXPECT_EQ("OK", text4.ValueInStr());
}

TEST(ParameterItem, SecurityLevelsAndAccess) {
  TParameterItem item;
  // Level 143 marks the item read-only. Clearing read-only leaves 0x0F, so the flag accounts for
  // the 128 in 143 = 128 + 15, and setting it again restores 143.
  item.SetSecurityLevel(143);
  EXPECT_TRUE(item.ReadOnlyParameter());
  item.SetReadOnlyParameter(false);
  EXPECT_EQ(0x0F, item.SecurityLevel());
  item.SetReadOnlyParameter(true);
  EXPECT_EQ(143, item.SecurityLevel());

  // Each case sets an item's level and asks whether a user with the given level may see the item
  // and may edit it.
  struct Case {
    int level, user;
    bool visible, editable;
  };
  const Case cases[] = {
      {0, 0, true, true},       {143, 17, true, false},   {127, 17, true, true},   {79, 17, true, false},
      {79, 0x44, true, true},   {8, 17, false, false},    {8, 0x08, true, true},   {204, 0x4C, true, false},
      {110, 17, false, false},  {110, 0x22, true, true},  {76, 0x01, false, false},
  };
  for (const Case& c : cases) {
    item.SetSecurityLevel(static_cast<std::uint8_t>(c.level));
    EXPECT_EQ(c.visible, item.IsVisibleMe(static_cast<std::uint8_t>(c.user))) << c.level << "/" << c.user;
    EXPECT_EQ(c.editable, item.IsEditableMe(static_cast<std::uint8_t>(c.user))) << c.level << "/" << c.user;
  }
}

TEST(ParameterItem, UpdateBracketHoldsBackListenersButNotTheCollectionHook) {
  // Nested BeginUpdate/EndUpdate calls are counted. Link and own notifications wait until the
  // outermost EndUpdate, while the spec change hook fires at once with updating true, and then
  // once more at the end with pChangedAll and false.
  TParameterItem item;
  std::vector<std::string> calls;
  std::vector<std::pair<TParamChangedState, bool>> hook;
  item.SetSpecChangeHook([&](TParameterItem&, int, bool updating, TParamChangedState kind) {
    hook.push_back({kind, updating});
  });
  TParamEventsLink first, second;
  first.OnChanged = [&](TParameterItem&, int) { calls.push_back("first"); };
  first.OnValueChange = [&](TParameterItem&, float v, float old) {
    calls.push_back("first value " + std::to_string(int(v)) + " " + std::to_string(int(old)));
  };
  // The second link unregisters itself from inside its own callback. The round still reaches the
  // item's own handler, and later changes no longer call it.
  second.OnChanged = [&](TParameterItem& it, int) {
    calls.push_back("second");
    it.UnRegisterLink(&second);
  };
  item.OnItemChanged = [&](TParameterItem&, int) { calls.push_back("own"); };
  item.RegisterLink(&first);
  item.RegisterLink(&second);
  // Registering first a second time doesn't make it run twice.
  item.RegisterLink(&first);

  item.BeginUpdate();
  item.BeginUpdate();
  item.SetName("Damping");
  item.SetValue(4);
  item.EndUpdate();
  EXPECT_TRUE(calls.empty());
  item.EndUpdate();
  // A surplus EndUpdate fires nothing further.
  item.EndUpdate();  // never below zero
  // Each listener runs once for the whole bracket: first's change and value events, then second,
  // then the item's own callback.
  EXPECT_EQ((std::vector<std::string>{"first", "first value 4 0", "second", "own"}), calls);
  EXPECT_EQ((std::vector<std::pair<TParamChangedState, bool>>{
                {pChangedName, true}, {pChangedValue, true}, {pChangedAll, false}}),
            hook);

  calls.clear();
  // Setting the same name is silent. Across the two setters that follow, each remaining listener
  // gets one OnChanged.
  item.SetName("Damping");  // unchanged: silent
  item.SetMaxValueCheck(true);
  item.SetStatus("OK");
  EXPECT_EQ((std::vector<std::string>{"first", "own"}), calls) << "the second link left while being called";
}
