// The port list on fake devices made with umockdev (the test runs inside umockdev's fake device
// tree, see tests/ports/umockdev-run).
#include "core/poll_event_loop.h"
#include "core/virtual_event_loop.h"
#include "ports/comm_port_list.h"
#include "ports/known_modem_table.h"
#include "sim/demo_line.h"
#include "sim/sim_modem.h"
#include "sim/sim_modem_ports.h"
#include "../link/fake_serial_device.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <umockdev.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// The test program starts itself again inside umockdev's fake device tree (before main, so every
// test of the program runs there).
const bool kInFakeDeviceTree = [] {
  // The wrapper runs this program with umockdev's library named in LD_PRELOAD, so finding it there
  // means this process is already the relaunched one inside the fake tree.
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload && std::strstr(preload, "umockdev")) return true;
  // The marker is set before execv and inherited by the relaunched process. If that process still
  // lacks the preload, it stops here instead of relaunching forever, and SetUp then fails with its
  // hint.
  if (std::getenv("PORTS_TESTS_REEXEC")) return false;  // the wrapper did not preload umockdev
  // The last argument 1 overwrites any earlier value. The variable must be set before execv so the
  // new process image inherits it.
  setenv("PORTS_TESTS_REEXEC", "1", 1);
  // /proc/self/cmdline holds the original arguments separated by NUL bytes, with argv[0] first.
  // That is why getline below splits on '\0'.
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  char self[4096];
  // readlink does not NUL-terminate its result, so one byte is kept free. For example, a
  // 20-character path gives n = 20 and then self[20] = '\0'.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = '\0';
  // The new argument vector is the wrapper, then this program's real path, then the original
  // arguments such as gtest filters, so the relaunched run does the same tests.
  std::vector<std::string> args{UMOCKDEV_RUN, self};
  std::string arg;
  bool first = true;
  // The first field is argv[0], which is skipped because the resolved executable path already
  // takes its place.
  while (std::getline(cmdline, arg, '\0')) {
    if (!first) args.push_back(arg);
    first = false;
  }
  std::vector<char*> argv;
  // execv takes non-const char pointers. The strings in args live until execv replaces the
  // process, so the pointers stay valid for the call.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // If execv succeeds it does not return, and the wrapper starts this program again with the
  // preload set. Only a failed execv reaches the next line.
  execv(UMOCKDEV_RUN, argv.data());
  return false;  // no umockdev: the port list tests say so
}();

// Builds devices in a umockdev testbed that lives as long as the fixture. umockdev returns each
// syspath as a newly allocated string, so every Add frees the paths it gets back, and only AddTty
// and AddUsb hand a copy to the caller.
class FakeDevices {
public:
  FakeDevices() : tb_(umockdev_testbed_new()) {}
  ~FakeDevices() { g_object_unref(tb_); }

  // A built-in UART on the PNP bus.
  void AddBuiltin(const char* name) {
    // The parent is named "pnp-<name>". Each of the two variadic lists, attributes and then
    // properties, ends with nullptr, and both are empty here.
    gchar* parent = umockdev_testbed_add_device(tb_, "pnp", (std::string("pnp-") + name).c_str(), nullptr, nullptr, nullptr);
    AddTty(name, parent);
    g_free(parent);
  }
  // A built-in UART as kernels from 6.5 on show it: the tty under a serial-base port under a
  // serial-base controller under the hardware (`bus`: pnp or platform); `type` 0 is not fitted.
  void AddBuiltinBehindSerialBase(const char* bus, const char* hardware, const char* name, const char* type) {
    // Each device is made the parent of the next: hardware, controller, port, then tty. The port
    // list therefore has to climb past two serial-base levels to reach the real bus.
    gchar* device = umockdev_testbed_add_device(tb_, bus, hardware, nullptr, nullptr, nullptr);
    // For example, hardware "00:01" gives controller "00:01:0" and port "00:01:0.0".
    const std::string controllerName = std::string(hardware) + ":0";
    gchar* controller = umockdev_testbed_add_device(tb_, "serial-base", controllerName.c_str(), device, nullptr, nullptr);
    gchar* port = umockdev_testbed_add_device(tb_, "serial-base", (controllerName + ".0").c_str(), controller, nullptr, nullptr);
    const std::string node = std::string("/dev/") + name;
    // The UART type goes in as the tty's "type" attribute. The DEVNAME property names its /dev
    // node.
    gchar* tty = umockdev_testbed_add_device(tb_, "tty", name, port, "type", type, nullptr, "DEVNAME", node.c_str(), nullptr);
    // All four syspaths are owned by this method and freed together.
    for (gchar* path : {tty, port, controller, device}) g_free(path);
  }
  // A USB serial chip with its USB identity.
  std::string AddUsb(const char* name, const char* vid, const char* pid, const char* bcd, const char* product) {
    // The port list reads idVendor, idProduct, bcdDevice and product to match a known-modem row.
    // The DEVTYPE property marks the parent as a whole USB device.
    gchar* usb = umockdev_testbed_add_device(tb_, "usb", (std::string("usb-") + name).c_str(), nullptr, "idVendor", vid,
                                             "idProduct", pid, "bcdDevice", bcd, "product", product, "serial", "FT0001",
                                             nullptr, "DEVTYPE", "usb_device", nullptr);
    // The tty's syspath is returned so tests can later send uevents for it or remove it.
    const std::string tty = AddTty(name, usb);
    g_free(usb);
    return tty;
  }
  // Adds a Bluetooth serial tty with no parent. The optional "address" attribute holds the remote
  // device's Bluetooth address, which EnumerateSerialPorts reports as BluetoothAddress.
  void AddRfcomm(const char* name, const char* address = nullptr) {
    const std::string node = std::string("/dev/") + name;
    gchar* path = address ? umockdev_testbed_add_device(tb_, "tty", name, nullptr, "address", address, nullptr, "DEVNAME",
                                                        node.c_str(), nullptr)
                          : umockdev_testbed_add_device(tb_, "tty", name, nullptr, nullptr, "DEVNAME", node.c_str(), nullptr);
    g_free(path);
  }
  // A terminal without hardware behind it, and a UART that is not fitted.
  void AddVirtual() {
    // tty1 is added without its /dev path. ttyS3 sits on a platform parent with type "0", the
    // not-fitted case.
    AddTty("tty1", nullptr, false);
    gchar* platform = umockdev_testbed_add_device(tb_, "platform", "serial8250", nullptr, nullptr, nullptr);
    gchar* tty = umockdev_testbed_add_device(tb_, "tty", "ttyS3", platform, "type", "0", nullptr, "DEVNAME", "/dev/ttyS3", nullptr);
    g_free(tty);
    g_free(platform);
  }
  // Sends an "add" or "remove" uevent for a device already in the tree. The watched-list test
  // depends on these to see arrivals and removals.
  void Uevent(const std::string& syspath, const char* action) { umockdev_testbed_uevent(tb_, syspath.c_str(), action); }
  void Remove(const std::string& syspath) { umockdev_testbed_remove_device(tb_, syspath.c_str()); }

private:
  // withNode false leaves the tty without its /dev path. A null syspath from umockdev becomes an
  // empty string, so callers never build a string from a null pointer.
  std::string AddTty(const char* name, const gchar* parent, bool withNode = true) {
    const std::string node = std::string("/dev/") + name;
    gchar* path = umockdev_testbed_add_device(tb_, "tty", name, parent, nullptr, "DEVNAME", withNode ? node.c_str() : nullptr,
                                              nullptr);
    std::string out = path ? path : "";
    g_free(path);
    return out;
  }
  // Owned by this object and released in the destructor.
  UMockdevTestbed* tb_;
};

