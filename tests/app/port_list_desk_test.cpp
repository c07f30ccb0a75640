// The desktop program over the port list: the splash screen of the first build, the dialog's port
// entries (the maker's modems, taken ports, the filter, the proposal, the reservation), ports that
// come and go while the dialog is open and while networks run, and the node settings' Cancel.
// The ports are fakes given to the list's sources; arrivals and removals are announced by hand.
#include "app_test_support.h"

#include "app/add_network_dialog.h"
#include "windows/device_waiting_form.h"
#include "app/main_window.h"
#include "app/node_list_form.h"
#include "app/splash_screen.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <pty.h>
#include <unistd.h>

namespace {

const char* const kModem = "/dev/ttyUSB0";  // the maker's USB modem
const char* const kPlainUsb = "/dev/ttyUSB1";
const char* const kHeld = "/dev/ttyUSB2";  // held by another program
const char* const kUart = "/dev/ttyS0";

void MachineWithFourPorts() {
  FakePorts& fake = FakePorts::Instance();
  fake.Ports = {FakePorts::Usb(kModem, "LNK330-1 Y"), FakePorts::Usb(kPlainUsb, "USB-Serial Controller", 0x067b),
                FakePorts::Usb(kHeld, "USB-Serial Controller", 0x067b), FakePorts::Builtin(kUart)};
  fake.Held = {kHeld};
}

QStringList Entries(AddNetworkDialog* dialog) {
  QStringList values;
  for (int i = 0; i < dialog->PortBox()->count(); ++i) values << dialog->PortBox()->itemData(i).toString();
  return values;
}

QString EntryText(AddNetworkDialog* dialog, const char* port) {
  return dialog->PortBox()->itemText(dialog->PortBox()->findData(QString::fromLatin1(port)));
}

}  // namespace

class PortListDeskTest : public QObject {
  Q_OBJECT

private slots:
  void cleanup() { FakePorts::Instance() = FakePorts{}; }

  void TheSplashShowsTheFirstBuildAndStaysItsMinimumTime() {
    ScriptedPrompts prompts;
    MachineWithFourPorts();
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    QStringList texts;
    TCommPortListEventLink watch;
    watch.OnUpdateProgressCommList = [&](const std::string& text, TCommUpdateProgressStates) {
      if (window.Splash()) texts << window.Splash()->StatusLine()->text();
      (void)text;
    };
    window.PortList().RegisterEventLink(&watch);
    window.StartPortList(true);
    SplashScreen* splash = window.Splash();
    QVERIFY(splash && splash->isVisible());
    QVERIFY(!window.PortList().ListCreateOk());  // built one step later, under the splash
    QVERIFY(Drive(loop, [&] { return window.PortList().ListCreateOk(); }, 100));
    // The list's progress texts were on the status line; the end says so and fills the bar.
    QVERIFY(texts.contains(QStringLiteral("Start Search Communication ports...")));
    QCOMPARE(splash->StatusLine()->text(), QStringLiteral("Complete."));
    QCOMPARE(splash->Bar()->value(), splash->Bar()->maximum());
    QVERIFY(!window.PortListWaitWindow()->isVisible());  // the splash was up: no waiting window
    // Up for its minimum time, then it fades out and goes.
    loop.Advance(SplashScreen::kMinDisplayMs - 200);
    QCoreApplication::processEvents();
    QCOMPARE(window.Splash(), splash);
    QVERIFY(splash->isVisible());
    QVERIFY(Drive(loop, [&] { return !window.Splash(); }, 2000));

    // A later rebuild shows the waiting window while it runs.
    bool waited = false;
    watch.OnUpdateProgressCommList = [&](const std::string&, TCommUpdateProgressStates) {
      waited |= window.PortListWaitWindow()->isVisible() &&
                window.PortListWaitWindow()->TitleLabel()->text() ==
                    QStringLiteral("Update Communication Ports list is in progress...") &&
                !window.PortListWaitWindow()->CancelButton()->isVisibleTo(window.PortListWaitWindow());
    };
    window.PortList().RefreshComportListAndUSBModemToList(true, true, false, false);
    window.PortList().UnRegisterEventLink(&watch);
    QVERIFY(waited);
    QVERIFY(!window.PortListWaitWindow()->isVisible());
  }

