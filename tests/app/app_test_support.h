#pragma once
// What the desktop program's window tests share beyond window_test_support.h: the ports its main
// windows see, and main() of a test whose application needs its own folders.
#include "app/main_window.h"
#include "app/node_list_form.h"
#include "ports/comm_port_list.h"
#include "window_test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The ports the main windows of a test see: none of the machine's, no udev monitor; a test
// fills `Ports` (and `Held`) and announces arrivals and removals on the window's list itself.
struct FakePorts {
  std::vector<TSerialPortInfo> Ports;
  std::vector<std::string> Held;  // held by another program

  static FakePorts& Instance() {
    static FakePorts ports;
    return ports;
  }
  static void Install() {
    MainWindow::SetPortListSetup([](TCommunicationPortList& list) {
      list.SetAutoCheckDeviceArriveOrRemove(false);
      list.AutoBTPairSearchEnabled = false;  // nothing is asked over the fake ports
      list.PortSource = [] { return Instance().Ports; };
      list.PortHeldProbe = [](const std::string& port) {
        for (const std::string& held : Instance().Held)
          if (held == port) return true;
        return false;
      };
      list.BluetoothPairingName = [](const std::string&) { return std::string(); };
    });
  }
  static TSerialPortInfo Builtin(const std::string& node) {
    TSerialPortInfo port;
    port.DevNode = node;
    return port;
  }
  static TSerialPortInfo Usb(const std::string& node, const std::string& product, std::uint16_t vid = 0x0403) {
    TSerialPortInfo port;
    port.DevNode = node;
    port.Kind = TSerialPortKind::Usb;
    port.VID = vid;
    port.PID = 0x6001;
    port.BcdDevice = 0x0600;
    port.Product = product;
    return port;
  }
};

// A network on the demo line, scanned (addresses 0 to `lastAddress`) and with its tags read;
// null when the scan did not end in time.
inline NodeListForm* ScannedDemoNetwork(MainWindow& window, VirtualEventLoop& loop, int lastAddress, int firstAddress = 0) {
  TNodeNetworkSettingsHolder demo;
  demo.SetSelectedComPort("demo");
  demo.SetCycleTime(300);
  demo.SetSpecialDetectOn(true);
  demo.SetSDStartAddress(static_cast<std::uint8_t>(firstAddress));
  demo.SetSDEndAddress(static_cast<std::uint8_t>(lastAddress));
  demo.SetMaxRetryCount(0);
  NodeListForm* form = window.CreateNetworkWith(demo);
  if (!form) return nullptr;
  form->NodeDetectStart();
  const bool scanned = Drive(loop, [&] {
    return form->Rows().Count() > 0 && form->Network().IsSystemIdle() && !form->Rows().Row(0).Tag.empty();
  }, 120000);
  return scanned ? form : nullptr;
}

// main() of a Qt Test executable whose application needs the folders above.
#define DESK_TEST_MAIN(TestClass)               \
  int main(int argc, char** argv) {             \
    TestFolders folders;                        \
    QApplication app(argc, argv);               \
    FakePorts::Install();                       \
    TestClass test;                             \
    return QTest::qExec(&test, argc, argv);     \
  }