// Members are built in declaration order: devices, then loop, then list, which needs the loop.
// They are destroyed in reverse, so the list goes before the loop it uses.
struct PortListFixture : ::testing::Test {
  PortListFixture() {
    // Only the port named in heldPort counts as held by another program, so each test picks which
    // port shows FOutUsed.
    list.PortHeldProbe = [this](const std::string& port) { return port == heldPort; };
    // Only rfcomm0 gets a pairing name, and it appears in rfcomm0's captions in parentheses.
    list.BluetoothPairingName = [](const std::string& port) { return port == "/dev/rfcomm0" ? "LNK330-BTTank 7" : ""; };
  }
  // Fails every test of this fixture with the package hint when the relaunch did not put the
  // program inside umockdev.
  void SetUp() override { ASSERT_TRUE(kInFakeDeviceTree && umockdev_in_mock_environment()) << "umockdev-wrapper (package umockdev) is needed"; }
  // Always returns a reference. For a missing port the expectation fails, and a static default
  // item comes back so the test can continue without dereferencing null.
  const TCommunicationPortListItem& Item(const std::string& port) {
    const TCommunicationPortListItem* item = list.FoundItemByComportNev(port);
    EXPECT_NE(item, nullptr) << port;
    // Static so the reference outlives the call. It is shared by every call that misses.
    static TCommunicationPortListItem none;
    return item ? *item : none;
  }

  FakeDevices devices;
  VirtualEventLoop loop;
  // On the virtual loop, the list's timers fire only when the test advances or runs the loop.
  TCommunicationPortList list{loop};
  std::string heldPort;
};

