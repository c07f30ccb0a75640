/*
 * Steps through the instrument's batch list by index. Start and Next both go to Enter, which skips
 * items and evaluates control items until it reaches an item that builds a request. Finish sets
 * the index to -1, after which Next only returns brs_End.
 */
#include "hart/batch_run.h"

#include "hart/hart_generic.h"

TBatchRunStep TBatchRun::Start() {
  FCurrent = 0;
  FItemCount = FDevice.GetBatchCount();
  FDone = 0;
  FStoppedByControl = false;
  return Enter();
}

TBatchRunStep TBatchRun::Next() {
  if (FCurrent < 0 || FCurrent >= FDevice.GetBatchCount()) return Finish(brs_End);
  ++FDone;
  // Copy: the function may change the list.
  const TIndexFnc index = FDevice.GetBatchList()[static_cast<std::size_t>(FCurrent)].IndexFnc;
  // A repeating item stays current and adds one to the progress count each time it asks for
  // another request.
  if (index && index() != kBatchIndexDone) {
    ++FItemCount;
    return Build();
  }
  ++FCurrent;
  return Enter();
}

TBatchRunStep TBatchRun::Enter() {
  while (FCurrent >= 0 && FCurrent < FDevice.GetBatchCount()) {
    const TBatchListItem item = FDevice.GetBatchList()[static_cast<std::size_t>(FCurrent)];
    if (item.QueryFnc) return Build();
    if (!item.ControlAndAnswerFnc) {  // an empty item: nothing to do
      ++FCurrent;
      continue;
    }
    const std::uint8_t decision = item.ControlAndAnswerFnc();
    if (decision == kBatchStop) {
      FStoppedByControl = true;
      FDevice.ClearBatchList();
      return Finish(brs_End);
    }
    // With kBatchSkipNext the item after this one is skipped, and the loop ends once the index
    // passes the end of the list.
    FCurrent += decision == kBatchSkipNext ? 2 : 1;
  }
  return Finish(brs_End);
}

TBatchRunStep TBatchRun::Build() {
  const TQueryFnc query = FDevice.GetBatchList()[static_cast<std::size_t>(FCurrent)].QueryFnc;
  FDevice.ClearOutgoingFrame();
  if (!query()) return Finish(brs_EndError);
  if (FDevice.GetOutgoingCount() == 0) {
    // The builder had nothing to send for this item (an iteration already finished).
    ++FCurrent;
    return Enter();
  }
  return brs_Send;
}

TBatchRunStep TBatchRun::Finish(TBatchRunStep step) {
  FCurrent = -1;
  return step;
}
