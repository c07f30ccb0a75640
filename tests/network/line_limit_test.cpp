// Polling at the line's physical limit: with answers ended at their last byte and the timing of
// a wired line (the defaults of its kind), one instrument is
// polled on the paced wire (1200 bit/s, virtual time) while the simulator shows one fault on one
// answer. Each row: the fault is reported as polling reports it (or, where the answer is still
// sound, not at all), no damaged frame is taken, no stray byte spoils a later transaction, the
// next turns are clean, and the clean turns run at the physical limit of the wire.
#include "network_fixture.h"

#include "network/node_network_settings_holder.h"

#include <functional>

namespace {

struct FaultCase {
  const char* name;
  std::function<void(SimFaults&)> set;
  const char* error;  // part of the one polling error expected; empty: none
  int refused;        // answers refused by the frame check
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.name; }

const FaultCase kFaults[] = {
    {"noise before the preambles", [](SimFaults& f) { f.NoiseBefore = {0x12, 0x34, 0x56}; }, "", 0},
    {"a damaged check byte", [](SimFaults& f) { f.WrongCheckByte = true; }, " CRC", 1},
    {"a dropped byte", [](SimFaults& f) { f.DropByteAt = 14; }, " LENGTH", 1},
    {"a byte count larger than the bytes sent", [](SimFaults& f) { f.ByteCountExtra = 3; }, " LENGTH", 1},
    {"trailing bytes after a complete answer", [](SimFaults& f) { f.TrailingBytes = {0x00, 0xFF, 0x06}; }, "", 0},
    {"silence", [](SimFaults& f) { f.Silent = true; f.Answers = 2; }, "No answer!", 0},  // asked twice
    {"busy", [](SimFaults& f) { f.Busy = true; }, "DEVICE BUSY!", 1},
    // A late answer (past the first-byte timeout, before RT1) is dropped while the repeat waits
    // for a quiet line; it never answers the repeat or the next request.
    {"an answer later than the first-byte timeout", [](SimFaults& f) { f.ExtraDelayMs = 260; }, "", 0},
    {"an answer from another address", [](SimFaults& f) { f.AddressOffset = 1; }, "", 0},
    {"an answer to another command", [](SimFaults& f) { f.CommandOffset = 1; }, "", 0},
    {"an answer in pieces with pauses shorter than the gap",
     [](SimFaults& f) {
       f.ChunkSize = 5;
       f.ChunkPauseMs = 25;
     },
     "", 0},
};

class LineAtItsLimit : public NetworkOnSimLine, public ::testing::WithParamInterface<FaultCase> {
protected:
  struct TurnEnd {
    std::int64_t AtMs;
    int State;
    std::size_t Writes;
    std::int64_t Delivered;
  };

  void SetUp() override {
    wire->SetPacing(SimWire::TPacing::Paced);
    TNodeNetworkSettingsHolder settings;  // a new network on a wired line
    settings.SetSelectedComPort("/dev/ttyS0");
    ASSERT_EQ(lk_SerialPort, settings.LineKind());
    settings.ApplyToEngine(*engine);
    ASSERT_TRUE(engine->EndAnswerAtLastByte());
    sim = &AddMaker(0, 0x0A1B01);
    DetectUpTo(0);
    ASSERT_EQ(1, net->DeviceCount());
    net->FPollingErrorNumThreshold = 0;  // every error reported at once
    net->ShowDeviceMeroAblak(0, {});
    net->OnPollingDeviceProgress = [this](THARTNetwork&, int, int, int state) {
      if (state == kPollStateTurnAllOk || state == kPollStateTurnPartial)
        turns.push_back({loop.NowMs(), state, wire->Writes().size(), wire->BytesDelivered()});
    };
    net->OnPollingDeviceError = [this](THARTNetwork&, const std::string& text, int) { errors.push_back(text); };
    net->OnDeviceFrameError = [this](THARTNetwork&, THART_Generic&, TSystemStatus) { ++refused; };
  }

  int CleanTurns() const {
    return static_cast<int>(std::count_if(turns.begin(), turns.end(), [](const TurnEnd& t) { return t.State == kPollStateTurnAllOk; }));
  }

  // Transactions per second reached between two turn ends, against the wire's physical limit
  // for the same frames: every byte at 11 bits at 1200 bit/s, plus the instrument's turnaround.
  double Efficiency(const TurnEnd& from, const TurnEnd& to) const {
    std::int64_t bytes = to.Delivered - from.Delivered;
    for (std::size_t i = from.Writes; i < to.Writes; ++i) bytes += static_cast<std::int64_t>(wire->Writes()[i].Bytes.size());
    const double physicalMs =
        static_cast<double>(bytes) * 11.0 * 1000.0 / 1200.0 + static_cast<double>(to.Writes - from.Writes) * sim->TurnaroundMs;
    return physicalMs / static_cast<double>(to.AtMs - from.AtMs);
  }

  SimMakerInstrument* sim = nullptr;
  std::vector<TurnEnd> turns;
  std::vector<std::string> errors;
  int refused = 0;
};

TEST_P(LineAtItsLimit, OneFaultIsReportedAndTheNextTurnsAreCleanAndAtTheLimit) {
  const FaultCase& c = GetParam();
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  ASSERT_TRUE(loop.RunUntil([&] { return CleanTurns() == 2; }, 60000));
  ASSERT_TRUE(errors.empty());

  SimFaults faults;
  faults.Answers = 1;
  c.set(faults);
  sim->Faults = faults;
  const std::size_t turnsBefore = turns.size();
  ASSERT_TRUE(loop.RunUntil([&] { return CleanTurns() == 6; }, 120000));

  if (*c.error) {
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find(c.error)) << errors[0];
  } else {
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
  EXPECT_EQ(c.refused, refused);
  // The faulty answer spoils at most its own turn; every turn after it is clean.
  const int spoiled = *c.error ? 1 : 0;
  ASSERT_EQ(turnsBefore + 4 + spoiled, turns.size());
  for (std::size_t i = turnsBefore + spoiled; i < turns.size(); ++i) EXPECT_EQ(kPollStateTurnAllOk, turns[i].State) << i;
  // The clean turns after the fault run at the physical limit of the wire.
  const TurnEnd& from = turns[turns.size() - 3];
  const TurnEnd& to = turns.back();
  EXPECT_GE(Efficiency(from, to), 0.97);
  EXPECT_LE(Efficiency(from, to), 1.05);  // the wire counts the last byte as delivered when it starts
  EXPECT_TRUE(net->GetDevice(0)->GetMeasBlock().GetValidState());
}

INSTANTIATE_TEST_SUITE_P(Faults, LineAtItsLimit, ::testing::ValuesIn(kFaults));

}  // namespace