TEST_F(PortListFixture, RecognisesModemsPlainPortsAndBluetoothPorts) {
  devices.AddBuiltin("ttyS0");
  devices.AddUsb("ttyUSB1", "0403", "6001", "0600", "LNK330-2 ABC");
  devices.AddUsb("ttyUSB0", "0403", "6001", "0600", "FT232R USB UART");
  devices.AddUsb("ttyUSB2", "0403", "6001", "0400", "USB <-> Serial");
  devices.AddUsb("ttyUSB3", "0403", "6001", "0400", "HART-USB/RS485 BRIDGE");  // row 1 needs an FT232R
  devices.AddRfcomm("rfcomm0");
  devices.AddRfcomm("rfcomm1");
  devices.AddVirtual();
  heldPort = "/dev/ttyUSB0";
  // Returns true because real ports are found. The empty-machine test shows it returns false when
  // only the demo line is left.
  ASSERT_TRUE(list.CreateComportListAndRefreshUSBModemToList());
  // The maker's Bluetooth modem is asked for its status (there is no such device here).
  ASSERT_TRUE(loop.RunUntil([&] { return !list.IsRefreshUpdateProgress(); }, 10000));

  std::vector<std::string> order;
  for (const auto& i : list.ComportListItems()) order.push_back(i.FComportNev);
  // The list is sorted by name, with demo last: ttyUSB0 comes before ttyUSB1 even though it was
  // added after it.
  EXPECT_EQ(order, (std::vector<std::string>{"/dev/rfcomm0", "/dev/rfcomm1", "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1",
                                             "/dev/ttyUSB2", "/dev/ttyUSB3", "demo"}));

  // Product "LNK330-2 ABC" with bcdDevice 0600 matches a known-modem row. In these tests the
  // subtype follows the digit after "LNK330-": -2 gives 2 here, and -1 gives 1 in the refresh
  // test.
  const auto& modem = Item("/dev/ttyUSB1");
  EXPECT_EQ(modem.FTypeID, 100);
  EXPECT_EQ(modem.FSubTypeID, 2);
  EXPECT_EQ(modem.FShortCaption, "/dev/ttyUSB1 [LNK-330]");
  EXPECT_EQ(modem.FCaption, "/dev/ttyUSB1 [Marlaxo LNK-330-2 HART-USB/Bluetooth MODEM With PS]");
  EXPECT_EQ(modem.FAliasName, "Marlaxo LNK-330-2 HART-USB/Bluetooth MODEM With PS");
  EXPECT_TRUE(modem.FDisabledDTRChanged);
  EXPECT_TRUE(modem.FUsbQorModem);
  EXPECT_EQ(modem.Kind(), "usb");
  EXPECT_EQ(modem.FModemName, "LNK-330");

  // The generic product with bcdDevice 0400 matches a row of type 0, which does not set the DTR
  // flag.
  const auto& ferrik = Item("/dev/ttyUSB2");
  EXPECT_EQ(ferrik.FTypeID, 0);
  EXPECT_EQ(ferrik.FShortCaption, "/dev/ttyUSB2 [FERRIK LINKPORT]");
  EXPECT_FALSE(ferrik.FDisabledDTRChanged);

  // Neither port matches a row, so both get type -1. ttyUSB0 has bcdDevice 0600 with a generic
  // product, and ttyUSB3 has a row's product with bcdDevice 0400.
  for (const char* plain : {"/dev/ttyUSB0", "/dev/ttyUSB3"}) {
    EXPECT_FALSE(Item(plain).IsQorCompatible()) << plain;
    EXPECT_EQ(Item(plain).FTypeID, -1);
  }
  // FOutUsed comes from PortHeldProbe, and heldPort is ttyUSB0.
  EXPECT_TRUE(Item("/dev/ttyUSB0").FOutUsed);
  EXPECT_FALSE(Item("/dev/ttyUSB1").FOutUsed);

  const auto& builtin = Item("/dev/ttyS0");
  EXPECT_EQ(builtin.FCaption, "/dev/ttyS0 [serial port]");
  EXPECT_TRUE(builtin.FRealComport);
  EXPECT_EQ(builtin.Kind(), "serial");

  // rfcomm0 gets subtype 2000, and its pairing name goes into both captions. rfcomm1 has no
  // pairing name and is not compatible, but its kind is still bluetooth.
  const auto& bt = Item("/dev/rfcomm0");
  EXPECT_TRUE(bt.FBTQorModem);
  EXPECT_EQ(bt.FSubTypeID, 2000);
  EXPECT_EQ(bt.FCaption, "/dev/rfcomm0 [Marlaxo LNK-330-BT (LNK330-BTTank 7) HART-Bluetooth MODEM]");
  EXPECT_EQ(bt.FShortCaption, "/dev/rfcomm0 [LNK-330-BT (LNK330-BTTank 7)]");
  EXPECT_EQ(bt.Kind(), "bluetooth");
  EXPECT_FALSE(Item("/dev/rfcomm1").IsQorCompatible());
  EXPECT_EQ(Item("/dev/rfcomm1").Kind(), "bluetooth");
  EXPECT_EQ(Item("demo").Kind(), "demo");
  // The kind of line each entry is, for its default timing.
  const std::pair<const char*, TLineKind> kinds[] = {
      {"/dev/ttyUSB1", lk_ModemUsb},       {"/dev/ttyUSB0", lk_UsbSerialAdapter}, {"/dev/ttyS0", lk_SerialPort},
      {"/dev/rfcomm0", lk_ModemBluetooth}, {"/dev/rfcomm1", lk_ModemBluetooth},   {"demo", lk_DemoLine}};
  for (const auto& [port, kind] : kinds) EXPECT_EQ(kind, Item(port).LineKind()) << port;

  // The proposal: the default port when free, else the first free USB modem, else Bluetooth.
  EXPECT_EQ(list.GetFirstUnUsedComportName(), "/dev/ttyUSB1");
  // Once the USB modem is marked used, the next proposal is ttyUSB2, the type 0 entry, which comes
  // before any Bluetooth port.
  list.SetComportNameUsedState("/dev/ttyUSB1", true);
  EXPECT_EQ(list.GetFirstUnUsedComportName(), "/dev/ttyUSB2");
  list.SetComportNameUsedState("/dev/ttyUSB2", true);
  // With both USB entries used, rfcomm0 is next. rfcomm1 is skipped because it is not compatible.
  EXPECT_EQ(list.GetFirstUnUsedComportName(), "/dev/rfcomm0");
  list.DefaultCommPortName = "/dev/ttyS0";
  // Hides the entries that are not compatible. The free default port ttyS0 is still proposed ahead
  // of everything else.
  list.SetVisibleOnOnlyQorCompatible();
  EXPECT_EQ(list.GetFirstUnUsedComportName(), "/dev/ttyS0") << "a hidden but free default port is proposed";
  // An unlisted port gives -2, unlike the -1 of a listed port that matches no row.
  EXPECT_EQ(list.GetSubTypeIDByComportName("/dev/nothing"), -2);
  // 2000 is rfcomm0's subtype, so the search by subtype finds it.
  EXPECT_EQ(list.GetFirstUnUsedComportNameBySubTypeID(2000), "/dev/rfcomm0");
}

