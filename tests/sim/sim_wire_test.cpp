/*
 * Checks a simulated serial port that runs on a VirtualEventLoop, passes written requests to the
 * instruments of a SimLine and hands their answers back through the OnReceived callback. Each test
 * sends a request, advances virtual time with loop.Advance and then checks when answers arrived
 * and how many bytes were waiting. Timings are therefore compared in exact milliseconds. Beyond
 * plain delivery, the tests cover paced bytes, chunked and delayed answers, the DTR and RTS log,
 * port loss and failed opens, line settings that instruments must match, injected bytes and
 * purging.
 */
#include "core/virtual_event_loop.h"
#include "sim/sim_wire.h"
#include "sim_test_frames.h"

#include <gtest/gtest.h>

namespace {

// A wire to a line with one HART 5 instrument at polling address 2 (turnaround 20 ms); records
// every OnReceived with the time and the bytes then waiting, and every OnError.
struct WireFixture : ::testing::Test {
  VirtualEventLoop loop;
  SimLine line;
  SimInstrument* instrument = nullptr;
  // Members are built in declaration order, so loop and line already exist when wire takes them in
  // its initializer; declaring wire above them would hand it unconstructed objects.
  SimWire wire{loop, line};
  struct Arrival {
    std::int64_t at;
    int waiting;
  };
  std::vector<Arrival> arrivals;
  std::vector<SerialError> errors;

  WireFixture() {
    SimIdentity id;
    id.PollingAddress = 2;
    // line owns the instrument; the raw pointer lets tests change its turnaround and faults after
    // the fixture is built.
    instrument = &line.Add(std::make_unique<SimInstrument>(id));
    // Each arrival is stamped with virtual time, which is what the timing tests compare.
    wire.OnReceived = [this](int n) { arrivals.push_back({loop.NowMs(), n}); };
    wire.OnError = [this](const SerialError& e) { errors.push_back(e); };
    std::string error;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void, not in a constructor.
    EXPECT_TRUE(wire.Open("/dev/ttyS7", error));
  }
  int Send(const SimBytes& request) { return wire.Write(request.data(), static_cast<int>(request.size())); }
  // Sizes the buffer from BytesWaiting, then trims it to the count Read actually returned.
  SimBytes ReadAll() {
    SimBytes out(static_cast<std::size_t>(wire.BytesWaiting()));
    out.resize(static_cast<std::size_t>(wire.Read(out.data(), static_cast<int>(out.size()))));
    return out;
  }
};

}  // namespace

// Unpaced, the whole 24-byte answer becomes waiting in one step: sent at 1000 ms with a 20 ms
// turnaround, nothing is there at 1019 and all of it at 1020. Write returns the 10 bytes it sent
// but fires no callback itself.
TEST_F(WireFixture, DeliversTheAnswerAtOnceAfterTheTurnaroundNeverInsideWrite) {
  loop.Advance(1000);
  EXPECT_EQ(10, Send(ShortRequest(2, 0)));
  EXPECT_TRUE(arrivals.empty());
  loop.Advance(19);
  EXPECT_TRUE(arrivals.empty());
  loop.Advance(1);
  ASSERT_EQ(1u, arrivals.size());
  EXPECT_EQ(1020, arrivals[0].at);
  EXPECT_EQ(24, arrivals[0].waiting);
  const DecodedAnswer a = DecodeAnswer(ReadAll());
  EXPECT_TRUE(a.Valid);
  EXPECT_EQ(0, wire.BytesWaiting());
}

TEST_F(WireFixture, PacesTheAnswerAtElevenBitsPerByteAt1200Baud) {
  wire.SetPacing(SimWire::TPacing::Paced);
  instrument->TurnaroundMs = 50;
  const SimBytes request = ShortRequest(2, 0);
  Send(request);
  loop.Advance(1000);
  // The instrument hears the request once its last byte is out (10 bytes: 91 ms), answers after
  // its turnaround, and its 24 bytes follow 9.17 ms apart, never two in the same millisecond.
  ASSERT_EQ(10u, request.size());
  // Integer division: 110000 / 1200 = 91 ms for the 10-byte request, plus the 50 ms turnaround,
  // gives 141.
  const std::int64_t start = 10 * 11000 / 1200 + 50;
  ASSERT_EQ(24u, arrivals.size());
  for (std::size_t i = 0; i < arrivals.size(); ++i) {
    // The offset multiplies before dividing, so rounding never accumulates: byte 11 comes 121000 /
    // 1200 = 100 ms after byte 0, not 11 * 9 = 99.
    EXPECT_EQ(start + static_cast<std::int64_t>(i) * 11000 / 1200, arrivals[i].at) << "byte " << i;
    EXPECT_EQ(static_cast<int>(i) + 1, arrivals[i].waiting);
  }
  EXPECT_EQ(start + 210, arrivals.back().at);  // byte 23 at 23 * 9.17 ms
}

// The first chunk comes after the 20 ms turnaround plus the 80 ms extra delay, at 100; each
// further chunk follows 300 ms later, and the last one carries the remaining 4 of the 24 bytes.
TEST_F(WireFixture, SendsChunksWithPausesAndAddsFaultDelays) {
  instrument->Faults.ChunkSize = 10;
  instrument->Faults.ChunkPauseMs = 300;
  instrument->Faults.ExtraDelayMs = 80;
  Send(ShortRequest(2, 0));
  loop.Advance(2000);
  ASSERT_EQ(3u, arrivals.size());
  EXPECT_EQ(100, arrivals[0].at);
  EXPECT_EQ(400, arrivals[1].at);
  EXPECT_EQ(700, arrivals[2].at);
  EXPECT_EQ((std::vector<int>{10, 20, 24}),
            (std::vector<int>{arrivals[0].waiting, arrivals[1].waiting, arrivals[2].waiting}));
}

