/*
 * Tests the HART device descriptor against the test network, translator and windows. Each
 * DescriptorTest builds a descriptor for device 3 on node 1 of a FakeNetwork (or of no network),
 * gives its instrument an identity with a chosen HART revision, and reads WindowScope's log to
 * check which windows are made, shown, refreshed, hidden and freed, and in what order. Answered
 * fires the instrument's OnChange as an accepted reply would, while
 * AnAcceptedAnswerReachesTheOpenWindows pushes a real reply through Process. The DescriptorTexts
 * tests build a translated and an untranslated parameter list and compare them item by item.
 */
#include "devices/dev_hart_generic.h"

#include <gtest/gtest.h>

#include "core/format.h"
#include "dev_fakes.h"
#include "devices/dev_hart_qor_models.h"
#include "devices/dev_registry.h"
#include "hart/instrument_fixture.h"

namespace {

using dev_test::FakeNetwork;
using dev_test::WindowScope;
using Log = std::vector<std::string>;

class DescriptorTest : public ::testing::Test {
protected:
  // A descriptor on the fake network for an instrument of `revision`.
  std::unique_ptr<TDev_HartGeneric> Make(TDevDescriptorClass cls, int revision, TDevOwnerNetwork* owner) {
    // Device 3 on node 1: the network records its status read as (1, 3) and programming window
    // events carry "1.3".
    auto d = CreateDevDescriptor(cls, owner, 3, 1);
    // For the generic class the revision decides whether a status window exists: HART 7 has one,
    // HART 5 does not.
    d->GetDeviceHARTEngine().SetDeviceIDData(hart_test::Identity(revision));
    return d;
  }
  // Revision 5 and the fixture's network unless a test asks otherwise.
  std::unique_ptr<TDev_HartGeneric> Make(TDevDescriptorClass cls, int revision = 5) { return Make(cls, revision, &network); }
  // What the instrument object raises after an accepted answer to `cmd`.
  static void Answered(TDev_HartGeneric& d, std::uint16_t cmd) {
    THART_Generic& engine = d.GetDeviceHARTEngine();
    // Fails the test when no handler is bound, which happens when the update options leave
    // OnChange empty.
    ASSERT_TRUE(engine.OnChange);
    engine.OnChange(engine, cmd);
  }

  FakeNetwork network;
  // Built with the fixture, so the factories exist before any test makes a descriptor and are
  // cleared after it.
  WindowScope windows;
};

struct StatusCase {
  TDevDescriptorClass cls;
  int revision;
  bool hasWindow;
  Log shown;  // what showing the status window does
};

TEST_F(DescriptorTest, StatusWindowForHart7GenericInstrumentsAndEveryMakerInstrument) {
  const StatusCase cases[] = {
      {ddc_HartGeneric, 5, false, {}},
      {ddc_HartGeneric, 7, true,
       {"TH7GenAStatusForm:made", "TH7GenAStatusForm:holder", "TH7GenAStatusForm:auto", "TH7GenAStatusForm:show"}},
      {ddc_HartQorGeneric, 5, true,
       {"TQorGenDeviceStatusANDErrorForm:made", "TQorGenDeviceStatusANDErrorForm:maker0",
        "TQorGenDeviceStatusANDErrorForm:auto", "TQorGenDeviceStatusANDErrorForm:show"}},
      {ddc_HartQorFerrikUE500, 5, true,
       {"TQorUE500DeviceStatusANDErrorForm:made", "TQorUE500DeviceStatusANDErrorForm:maker0",
        "TQorUE500DeviceStatusANDErrorForm:auto", "TQorUE500DeviceStatusANDErrorForm:show"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << DevDescriptorClassName(c.cls) << " HART " << c.revision);
    auto d = Make(c.cls, c.revision);
    windows.Take();  // the previous case's window going
    EXPECT_EQ(c.hasWindow, d->IsDeviceHasStatusWindow());
    EXPECT_EQ(c.hasWindow, d->ShowDevStatusWin());
    // Generic HART 7 fills its window from a status holder, the maker classes through
    // ShowMakerStatus with status 0; all start in automatic refresh because the network is idle.
    EXPECT_EQ(c.shown, windows.Take());
    EXPECT_EQ("", d->GetLastErrorStr());
  }
}

TEST_F(DescriptorTest, StatusWindowRefreshesOnlyWhileTheNetworkIsIdle) {
  auto d = Make(ddc_HartGeneric, 7);
  // Busy before the window opens, so it starts in manual refresh.
  network.idle = false;
  // The true argument yields the ":nofirst" entry, logged before the window is filled.
  ASSERT_TRUE(d->ShowDevStatusWin(true));
  TDevWindow* window = d->GetStatusWindow();
  EXPECT_EQ((Log{"TH7GenAStatusForm:made", "TH7GenAStatusForm:nofirst", "TH7GenAStatusForm:holder",
                 "TH7GenAStatusForm:manual", "TH7GenAStatusForm:show"}),
            windows.Take());
  // The window asks for a read: refused while the line is busy.
  window->OnRefreshRequest();
  EXPECT_TRUE(network.statusRuns.empty());

  // SetIdle notifies the descriptor's registered link, which switches the window to automatic
  // refresh.
  network.SetIdle(true);
  EXPECT_EQ(Log{"TH7GenAStatusForm:auto"}, windows.Take());
  window->OnRefreshRequest();
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 3}}), network.statusRuns);
  EXPECT_EQ(1, d->GetDeviceHARTEngine().GetBatchCount()) << "the status batch was not prepared";
  network.SetIdle(false);
  EXPECT_EQ(Log{"TH7GenAStatusForm:manual"}, windows.Take());
}