TEST_F(PortListFixture, BuiltInPortsOfOlderAndNewerKernelsAreListed) {
  devices.AddBuiltin("ttyS0");  // the tty right under its PNP device
  devices.AddBuiltinBehindSerialBase("pnp", "00:01", "ttyS1", "4");  // a 16550A
  devices.AddBuiltinBehindSerialBase("platform", "serial8250.2", "ttyS2", "4");
  devices.AddBuiltinBehindSerialBase("platform", "serial8250.3", "ttyS3", "0");
  devices.AddBuiltinBehindSerialBase("pnp", "00:04", "ttyS4", "0");
  // The list has to take both the direct PNP parent and the serial-base chain, and skip the two
  // UARTs of type "0".
  ASSERT_TRUE(list.CreateComportListAndRefreshUSBModemToList());
  std::vector<std::string> order;
  for (const auto& i : list.ComportListItems()) order.push_back(i.FComportNev);
  EXPECT_EQ(order, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "demo"})) << "UARTs of type 0 are not fitted";
  for (const char* port : {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2"}) {
    EXPECT_TRUE(Item(port).FRealComport) << port;
    EXPECT_EQ(Item(port).Kind(), "serial") << port;
    EXPECT_EQ(Item(port).FCaption, std::string(port) + " [serial port]");
  }
}

TEST_F(PortListFixture, AnEmptyMachineStillOffersTheDemoLine) {
  // Only the demo line exists, so the call reports false, but the demo line is both the single
  // item and the proposal.
  EXPECT_FALSE(list.CreateComportListAndRefreshUSBModemToList());
  ASSERT_EQ(list.ComportListItems().size(), 1u);
  EXPECT_EQ(list.ComportListItems()[0].FComportNev, "demo");
  EXPECT_EQ(list.GetFirstUnUsedComportName(), "demo");
}

TEST_F(PortListFixture, RefreshDropsGonePortsAndProbesNewOnes) {
  devices.AddBuiltin("ttyS0");
  const std::string usb = devices.AddUsb("ttyUSB0", "0403", "6001", "0600", "LNK330-4 X");
  // ttyS0, ttyUSB0 and demo make the three items.
  list.CreateComportListAndRefreshUSBModemToList();
  ASSERT_EQ(list.ComportListItems().size(), 3u);
  // The device leaves the tree without a uevent, so only the explicit refresh below notices that
  // it is gone.
  devices.Remove(usb);
  devices.AddUsb("ttyUSB5", "0403", "6001", "0600", "LNK330-1 Y");
  // The new port appears held, so probing it must report prst_PortUsedOther.
  heldPort = "/dev/ttyUSB5";
  std::vector<TCommUpdateProgressStates> steps;
  TCommPortListEventLink link;
  link.OnUpdateProgressCommList = [&](const std::string&, TCommUpdateProgressStates s) { steps.push_back(s); };
  list.RegisterEventLink(&link);
  // The tests below show that the third flag forces a new pairing search and the fourth forces a
  // silent Bluetooth modem to be probed again. All false is a plain refresh.
  ASSERT_TRUE(list.RefreshComportListAndUSBModemToList(false, false, false, false));
  list.UnRegisterEventLink(&link);
  EXPECT_EQ(list.FoundItemByComportNev("/dev/ttyUSB0"), nullptr);
  EXPECT_TRUE(Item("/dev/ttyUSB5").FOutUsed);
  // The new port was probed as it appeared: "LNK330-1 Y" gives subtype 1.
  EXPECT_EQ(Item("/dev/ttyUSB5").FSubTypeID, 1);
  EXPECT_NE(std::find(steps.begin(), steps.end(), prst_PortUsedOther), steps.end());
  EXPECT_NE(std::find(steps.begin(), steps.end(), prst_END), steps.end());
  // The USB-Bluetooth pairing pass follows every USB modem pass (here without candidates).
  EXPECT_EQ(steps.back(), prst_SearchEndUSBAndBTPair);
  EXPECT_EQ(list.LastProgressMessage(), "End search");
}

TEST_F(PortListFixture, AModemPluggedInAndPulledOutIsReportedOnceEach) {
  // A real poll loop is used because device arrivals come from outside the virtual clock.
  PollEventLoop real;
  TCommunicationPortList watched(real);
  // Device watching must start for the test to mean anything.
  ASSERT_TRUE(watched.AutoCheckDeviceArriveOrRemove());
  watched.AutoRefreshComportListDeviceArriveOrRemove = true;
  watched.PortHeldProbe = [](const std::string&) { return false; };
  // Only the demo line is listed before the modem arrives.
  watched.CreateComportListAndRefreshUSBModemToList();
  std::vector<std::string> events;
  watched.OnDevicesPortArrived = [&](const std::string& p) {
    events.push_back("added " + p);
    // Quit ends RunFor early, so a test that passes does not wait the full 3000 ms.
    real.Quit();
  };
  watched.OnDevicesPortRemoved = [&](const std::string& p) {
    events.push_back("removed " + p);
    real.Quit();
  };
  // Adding the fake device announces it; the second announcement must not be reported again.
  const std::string usb = devices.AddUsb("ttyUSB0", "0403", "6001", "0600", "LNK330-2 ABC");
  // A second "add" for the same device must not produce a second report.
  devices.Uevent(usb, "add");
  real.RunFor(3000);
  ASSERT_EQ(events, (std::vector<std::string>{"added /dev/ttyUSB0"}));
  const TCommunicationPortListItem* added = watched.FoundItemByComportNev("/dev/ttyUSB0");
  ASSERT_NE(added, nullptr);
  // AutoRefreshComportListDeviceArriveOrRemove made the arrival trigger a refresh, which
  // recognised the modem (type 100).
  EXPECT_EQ(added->FTypeID, 100);

  devices.Uevent(usb, "remove");
  devices.Remove(usb);
  // The remove uevent is sent before the device leaves the tree, and the list must report the
  // removal once.
  real.RunFor(3000);
  // A short extra run gives a late duplicate report the chance to show up.
  real.RunFor(200);  // nothing more arrives
  EXPECT_EQ(events, (std::vector<std::string>{"added /dev/ttyUSB0", "removed /dev/ttyUSB0"}));
  EXPECT_EQ(watched.FoundItemByComportNev("/dev/ttyUSB0"), nullptr);
  // The demo line survives every refresh.
  EXPECT_NE(watched.FoundItemByComportNev("demo"), nullptr);
}

