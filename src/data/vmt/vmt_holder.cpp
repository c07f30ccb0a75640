/*
 * Implements the table of input/output pairs: table-wide units, filling and refilling pairs,
 * finding maxima, the usability check and storing answers from the instrument. Unit setters write
 * the holder's own field, then push the value into each pair inside one BeginUpdate/EndUpdate
 * bracket. Pairs report back through ItemChanged, which adopts their time stamps and, outside a
 * holder bracket, their units. While pairs exist the unit getters read the first pair, so the
 * holder's own fields decide only for an empty table. OnTableCheckIsOk can alter a check's verdict
 * before the offending pair is selected.
 */
#include "data/vmt/vmt_holder.h"

TVMTHolder::TVMTHolder(int tableMaxSize, const std::string& inputDim, const std::string& outputDim)
    : FInputDimStr(inputDim), FOutputDimStr(outputDim) {
  FTableMaxSize = tableMaxSize;
}

// With pairs present the first pair's unit wins over the holder field: a holder set to "mm" whose
// first pair holds "m" reports "m".
std::string TVMTHolder::InputDimStr() const { return FItems.empty() ? FInputDimStr : FItems.front()->InputDimStr(); }
uint8_t TVMTHolder::InputDimCode() const { return FItems.empty() ? FInputDimCode : FItems.front()->InputDimCode(); }
std::string TVMTHolder::OutputDimStr() const { return FItems.empty() ? FOutputDimStr : FItems.front()->OutputDimStr(); }
uint8_t TVMTHolder::OutputDimCode() const { return FItems.empty() ? FOutputDimCode : FItems.front()->OutputDimCode(); }

void TVMTHolder::SetInputDimStr(const std::string& text) {
  FInputDimStr = text;
  BeginUpdate();
  for (auto& item : FItems) item->SetInputDimStr(text);
  EndUpdate();
}

void TVMTHolder::SetInputDimCode(uint8_t code) {
  FInputDimCode = code;
  if (FAutoUnitByUnitCodeOn) FInputDimStr = UnitTextOf(code);
  BeginUpdate();
  for (auto& item : FItems) item->SetInputDimCode(code);
  EndUpdate();
}

void TVMTHolder::SetOutputDimStr(const std::string& text) {
  FOutputDimStr = text;
  BeginUpdate();
  for (auto& item : FItems) item->SetOutputDimStr(text);
  EndUpdate();
}

void TVMTHolder::SetOutputDimCode(uint8_t code) {
  FOutputDimCode = code;
  if (FAutoUnitByUnitCodeOn) FOutputDimStr = UnitTextOf(code);
  BeginUpdate();
  for (auto& item : FItems) item->SetOutputDimCode(code);
  EndUpdate();
}

// Sets the holder fields directly rather than through the single-field setters, and hands each
// pair text and code in one call; in unit-code mode a pair ignores the text and derives its own
// from the code.
void TVMTHolder::SetInputAndOutputDimUnit(const std::string& inputText, uint8_t inputCode,
                                          const std::string& outputText, uint8_t outputCode) {
  BeginUpdate();
  FInputDimCode = inputCode;
  FOutputDimCode = outputCode;
  FInputDimStr = FAutoUnitByUnitCodeOn ? UnitTextOf(inputCode) : inputText;
  FOutputDimStr = FAutoUnitByUnitCodeOn ? UnitTextOf(outputCode) : outputText;
  for (auto& item : FItems) {
    item->SetInputDimUnit(inputText, inputCode);
    item->SetOutputDimUnit(outputText, outputCode);
  }
  EndUpdate();
}

void TVMTHolder::SetInputAndOutputDimUnit(const std::string& inputText, const std::string& outputText) {
  BeginUpdate();
  SetInputDimStr(inputText);
  SetOutputDimStr(outputText);
  EndUpdate();
}

void TVMTHolder::SetInputAndOutputDimUnit(uint8_t inputCode, uint8_t outputCode) {
  BeginUpdate();
  SetInputDimCode(inputCode);
  SetOutputDimCode(outputCode);
  EndUpdate();
}