TEST_F(DescriptorTest, GenericStatusReadNeedsHart7AndANetwork) {
  // Each temporary descriptor is destroyed at the end of its statement; only the HART 7 one asks
  // the network for a read.
  Make(ddc_HartGeneric, 5)->RefreshDeviceStatus();
  EXPECT_TRUE(network.statusRuns.empty());
  Make(ddc_HartGeneric, 7)->RefreshDeviceStatus();
  EXPECT_EQ(1u, network.statusRuns.size());

  // Without an owner network no read is sent and the status window opens in manual refresh; the
  // entry before last is checked because ":show" comes last.
  auto viewed = Make(ddc_HartQorUE500, 5, nullptr);
  viewed->RefreshDeviceStatus();
  ASSERT_TRUE(viewed->ShowDevStatusWin());
  EXPECT_EQ("TQorUE500DeviceStatusANDErrorForm:manual", windows.log.at(windows.log.size() - 2));
  EXPECT_EQ(1u, network.statusRuns.size());
}

TEST_F(DescriptorTest, StatusWindowCreateFailureIsAnErrorButAMissingClassIsNot) {
  auto d = Make(ddc_HartQorK210);
  // A class with no registered factory gives false without setting an error.
  EXPECT_FALSE(d->ShowDevStatusWin());  // no factory for the K210 status window
  EXPECT_EQ("", d->GetLastErrorStr());
  // A factory that returns nullptr is what sets the create error and leaves no status window.
  TDevWindowFactories::Register(dwk_Status, "TQorK210DeviceStatusANDErrorForm",
                                [](TDev_HartGeneric&, const TDevWindowPlace&) { return nullptr; });
  EXPECT_FALSE(d->ShowDevStatusWin());
  EXPECT_EQ("Device Status Window Create Error!", d->GetLastErrorStr());
  EXPECT_EQ(nullptr, d->GetStatusWindow());
}

TEST_F(DescriptorTest, OptionsBindTheInstrumentsChangeEvent) {
  auto d = Make(ddc_HartGeneric);
  THART_Generic& engine = d->GetDeviceHARTEngine();
  EXPECT_TRUE(engine.OnChange) << "programming option set from the start";
  // Any one of the programming, trend, measured-value or calibration options binds OnChange; only
  // the status option does not.
  d->SetUpdateSettingOptions({uAutoUpdateProgWinFields, uAutoUpdateTrendWinFields});
  d->SetUpdateSettingOptions({uAutoUpdateProgWinFields});
  EXPECT_TRUE(engine.OnChange) << "removing the trend option unbound the programming window";
  d->SetUpdateSettingOptions({uAutoUpdateStatusWinFields});
  EXPECT_FALSE(engine.OnChange) << "the status option alone does not bind";
  d->SetUpdateSettingOptions({uAutoUpdateCalWinFields});
  EXPECT_TRUE(engine.OnChange);
  d->SetUpdateSettingOptions({});
  EXPECT_FALSE(engine.OnChange);
}

struct MeasCase {
  TDevDescriptorClass cls;
  std::uint16_t cmd;
  bool refreshed;
};