  void TheDialogOffersThePortListAndReservesTheChosenPort() {
    ScriptedPrompts prompts;
    MachineWithFourPorts();
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    window.StartPortList(false);

    window.AddNetworkAction()->trigger();
    AddNetworkDialog* dialog = window.Dialog();
    QVERIFY(dialog->isVisible());
    // Every port in name order, the demo line last; the maker's modem proposed and shown as such.
    // The ports, the demo line, then the entry that asks for a HART-IP line.
    QCOMPARE(Entries(dialog), QStringList({kUart, kModem, kPlainUsb, kHeld, "demo", AddNetworkDialog::kNewHartIpEntry}));
    QCOMPARE(dialog->SelectedComPort(), std::string(kModem));
    QVERIFY(EntryText(dialog, kModem).contains(QStringLiteral("LNK-330")));
    QVERIFY(dialog->PortBox()->itemData(dialog->PortBox()->findData(kModem), Qt::FontRole).value<QFont>().bold());
    QVERIFY(EntryText(dialog, kHeld).endsWith(QStringLiteral(" - used by another program")));
    // "Show only compatible" leaves the modems, the built-in ports and the demo line.
    dialog->OnlyCompatibleBox()->setChecked(true);
    QCOMPARE(Entries(dialog), QStringList({kUart, kModem, "demo", AddNetworkDialog::kNewHartIpEntry}));
    dialog->OnlyCompatibleBox()->setChecked(false);

    dialog->accept();
    QVERIFY(Drive(loop, [&] { return window.NetworkCount() == 1; }, 100));
    QCOMPARE(window.NetworkAt(0)->Engine().Port(), std::string(kModem));
    QVERIFY(window.PortList().ComportNameIsUsed(kModem));
    QVERIFY(window.NetworkAt(0)->Engine().DTRChangeDisabled());  // as the modem's entry says

    // The next network is offered the first free port; the taken one says it is taken.
    window.AddNetworkAction()->trigger();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->SelectedComPort(), std::string(kUart));
    QVERIFY(EntryText(dialog, kModem).endsWith(QStringLiteral(" - used by a network")));
    // Choosing the taken port warns; "No" ends the dialog without a network.
    dialog->PortBox()->setCurrentIndex(dialog->PortBox()->findData(kModem));
    prompts.Answers = {pb_No};
    dialog->accept();
    QVERIFY(Drive(loop, [&] { return !dialog->isVisible(); }, 100));
    QCOMPARE(prompts.Asked.last(),
             QStringLiteral("The selected com port (/dev/ttyUSB0) already in use!\r\nChoose another port?"));
    QCOMPARE(window.NetworkCount(), 1);
    // A port another program holds: the same question; "Yes" keeps the dialog open.
    window.AddNetworkAction()->trigger();
    dialog->PortBox()->setCurrentIndex(dialog->PortBox()->findData(kHeld));
    prompts.Answers = {pb_Yes};
    dialog->accept();
    QVERIFY(Drive(loop, [&] { return prompts.Answers.empty(); }, 100));
    QCOMPARE(prompts.Asked.last(), QStringLiteral("The selected com port (/dev/ttyUSB2) already in use, this port use by "
                                                  "another program!\r\nChoose another port?"));
    QVERIFY(dialog->isVisible());
    dialog->reject();
    QCoreApplication::processEvents();

