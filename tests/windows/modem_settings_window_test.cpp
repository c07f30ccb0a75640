// The modem settings window on a simulated LNK-330 modem (offscreen, virtual time): it reads and
// shows the modem's configuration, sends what the user changed (and nothing else: no PIN unless
// one was set), refuses a bad PIN or name before anything leaves, runs reset, sleep and the switch
// of the serial link to Bluetooth and back with their questions, and stays usable when the modem
// stops answering.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "ports/comm_port_list.h"
#include "sim/sim_modem.h"
#include "sim/sim_modem_ports.h"
#include "window_test_support.h"
#include "windows/bt_modul_set_pin_code_form.h"
#include "windows/lnk330_additional_modem_settings_form.h"
#include "windows/lnk330_selected_bt_port_form.h"

#include <algorithm>
#include <memory>

namespace {

// A USB LNK-330 with a Bluetooth module on /dev/ttyUSB0, its Bluetooth link on /dev/rfcomm0, the
// port list that knows both, and the window on a private port.
struct ModemBench {
  // One virtual clock and event loop drives the simulator, the port list and the window; members
  // are built in declaration order, so the loop comes before everything that takes it and the
  // simulator comes before the modem that takes its line.
  VirtualEventLoop loop;
  SimModemPorts sim{loop};
  SimModem modem{sim.Line()};
  TCommunicationPortList list{loop};
  ScriptedPrompts prompts;
  // Declared after the port list, so it is destroyed before it. The window keeps a pointer to that
  // list through SetCommunicationPortList.
  std::unique_ptr<TLNK330AdditionalModemSettingsForm> window;
  // Each QDialog::finished result, in order; Closed waits until this is no longer empty.
  std::vector<int> results;
  // Each log event as its kind and text joined by a space, so a test can search every line for the
  // PIN.
  std::vector<std::string> log;

  // Puts the one modem behind both ports, scripts the port list and refreshes it. It then clears
  // the modem's command record and opens a window on the USB port, so a test sees only that
  // window's commands.
  ModemBench() {
    sim.Add("/dev/ttyUSB0", modem);
    sim.AddBluetooth("/dev/rfcomm0", modem);
    // The list enumerates exactly these two entries, a USB one with its identity fields and a
    // Bluetooth one, instead of the machine's ports.
    list.PortSource = [] {
      TSerialPortInfo usb;
      usb.DevNode = "/dev/ttyUSB0";
      usb.Kind = TSerialPortKind::Usb;
      usb.VID = 0x0403;
      usb.PID = 0x6001;
      usb.BcdDevice = 0x0600;
      usb.Product = "LNK330-2 ABC";
      usb.Serial = "A1";
      TSerialPortInfo bt;
      bt.DevNode = "/dev/rfcomm0";
      bt.Kind = TSerialPortKind::Bluetooth;
      return std::vector<TSerialPortInfo>{usb, bt};
    };
    // No port counts as held, so the refresh can open /dev/ttyUSB0.
    list.PortHeldProbe = [](const std::string&) { return false; };
    // Only /dev/rfcomm0 has a pairing name; every other port gets an empty one.
    list.BluetoothPairingName = [](const std::string& port) { return port == "/dev/rfcomm0" ? "LNK330-BTTank" : ""; };
    list.AutoBTPairSearchEnabled = false;
    list.DeviceFactory = sim.Factory();
    list.CreateComportListAndRefreshUSBModemToList();
    // The window needs a finished list. This waits up to 60000 ms of virtual time for the refresh
    // to end.
    loop.RunUntil([&] { return !list.IsRefreshUpdateProgress(); }, 60000);
    // Without this, commands from the refresh would lead the record, and the exact {"binary 7",
    // "binary 4"} checks would fail.
    modem.Commands.clear();
    window = MakeWindow("/dev/ttyUSB0");
  }

