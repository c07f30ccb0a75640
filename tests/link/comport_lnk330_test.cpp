/*
 * Exercises the settings objects and the LNK330 port against a fake serial device on a virtual
 * event loop, so no hardware is needed. The settings tests check change signalling inside update
 * brackets and copying values between a settings object and a port. The fixture builds a port that
 * owns its fake device but keeps a raw pointer to it, so tests can read the line state the port
 * produced. A stub command channel writes its hooks into the fixture's shared step list, which
 * lets one assertion check the order of channel hooks and port callbacks.
 */
#include "core/virtual_event_loop.h"
#include "link/comport_lnk330.h"
#include "link/fake_serial_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Outside a bracket each setter that really changes a value fires OnChanged at once; inside nested
// brackets the signal waits until the outermost EndUpdate.
TEST(TSLComportSettings, ChangesInsideNestedBracketsAreSignalledOnceAtTheOutermostEnd) {
  TSLComportSettings settings;
  int changes = 0;
  settings.OnChanged = [&] { ++changes; };
  settings.SetBaudRate(br1200);
  settings.SetBaudRate(br1200);  // unchanged: no signal
  EXPECT_EQ(1, changes);

  settings.BeginUpdate();
  settings.BeginUpdate();
  settings.SetParityBits(prOdd);
  settings.SetPort("/dev/ttyUSB0");
  settings.EndUpdate();
  EXPECT_EQ(1, changes);
  // One EndUpdate of two leaves the bracket open, so the parity and port changes are still held
  // back.
  EXPECT_TRUE(settings.IsUpdating());
  settings.EndUpdate();
  EXPECT_EQ(2, changes);

  settings.BeginUpdate();  // nothing changed inside: no signal
  // Eight data bits count as no change here, so eight is what a new settings object starts with.
  settings.SetDataBits(dbEight);
  settings.EndUpdate();
  EXPECT_EQ(2, changes);
}

TEST(TSLComportSettings, LoadApplyAndPortNameOnlyNeedAPort) {
  VirtualEventLoop loop;
  TCustomSerialPort port(loop, std::make_unique<FakeSerialDevice>());
  TSLComportSettings settings;
  // Neither call has a port to work on yet, so both report failure.
  EXPECT_FALSE(settings.LoadFromComport());
  EXPECT_FALSE(settings.ApplyToComport());

  settings.SetComPort(&port);
  settings.SetBaudRate(br57600);
  settings.SetStopBits(sbTwoStopBits);
  settings.SetBufferSizeSettings({2048, 512});
  settings.SetPort("/dev/ttyS1");
  // With auto apply off, ApplyToComport copies line and buffer settings but leaves the port name
  // for ApplyPortNameToComport.
  settings.SetPortAutoApplyOn(false);
  EXPECT_TRUE(settings.ApplyToComport());
  EXPECT_EQ(br57600, port.BaudRate());
  EXPECT_EQ(sbTwoStopBits, port.StopBits());
  EXPECT_EQ(2048, port.BufferSize().InputSize);
  EXPECT_EQ("", port.Port());  // the name is applied only when asked
  EXPECT_TRUE(settings.ApplyPortNameToComport());
  EXPECT_EQ("/dev/ttyS1", port.Port());

  TSLComportSettings copy;
  // The port passed as an argument is read even though this copy never had a port set.
  EXPECT_TRUE(copy.LoadFromComport(&port));
  EXPECT_EQ(br57600, copy.BaudRate());
  EXPECT_EQ("/dev/ttyS1", copy.Port());
}

TEST(TCommandEComportSettings, AssignCopiesSettingsAndTheUserSwitch) {
  TCommandEComportSettings source, target;
  source.SetBaudRate(br38400);
  source.SetUseUserComportSettings(true);
  int changes = 0;
  target.OnChanged = [&] { ++changes; };
  target.Assign(source);
  EXPECT_EQ(br38400, target.BaudRate());
  EXPECT_TRUE(target.UseUserComportSettings());
  // Two differing values are copied, yet Assign signals only once.
  EXPECT_EQ(1, changes);
}

