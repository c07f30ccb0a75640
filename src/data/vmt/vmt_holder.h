#pragma once
// The linearisation table ("VMT") of one instrument: level/volume (or mass) pairs in order.
// The device protocol fills it pair by pair and writes it back, the table windows edit and check
// it, the table file saves and loads it.
#include "data/vmt/item_table_holder.h"
#include "data/vmt/vmt_item.h"

#include <cstdint>
#include <functional>
#include <string>

// Result of the table check (stored by position: keep the order).
enum TTableCheckError {
  tce_NoError,
  tce_TableIsEmpty,
  tce_TableItemsIsAllZero,
  tce_TableInputFieldsNotMonotonIncrescen,
  tce_TableOutputFieldsNotMonotonIncrescen,
  tce_TableFirstItemIsZero,
  tce_TableIsWrongErrorNotDefined
};

// A listener's link to a table; the listener owns it and unregisters it before it goes.
struct TVMTHolderEventsLink : TItemTableEventsLink<TVMTHolder, TVMTItem> {};

class TVMTHolder : public TItemTableHolder<TVMTHolder, TVMTItem, TVMTHolderEventsLink> {
public:
  using TTableCheckEvent =
      std::function<void(TVMTHolder* sender, bool& result, TTableCheckError& error, TVMTItem*& wrongItem)>;

  TVMTHolder() = default;
  // The instruments' tables: at most `tableMaxSize` pairs, empty, with the given units.
  TVMTHolder(int tableMaxSize, const std::string& inputDim, const std::string& outputDim);

  // --- units: reading them from a non-empty table takes the first pair's ---
  std::string InputDimStr() const;
  uint8_t InputDimCode() const;
  std::string OutputDimStr() const;
  uint8_t OutputDimCode() const;
  // These set the table's unit and that of every pair.
  void SetInputDimStr(const std::string& text);
  void SetInputDimCode(uint8_t code);
  void SetOutputDimStr(const std::string& text);
  void SetOutputDimCode(uint8_t code);
  void SetInputAndOutputDimUnit(const std::string& inputText, uint8_t inputCode, const std::string& outputText,
                                uint8_t outputCode);
  void SetInputAndOutputDimUnit(const std::string& inputText, const std::string& outputText);
  void SetInputAndOutputDimUnit(uint8_t inputCode, uint8_t outputCode);

  const TDateTimeParts& LastValuesChanged() const { return FValuesChangedTimeStamp; }
  bool AutoRemoveEmptyItemsBeforeCheck() const { return FAutoRemoveEmptyItemsBeforeCheck; }
  void SetAutoRemoveEmptyItemsBeforeCheck(bool on) { FAutoRemoveEmptyItemsBeforeCheck = on; }

  // --- filled pairs: the values, the table's units, the status, marked valid ---
  TVMTItem* AddNewItem(float input, float output, const std::string& status);
  TVMTItem* InsertNewItem(int index, float input, float output, const std::string& status);
  bool AddNewItemIsSuccess(float input, float output, const std::string& status) {
    return AddNewItem(input, output, status) != nullptr;
  }
  bool InsertNewItemIsSuccess(int index, float input, float output, const std::string& status) {
    return InsertNewItem(index, input, output, status) != nullptr;
  }
  bool UpdateItem(int index, float input, const std::string& inputDim, uint8_t inputCode, float output,
                  const std::string& outputDim, uint8_t outputCode, const std::string& status);
  // As above with the table's unit codes.
  bool UpdateItem(int index, float input, const std::string& inputDim, float output, const std::string& outputDim,
                  const std::string& status);

  // The first pair holding the largest value; null for an empty table.
  TVMTItem* GetItemWhereMaxInputValue() const;
  TVMTItem* GetItemWhereMaxOutputValue() const;

  // Checks that the table can be used: inputs and outputs strictly increasing and at least one
  // pair with both values non-zero. `error` is preset by the caller; a failing check sets it.
  // With `selectWrongItem` the first offending pair becomes the only selected one.
  bool TableCheckIsOk(TTableCheckError& error, bool selectWrongItem);
  bool TableCheckIsOk(bool selectWrongItem);

  // Copies limit, pairs, units, time stamps, valid flag and unit mode.
  void Assign(const TVMTHolder& source);

  // One answer of the instrument to a pair read (or write): the table takes the size the
  // instrument reports and becomes valid; pair `pairNumber` (1-based) takes the values.
  // False when the pair is outside the table (the limit may be below the reported size).
  bool StoreDevicePair(int reportedSize, int pairNumber, const std::string& status, const std::string& inputDim,
                       uint8_t inputCode, float input, const std::string& outputDim, uint8_t outputCode, float output);

  TTableCheckEvent OnTableCheckIsOk;

private:
  friend class TVMTItem;
  // A pair tells its table what changed.
  void ItemChanged(TVMTItem* item, TVMTItemChangedList kind);
  // A selection change inside a pair's own bracket.
  void ItemSelected(TVMTItem* item) { RaiseItemSelected(item); }
  void FillNewItem(TVMTItem* item, float input, float output, const std::string& status,
                   const std::string& inputDim, uint8_t inputCode, const std::string& outputDim, uint8_t outputCode);

  std::string FInputDimStr, FOutputDimStr;
  uint8_t FInputDimCode = 0, FOutputDimCode = 0;
  TDateTimeParts FValuesChangedTimeStamp;
  bool FAutoRemoveEmptyItemsBeforeCheck = true;
};
