#pragma once
// One step of a command batch. Every function is bound to the instrument object that holds the
// batch; all iteration state lives in that object.
#include <cstdint>
#include <functional>

// Builds the item's request in the instrument's outgoing buffer.
using TQueryFnc = std::function<bool()>;
// Repeating item: advances the iteration after an answered request; kBatchIndexDone ends it.
using TIndexFnc = std::function<std::uint8_t()>;
// Control item: kBatchStop, kBatchGoOn or kBatchSkipNext.
using TControlAndAnswerFnc = std::function<std::uint8_t()>;

constexpr std::uint8_t kBatchIndexDone = 255;
constexpr std::uint8_t kBatchStop = 0;
constexpr std::uint8_t kBatchGoOn = 1;
constexpr std::uint8_t kBatchSkipNext = 2;

struct TBatchListItem {
  TQueryFnc QueryFnc;
  TIndexFnc IndexFnc;
  TControlAndAnswerFnc ControlAndAnswerFnc;
  TControlAndAnswerFnc SeparatorCFnc;  // kept for descendants; never run

  bool IsControl() const { return !QueryFnc && static_cast<bool>(ControlAndAnswerFnc); }
  bool IsRepeating() const { return QueryFnc && IndexFnc; }
};