  // The caller owns the window. Passing false as the second argument gives the variant with no
  // Bluetooth or special page. Log events and close results are routed into this bench, so the
  // bench must outlive the window.
  std::unique_ptr<TLNK330AdditionalModemSettingsForm> MakeWindow(const std::string& port, bool subTypeFromList = true) {
    auto w = std::make_unique<TLNK330AdditionalModemSettingsForm>(loop, sim.Factory());
    w->SetCommunicationPortList(&list);
    w->SetEnabledAutoCheckAndSetDevSubTypeID(subTypeFromList);
    w->SetComPortName(port);
    w->SetLogMsgOnMode(TLNK330AdditionalModemSettingsForm::TLogMsg_OnInnerLog);
    w->OnLogEvent = [this](const std::string& kind, const std::string& text, int) { log.push_back(kind + " " + text); };
    QObject::connect(w.get(), &QDialog::finished, [this](int r) { results.push_back(r); });
    return w;
  }
  // Opens the window and waits for its first read.
  bool Open() {
    // Done once the window is idle and the version label has left its "0.0" start value, that is,
    // once the first read has been shown, within 10000 ms.
    window->open();
    return Drive(loop, [&] { return Idle() && window->VersionLabel()->text() != "0.0"; }, 10000);
  }
  bool Idle() {
    // Qt events posted while the virtual loop ran are delivered first; otherwise the window could
    // still look busy after the answer came.
    QCoreApplication::processEvents();
    return window->Channel() && !window->Busy();
  }
  // Settle waits for the window to become idle, and Closed waits for a finished signal; each gives
  // up after 20000 ms of virtual time.
  bool Settle() { return Drive(loop, [&] { return Idle(); }, 20000); }
  bool Closed() { return Drive(loop, [&] { return !results.empty(); }, 20000); }
  int Count(const std::string& command) const {
    return static_cast<int>(std::count(modem.Commands.begin(), modem.Commands.end(), command));
  }
  // This is a prefix test, since rfind(prefix, 0) only matches at position 0. For example,
  // "AT+P=0042" counts as sent for "AT+P=", but a command that merely contains the prefix further
  // in does not.
  bool Sent(const std::string& prefix) const {
    return std::any_of(modem.Commands.begin(), modem.Commands.end(),
                       [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }
};

}  // namespace

class ModemSettingsWindowTest : public QObject {
  Q_OBJECT

private slots:
  void ReadsAndShowsTheConfiguration() {
    ModemBench b;
    b.modem.FirmwareMajor = 2;
    b.modem.FirmwareMinor = 3;
    b.modem.RSOn = true;
    b.modem.LoopPowerOn = false;
    QVERIFY(b.Open());
    auto& w = *b.window;
    QCOMPARE(w.VersionLabel()->text(), QString("2.3"));
    QCOMPARE(w.CommModeLabel()->text(), QString("USB-serial"));
    QCOMPARE(w.BTModuleLabel()->text(), QString("BT module Ok, present."));
    QCOMPARE(w.LoopPowerBox()->currentText(), QString("Only RS On"));
    QCOMPARE(w.BTModuleBox()->currentText(), QString("BT Module On"));
    QVERIFY(w.Pages()->isTabVisible(1) && w.Pages()->isTabVisible(2));
    QVERIFY(w.ResetButton()->isEnabled() && w.SwitchToBTButton()->isEnabled() && !w.SwitchToUSBButton()->isEnabled());
    QCOMPARE(w.StatusPanel(0)->text(), QString("Idle"));
    // A private port sends each change at once, so Apply waits until that is switched off.
    QVERIFY(w.SendImmediatelyBox()->isChecked() && !w.ApplyButton()->isEnabled());
    // The opening read is exactly these two commands, in this order.
    QCOMPARE(b.modem.Commands, (std::vector<std::string>{"binary 7", "binary 4"}));

    // A variant without a Bluetooth module shows neither the Bluetooth nor the special page.
    b.window->CloseFormCancelNotDoAnything();
    QVERIFY(b.Closed());
    auto plain = b.MakeWindow("/dev/ttyUSB0", false);
    plain->open();
    // Waits for the same firmware 2.3 the modem was given above, read again by the second window.
    QVERIFY(Drive(b.loop, [&] { return plain->VersionLabel()->text() == "2.3" && !plain->Busy(); }, 10000));
    QVERIFY(!plain->Pages()->isTabVisible(1) && !plain->Pages()->isTabVisible(2));
  }

