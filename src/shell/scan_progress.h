#pragma once
// What the scanning progress window shows while a network is scanned: a label with the address
// being asked and what came of it, and a map with one three-character cell per polling address
// ("__" not yet answered, "xx" nothing or nothing supported, the two-digit address for a found
// instrument).
#include <string>
#include <vector>

#include "network/hart_network_types.h"

class TScanProgress {
public:
  // Every cell back to "__", for addresses 0..maxAddress.
  void Init(int maxAddress);
  // An address was asked, or answered as `kind`.
  void Progress(int address, TFoundTypes kind);

  const std::vector<std::string>& Cells() const { return cells_; }
  // The cells joined in one line, one blank after each.
  std::string MapText() const;
  const std::string& Label() const { return label_; }
  int Position() const { return position_; }
  TFoundTypes LastKind() const { return kind_; }
  int Maximum() const { return static_cast<int>(cells_.size()) - 1; }

  static std::string LabelFor(int address, TFoundTypes kind);

private:
  std::vector<std::string> cells_;
  std::string label_;
  int position_ = 0;
  TFoundTypes kind_ = f_searching;
};
