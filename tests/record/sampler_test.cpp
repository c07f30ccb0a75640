// Samples of the demo line's instruments on virtual time: one per polling turn, taken from the
// measured-value block as the turn ends, with the family's series and units, and recorded.
#include "record_fixture.h"

#include "core/virtual_event_loop.h"
#include "devices/hart_qor_generic_meas_block.h"
#include "link/com_engine.h"
#include "network/hart_network.h"
#include "record/trend_sampler.h"
#include "sim/demo_line.h"
#include "sim/sim_wire.h"

#include <map>
#include <set>

namespace {

// Window with no display that only keeps the flag its show and hide overrides set and read.
class ShownWindow : public TDevWindow {
public:
  void ShowWindow() override { visible = true; }
  void HideWindow() override { visible = false; }
  bool IsWindowVisible() const override { return visible; }
  bool visible = false;
};

// Each test starts with a fresh demo line, an engine opened on it on virtual time, and a network
// that has already run a full detection.
class DemoLineSampling : public RecordTest {
protected:
  DemoLineSampling() {
    // The local clock is kStart plus whole seconds of loop time, so after 2500 ms it reads kStart
    // + 2; sample times are therefore never below kStart and grow with the loop.
    SetLocalClockForTesting([this] { return CivilTime(kStart + loop.NowMs() / 1000); });
    // The wire answers from the simulated line on the same loop, and the engine takes ownership of
    // it.
    auto wire = std::make_unique<SimWire>(loop, *line);
    engine = std::make_unique<TComEngine>(loop, std::move(wire));
    engine->SetPort("demo");
    engine->Open();
    net = std::make_unique<THARTNetwork>(loop, 1);
    net->SetComEngine(engine.get());
    // All four trend window classes get the same factory, so a trend window can be built whichever
    // class a detected device reports.
    for (const char* cls : {"THARTGenTrendWindow", "THARTQorGenTrendWindow", "THARTQorHL600TrendWindow",
                            "THARTQorK210TrendWindow"})
      TDevWindowFactories::Register(dwk_Trend, cls, [](TDev_HartGeneric&, const TDevWindowPlace&) {
        return std::make_unique<ShownWindow>();
      });
    // With FOnlyFirstDetect off, detection goes on after the first device found, and the first
    // test needs at least four.
    net->FOnlyFirstDetect = false;
    net->Detect(15);
    // Detection runs on virtual time for up to 600000 ms; a timeout is only recorded here, so a
    // test can still go on with fewer devices.
    EXPECT_TRUE(loop.RunUntil([&] { return !net->DetectingIsProgress(); }, 600000));
  }
  ~DemoLineSampling() override {
    // The network goes before the window factories are cleared and the real clock is restored, so
    // nothing it holds is torn down after them.
    net.reset();
    TDevWindowFactories::Clear();
    SetLocalClockForTesting({});
  }

  // Seconds added to the loop time by the clock set in the constructor.
  static constexpr std::int64_t kStart = 1797000000;  // 2026-12-13 …
  VirtualEventLoop loop;
  // The constructor hands *line to the wire, so it must exist before the body runs; members start
  // in declaration order, with loop ahead of line.
  std::unique_ptr<SimLine> line = MakeDemoLine();
  std::unique_ptr<TComEngine> engine;
  std::unique_ptr<THARTNetwork> net;
};

}  // namespace