  void ChangedSettingsAreSentAndReadBackWithoutThePin() {
    ModemBench b;
    QVERIFY(b.Open());
    auto& w = *b.window;
    // Sent at once while "Send settings immediately" is checked.
    w.LoopPowerBox()->setCurrentIndex(w.LoopPowerBox()->findText("Loop Power & RS Off"));
    // The change is sent without pressing Apply while the box is checked.
    QVERIFY(b.Settle());
    QVERIFY(!b.modem.LoopPowerOn && !b.modem.RSOn);

    // Unchecking "Send settings immediately" enables Apply, and from then on changes wait for it.
    w.SendImmediatelyBox()->click();
    QVERIFY(w.ApplyButton()->isEnabled());
    b.modem.Commands.clear();
    w.LoopPowerBox()->setCurrentIndex(w.LoopPowerBox()->findText("Loop Power & RS On"));
    QTest::keyClicks(w.BTNameEdit(), "Tank 7");
    QVERIFY2(b.modem.Commands.empty(), "nothing leaves before Apply");
    w.ApplyButton()->click();
    QVERIFY(b.Settle());
    QVERIFY(b.modem.LoopPowerOn);
    QCOMPARE(b.modem.BluetoothName, std::string("Tank 7"));
    QVERIFY2(!b.Sent("AT+P="), "a PIN the user did not set is never sent");
    // The simulator's PIN is unchanged because no PIN command went out.
    QCOMPARE(b.modem.Pin, std::string("1234"));

    // Apply again without touching the name: only the configuration goes.
    b.modem.Commands.clear();
    w.ApplyButton()->click();
    QVERIFY(b.Settle());
    // The name has not changed since the last Apply, so only the configuration command is sent.
    QCOMPARE(b.modem.Commands, (std::vector<std::string>{"binary 21"}));

    // Read back.
    b.modem.Commands.clear();
    w.RefreshButton()->click();
    QVERIFY(b.Settle());
    QCOMPARE(w.LoopPowerBox()->currentText(), QString("Loop Power & RS On"));
    // Refresh repeats the same two commands as the opening read.
    QCOMPARE(b.modem.Commands, (std::vector<std::string>{"binary 7", "binary 4"}));
    QVERIFY(b.prompts.Asked.isEmpty());
  }

  void AWrongPinOrNameIsRefusedBeforeAnythingIsSent() {
    ModemBench b;
    QVERIFY(b.Open());
    auto& w = *b.window;
    w.ChangePINButton()->click();
    TBTModulSetPINCodeForm* pin = w.PINDialog();
    QVERIFY(pin->isVisible());
    QCOMPARE(pin->FirstEdit()->echoMode(), QLineEdit::Password);
    struct Case {
      const char *first, *second, *message;
    };
    // Each of these entries shows its message and leaves the PIN dialog open.
    const Case cases[] = {
        {"", "", "Wrong password input!\r\nThe input field can not be empty!"},
        {"1234", "", "Wrong password input!\r\nThe input field can not be empty!"},
        {"1234", "1243", "Wrong password input!\r\nThe two passwords do not match!"},
        {"12a4", "12a4", "Wrong password input!\r\nThe password can only: be a number between 0000-9999!"},
        {"-123", "-123", "Wrong password input!\r\nThe password can only: be a number between 0000-9999!"},
    };
    b.modem.Commands.clear();
    for (const Case& c : cases) {
      pin->FirstEdit()->setText(c.first);
      pin->SecondEdit()->setText(c.second);
      pin->OkButton()->click();
      QCOMPARE(b.prompts.Asked.last(), QString(c.message));
      QVERIFY(pin->isVisible());
    }
    // A five-digit PIN is checked through CheckPinEntry directly, without the dialog.
    QCOMPARE(CheckPinEntry("12345", "12345"), pinTooLong);
    // Advancing virtual time gives any queued send a chance to leave before the empty record is
    // checked.
    b.loop.Advance(1000);
    QVERIFY(b.modem.Commands.empty());

    // Two digits are a PIN with leading zeros; the PIN reaches no log line.
    pin->FirstEdit()->setText("42");
    pin->SecondEdit()->setText("42");
    pin->OkButton()->click();
    QVERIFY(!pin->isVisible());
    QVERIFY(b.Settle());
    QCOMPARE(b.modem.Pin, std::string("0042"));
    QVERIFY(!b.log.empty());
    for (const std::string& line : b.log) {
      // The PIN must appear neither as text nor in the spaced byte form checked here.
      QVERIFY2(line.find("0042") == std::string::npos && line.find("30 30 34 32") == std::string::npos, line.c_str());
    }

    // A name that is not printable ASCII is refused with the reason, and nothing goes out.
    b.modem.Commands.clear();
    const QString accented = QString::fromUtf8("Tank\u00e9");
    w.BTNameEdit()->setText(accented);
    // setText does not emit textEdited, so the signal is emitted by hand to act like typing.
    emit w.BTNameEdit()->textEdited(accented);  // typed on a keyboard with accents
    w.SetNameButton()->click();
    QCOMPARE(b.prompts.Asked.last(), QString(kBTNameRefusedText));
    // Apply, with immediate sending now off, refuses the same name.
    w.SendImmediatelyBox()->click();
    w.ApplyButton()->click();
    QCOMPARE(b.prompts.Asked.last(), QString(kBTNameRefusedText));
    b.loop.Advance(1000);
    QVERIFY(b.modem.Commands.empty());
  }