TEST_F(PortListFixture, TheBluetoothNameComesFromBlueZsStoredPairings) {
  char dir[] = "/tmp/bluez-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // Mirrors BlueZ's stored-pairing layout: <dir>/<adapter address>/<device address>/info.
  const std::string device = std::string(dir) + "/00:1A:7D:DA:71:13/AB:CD:EF:12:34:56";
  // The info file is written with a [General] section holding Name=LNK330-BTPump, which is the
  // text BlueZPairedDeviceName must return.
  ASSERT_EQ(system(("mkdir -p '" + device + "' && printf '[General]\\nName=LNK330-BTPump\\n' > '" + device + "/info'").c_str()), 0);
  EXPECT_EQ(BlueZPairedDeviceName("AB:CD:EF:12:34:56", dir), "LNK330-BTPump");
  // An address with no stored folder gives an empty name.
  EXPECT_EQ(BlueZPairedDeviceName("11:22:33:44:55:66", dir), "");
  // A value with path parts yields no name.
  EXPECT_EQ(BlueZPairedDeviceName("../x", dir), "");
  ASSERT_EQ(system(("rm -r '" + std::string(dir) + "'").c_str()), 0);

  devices.AddRfcomm("rfcomm4", "AB:CD:EF:12:34:56");
  // Reads the fake tree directly, without a port list. rfcomm4 is the only tty, and its address
  // attribute is reported with kind Bluetooth.
  std::vector<TSerialPortInfo> ports = EnumerateSerialPorts();
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports[0].BluetoothAddress, "AB:CD:EF:12:34:56");
  EXPECT_EQ(ports[0].Kind, TSerialPortKind::Bluetooth);
}

TEST_F(PortListFixture, BlinksOnlyAFreeLNK330OnUSB) {
  devices.AddUsb("ttyUSB0", "0403", "6001", "0600", "LNK330-0 A");
  devices.AddUsb("ttyUSB1", "0403", "6001", "0600", "HART-USB/RS485 BRIDGE");
  list.CreateComportListAndRefreshUSBModemToList();
  FakeSerialDevice* fake = nullptr;
  std::vector<std::string> opened;
  // Called whenever the list opens a port. It records the port name and keeps a raw pointer to the
  // fake, which the list owns through the returned unique_ptr.
  list.DeviceFactory = [&](const std::string& name) {
    opened.push_back(name);
    auto device = std::make_unique<FakeSerialDevice>(&loop);
    fake = device.get();
    return device;
  };
  // ttyUSB1 matches no maker row, so nothing is opened.
  list.SetDTRBlinking("/dev/ttyUSB1", true);
  EXPECT_FALSE(list.DTRBlinking()) << "not the maker's LNK-330";
  list.SetComportNameUsedState("/dev/ttyUSB0", true);
  // A port marked used is refused as well.
  list.SetDTRBlinking("/dev/ttyUSB0", true);
  EXPECT_FALSE(list.DTRBlinking()) << "a network uses it";
  list.SetComportNameUsedState("/dev/ttyUSB0", false);
  list.SetDTRBlinking("/dev/ttyUSB0", true);
  EXPECT_TRUE(list.DTRBlinking());
  EXPECT_EQ(opened, (std::vector<std::string>{"/dev/ttyUSB0"}));
  ASSERT_NE(fake, nullptr);
  // Drops the DTR writes made while opening, so only the blinking is counted.
  fake->dtrHistory.clear();
  // Two DTR writes happen within the first 449 virtual ms, and the third comes exactly at 450.
  loop.Advance(449);
  EXPECT_EQ(fake->dtrHistory, (std::vector<bool>{true, false}));
  loop.Advance(1);
  EXPECT_EQ(fake->dtrHistory, (std::vector<bool>{true, false, true}));
  list.SetDTRBlinking("/dev/ttyUSB0", false);
  EXPECT_FALSE(list.DTRBlinking());
}

TEST(PortHeldProbe, ALockedOrMissingPortIsHeldAFreeOneIsNot) {
  // A pseudo-terminal gives a real tty node without any hardware.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  char folder[] = "/tmp/port_held_probe.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // With no lock and no lock file, the port is free.
  EXPECT_FALSE(IsPortHeldByAnotherProgram(slave, folder));
  const int other = open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  // flock locks belong to an open file description, so the probe's own open conflicts with this
  // lock even within the same process.
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(IsPortHeldByAnotherProgram(slave, folder));
  close(other);
  // Closing the descriptor releases the lock.
  EXPECT_FALSE(IsPortHeldByAnotherProgram(slave, folder));

  // A lock file: held while its process lives, free once it is gone.
  const pid_t owner = fork();
  // The child waits in pause until it is killed, so its pid names a live process.
  if (owner == 0) {
    pause();
    _exit(0);
  }
  char pid[16];
  // The pid is written right-aligned in ten characters with a newline, the text layout of serial
  // lock files.
  std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(owner));
  std::ofstream(PortLock::LockFilePath(slave, folder)) << pid;
  EXPECT_TRUE(IsPortHeldByAnotherProgram(slave, folder));
  kill(owner, SIGKILL);
  // Reaping the child makes its pid refer to no process, so the lock file counts as stale.
  waitpid(owner, nullptr, 0);
  EXPECT_FALSE(IsPortHeldByAnotherProgram(slave, folder));
  std::filesystem::remove_all(folder);
  close(master);
  // A port that does not exist counts as held.
  EXPECT_TRUE(IsPortHeldByAnotherProgram("/dev/no-such-port", folder));
}

