#include <set>

#include "hart/batch_run.h"
#include "instrument_fixture.h"

using namespace hart_test;

namespace {

// An instrument with a selectable set of variables read one by one with command 54, in the way
// the maker's parameter batches work: a control item positions the index on the first selected
// variable, a repeating item reads it and moves to the next.
class SelectingInstrument : public THART_Generic {
public:
  std::set<int> selected;

  std::uint8_t First() {
    FLastRDWRIndex = selected.empty() ? 255 : static_cast<std::uint8_t>(*selected.begin());
    return selected.empty() ? kBatchSkipNext : kBatchGoOn;
  }
  std::uint8_t NextIndex() {
    const auto it = selected.upper_bound(FLastRDWRIndex);
    FLastRDWRIndex = it == selected.end() ? 255 : static_cast<std::uint8_t>(*it);
    return FLastRDWRIndex;
  }
  bool ReadForBatch() { return FLastRDWRIndex == 255 ? true : RdTransmitterVarInfo(FLastRDWRIndex); }

  void PrepareReadBatch() {
    ClearBatchList();
    AddBatchItem({}, {}, [this] { return First(); });
    AddBatchItem([this] { return ReadForBatch(); }, [this] { return NextIndex(); });
  }
};

// Answers whatever the instrument asks with a well-formed, accepted answer, and records the
// requests (command and data) it saw.
struct ScriptedInstrument {
  std::vector<std::pair<int, Bytes>> requests;

  Bytes AnswerTo(const THART_Generic& dev) {
    const int cmd = RequestCommand(dev);
    requests.emplace_back(cmd, RequestData(dev));
    Bytes payload;
    switch (cmd) {
      case 1: payload = Cat({{45}, F(1.0f)}); break;
      case 2: payload = Cat({F(4.0f), F(0.0f)}); break;
      case 3: payload = Cat({F(4.0f), {45}, F(1.0f)}); break;
      case 12: payload = PackField("MSG", 32); break;
      case 13: payload = Cat({PackField("T", 8), PackField("D", 16), {1, 1, 100}}); break;
      case 20: payload = Bytes(32, 'x'); break;
      case 48: payload = Bytes(9, 0); break;
      case 54: payload = Cat({{RequestData(dev).at(0), 0, 0, 1, 45}, F(1), F(0), F(0), F(0)}); break;
      default: break;
    }
    return LongAnswer(dev.GetLaddress(), static_cast<std::uint8_t>(cmd), Data(payload));
  }

  // Runs the instrument's batch the way the network does; returns the final step.
  TBatchRunStep Run(THART_Generic& dev, TBatchRun& run, int maxTransactions = 50) {
    TBatchRunStep step = run.Start();
    while (step == brs_Send && maxTransactions-- > 0) {
      if (dev.Process(AnswerTo(dev)) != cerr_OK) return brs_EndError;
      step = run.Next();
    }
    return step;
  }
};

std::vector<int> Commands(const ScriptedInstrument& s) {
  std::vector<int> out;
  for (const auto& r : s.requests) out.push_back(r.first);
  return out;
}

}  // namespace