  void ResetAndSleepAskFirst() {
    ModemBench b;
    QVERIFY(b.Open());
    auto& w = *b.window;
    b.modem.Commands.clear();
    // Answers are taken in order by the scripted prompts: Cancel first, so the reset is asked
    // about and dropped.
    b.prompts.Answers = {pb_Cancel};
    w.ResetButton()->click();
    QVERIFY(b.Settle());
    QVERIFY(b.prompts.Asked.last().startsWith("Reset the modem's settings to their defaults?"));
    QVERIFY(b.modem.Commands.empty());
    b.prompts.Answers = {pb_Yes};
    w.ResetButton()->click();
    // After Yes, the reset goes out exactly once.
    QVERIFY(Drive(b.loop, [&] { return b.Count("binary 0") == 1 && b.Idle(); }));

    b.prompts.Answers = {pb_Cancel};
    w.SleepButton()->click();
    QVERIFY(b.Settle());
    QVERIFY(b.prompts.Asked.last().startsWith("Attention!\r\nAre you sure that the modem switches to standby mode?"));
    QVERIFY(!b.modem.SwitchedOff);
    b.prompts.Answers = {pb_Yes};
    w.SleepButton()->click();
    // Accepting sleep closes the window with Rejected, as the results list checks below.
    QVERIFY(b.Closed());
    QVERIFY(b.modem.SwitchedOff);
    QCOMPARE(b.results, (std::vector<int>{QDialog::Rejected}));
  }