// A modem command channel whose state the test sets.
class StubChannel : public TComportCommandChannel {
public:
  bool CommandModeActive() const override { return active; }
  bool CommandSetApplied() const override { return applied; }
  void AfterOpenBeforeDTR() override { steps->push_back("channel:before DTR"); }
  void AfterOpen() override { steps->push_back("channel:after open"); }
  void BeforeClose() override { steps->push_back("channel:before close"); }
  void AfterClose() override { steps->push_back("channel:after close"); }
  void Receive(int count) override { steps->push_back("channel:rx " + std::to_string(count)); }
  void Exception(const SerialError& e) override { steps->push_back("channel:" + e.Message); }
  bool active = false;
  bool applied = false;
  // Points at the fixture's step list once AttachChannel runs; the hooks use it without a null
  // check, so a channel has to come from AttachChannel.
  std::vector<std::string>* steps = nullptr;
};

class ComportTest : public ::testing::Test {
protected:
  ComportTest() {
    auto owned = std::make_unique<FakeSerialDevice>();
    // The raw pointer is taken before ownership moves into the port and stays valid for as long as
    // the port lives.
    device = owned.get();
    port = std::make_unique<TLNK330ComPort>(loop, std::move(owned));
  }
  StubChannel& AttachChannel() {
    auto channel = std::make_unique<StubChannel>();
    channel->steps = &steps;
    // The reference is taken before the unique_ptr is moved, since the port owns the channel
    // afterwards.
    StubChannel& ref = *channel;
    port->SetCommandChannel(std::move(channel));
    return ref;
  }
  // Declared before the port, so the loop already exists when the constructor body builds the
  // port, and is destroyed after it.
  VirtualEventLoop loop;
  FakeSerialDevice* device = nullptr;
  std::unique_ptr<TLNK330ComPort> port;
  std::vector<std::string> steps;
};

// A new port holds three settings sets, user, USB command engine and Bluetooth command engine,
// each with its own starting values.
TEST_F(ComportTest, ConstructionValuesOfTheThreeSettingsSets) {
  EXPECT_EQ(br9600, port->UserComPortSettings().BaudRate());
  const auto& usb = port->CommandEngineComPortSettings();
  EXPECT_EQ(br38400, usb.BaudRate());
  EXPECT_EQ(prNone, usb.Parity().Bits);
  EXPECT_EQ(ComEventBit(evRxChar), usb.Events());
  EXPECT_EQ(rtsToggle, usb.FlowControlSettings().RTSControl);
  const auto& bt = port->CommandEngineBTComPortSettings();
  EXPECT_EQ(br1200, bt.BaudRate());
  EXPECT_EQ(prOdd, bt.Parity().Bits);
  EXPECT_FALSE(bt.UseUserComportSettings());
}

TEST_F(ComportTest, UserSettingsAndTheOpenPortStayInStep) {
  // Once the port is open, a change to the user settings reaches the port and the fake device
  // right away.
  ASSERT_TRUE(port->Open());
  port->UserComPortSettings().SetBaudRate(br1200);
  EXPECT_EQ(br1200, port->BaudRate());
  EXPECT_EQ(1200, device->settings.BaudRate);

  // A setting made on the port itself comes back into the user settings once applied.
  port->SetParity(TParity{prEven});
  EXPECT_EQ(prEven, port->UserComPortSettings().Parity().Bits);
  EXPECT_EQ(TSerialParity::Even, device->settings.Parity);

  // The port name goes into the user set and the USB command set.
  port->SetPort("/dev/ttyUSB1");
  EXPECT_EQ("/dev/ttyUSB1", port->UserComPortSettings().Port());
  EXPECT_EQ("/dev/ttyUSB1", port->CommandEngineComPortSettings().Port());
  EXPECT_EQ("", port->CommandEngineBTComPortSettings().Port());
}

TEST_F(ComportTest, ABracketOfUserChangesReachesTheDeviceInOneStep) {
  ASSERT_TRUE(port->Open());
  // configureCount shows how many times the device was reconfigured, so three changes in one
  // bracket must add exactly one.
  const int before = device->configureCount;
  auto& user = port->UserComPortSettings();
  user.BeginUpdate();
  user.SetBaudRate(br1200);
  user.SetParityBits(prOdd);
  user.SetDataBits(dbSeven);
  user.EndUpdate();
  EXPECT_EQ(before + 1, device->configureCount);
  // The expected value holds 1200 baud, the seven data bits and the odd parity set in the bracket.
  EXPECT_EQ((SerialLineSettings{1200, 7, TSerialParity::Odd, 1}), device->settings);
}