// All writes happen inside the pair's own bracket, so the holder hears one vmcAll at EndUpdate
// instead of a notice per field. The explicit SetValueOkValid(true) is needed because the value
// setters mark the pair valid only when a value really changes, e.g. a cleared pair given 0 and 0.
void TVMTHolder::FillNewItem(TVMTItem* item, float input, float output, const std::string& status,
                             const std::string& inputDim, uint8_t inputCode, const std::string& outputDim,
                             uint8_t outputCode) {
  item->BeginUpdate();
  item->SetInputValue(input);
  item->SetOutputValue(output);
  item->SetInputDimUnit(inputDim, inputCode);
  item->SetOutputDimUnit(outputDim, outputCode);
  item->SetStatus(status);
  item->SetValueOkValid(true);
  item->EndUpdate();
}

TVMTItem* TVMTHolder::AddNewItem(float input, float output, const std::string& status) {
  // The table's units are taken before the new pair becomes the first one.
  const std::string inputDim = InputDimStr(), outputDim = OutputDimStr();
  const uint8_t inputCode = InputDimCode(), outputCode = OutputDimCode();
  TVMTItem* item = Add();
  if (item) FillNewItem(item, input, output, status, inputDim, inputCode, outputDim, outputCode);
  return item;
}

TVMTItem* TVMTHolder::InsertNewItem(int index, float input, float output, const std::string& status) {
  // Captured before Insert for the same reason as in AddNewItem: inserting at index 0 would
  // otherwise make the blank pair's units the table's.
  const std::string inputDim = InputDimStr(), outputDim = OutputDimStr();
  const uint8_t inputCode = InputDimCode(), outputCode = OutputDimCode();
  TVMTItem* item = Insert(index);
  if (item) FillNewItem(item, input, output, status, inputDim, inputCode, outputDim, outputCode);
  return item;
}

bool TVMTHolder::UpdateItem(int index, float input, const std::string& inputDim, uint8_t inputCode, float output,
                            const std::string& outputDim, uint8_t outputCode, const std::string& status) {
  TVMTItem* item = Items(index);
  if (!item) return false;
  FillNewItem(item, input, output, status, inputDim, inputCode, outputDim, outputCode);
  return true;
}

bool TVMTHolder::UpdateItem(int index, float input, const std::string& inputDim, float output,
                            const std::string& outputDim, const std::string& status) {
  // The codes come from InputDimCode()/OutputDimCode(), i.e. the first pair's codes when the table
  // has pairs, so updating pair 0 keeps its own codes.
  return UpdateItem(index, input, inputDim, InputDimCode(), output, outputDim, OutputDimCode(), status);
}

// The strict comparison keeps the earliest of equal maxima: inputs 2, 7, 7 give the pair at index
// 1.
TVMTItem* TVMTHolder::GetItemWhereMaxInputValue() const {
  TVMTItem* best = nullptr;
  for (const auto& item : FItems)
    if (!best || item->InputValue() > best->InputValue()) best = item.get();
  return best;
}

TVMTItem* TVMTHolder::GetItemWhereMaxOutputValue() const {
  TVMTItem* best = nullptr;
  for (const auto& item : FItems)
    if (!best || item->OutputValue() > best->OutputValue()) best = item.get();
  return best;
}

