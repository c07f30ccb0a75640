#pragma once
// Walks an instrument's batch for a single run, one transaction at a time. The network owns the
// transactions (sending, answers, retries, messages); this class decides which request comes
// next:
//  - Start() begins at item 0, Next() follows an accepted answer;
//  - both evaluate control items on the way (stop / go on / skip the next item) and leave the
//    next request in the instrument's outgoing buffer when the result is brs_Send;
//  - a repeating item is asked for its next index after each accepted answer and stays current
//    until it reports kBatchIndexDone;
//  - the outgoing buffer is emptied before each builder runs, so a previous request is never sent
//    again by mistake: a builder that reports false ends the run with brs_EndError; one that
//    reports true without building (nothing left to do) moves on to the next item.
#include <cstdint>

class THART_Generic;

enum TBatchRunStep : std::uint8_t {
  brs_Send,      // the request is in the instrument's outgoing buffer
  brs_End,       // the run is complete (or a control item stopped it)
  brs_EndError,  // an item could not build its request
};

class TBatchRun {
public:
  explicit TBatchRun(THART_Generic& device) : FDevice(device) {}

  TBatchRunStep Start();
  TBatchRunStep Next();

  // Index of the current item (-1 before Start and after the end).
  int CurrentItem() const { return FCurrent; }
  // Items of the run for the progress display: the list's count, plus one for every repeat, plus
  // what the caller adds (the maker's parameter runs add the selected parameters).
  int ItemCount() const { return FItemCount; }
  void AddToItemCount(int n) { FItemCount += n; }
  // Answers accepted so far.
  int DoneCount() const { return FDone; }
  // The last step ended the run because a control item returned kBatchStop.
  bool StoppedByControl() const { return FStoppedByControl; }

private:
  // Evaluates control items from FCurrent on and builds the request of the item reached.
  TBatchRunStep Enter();
  TBatchRunStep Build();
  TBatchRunStep Finish(TBatchRunStep step);

  THART_Generic& FDevice;
  int FCurrent = -1;
  int FItemCount = 0;
  int FDone = 0;
  bool FStoppedByControl = false;
};