TEST_F(DescriptorTest, MeasuredValueWindowRefreshesAfterMeasuredValueAnswers) {
  // Generic descriptors refresh for commands 1 to 3; the maker classes also for 128 and 129, but
  // not 130 or 13.
  const MeasCase cases[] = {
      {ddc_HartGeneric, 1, true},       {ddc_HartGeneric, 2, true},      {ddc_HartGeneric, 3, true},
      {ddc_HartGeneric, 13, false},     {ddc_HartGeneric, 128, false},   {ddc_HartQorGeneric, 2, true},
      {ddc_HartQorGeneric, 128, true},  {ddc_HartQorGeneric, 129, true}, {ddc_HartQorGeneric, 130, false},
      {ddc_HartQorFerrikUE500, 129, true}, {ddc_HartQorFerrikUE500, 13, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << DevDescriptorClassName(c.cls) << " command " << c.cmd);
    auto d = Make(c.cls);
    d->SetUpdateSettingOptions({uAutoUpdateMeasWinFields});
    ASSERT_NE(nullptr, d->ShowDevMeasWin());
    windows.Take();
    Answered(*d, c.cmd);
    // With the automatic option only measured-value commands refresh the window.
    EXPECT_EQ(c.refreshed ? 1u : 0u, windows.Take().size());
    // Without the automatic option every call refreshes once.
    d->SetUpdateSettingOptions({});
    // An explicit call refreshes whatever the command.
    d->UpdateDevMeasWinFields(c.cmd);
    EXPECT_EQ(1u, windows.Take().size());
  }
}

TEST_F(DescriptorTest, AnAcceptedAnswerReachesTheOpenWindows) {
  auto d = Make(ddc_HartGeneric);
  d->SetUpdateSettingOptions({uAutoUpdateMeasWinFields, uAutoUpdateTrendWinFields});
  d->ShowDevMeasWin();
  d->ShowDevTrendWin();
  windows.Take();
  THART_Generic& engine = d->GetDeviceHARTEngine();
  // The request is issued first so that the reply to command 2 is accepted.
  ASSERT_TRUE(engine.RdCurrentPercentOfRange());
  // The reply to command 2 carries two floats, 12 and 50.
  ASSERT_EQ(cerr_OK, engine.Process(hart_test::LongAnswer(engine.GetLaddress(), 2,
                                                          hart_test::Data(hart_test::Cat({hart_test::F(12), hart_test::F(50)})))));
  // Both open windows refresh, the measured-value window first.
  EXPECT_EQ((Log{"THARTGenericMeasWForm:refresh", "THARTGenTrendWindow:refresh"}), windows.Take());
  ASSERT_TRUE(engine.RdTagDescDate());
  // The reply to command 13, 21 zero bytes, is accepted but is not a measured-value command, so
  // nothing refreshes.
  ASSERT_EQ(cerr_OK, engine.Process(hart_test::LongAnswer(engine.GetLaddress(), 13, hart_test::Data(hart_test::Bytes(21, 0)))));
  EXPECT_EQ(Log{}, windows.Take());
}

TEST_F(DescriptorTest, ProgrammingWindowFieldsByCommand) {
  auto d = Make(ddc_HartGeneric);
  d->ShowDevProgWin();
  // Every answered command updates the status panel; a group of -1 marks commands, here 1 and 16,
  // that update no field group.
  const std::pair<std::uint16_t, int> cases[] = {
      {12, pwf_Message}, {17, pwf_Message}, {13, pwf_TagAndDate}, {18, pwf_TagAndDate}, {20, pwf_TagAndDate},
      {22, pwf_TagAndDate}, {14, pwf_SensorInfo}, {15, pwf_OutputAndPV}, {40, pwf_FixedCurrent}, {1, -1}, {16, -1},
  };
  for (const auto& [cmd, group] : cases) {
    windows.Take();
    Answered(*d, cmd);
    Log expected{"THARTGenericPrgWForm:panel"};
    if (group >= 0) expected.push_back("THARTGenericPrgWForm:fields" + std::to_string(group));
    EXPECT_EQ(expected, windows.Take()) << "command " << cmd;
  }
}