// Builds one sampler for each distinct trend class among the detected devices and checks that it
// takes exactly one sample per finished polling turn.
TEST_F(DemoLineSampling, EachFamilyTakesOneSamplePerTurnWithItsSeriesAndUnits) {
  ASSERT_GE(net->DeviceCount(), 4);
  std::set<std::string> families;
  for (int dev = 0; dev < net->DeviceCount(); ++dev) {
    TDev_HartGeneric& descriptor = *net->GetDevice_(dev);
    const std::string cls = descriptor.GetTrendWindowClass();
    // Only the first device of each class is used; insert returns false for a class already seen.
    if (!families.insert(cls).second) continue;
    SCOPED_TRACE(cls);
    TArchiveSettings fields;
    TTrendSamples taken;
    // The sampler fills fields with one data field per model series, so the map's count equals
    // SeriesCount.
    TTrendSampler sampler(CreateTrendModel(cls), taken, fields.DataFieldsMap());
    EXPECT_EQ(sampler.Model().WindowClass(), cls);
    ASSERT_EQ(fields.DataFieldsMap().GetCount(), sampler.Model().SeriesCount());
    EXPECT_EQ(fields.DataFieldsMap().Item(1)->FieldMUnit(), "mA");

    int turns = 0, otherStates = 0;
    std::vector<float> expected;
    // Progress is reported for every device and every answer; only reports for dev reach the
    // sampler, and only states 12 and 13 may take a sample. expected keeps the values read at the
    // last sample taken.
    net->OnPollingDeviceProgress = [&](THARTNetwork& sender, int index, int, int state) {
      if (index != dev) return;
      const THART_GenericMeasBlock& block = sender.GetDevice(index)->GetMeasBlock();
      const bool taken = sampler.AddMeasuredSample(state, block);
      EXPECT_EQ(taken, state == 12 || state == 13) << state;
      if (taken) {
        ++turns;
        expected = sampler.Model().ReadSample(block);
      } else {
        ++otherStates;
      }
    };
    descriptor.ShowDevTrendWin();
    net->PollingListAddReason(dev, pit_TrendWinItem);
    ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
    // Five turns must finish within 120000 ms of virtual time.
    ASSERT_TRUE(loop.RunUntil([&] { return turns == 5; }, 120000));
    // Polling is stopped and drained before the window closes and the callback is dropped, because
    // the callback captures this iteration's locals.
    net->DevicesPollingStop();
    ASSERT_TRUE(loop.RunUntil([&] { return !net->PollingStateIsProgress(); }, 60000));
    descriptor.CloseDevTrendWin(true);
    net->OnPollingDeviceProgress = nullptr;

    EXPECT_EQ(taken.Count(), 5);
    EXPECT_GT(otherStates, 5);  // answers within a turn take no sample
    // Index 4 is the fifth sample, the one taken when turns reached 5, so it must equal expected
    // exactly.
    for (int s = 0; s < taken.SeriesCount(); ++s) EXPECT_EQ(taken.Value(s, 4), expected[s]);
    EXPECT_LT(taken.Time(0), taken.Time(4));
    EXPECT_GE(taken.Time(0), kStart);
    EXPECT_FALSE(fields.DataFieldsMap().Item(0)->FieldMUnit().empty());  // PV unit from the instrument
  }
  // The demo line's instrument of another maker is not supported, so it has no trend.
  EXPECT_EQ(families, (std::set<std::string>{"THARTQorGenTrendWindow", "THARTQorHL600TrendWindow",
                                              "THARTQorK210TrendWindow"}));
}

