/*
 * Holds the state behind the scan window: one cell per address, the label, the last address and
 * the last kind. Init has to come first, because it sizes the cells. Progress then updates the
 * label and position for any address, but changes a cell only within 0..maxAddress.
 */
#include "shell/scan_progress.h"

#include "core/format.h"

void TScanProgress::Init(int maxAddress) {
  // A maxAddress of 15 gives 16 cells. A negative one gives none, and Maximum() is then -1.
  cells_.assign(maxAddress < 0 ? 0 : maxAddress + 1, "__");
  position_ = 0;
  kind_ = f_searching;
  label_ = LabelFor(0, f_searching);
}

std::string TScanProgress::LabelFor(int address, TFoundTypes kind) {
  static const char* const kTexts[] = {"",         "Device found",      "Device Not found",
                                       "not found, go to next", "found, go to next", "Device found, not supported"};
  std::string label = "Detecting...  Short address: " + std::to_string(address);
  // The suffix is picked by using the kind's value as an index into kTexts. Kinds past
  // f_found_but_not_supported get none.
  if (kind != f_searching && kind <= f_found_but_not_supported) label += std::string(", ") + kTexts[kind];
  return label;
}

void TScanProgress::Progress(int address, TFoundTypes kind) {
  label_ = LabelFor(address, kind);
  position_ = address;
  kind_ = kind;
  if (address < 0 || address >= static_cast<int>(cells_.size())) return;
  switch (kind) {
    case f_found:
    case f_found_searching_next:
      // A device found at address 5 shows "05".
      cells_[address] = Format("%0.2d", {address});
      break;
    case f_notfound:
    case f_notfound_searching_next:
    case f_found_but_not_supported:
      cells_[address] = "xx";
      break;
    default:
      break;
  }
}

std::string TScanProgress::MapText() const {
  std::string text;
  for (const std::string& cell : cells_) text += cell + " ";
  return text;
}