TEST(KnownModemTable, CaptionsAndDescriptionPatterns) {
  // %ComportName% becomes the port name, and the pairing name is added in parentheses. Text
  // without the placeholder comes back unchanged.
  EXPECT_EQ(ShortCaptionText("%ComportName%LNK-330-BT", "COM7", "name"), "COM7 [LNK-330-BT (name)]");
  EXPECT_EQ(ShortCaptionText("plain", "COM7", ""), "plain");
  // With no pairing name, %BTName% simply disappears.
  EXPECT_EQ(CaptionText("Marlaxo LNK-330-BT %BTName%HART-Bluetooth MODEM", "COM7"), "COM7 [Marlaxo LNK-330-BT HART-Bluetooth MODEM]");
  EXPECT_EQ(FindKnownModemRow(0x0403, 0x6001, 5, "LNK330-3"), 6);
  // "LNK330-" with no digit after it matches no row.
  EXPECT_EQ(FindKnownModemRow(0x0403, 0x6001, 5, "LNK330-"), -1);
  // A product with extra text after a row's text still matches that row.
  EXPECT_EQ(FindKnownModemRow(0x0403, 0x6001, 5, "HART-USB/RS485 BRIDGE Ex QT"), 10);
  EXPECT_EQ(FindKnownModemRow(0, 0, 1000, "LNK330-BTX"), -1) << "the Bluetooth row never matches a chip";
}

// ---------------------------------------------------------------------------------------------
// Talking to the maker's modems: the Bluetooth modem probe and the USB-Bluetooth pairing, with
// simulated modems behind the port names, on virtual time.

struct PortListTalksToModems : PortListFixture {
  // This fixture's own list holds nothing, names both rfcomm ports, and opens every port on a
  // simulated modem.
  PortListTalksToModems() {
    modems.PortHeldProbe = [](const std::string&) { return false; };
    modems.BluetoothPairingName = [](const std::string& port) {
      return port == "/dev/rfcomm0" ? "LNK330-BTTank" : port == "/dev/rfcomm1" ? "LNK330-BTPump" : "";
    };
    // Routes each port the list opens to the SimModem registered for that name in sim.
    modems.DeviceFactory = [this](const std::string& port) { return sim.Make(port); };
    link.OnStartUpdateCommList = [this] { ++starts; };
    link.OnEndUpdateCommList = [this] { ++ends; };
    // Keeps only the probe and pairing states, by their enum order, and stamps each with virtual
    // time. The new-item state and the states between MarlaxoModemNotFound and SearchUSBAndBTPair
    // are left out.
    link.OnUpdateProgressCommList = [this](const std::string&, TCommUpdateProgressStates s) {
      if (s >= prst_TestUSBModemIsMarlaxoModem && s != prst_USBMODEMFoundAndAddNewItem && s <= prst_USBAndBTPairNotOkNotFound &&
          (s <= prst_MarlaxoModemNotFound || s >= prst_SearchUSBAndBTPair))
        talk.push_back({loop.NowMs(), s});
    };
    // Registered here and unregistered in the destructor, whose body runs before the members,
    // including modems, are destroyed.
    modems.RegisterEventLink(&link);
  }
  ~PortListTalksToModems() override { modems.UnRegisterEventLink(&link); }

  // Allows up to 600000 virtual ms. The assertion fails if the refresh bracket never closes.
  void Settle() { ASSERT_TRUE(loop.RunUntil([&] { return !modems.IsRefreshUpdateProgress(); }, 600000)); }
  const TCommunicationPortListItem& Entry(const std::string& port) {
    const TCommunicationPortListItem* item = modems.FoundItemByComportNev(port);
    EXPECT_NE(item, nullptr) << port;
    static TCommunicationPortListItem none;
    return item ? *item : none;
  }
  std::vector<TCommUpdateProgressStates> TalkSteps() const {
    std::vector<TCommUpdateProgressStates> out;
    for (const auto& t : talk) out.push_back(t.step);
    return out;
  }
  // Returns the time of a step's first occurrence, or -1 if the step never happened.
  std::int64_t At(TCommUpdateProgressStates step) const {
    for (const auto& t : talk)
      if (t.step == step) return t.atMs;
    return -1;
  }
  static int Count(const SimModem& modem, const std::string& command) {
    return static_cast<int>(std::count(modem.Commands.begin(), modem.Commands.end(), command));
  }

  // Declared before modems, so sim outlives the list that holds ports it made. lnkA and lnkB both
  // use sim's line.
  SimModemPorts sim{loop};
  SimModem lnkA{sim.Line()};  // on USB, its Bluetooth link is /dev/rfcomm1
  SimModem lnkB{sim.Line()};  // reached over Bluetooth only, on /dev/rfcomm0
  TCommunicationPortList modems{loop};
  TCommPortListEventLink link;
  int starts = 0, ends = 0;
  struct Talk {
    std::int64_t atMs;
    TCommUpdateProgressStates step;
  };
  std::vector<Talk> talk;  // the probe and pairing steps with their time
};