// The signal log holds time, line letter and new state; a write raises RTS and lowers it again at
// the same virtual moment, and the write record keeps the RTS and DTR states seen during it.
TEST_F(WireFixture, RecordsDtrAndRaisesRtsForEachWrite) {
  loop.Advance(5);
  wire.SetDTR(true);
  EXPECT_TRUE(wire.DTR());
  loop.Advance(15);
  Send(ShortRequest(2, 0));
  wire.SetDTR(false);
  EXPECT_FALSE(wire.RTS());
  EXPECT_EQ((std::vector<SimWire::SignalChange>{{5, 'D', true}, {20, 'R', true}, {20, 'R', false}, {20, 'D', false}}),
            wire.Signals());
  ASSERT_EQ(1u, wire.Writes().size());
  EXPECT_TRUE(wire.Writes()[0].Rts);
  EXPECT_TRUE(wire.Writes()[0].Dtr);
  EXPECT_EQ(ShortRequest(2, 0), wire.Writes()[0].Bytes);
}

// Losing the port is reported only once the loop runs, and the answer still on its way is never
// delivered; afterwards writes return 0 and report WriteFailed, and the port cannot be reopened
// until RestorePort.
TEST_F(WireFixture, ALostPortReportsAReadFailureAndDropsTheAnswerInFlight) {
  Send(ShortRequest(2, 0));
  loop.Advance(10);
  wire.LosePort();
  EXPECT_TRUE(errors.empty());  // reported from the loop, not from inside the call
  loop.Advance(100);
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(TSerialErrorKind::ReadFailed, errors[0].Kind);
  EXPECT_EQ("ReadFile function failed", errors[0].Message);
  EXPECT_TRUE(arrivals.empty());

  EXPECT_EQ(0, Send(ShortRequest(2, 0)));
  loop.Advance(100);
  ASSERT_EQ(2u, errors.size());
  EXPECT_EQ(TSerialErrorKind::WriteFailed, errors[1].Kind);
  EXPECT_EQ("WriteFile function failed", errors[1].Message);

  wire.Close();
  std::string error;
  EXPECT_FALSE(wire.Open("/dev/ttyS7", error));
  EXPECT_FALSE(error.empty());
  wire.RestorePort();
  EXPECT_TRUE(wire.Open("/dev/ttyS7", error));
  Send(ShortRequest(2, 0));
  loop.Advance(100);
  EXPECT_EQ(1u, arrivals.size());
}

TEST_F(WireFixture, OpenFailsWhenTheTestSaysSo) {
  wire.Close();
  wire.FailOpen("Access denied");
  std::string error;
  EXPECT_FALSE(wire.Open("/dev/ttyUSB0", error));
  EXPECT_EQ("Access denied", error);
  EXPECT_FALSE(wire.IsOpen());
  // FailOpen with an empty text lifts the failure again.
  wire.FailOpen("");
  EXPECT_TRUE(wire.Open("/dev/ttyUSB0", error));
  EXPECT_EQ("/dev/ttyUSB0", wire.OpenedName());
}

// Close discards the answer already requested; Inject delivers bytes without a request after the
// given delay, here at 100 + 40 = 140 ms.
TEST_F(WireFixture, ClosingDropsBytesInFlightAndInjectedBytesArriveUnasked) {
  Send(ShortRequest(2, 0));
  wire.Close();
  EXPECT_EQ(0, Send(ShortRequest(2, 0)));
  loop.Advance(100);
  EXPECT_TRUE(arrivals.empty());

  std::string error;
  wire.Open("/dev/ttyS7", error);
  wire.Inject({0x01, 0x02, 0x03}, 40);
  loop.Advance(40);
  ASSERT_EQ(1u, arrivals.size());
  EXPECT_EQ(140, arrivals[0].at);
  std::uint8_t two[2];
  EXPECT_EQ(2, wire.Read(two, 2));  // a read takes no more than asked ...
  EXPECT_EQ(1, wire.BytesWaiting());
  std::uint8_t more[8];
  EXPECT_EQ(1, wire.Read(more, 8));  // ... and no more than received
  EXPECT_EQ(0x03, more[0]);
}

// With parity None the request never reaches the instrument, so RequestCount stays 0; the default
// settings restore the answers.
TEST_F(WireFixture, InstrumentsHearOnlyAPortAtTheLineSettings) {
  SerialLineSettings wrong;
  wrong.Parity = TSerialParity::None;
  ASSERT_TRUE(wire.Configure(wrong));
  Send(ShortRequest(2, 0));
  loop.Advance(500);
  EXPECT_TRUE(arrivals.empty());
  EXPECT_EQ(0, instrument->RequestCount());
  wire.Configure(SerialLineSettings{});
  Send(ShortRequest(2, 0));
  loop.Advance(500);
  EXPECT_EQ(1u, arrivals.size());
}

TEST_F(WireFixture, PurgeDiscardsReceivedBytes) {
  Send(ShortRequest(2, 0));
  loop.Advance(100);
  ASSERT_GT(wire.BytesWaiting(), 0);
  wire.Purge(true, true);
  EXPECT_EQ(0, wire.BytesWaiting());
}