TEST_F(DescriptorTest, ClosingTheProgrammingWindowFreesItAndAcceptsTheParameters) {
  auto d = Make(ddc_HartQorFerrikUE500);
  TParameterItems& items = d->GetDeviceParametersData().Parameters();
  // Changing and checking a parameter first shows that closing the window clears both counts.
  ASSERT_GE(items.SetPValue(items[0].ParameterNumberID(), 7.0f), 0);
  items.SetPCheckedState(items[0].ParameterNumberID(), true);
  ASSERT_GT(items.GetParamChangedNum(), 0);
  Log events;
  d->OnPrgWinShow = [&](TDev_HartGeneric&, int node, int dev) { events.push_back(Format("show %d.%d", {node, dev})); };
  d->OnPrgWinClose = [&](TDev_HartGeneric&, int, int) { events.push_back("close"); };
  d->OnPrgWinClosed = [&](TDev_HartGeneric& s, int, int) {
    // Reports "closed" here, so the descriptor has already dropped its programming window when
    // OnPrgWinClosed runs.
    events.push_back(s.GetProgWindow() ? "closed with window" : "closed");
  };

  d->ShowDevProgWin();
  d->ShowDevProgWin();  // the open window is shown again, not made again
  EXPECT_EQ((Log{"THARTQorUE500FerrikPrgWForm:made", "THARTQorUE500FerrikPrgWForm:show",
                 "THARTQorUE500FerrikPrgWForm:show"}),
            windows.Take());
  // The user closing it frees it at once, with no ":hide" entry.
  d->GetProgWindow()->OnClosed();  // the user closes it
  EXPECT_EQ(Log{"THARTQorUE500FerrikPrgWForm:freed"}, windows.Take());
  // One "show" for each ShowDevProgWin call, then "close" and "closed".
  EXPECT_EQ((Log{"show 1.3", "show 1.3", "close", "closed"}), events);
  EXPECT_EQ(0, items.GetParamChangedNum());
  EXPECT_EQ(0, items.GetParamCheckedNum());
}

TEST_F(DescriptorTest, MeasuredValueAndTrendWindowsHideOnCloseAndAreFreedOnRequest) {
  auto d = Make(ddc_HartGeneric);
  Log events;
  d->OnMeasWinClose = [&](TDev_HartGeneric&, int, int) { events.push_back("meas close"); };
  d->OnTrendWinHide = [&](TDev_HartGeneric&, int, int) { events.push_back("trend hide"); };
  d->OnTrendWinClose = [&](TDev_HartGeneric&, int, int) { events.push_back("trend close"); };
  d->OnTrendWinClosed = [&](TDev_HartGeneric&, int, int) { events.push_back("trend closed"); };
  TDevWindow* meas = d->ShowDevMeasWin({10, 20, 300, 400});
  d->ShowDevTrendWin();
  windows.Take();

  // Closing the measured-value window only hides it: the descriptor keeps the same window and
  // raises only OnMeasWinClose.
  meas->OnClosed();
  EXPECT_EQ(meas, d->GetMeasWindow());
  d->UpdateDevMeasWinErrorMode("Device busy!");
  d->UpdateDevMeasWinErrorMode("OK!");
  // The user closing the trend window only hides it; CloseDevTrendWin(true) then detaches and
  // frees it and clears the pointer.
  d->GetTrendWindow()->OnClosed();
  d->CloseDevTrendWin(true);
  EXPECT_EQ(nullptr, d->GetTrendWindow());
  EXPECT_EQ((Log{"THARTGenericMeasWForm:hide", "THARTGenericMeasWForm:error Device busy!", "THARTGenericMeasWForm:ok",
                 "THARTGenTrendWindow:hide", "THARTGenTrendWindow:detach", "THARTGenTrendWindow:freed"}),
            windows.Take());
  EXPECT_EQ((Log{"meas close", "trend hide", "trend close", "trend closed"}), events);
}

TEST_F(DescriptorTest, DestroyingFreesTheWindowsInOrderAndLeavesTheNetwork) {
  auto d = Make(ddc_HartGeneric, 7);
  d->ShowDevStatusWin();
  d->ShowDevMeasWin();
  d->ShowDevTrendWin();
  d->ShowDevProgWin();
  // All four windows share the descriptor's single link with the network.
  ASSERT_EQ(1u, network.links.size());
  windows.Take();
  d.reset();
  // Windows are freed in the reverse of the order they were shown, the trend window detached
  // before it is freed.
  EXPECT_EQ((Log{"THARTGenericPrgWForm:freed", "THARTGenTrendWindow:detach", "THARTGenTrendWindow:freed",
                 "THARTGenericMeasWForm:freed", "TH7GenAStatusForm:freed"}),
            windows.Take());
  EXPECT_TRUE(network.links.empty());
}