TEST_F(PortListTalksToModems, ProbesBluetoothModemsThenPairsTheUSBModemWithItsOwnLink) {
  devices.AddUsb("ttyUSB1", "0403", "6001", "0600", "LNK330-2 A");
  devices.AddRfcomm("rfcomm0");
  devices.AddRfcomm("rfcomm1");
  sim.Add("/dev/ttyUSB1", lnkA);
  sim.Add("/dev/rfcomm1", lnkA);
  sim.Add("/dev/rfcomm0", lnkB);
  // Lets lnkA's pairing search find its own Bluetooth link at rfcomm1.
  sim.LinkBluetooth(lnkA, "/dev/rfcomm1");

  ASSERT_TRUE(modems.CreateComportListAndRefreshUSBModemToList());
  EXPECT_TRUE(modems.IsRefreshUpdateProgress()) << "the bracket stays open while the modems are asked";
  EXPECT_EQ(ends, 0);
  Settle();
  // Every start notice has a matching end notice.
  EXPECT_EQ(starts, ends);

  for (const char* bt : {"/dev/rfcomm0", "/dev/rfcomm1"}) {
    EXPECT_TRUE(Entry(bt).FEnabledMoreModemSettings) << bt << " answered its status";
    EXPECT_TRUE(Entry(bt).FTestRefreshCompleted) << bt;
  }
  // Each Bluetooth modem is asked for its status exactly once.
  EXPECT_EQ(Count(lnkB, "AT+S?"), 1);
  EXPECT_EQ(Count(lnkA, "AT+S?"), 1);
  // Both Bluetooth modems answer, the USB modem pass knows the USB modem by its chip, and
  // rfcomm0 (another modem's link) is tried first: the USB modem finds nothing there.
  EXPECT_EQ(TalkSteps(), (std::vector<TCommUpdateProgressStates>{
                             prst_TestUSBModemIsMarlaxoModem, prst_MarlaxoModemFound, prst_TestUSBModemIsMarlaxoModem,
                             prst_MarlaxoModemFound, prst_TestUSBModemIsMarlaxoModem, prst_MarlaxoModemFound,
                             prst_SearchUSBAndBTPair, prst_TestUSBAndBTPairIsOk,
                             prst_USBAndBTPairNotOkNotFound, prst_TestUSBAndBTPairIsOk, prst_USBAndBTPairOkFound,
                             prst_SearchEndUSBAndBTPair}));
  // One AT+FB is sent for each candidate tried, rfcomm0 and then rfcomm1, matching the two
  // TestUSBAndBTPairIsOk steps.
  EXPECT_EQ(Count(lnkA, "AT+FB"), 2);
  // A found pair sets the sibling on both entries. rfcomm0 stays without one.
  EXPECT_EQ(Entry("/dev/ttyUSB1").FSiblingComportNev, "/dev/rfcomm1");
  EXPECT_EQ(Entry("/dev/rfcomm1").FSiblingComportNev, "/dev/ttyUSB1");
  EXPECT_EQ(Entry("/dev/rfcomm0").FSiblingComportNev, "");
}

TEST_F(PortListTalksToModems, AModemThatFindsNothingStaysUnpairedUntilPairingIsForced) {
  devices.AddUsb("ttyUSB1", "0403", "6001", "0600", "LNK330-4 A");
  devices.AddRfcomm("rfcomm1");
  sim.Add("/dev/ttyUSB1", lnkA);
  sim.Add("/dev/rfcomm1", lnkA);  // the module is not connected yet: the modem says "not found"

  modems.CreateComportListAndRefreshUSBModemToList();
  Settle();
  EXPECT_EQ(TalkSteps().back(), prst_SearchEndUSBAndBTPair);
  EXPECT_NE(At(prst_USBAndBTPairNotOkNotFound), -1);
  EXPECT_EQ(At(prst_USBAndBTPairOkFound), -1);
  EXPECT_EQ(Entry("/dev/ttyUSB1").FSiblingComportNev, "");
  EXPECT_EQ(Entry("/dev/rfcomm1").FSiblingComportNev, "");
  // Exactly one search is made for the new modem.
  EXPECT_EQ(Count(lnkA, "AT+FB"), 1);

  // From now on a search would find the link.
  sim.LinkBluetooth(lnkA, "/dev/rfcomm1");
  modems.RefreshComportListAndUSBModemToList(false, false, false, false);
  Settle();
  EXPECT_EQ(Count(lnkA, "AT+FB"), 1) << "a modem that is not new is searched again only when asked";
  EXPECT_EQ(Entry("/dev/ttyUSB1").FSiblingComportNev, "");

  // The third flag forces the search, and this time it finds rfcomm1.
  modems.RefreshComportListAndUSBModemToList(false, false, true, false);
  Settle();
  EXPECT_EQ(Count(lnkA, "AT+FB"), 2);
  EXPECT_EQ(Entry("/dev/ttyUSB1").FSiblingComportNev, "/dev/rfcomm1");
  EXPECT_EQ(Entry("/dev/rfcomm1").FSiblingComportNev, "/dev/ttyUSB1");
  EXPECT_EQ(starts, ends);
}

