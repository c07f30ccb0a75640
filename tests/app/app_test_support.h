#pragma once
// What the window tests share: an offscreen application with its own configuration and runtime
// folders, a prompt service that answers from a script, and a driver that lets virtual time pass
// while Qt handles its events.
#include "app/main_window.h"
#include "app/prompt_service.h"
#include "core/virtual_event_loop.h"
#include "ports/comm_port_list.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Answers every question: the next scripted answer, or the default. Answers arrive after the
// caller returned (as with a real box).
class ScriptedPrompts : public PromptService {
public:
  ScriptedPrompts() { Install(this); }
  ~ScriptedPrompts() override { Install(nullptr); }

  void Ask(const PromptRequest& request, Answer answer) override {
    Asked.push_back(request.Text);
    int button = DefaultAnswer & request.Buttons ? DefaultAnswer : pb_OK;
    if (!Answers.empty()) {
      button = Answers.front();
      Answers.pop_front();
    }
    if (answer) QMetaObject::invokeMethod(qApp, [answer, button] { answer(button); }, Qt::QueuedConnection);
  }
  void AskFileName(const FileDialogRequest&, FileAnswer answer) override {
    QString name;
    if (!FileNames.empty()) {
      name = FileNames.front();
      FileNames.pop_front();
    }
    if (answer) QMetaObject::invokeMethod(qApp, [answer, name] { answer(name); }, Qt::QueuedConnection);
  }

  std::deque<int> Answers;
  std::deque<QString> FileNames;
  QStringList Asked;
  int DefaultAnswer = pb_Yes;
};

// Lets Qt handle its events and virtual time pass in 10 ms steps until `done` holds or `limitMs`
// of virtual time have passed.
inline bool Drive(VirtualEventLoop& loop, const std::function<bool()>& done, int limitMs = 60000) {
  for (int t = 0; t <= limitMs; t += 10) {
    QCoreApplication::processEvents();
    if (done()) return true;
    loop.Advance(10);
  }
  QCoreApplication::processEvents();
  return done();
}

// The folders a test's program uses (settings, runtime), set before the application exists.
struct TestFolders {
  QTemporaryDir Config, Runtime;
  TestFolders() {
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", Runtime.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
};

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

// main() of a Qt Test executable whose application needs the folders above.
#define DESK_TEST_MAIN(TestClass)               \
  int main(int argc, char** argv) {             \
    TestFolders folders;                        \
    QApplication app(argc, argv);               \
    FakePorts::Install();                       \
    TestClass test;                             \
    return QTest::qExec(&test, argc, argv);     \
  }