bool TVMTHolder::TableCheckIsOk(TTableCheckError& error, bool selectWrongItem) {
  if (FAutoRemoveEmptyItemsBeforeCheck) DelEmptyItems();
  bool result = false;
  TVMTItem* wrong = nullptr;
  const int size = GetTableSize();
  if (size == 0) {
    error = tce_TableIsEmpty;
  } else if (size == 1) {
    // One pair cannot describe a conversion. Its own finding is named when there is one;
    // otherwise the failure is still reported as such, never as "no error".
    wrong = Items(0);
    error = (wrong->InputValue() == 0 && wrong->OutputValue() != 0) ? tce_TableItemsIsAllZero
                                                                      : tce_TableIsWrongErrorNotDefined;
  } else {
    // Adjacent pairs are compared and the scan stops at the first fault, blaming the later pair of
    // the two: inputs 0, 10, 10 fail at i = 1 with the pair at index 2. Inputs are tested first,
    // so a step failing in both columns reports the input error.
    for (int i = 0; i + 1 < size && !wrong; ++i) {
      const TVMTItem& a = *Items(i);
      const TVMTItem& b = *Items(i + 1);
      // The negated comparison also fails a NaN value, for which every comparison is false.
      if (!(b.InputValue() > a.InputValue())) {
        error = tce_TableInputFieldsNotMonotonIncrescen;
        wrong = Items(i + 1);
      } else if (!(b.OutputValue() > a.OutputValue())) {
        error = tce_TableOutputFieldsNotMonotonIncrescen;
        wrong = Items(i + 1);
      }
    }
    if (!wrong) {
      bool anyPairFilled = false;
      // Strictly increasing columns allow at most one zero input and one zero output, yet they can
      // sit in different pairs: inputs 0, 1 with outputs -1, 0 pass the scan but fill no pair.
      for (const auto& item : FItems) anyPairFilled |= item->InputValue() != 0 && item->OutputValue() != 0;
      if (anyPairFilled) {
        error = tce_NoError;
        result = true;
      } else {
        error = tce_TableItemsIsAllZero;
        wrong = Items(0);
      }
    }
  }
  // The handler gets the verdict, the error and the offending pair by reference and may change
  // them; the selection below uses whatever it leaves.
  if (OnTableCheckIsOk) OnTableCheckIsOk(this, result, error, wrong);
  if ((!result || error != tce_NoError) && wrong && selectWrongItem && IndexOf(wrong) >= 0) {
    BeginUpdate();
    DeSelectAll();
    wrong->SetSelected(true);
    EndUpdate();
  }
  return result;
}

bool TVMTHolder::TableCheckIsOk(bool selectWrongItem) {
  TTableCheckError error = tce_NoError;
  return TableCheckIsOk(error, selectWrongItem);
}

void TVMTHolder::Assign(const TVMTHolder& source) {
  if (&source == this) return;
  BeginUpdate();
  AssignTable(source);
  FInputDimStr = source.FInputDimStr;
  FInputDimCode = source.FInputDimCode;
  FOutputDimStr = source.FOutputDimStr;
  FOutputDimCode = source.FOutputDimCode;
  FChangedTimeStamp = source.FChangedTimeStamp;
  FValuesChangedTimeStamp = source.FValuesChangedTimeStamp;
  FValid = source.FValid;
  EndUpdate();
}

bool TVMTHolder::StoreDevicePair(int reportedSize, int pairNumber, const std::string& status,
                                 const std::string& inputDim, uint8_t inputCode, float input,
                                 const std::string& outputDim, uint8_t outputCode, float output) {
  // Resizing comes first so that the named pair exists; pair 1 is Items(0). A pairNumber the table
  // cannot hold finds no pair and returns false after size and valid state were already set.
  SetTableSize(reportedSize);
  SetValidState(true);
  TVMTItem* item = Items(pairNumber - 1);
  if (!item) return false;
  item->BeginUpdate();
  item->SetStatus(status);
  item->SetInputDimUnit(inputDim, inputCode);
  item->SetInputValue(input);
  item->SetOutputDimUnit(outputDim, outputCode);
  item->SetOutputValue(output);
  item->SetValueOkValid(true);
  item->EndUpdate();
  return true;
}

void TVMTHolder::ItemChanged(TVMTItem* item, TVMTItemChangedList kind) {
  FChangedTimeStamp = item->LastChangedTime();
  FValuesChangedTimeStamp = item->LastValueChangedTime();
  // Units are adopted only outside a holder bracket, so a holder-wide unit change passing through
  // the pairs is not overwritten by them one at a time.
  if (!UpdateInProgress()) {
    if (kind == vmcAll || kind == vmcInputDim) {
      FInputDimStr = item->InputDimStr();
      FInputDimCode = item->InputDimCode();
    }
    if (kind == vmcAll || kind == vmcOutputDim) {
      FOutputDimStr = item->OutputDimStr();
      FOutputDimCode = item->OutputDimCode();
    }
  }
  if (kind == vmcSelectedState) RaiseItemSelected(item);
  RaiseItemChanged(item);
}