TEST(Batches, ItemCountsOfTheGenericBuilders) {
  struct Case {
    std::int32_t rev;
    std::function<void(THART_Generic&)> prepare;
    int items;
  } cases[] = {
      {5, [](THART_Generic& d) { d.PrepareIdentBatch(); }, 3},
      {7, [](THART_Generic& d) { d.PrepareIdentBatch(); }, 4},
      {5, [](THART_Generic& d) { d.PrepareMeasBatch(); }, 3},
      {5, [](THART_Generic& d) { d.PrepareGetDeviceStatusBatch(); }, 0},
      {7, [](THART_Generic& d) { d.PrepareGetDeviceStatusBatch(); }, 1},
      {7, [](THART_Generic& d) { d.PrepareStartInfoBatch(); }, 0},
      {7, [](THART_Generic& d) { d.PrepareSetHibaAram22mABatch(); }, 0},
      {7, [](THART_Generic& d) { d.PrepareRecordingCMDBatch(1, 0); }, 0},
      {5, [](THART_Generic& d) { d.PrepareWrSAddressBatch(); }, 1},
      {5, [](THART_Generic& d) { d.AddBatchTo_IfNeedWrLongTagBatch(); }, 1},  // appended to the previous item
      {7, [](THART_Generic& d) { d.AddBatchTo_IfNeedWrLongTagBatch(); }, 2},
  };
  for (const auto& c : cases) {
    THART_Generic dev;
    dev.SetDeviceIDData(Identity(c.rev));
    dev.AddBatchItem([] { return true; });  // whatever was there before
    c.prepare(dev);
    EXPECT_EQ(c.items, dev.GetBatchCount()) << c.rev << "/" << c.items;
  }
  EXPECT_EQ(4, THART_Generic::CommandSeparatorForBatch());
}

TEST(Batches, IdentBatchRunsEveryRequestOnce) {
  THART_Generic dev;
  dev.SetDeviceIDData(Identity(7));
  dev.PrepareIdentBatch();
  ScriptedInstrument inst;
  TBatchRun run(dev);
  EXPECT_EQ(brs_End, inst.Run(dev, run));
  EXPECT_EQ((std::vector<int>{13, 12, 1, 20}), Commands(inst));
  EXPECT_EQ(4, run.ItemCount());
  EXPECT_EQ(4, run.DoneCount());
  EXPECT_EQ("MSG", dev.GetMessage());
  EXPECT_EQ(std::string(32, 'x'), dev.GetDeviceIdentData().GetLongTag());
}

TEST(Batches, EmptyListStartsNoRun) {
  THART_Generic dev;
  dev.SetDeviceIDData(Identity(7));
  dev.PrepareSetHibaAram22mABatch();
  TBatchRun run(dev);
  EXPECT_EQ(brs_End, run.Start());
  EXPECT_EQ(-1, run.CurrentItem());
}

TEST(Batches, RepeatingItemVisitsEachSelectedIndex) {
  SelectingInstrument dev;
  dev.SetDeviceIDData(Identity(5));
  ScriptedInstrument inst;

  // Nothing selected: the control item skips the read, nothing is sent.
  dev.PrepareReadBatch();
  TBatchRun run(dev);
  EXPECT_EQ(brs_End, inst.Run(dev, run));
  EXPECT_TRUE(inst.requests.empty());
  EXPECT_FALSE(run.StoppedByControl());

  // Variables 3 and 7 selected: two reads, for 3 and 7; one repeat adds one to the count.
  dev.selected = {3, 7};
  dev.PrepareReadBatch();
  TBatchRun run2(dev);
  EXPECT_EQ(brs_Send, run2.Start());
  run2.AddToItemCount(2);  // a run may add its selection for the progress display
  ASSERT_EQ(cerr_OK, dev.Process(inst.AnswerTo(dev)));
  TBatchRunStep step = run2.Next();
  EXPECT_EQ(brs_Send, step);
  EXPECT_EQ(1, run2.CurrentItem());
  ASSERT_EQ(cerr_OK, dev.Process(inst.AnswerTo(dev)));
  EXPECT_EQ(brs_End, run2.Next());
  ASSERT_EQ(2u, inst.requests.size());
  EXPECT_EQ((Bytes{3}), inst.requests[0].second);
  EXPECT_EQ((Bytes{7}), inst.requests[1].second);
  EXPECT_EQ(2 + 2 + 1, run2.ItemCount());
  EXPECT_EQ(2, run2.DoneCount());
}