TEST_F(DescriptorTest, NoWindowsWithoutRegisteredClassesAndNoCalibrationOrMarkers) {
  // Removes every factory before the descriptor exists, so no window can be made; calibration and
  // markers windows are absent for this class anyway.
  TDevWindowFactories::Clear();
  auto d = Make(ddc_HartGeneric, 7);
  d->ShowDevProgWin();
  d->ShowDevTrendWin();
  d->ShowDevUserCalWin();
  EXPECT_EQ(nullptr, d->ShowDevMeasWin());
  EXPECT_FALSE(d->ShowDevStatusWin());
  EXPECT_FALSE(d->ShowDevMarkersWin());
  EXPECT_FALSE(d->IsDeviceShowingMarkersWindow());
  EXPECT_EQ(nullptr, d->GetProgWindow());
  EXPECT_EQ(nullptr, d->GetTrendWindow());
  EXPECT_EQ(nullptr, d->GetUserCalWindow());
  EXPECT_EQ("", d->GetLastErrorStr());
}

// ---- parameter texts ----

TEST(DescriptorTexts, TranslationChangesOnlyItemsThatHaveATranslation) {
  dev_test::FakeTranslator translator;
  // Installed before creation so the descriptor translates while it loads its list.
  dev_test::TranslatorScope scope(&translator);
  // A current language other than the native one is what triggers translation.
  translator.current = 0x40E;
  translator.texts = {{"DevQorK210_ParameterList.P04_Name", "Mérési távolság"},
                      {"DevQorK210_ParameterList.P00_Description", "Mértékegység"}};
  auto plain = CreateDevDescriptor(ddc_HartQorK210, nullptr, -1, -1);
  // Built with no translator to give an untranslated list for comparison; the translator is
  // reinstalled for the later refreshes.
  SetDevTextTranslator(nullptr);
  auto untouched = CreateDevDescriptor(ddc_HartQorK210, nullptr, -1, -1);
  SetDevTextTranslator(&translator);

  const TParameterItems& translated = plain->GetDeviceParametersData().Parameters();
  const TParameterItems& original = untouched->GetDeviceParametersData().Parameters();
  EXPECT_EQ(0x40Eu, plain->GetLoadedLanguageID());
  int changed = 0;
  // Only parameter 4's name and parameter 0's description have keys, so every other text matches
  // the untranslated copy.
  for (int i = 0; i < translated.Count(); ++i) {
    const int number = translated[i].ParameterNumberID();
    const bool renamed = translated[i].Name() != original[i].Name();
    const bool redescribed = translated[i].Description() != original[i].Description();
    EXPECT_EQ(number == 4, renamed) << number;
    EXPECT_EQ(number == 0, redescribed) << number;
    changed += renamed || redescribed;
  }
  EXPECT_EQ(2, changed);
  EXPECT_EQ("Mérési távolság", translated.GetItemByPID(4)->Name());
  EXPECT_EQ(original.GetItemByPID(0)->Name(), translated.GetItemByPID(0)->Name());

  // The same language again asks nothing; another language translates again.
  const int lookups = translator.lookups;
  // The loaded language already equals the current one, so no lookup is made.
  plain->RefreshResourceStringValues();
  EXPECT_EQ(lookups, translator.lookups);
  // A different current language makes the next refresh translate again and record the new ID.
  translator.current = 0x407;
  translator.texts = {{"DevQorK210_ParameterList.P04_Name", "Messabstand"}};
  plain->RefreshResourceStringValues();
  EXPECT_EQ("Messabstand", translated.GetItemByPID(4)->Name());
  EXPECT_EQ(0x407u, plain->GetLoadedLanguageID());
}

TEST(DescriptorTexts, NativeLanguageAndListlessDescriptorsAreNotTranslated) {
  dev_test::FakeTranslator translator;
  dev_test::TranslatorScope scope(&translator);
  // Current and native IDs are both 0x409 here, so nothing is looked up even though a key exists.
  translator.texts = {{"DevQorHL600_ParameterList.P00_Name", "translated"}};
  auto native = CreateDevDescriptor(ddc_HartQorHL600, nullptr, -1, -1);
  EXPECT_EQ(0x409u, native->GetLoadedLanguageID());
  EXPECT_NE("translated", native->GetDeviceParametersData().Parameters().GetItemByPID(0)->Name());
  EXPECT_EQ(0, translator.lookups);

  translator.current = 0x40E;
  // The generic class has no resource name and no parameters, so a refresh looks nothing up and
  // the loaded language stays 0.
  auto generic = CreateDevDescriptor(ddc_HartGeneric, nullptr, -1, -1);
  generic->RefreshResourceStringValues();
  EXPECT_EQ(0, translator.lookups);
  EXPECT_EQ(0u, generic->GetLoadedLanguageID());
}

}  // namespace