// Records ten turns of the first device with the generic trend class through the fixture's
// recorder: one header line, then one line per turn.
TEST_F(DemoLineSampling, RecordingTheDemoLineGivesOneRecordPerTurn) {
  int dev = 0;
  while (dev < net->DeviceCount() && net->GetDevice_(dev)->GetTrendWindowClass() != "THARTQorGenTrendWindow") ++dev;
  ASSERT_LT(dev, net->DeviceCount());
  // The map is emptied so the sampler's fields are the only ones, and SetAllActive after
  // construction puts every series in the header, including ones a model starts hidden.
  settings.DataFieldsMap().DelAllItem();
  TTrendSampler sampler(CreateTrendModel("THARTQorGenTrendWindow"), samples, settings.DataFieldsMap());
  settings.DataFieldsMap().SetAllActive();
  int turns = 0;
  net->OnPollingDeviceProgress = [&](THARTNetwork& sender, int index, int, int state) {
    if (index == dev && sampler.AddMeasuredSample(state, sender.GetDevice(index)->GetMeasBlock())) {
      ++turns;
      // Recording starts at the first sample taken, so the first record already has values.
      if (turns == 1) {
        ASSERT_TRUE(recorder.StartRecording());
      }
      recorder.SampleAdded();
    }
  };
  net->GetDevice_(dev)->ShowDevTrendWin();
  net->PollingListAddReason(dev, pit_TrendWinItem);
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  ASSERT_TRUE(loop.RunUntil([&] { return turns == 10; }, 300000));
  net->OnPollingDeviceProgress = nullptr;

  const std::string text = Text();
  // Header: time stamp, then each title with its unit; the PV and LEV units come from the
  // instrument, while current and LEV% are fixed.
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "Time stamp [yyyy.mm.dd hh:mm:ss];PV [" + settings.DataFieldsMap().Item(0)->FieldMUnit() +
                "];Current [mA];LEV [" + settings.DataFieldsMap().Item(2)->FieldMUnit() + "];LEV% [%]");
  // One newline for the header plus one per record: ten turns give 11.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 10);
  EXPECT_EQ(recorder.SavedRecordNum(), 10);
  EXPECT_TRUE(messages.empty());
}

// Distinct values in each variable show the order the generic model reads, which is PV, current,
// SV, TV, QV.
TEST(TrendModels, GenericInstrumentsShowAllFourVariablesAndTheirUnits) {
  THART_GenericMeasBlock block;
  block.SetPV(1.5f);
  block.SetSV(2.5f);
  block.SetTV(3.5f);
  block.SetQV(4.5f);
  block.SetCurrent(12.0f);
  block.SetPVUnitANDUnitCode("bar", 7);
  block.SetQVUnitANDUnitCode("degC", 32);
  auto model = CreateTrendModel("THARTGenTrendWindow");
  EXPECT_EQ(model->ReadSample(block), (std::vector<float>{1.5f, 12.0f, 2.5f, 3.5f, 4.5f}));
  const auto texts = model->LastValueTexts(block);
  ASSERT_EQ(texts.size(), 5u);
  // Variables are shown with three decimals and current with two, as in 12.00 mA.
  EXPECT_EQ(texts[0].Text, "1.500 bar");
  EXPECT_EQ(texts[3].Text, "4.500 degC");
  EXPECT_EQ(texts[4].Text, "12.00 mA");
  TArchiveSettings settings;
  TTrendSamples samples;
  TTrendSampler sampler(std::move(model), samples, settings.DataFieldsMap());
  // State 3 is not 12 or 13, so no sample is taken.
  EXPECT_FALSE(sampler.AddMeasuredSample(3, block));
  EXPECT_TRUE(sampler.AddMeasuredSample(13, block));
  // Item 4 is QV, which takes its unit from the sample; item 2 is SV.
  EXPECT_EQ(settings.DataFieldsMap().Item(4)->FieldMUnit(), "degC");
  EXPECT_FALSE(settings.DataFieldsMap().Item(2)->FieldActive());  // SV hidden at start
}

// A bracketed unit at the end of a title is replaced, and one is appended when there is none. An
// empty unit leaves the title as it is, and a missing space before the bracket is added.
TEST(TrendTitles, UnitReplacesTheOneInTheTitle) {
  EXPECT_EQ(TitleWithUnit("PV", "m"), "PV [m]");
  EXPECT_EQ(TitleWithUnit("PV [m]", "ft"), "PV [ft]");
  EXPECT_EQ(TitleWithUnit("PV [m]", "m"), "PV [m]");
  EXPECT_EQ(TitleWithUnit("PV [m]", ""), "PV [m]");
  EXPECT_EQ(TitleWithUnit("LEV%[%]", "mm"), "LEV% [mm]");
}