TEST_F(PortListTalksToModems, ASilentBluetoothModemIsNotProbedAgainUntilARefreshAsks) {
  devices.AddRfcomm("rfcomm0");
  sim.Add("/dev/rfcomm0", lnkB);
  // A silent modem never answers the status request.
  lnkB.Fault = SimModem::TFault::Silent;

  modems.CreateComportListAndRefreshUSBModemToList();
  Settle();
  EXPECT_FALSE(Entry("/dev/rfcomm0").FEnabledMoreModemSettings);
  EXPECT_TRUE(Entry("/dev/rfcomm0").FTestRefreshCompleted);
  EXPECT_EQ(TalkSteps().front(), prst_TestUSBModemIsMarlaxoModem);
  EXPECT_EQ(TalkSteps()[1], prst_MarlaxoModemNotFound);
  // The probe gives up within 60000 virtual ms.
  EXPECT_LE(At(prst_MarlaxoModemNotFound), 60000);
  // The modem may be asked more than once, so the count is kept for the comparisons below.
  const int asked = Count(lnkB, "AT+S?");
  EXPECT_GE(asked, 1);

  lnkB.Fault = SimModem::TFault::None;
  // These flags do not re-probe a modem that already finished its test, so the count stays the
  // same.
  modems.RefreshComportListAndUSBModemToList(true, false, true, false);
  Settle();
  EXPECT_EQ(Count(lnkB, "AT+S?"), asked);
  EXPECT_FALSE(Entry("/dev/rfcomm0").FEnabledMoreModemSettings);

  // The fourth flag asks the modem again, which now answers.
  modems.RefreshComportListAndUSBModemToList(false, false, false, true);
  Settle();
  EXPECT_EQ(Count(lnkB, "AT+S?"), asked + 1);
  EXPECT_TRUE(Entry("/dev/rfcomm0").FEnabledMoreModemSettings);
}

// A port that never falls silent: the modem command's answer is cut at its cap, so the status
// probe and the pairing search end as "not found" long before their safety timers (60 s and
// 120 s), and the next probe gets a fresh port.
TEST_F(PortListTalksToModems, ProbesOnPortsThatNeverFallSilentEndBeforeTheirSafetyTimers) {
  devices.AddUsb("ttyUSB1", "0403", "6001", "0600", "LNK330-2 A");
  devices.AddRfcomm("rfcomm0");
  sim.Add("/dev/ttyUSB1", lnkA);
  sim.Add("/dev/rfcomm0", lnkB);
  sim.LinkBluetooth(lnkA, "/dev/rfcomm0");
  std::string noisy = "/dev/rfcomm0";
  // A repeating 100 ms timer sends noise to whichever port noisy names. Changing noisy later moves
  // the noise to the USB port for the pairing search.
  const EventLoop::Handle noise = loop.StartTimer(100, true, [&] { sim.Noise(noisy); });

  modems.CreateComportListAndRefreshUSBModemToList();
  // Waits only until the status probe has ended.
  ASSERT_TRUE(loop.RunUntil([&] { return At(prst_MarlaxoModemNotFound) != -1; }, 600000));
  // The capped answer ends the probe within 2000 ms of its start.
  EXPECT_LE(At(prst_MarlaxoModemNotFound) - At(prst_TestUSBModemIsMarlaxoModem), 2000);
  EXPECT_TRUE(Entry("/dev/rfcomm0").FTestRefreshCompleted);
  EXPECT_FALSE(Entry("/dev/rfcomm0").FEnabledMoreModemSettings);
  noisy = "/dev/ttyUSB1";
  Settle();
  // The pairing search also ends quickly, as "not found".
  EXPECT_LE(At(prst_USBAndBTPairNotOkNotFound) - At(prst_TestUSBAndBTPairIsOk), 2000);
  EXPECT_EQ(Entry("/dev/ttyUSB1").FSiblingComportNev, "");

  loop.StopTimer(noise);
  talk.clear();
  // With the noise stopped and both forcing flags set, the probe and the search are repeated, and
  // both succeed on newly opened ports.
  modems.RefreshComportListAndUSBModemToList(false, false, true, true);
  Settle();
  EXPECT_TRUE(Entry("/dev/rfcomm0").FEnabledMoreModemSettings);
  EXPECT_EQ(Entry("/dev/ttyUSB1").FSiblingComportNev, "/dev/rfcomm0");
  EXPECT_EQ(starts, ends);
}

TEST_F(PortListTalksToModems, AListDestroyedWhileItsModemsAreAskedLeavesNothingBehind) {
  devices.AddUsb("ttyUSB1", "0403", "6001", "0600", "LNK330-2 A");
  devices.AddRfcomm("rfcomm1");
  sim.Add("/dev/ttyUSB1", lnkA);
  sim.Add("/dev/rfcomm1", lnkA);
  sim.LinkBluetooth(lnkA, "/dev/rfcomm1");
  int ended = 0;
  for (int stopAtMs : {10, 300, 600}) {  // during the status probe, the search, the greeting
    // Each list is created and destroyed within one pass, on the fixture's shared loop.
    auto doomed = std::make_unique<TCommunicationPortList>(loop);
    doomed->PortHeldProbe = [](const std::string&) { return false; };
    doomed->BluetoothPairingName = [](const std::string& port) { return port == "/dev/rfcomm1" ? "LNK330-BTPump" : ""; };
    doomed->DeviceFactory = [this](const std::string& port) { return sim.Make(port); };
    // Counts end notices, which must not arrive once the list is gone.
    doomed->OnEndUpdateCommList = [&] { ++ended; };
    doomed->CreateComportListAndRefreshUSBModemToList();
    loop.Advance(stopAtMs);
    // The list is still in the middle of its refresh when it is destroyed.
    ASSERT_TRUE(doomed->IsRefreshUpdateProgress()) << stopAtMs;
    const int endedBefore = ended;
    doomed.reset();
    loop.Advance(200000);  // the timers and answers in flight find nobody
    // The destroyed list gave no end notice.
    EXPECT_EQ(ended, endedBefore) << stopAtMs;
  }
}

}  // namespace