  void SwitchesTheLinkToBluetoothAndBack() {
    ModemBench b;
    // With Bluetooth off, the automatic search for the modem's Bluetooth port fails. The window
    // then asks its question and lists the ports to choose from.
    b.modem.BluetoothOn = false;
    QVERIFY(b.Open());
    b.prompts.Answers = {pb_Yes};
    b.window->SwitchToBTButton()->click();
    QVERIFY(Drive(b.loop, [&] { return b.window->BTPortDialog()->isVisible(); }, 1000));
    QVERIFY(b.prompts.Asked.last().startsWith("Automatically it failed to find Bluetooth modem for your USB communication port!"));
    TLNK330SelectedBTPortForm* select = b.window->BTPortDialog();
    QCOMPARE(select->PortBox()->count(), 1);
    QCOMPARE(select->SelectedPort(), std::string("/dev/rfcomm0"));
    QVERIFY(select->PortBox()->currentText().startsWith("/dev/rfcomm0 ("));
    select->OkButton()->click();
    QVERIFY(b.Closed());
    QCOMPARE(b.results, (std::vector<int>{QDialog::Accepted}));
    QCOMPARE(b.window->GetSwitchedToBTSerialPortName(), std::string("/dev/rfcomm0"));
    QVERIFY(b.modem.BluetoothOn && b.modem.BluetoothLink);
    // The chosen Bluetooth port's list entry is marked for the further modem settings; the switch
    // back below clears this mark.
    QVERIFY(b.list.FoundItemByComportNev("/dev/rfcomm0")->FEnabledMoreModemSettings);
    QVERIFY2(!b.window->ComPort(), "the window let the port go");

    // Opened on the Bluetooth port, the window talks over the link and switches it back.
    b.results.clear();
    b.modem.Commands.clear();
    // Replacing the pointer destroys the old window before this one talks over /dev/rfcomm0.
    b.window = b.MakeWindow("/dev/rfcomm0");
    QVERIFY(b.Open());
    QCOMPARE(b.window->CommModeLabel()->text(), QString("BT-serial"));
    // Over the Bluetooth link, reset and the switch to Bluetooth are disabled.
    QVERIFY(!b.window->ResetButton()->isEnabled() && !b.window->SwitchToBTButton()->isEnabled());
    QVERIFY2(!b.window->BTNameEdit()->isEnabled(), "the name is set over USB only");
    b.window->SwitchToUSBButton()->click();
    QVERIFY(b.Closed());
    QCOMPARE(b.results, (std::vector<int>{QDialog::Accepted}));
    QVERIFY(!b.modem.BluetoothLink);
    // The switch back to USB ends with "AT+SU".
    QCOMPARE(b.modem.Commands.back(), std::string("AT+SU"));
    QCOMPARE(b.window->GetSwitchedToUsbSerialPortName(), std::string("/dev/ttyUSB0"));
    QVERIFY(!b.list.FoundItemByComportNev("/dev/rfcomm0")->FEnabledMoreModemSettings);
  }

  void AModemThatStopsAnsweringLeavesTheWindowUsable() {
    ModemBench b;
    QVERIFY(b.Open());
    auto& w = *b.window;
    // A silent modem times out. The refresh reports a single error and keeps the window and its
    // controls enabled, with no close result.
    b.modem.Fault = SimModem::TFault::Silent;
    w.RefreshButton()->click();
    QVERIFY(b.Settle());
    QVERIFY(!b.prompts.Asked.isEmpty());
    QVERIFY2(b.prompts.Asked.last().startsWith("Error: No Answer - TimeOut\r\n"), qPrintable(b.prompts.Asked.last()));
    QCOMPARE(b.prompts.Asked.size(), 1);
    QVERIFY(w.isVisible() && w.RefreshButton()->isEnabled() && w.LoopPowerBox()->isEnabled());
    QVERIFY(b.results.empty());
    b.modem.Fault = SimModem::TFault::None;
    // The version label then reads "1.7", so the minor number shown comes from this new read.
    b.modem.FirmwareMinor = 7;
    w.RefreshButton()->click();
    QVERIFY(Drive(b.loop, [&] { return w.VersionLabel()->text() == "1.7" && b.Idle(); }));

    // Without an answer to the first read, the window says so and closes.
    b.modem.Fault = SimModem::TFault::Silent;
    // The working window closes first, so the window made next starts with a silent modem.
    b.window->CloseFormCancelNotDoAnything();
    QVERIFY(b.Closed());
    b.results.clear();
    b.window = b.MakeWindow("/dev/ttyUSB0");
    b.window->open();
    // When the first read gets no answer, the window closes itself with Rejected.
    QVERIFY(b.Closed());
    QVERIFY(b.prompts.Asked.last().startsWith("The modem settings read failed!\r\nPlease check the modem and try again!"));
    QCOMPARE(b.results, (std::vector<int>{QDialog::Rejected}));
  }
};

int main(int argc, char** argv) {
  // Created before the application and destroyed after it, so it spans every test.
  TestFolders folders;
  QApplication app(argc, argv);
  ModemSettingsWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "modem_settings_window_test.moc"