TEST_F(ComportTest, UserChangesWaitWhileAModemCommandRuns) {
  StubChannel& channel = AttachChannel();
  ASSERT_TRUE(port->Open());
  // While the channel reports command mode, the port holds back user changes and keeps its 9600
  // baud.
  channel.active = true;
  port->UserComPortSettings().SetBaudRate(br1200);
  EXPECT_EQ(br9600, port->BaudRate());
  port->SetPort("/dev/ttyUSB2");  // nor does the name go into the sets
  EXPECT_EQ("", port->UserComPortSettings().Port());

  // The channel gives the port back.
  channel.active = false;
  // Clearing the stub's flag sends no signal, so the held changes are applied only by this
  // explicit call.
  port->ApplyUserComPortSettings();
  EXPECT_EQ(br1200, port->BaudRate());
  EXPECT_EQ(1200, device->settings.BaudRate);
}

TEST_F(ComportTest, ReceivedBytesAndFailuresGoToTheChannelOnlyInCommandMode) {
  StubChannel& channel = AttachChannel();
  port->OnRxChar = [&](int count) { steps.push_back("hart:rx " + std::to_string(count)); };
  port->OnException = [&](const SerialError& e) { steps.push_back("hart:" + e.Message); };
  ASSERT_TRUE(port->Open());
  steps.clear();
  // Outside command mode the bytes go to OnRxChar with their count, so three bytes give "rx 3".
  device->Receive({1, 2, 3});
  device->Fail("ReadFile function failed");
  channel.active = true;
  device->Receive({4});
  device->Fail("WriteFile function failed");
  EXPECT_THAT(steps, ElementsAre("hart:rx 3", "hart:ReadFile function failed", "channel:rx 4",
                                 "channel:WriteFile function failed"));
}

TEST_F(ComportTest, OpenAndCloseHooksRunInOrderAndLeaveDTRLow) {
  AttachChannel();
  port->OnAfterOpen = [&] { steps.push_back("after open DTR=" + std::to_string(device->dtr)); };
  port->OnBeforeClose = [&] { steps.push_back("before close"); };
  port->OnAfterClose = [&] { steps.push_back("after close"); };
  // DTR starts high, which shows that opening drives it low.
  device->dtr = true;
  ASSERT_TRUE(port->Open());
  EXPECT_FALSE(device->dtr);
  port->SetDTR(true);
  port->Close();
  EXPECT_FALSE(device->dtr);  // a closed port leaves DTR low
  // The channel's hooks run before the matching port callbacks, and DTR is already low when
  // OnAfterOpen runs.
  EXPECT_THAT(steps, ElementsAre("channel:before DTR", "channel:after open", "after open DTR=0",
                                 "channel:before close", "before close", "channel:after close", "after close"));

  // DTR changes disabled: the port itself leaves DTR alone after opening.
  port->SetDTRChangeDisabled(true);
  device->dtrHistory.clear();
  // The history was cleared just before, so each entry comes from this open alone.
  ASSERT_TRUE(port->Open());
  EXPECT_EQ(1u, device->dtrHistory.size());  // only the line-settings step of opening
}

TEST(ComportFactory, APortWithAFactoryMakesItsDeviceForTheNameAtEachOpen) {
  VirtualEventLoop loop;
  std::vector<std::string> made;
  // The factory gets the port name at each Open; returning null makes the open fail and leaves an
  // error text.
  TLNK330ComPort port(loop, [&](const std::string& name) -> std::unique_ptr<SerialDevice> {
    made.push_back(name);
    if (name != "demo") return nullptr;
    return std::make_unique<FakeSerialDevice>();
  });
  port.SetPort("/dev/ttyS7");
  EXPECT_FALSE(port.Open());
  EXPECT_FALSE(port.Connected());
  EXPECT_FALSE(port.LastOpenError().empty());
  port.SetPort("demo");
  EXPECT_TRUE(port.Open());
  port.Close();
  EXPECT_TRUE(port.Open());
  // Each call is recorded, so two opens of "demo" mean the factory built a new device for each
  // one.
  EXPECT_THAT(made, ElementsAre("/dev/ttyS7", "demo", "demo"));
}

}  // namespace