TEST(Batches, ControlResults) {
  THART_Generic dev;
  dev.SetDeviceIDData(Identity(5));
  ScriptedInstrument inst;

  // Item 0 returns 2: the run starts with item 2.
  dev.ClearBatchList();
  dev.AddBatchItem({}, {}, [] { return kBatchSkipNext; });
  dev.AddBatchItem([&] { return dev.RdPrimaryVariable(); });
  dev.AddBatchItem([&] { return dev.RdCurrentPercentOfRange(); });
  TBatchRun run(dev);
  EXPECT_EQ(brs_End, inst.Run(dev, run));
  EXPECT_EQ((std::vector<int>{2}), Commands(inst));

  // A control item in the middle returning 0 stops the run and clears the list.
  inst.requests.clear();
  dev.ClearBatchList();
  dev.AddBatchItem([&] { return dev.RdPrimaryVariable(); });
  dev.AddBatchItem({}, {}, [] { return kBatchStop; });
  dev.AddBatchItem([&] { return dev.RdCurrentPercentOfRange(); });
  TBatchRun stopped(dev);
  EXPECT_EQ(brs_End, inst.Run(dev, stopped));
  EXPECT_EQ((std::vector<int>{1}), Commands(inst));
  EXPECT_TRUE(stopped.StoppedByControl());
  EXPECT_EQ(0, dev.GetBatchCount());

  // A skip that lands on another control item evaluates it too; control 1 steps over itself.
  inst.requests.clear();
  dev.ClearBatchList();
  dev.AddBatchItem({}, {}, [] { return kBatchSkipNext; });
  dev.AddBatchItem([&] { return dev.RdPrimaryVariable(); });
  dev.AddBatchItem({}, {}, [] { return kBatchGoOn; });
  dev.AddBatchItem([&] { return dev.RdCurrAndFourDVar(); });
  dev.AddBatchItem({}, {}, [] { return kBatchSkipNext; });  // skips past the end
  TBatchRun chained(dev);
  EXPECT_EQ(brs_End, inst.Run(dev, chained));
  EXPECT_EQ((std::vector<int>{3}), Commands(inst));
}

TEST(Batches, ABuilderThatBuildsNothingNeverResendsThePreviousRequest) {
  THART_Generic dev;
  dev.SetDeviceIDData(Identity(5));
  ScriptedInstrument inst;
  dev.ClearBatchList();
  dev.AddBatchItem([&] { return dev.RdPrimaryVariable(); });
  dev.AddBatchItem([&] { return dev.RdUniqueIDWithTAG(""); });  // refuses: empty tag
  dev.AddBatchItem([&] { return dev.RdCurrentPercentOfRange(); });
  TBatchRun run(dev);
  EXPECT_EQ(brs_EndError, inst.Run(dev, run));
  EXPECT_EQ((std::vector<int>{1}), Commands(inst));
  EXPECT_EQ(0, dev.GetOutgoingCount());

  // A builder reporting true without a request (nothing left to do) moves on.
  inst.requests.clear();
  dev.ClearBatchList();
  dev.AddBatchItem([&] { return dev.RdPrimaryVariable(); });
  dev.AddBatchItem([] { return true; });
  dev.AddBatchItem([&] { return dev.RdCurrentPercentOfRange(); });
  TBatchRun run2(dev);
  EXPECT_EQ(brs_End, inst.Run(dev, run2));
  EXPECT_EQ((std::vector<int>{1, 2}), Commands(inst));

  // An instrument without a usable long address: the first item already fails.
  THART_Generic unknown;
  unknown.PrepareMeasBatch();
  TBatchRun run3(unknown);
  EXPECT_EQ(brs_EndError, run3.Start());
}

TEST(Batches, StatusBatchOfAHart7Instrument) {
  THART_Generic dev;
  dev.SetDeviceIDData(Identity(7));
  dev.PrepareGetDeviceStatusBatch();
  ScriptedInstrument inst;
  TBatchRun run(dev);
  EXPECT_EQ(brs_End, inst.Run(dev, run));
  EXPECT_EQ((std::vector<int>{48}), Commands(inst));
  EXPECT_EQ(9, dev.GetAdditionalTransmitterStatusAndError().GetUsedByteNum());
}