    // Two networks may share the demo line (each has its own); it is never taken.
    TNodeNetworkSettingsHolder demo;
    demo.SetSelectedComPort("demo");
    QVERIFY(window.CreateNetworkWith(demo));
    QVERIFY(!window.PortList().ComportNameIsUsed("demo"));
    // Deleting the network frees its port.
    QVERIFY(window.DeleteNetworkByNodeID(0));
    QVERIFY(!window.PortList().ComportNameIsUsed(kModem));
  }

  void FurtherModemSettingsOpenTheModemWindowOnTheChosenModem() {
    ScriptedPrompts prompts;
    MachineWithFourPorts();
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    window.StartPortList(false);
    window.AddNetworkAction()->trigger();
    AddNetworkDialog* dialog = window.Dialog();
    QCOMPARE(dialog->SelectedComPort(), std::string(kModem));
    QPushButton* further = dialog->MoreModemSettingsButton();
    QVERIFY(further->isVisible() && further->isEnabled());
    dialog->PortBox()->setCurrentIndex(dialog->PortBox()->findData(kPlainUsb));
    QVERIFY(!further->isVisible());
    dialog->PortBox()->setCurrentIndex(dialog->PortBox()->findData(kModem));
    QVERIFY(further->isVisible());
    further->click();
    QVERIFY(!further->isEnabled());
    // Nothing real is behind the fake modem's name: the window says so and closes, and the dialog
    // keeps its choice.
    QVERIFY(Drive(loop, [&] { return !prompts.Asked.isEmpty() && further->isEnabled(); }, 5000));
    QVERIFY(prompts.Asked.last().startsWith(QStringLiteral("The modem settings read failed!\r\nPlease check the modem")));
    QCOMPARE(dialog->SelectedComPort(), std::string(kModem));
    QVERIFY(dialog->isVisible());
    dialog->reject();
  }

  void PortsThatComeAndGoWhileTheDialogIsOpen() {
    ScriptedPrompts prompts;
    FakePorts::Instance().Ports = {FakePorts::Builtin(kUart)};
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    window.StartPortList(false);
    TCommunicationPortList& list = window.PortList();

    window.AddNetworkAction()->trigger();
    AddNetworkDialog* dialog = window.Dialog();
    QVERIFY(Drive(loop, [&] { return !dialog->RefreshRunning(); }, 100));
    QCOMPARE(dialog->SelectedComPort(), std::string(kUart));
    // With automatic update a modem plugged in is listed and chosen at once.
    QVERIFY(dialog->AutoUpdateBox()->isChecked());
    FakePorts::Instance().Ports.push_back(FakePorts::Usb(kModem, "LNK330-2 ABC"));
    list.PortArrived(kModem);
    QVERIFY(Drive(loop, [&] { return dialog->SelectedComPort() == kModem; }, 100));
    QVERIFY(Entries(dialog).contains(kModem));
    QVERIFY(prompts.Asked.isEmpty());
    // Without it, the user is asked first; "Yes" refreshes the list.
    dialog->AutoUpdateBox()->setChecked(false);
    FakePorts::Instance().Ports.push_back(FakePorts::Usb(kPlainUsb, "USB-Serial Controller", 0x067b));
    prompts.Answers = {pb_Yes};
    list.PortArrived(kPlainUsb);
    QVERIFY(Drive(loop, [&] { return Entries(dialog).contains(kPlainUsb); }, 100));
    QCOMPARE(prompts.Asked.last(),
             QStringLiteral("New modem connected!\r\nDo you want to update the list of communication ports?"));
    QCOMPARE(dialog->SelectedComPort(), std::string(kModem));  // a modem stays chosen
    // The chosen modem pulled out: the entries follow and the first free port is chosen.
    FakePorts::Instance().Ports = {FakePorts::Builtin(kUart), FakePorts::Usb(kPlainUsb, "USB-Serial Controller", 0x067b)};
    list.PortRemoved(kModem);
    QVERIFY(Drive(loop, [&] { return !Entries(dialog).contains(kModem); }, 100));
    QCOMPARE(dialog->SelectedComPort(), std::string(kUart));
    dialog->reject();
    QCoreApplication::processEvents();
    // The dialog closed and automatic update off: a new port asks nothing and refreshes nothing.
    const int asked = prompts.Asked.size();
    FakePorts::Instance().Ports.push_back(FakePorts::Usb(kModem, "LNK330-2 ABC"));
    list.PortArrived(kModem);
    QVERIFY(!Drive(loop, [&] { return prompts.Asked.size() > asked || list.FoundItemByComportNev(kModem); }, 100));
  }

  void ANetworkWhosePortGoesAwayWaitsForItAndTheDialogAsks() {
    ScriptedPrompts prompts;
    FakePorts::Instance().Ports = {FakePorts::Builtin(kUart), FakePorts::Usb(kModem, "LNK330-1 Y")};
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    window.StartPortList(false);
    TCommunicationPortList& list = window.PortList();
    TNodeNetworkSettingsHolder onModem;
    onModem.SetSelectedComPort(kModem);
    NodeListForm* form = window.CreateNetworkWith(onModem);
    QVERIFY(list.ComportNameIsUsed(kModem));

    // The node settings are open when the network's own modem is pulled out.
    form->NodeSettingsAction()->trigger();
    AddNetworkDialog* dialog = window.Dialog();
    QVERIFY(dialog->isVisible());
    QVERIFY(Drive(loop, [&] { return !dialog->RefreshRunning(); }, 100));
    QCOMPARE(dialog->EntryPort(), std::string(kModem));
    FakePorts::Instance().Ports = {FakePorts::Builtin(kUart)};
    prompts.Answers = {pb_Yes};
    list.PortRemoved(kModem);
    QVERIFY(form->IsFormDisabledAtModemError());
    QVERIFY(!form->DetectAction()->isEnabled());
    QVERIFY(Drive(loop, [&] { return prompts.Answers.empty() && dialog->SelectedComPort() == kUart; }, 100));
    QCOMPARE(prompts.Asked.last(),
             QStringLiteral("The modem (port) it is used up to now has been removed, it can not be found!\r\nPlease "
                            "select an other one from the list!\r\nYou want to select the first available port?"));
    QCOMPARE(prompts.Asked.size(), 1);  // the network itself says nothing: it waits
    dialog->reject();
    QCoreApplication::processEvents();
    QCOMPARE(form->Engine().Port(), std::string(kModem));  // Cancel kept the network's port

    // Plugged in again: the network works again (the port stays closed), the port is taken again.
    FakePorts::Instance().Ports = {FakePorts::Builtin(kUart), FakePorts::Usb(kModem, "LNK330-1 Y")};
    list.PortArrived(kModem);
    QVERIFY(!form->IsFormDisabledAtModemError());
    QVERIFY(form->DetectAction()->isEnabled());
    QVERIFY(!form->Engine().Connected());
    list.RefreshComportListAndUSBModemToList(true, true, false, false);
    QVERIFY(list.ComportNameIsUsed(kModem));
  }

  // After a lost line the port used stays shown, and a port can be typed: a tty is taken, anything
  // else is refused with the reason.
  void ALostPortStaysShownAndAPortCanBeTyped() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    TNodeNetworkSettingsHolder gone;
    gone.SetSelectedComPort("/dev/ttyGONE7");
    NodeListForm* form = window.CreateNetworkWith(gone);
    form->NodeSettingsAction()->trigger();
    AddNetworkDialog* dialog = window.Dialog();
    QVERIFY(dialog->isVisible());
    QComboBox* box = dialog->PortBox();
    QCOMPARE(box->currentText(), QString("/dev/ttyGONE7 - not present"));

    int master = -1, slave = -1;
    QCOMPARE(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const QString tty = QString::fromLatin1(ttyname(slave));
    QTemporaryDir dir;
    const QString plain = dir.filePath("not-a-port");
    QFile(plain).open(QIODevice::WriteOnly);
    const struct {
      QString typed;
      QString told;  // "" when taken
    } cases[] = {
        {plain, "\"" + plain + "\" cannot be used as a port: it is not a serial device."},
        {"/dev/ttyNONE9", "\"/dev/ttyNONE9\" cannot be used as a port: there is no such device."},
        {"ttyUSB0", "\"ttyUSB0\" cannot be used as a port: type the whole path of the device, such as /dev/ttyUSB0."},
        {tty, ""},
    };
    for (const auto& c : cases) {
      prompts.Asked.clear();
      box->lineEdit()->setText(c.typed);
      emit box->lineEdit()->editingFinished();
      QCoreApplication::processEvents();
      if (c.told.isEmpty()) {
        QVERIFY(prompts.Asked.isEmpty());
        QCOMPARE(dialog->SelectedComPort(), c.typed.toStdString());
      } else {
        QCOMPARE(prompts.Asked, QStringList{c.told});
        QCOMPARE(box->currentText(), QString("/dev/ttyGONE7 - not present"));  // the chosen port again
      }
    }
    ::close(master);
    ::close(slave);
    dialog->reject();
    QCoreApplication::processEvents();
  }

  void NodeSettingsCancelKeepsTheSettingsUnlessTheyLostTheLinesPort() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    TNodeNetworkSettingsHolder demo;
    demo.SetSelectedComPort("demo");
    NodeListForm* form = window.CreateNetworkWith(demo);
    AddNetworkDialog* dialog = window.Dialog();
    // A plain Cancel changes nothing.
    form->NodeSettingsAction()->trigger();
    QVERIFY(dialog->isVisible());
    dialog->TimeoutBox()->setValue(2400);
    dialog->reject();
    QCoreApplication::processEvents();
    QVERIFY(form->MyNodeNetworkSettings().CycleTime() != 2400);
    // Settings that name no port while the line runs on the demo line: Cancel takes the dialog's.
    TNodeNetworkSettingsHolder noPort;
    noPort.Assign(demo);
    noPort.SetSelectedComPort("");
    form->ApplyNodeSettings(noPort);
    QCOMPARE(form->MyNodeNetworkSettings().SelectedComPort(), std::string());
    QCOMPARE(form->Engine().Port(), std::string("demo"));
    form->NodeSettingsAction()->trigger();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->SelectedComPort(), std::string("demo"));
    dialog->reject();
    QCoreApplication::processEvents();
    QCOMPARE(form->MyNodeNetworkSettings().SelectedComPort(), std::string("demo"));
  }
};

DESK_TEST_MAIN(PortListDeskTest)
#include "port_list_desk_test.moc"
