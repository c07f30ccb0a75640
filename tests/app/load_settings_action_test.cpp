// "Load Settings from file..." of the device list reads the instrument's status first: an
// instrument in its manual menu or write protected is refused with its message before any file
// is asked for; a free one goes on to the file question. The windows such actions open go
// with the device list.
#include "app_test_support.h"

#include "sim/line_ports.h"
#include "sim/sim_line.h"
#include "sim/sim_maker_instrument.h"
#include "windows/echo_map_frame.h"
#include "windows/echo_map_window.h"

#include <QAction>
#include <QPointer>
#include <QTableView>
#include <QTest>

class LoadSettingsActionTest : public QObject {
  Q_OBJECT

private slots:
  void TheStatusIsReadBeforeTheFileIsAskedFor() {
    const QString manual = "Remote mode locked by manual menu!\r\nPlease exit from the device's manual menu\r\nand try again!";
    const QString locked = "The device is write protected!\r\nRemove the write protection and try again!";
    const struct {
      const char* name;
      bool manualMenu;
      std::uint16_t password;
      QString refusal;  // empty: the file is asked for
    } cases[] = {
        {"free", false, 0, ""},
        {"manual menu", true, 0, manual},
        {"password", false, 1234, locked},
    };
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    NodeListForm* form = ScannedDemoNetwork(window, loop, 0);
    QVERIFY(form);
    QAction* load = nullptr;
    for (QAction* action : form->Table()->actions())
      if (action->text() == "Load Settings from file...") load = action;
    QVERIFY(load);
    auto* sim = static_cast<SimMakerInstrument*>(form->Ports().DemoLine()->ByPollingAddress(0));
    form->Table()->setCurrentIndex(form->Table()->model()->index(0, 0));

    for (const auto& c : cases) {
      sim->ManualMenu = c.manualMenu;
      sim->Password = c.password;
      prompts.Asked.clear();
      prompts.FileNames = {QString()};  // the file question, when it comes, is cancelled
      const int readsBefore = sim->RequestCount();
      load->trigger();
      QVERIFY2(Drive(loop, [&] { return form->Network().IsSystemIdle() && (!prompts.Asked.isEmpty() || prompts.FileNames.empty()); }),
               c.name);
      Drive(loop, [] { return false; }, 200);
      QVERIFY2(sim->RequestCount() > readsBefore, c.name);  // the status was read
      QVERIFY2(prompts.FileNames.empty() == c.refusal.isEmpty(), c.name);
      QVERIFY2(prompts.Asked == (c.refusal.isEmpty() ? QStringList{} : QStringList{c.refusal}), c.name);
    }
  }

  // A window the device list opened on its network (here an echo map reading every few seconds)
  // goes before the network does when the device list closes.
  void WindowsOpenOnTheNetworkGoBeforeIt() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    NodeListForm* form = ScannedDemoNetwork(window, loop, 0);
    QVERIFY(form);
    form->Table()->setCurrentIndex(form->Table()->model()->index(0, 0));
    for (QAction* action : form->Table()->actions())
      if (action->text() == "Echo map...") action->trigger();
    QPointer<EchoMapWindow> echo = form->findChild<EchoMapWindow*>();
    QVERIFY(echo);
    emit echo->Frame()->GetRequested(2);  // read again and again
    QVERIFY(Drive(loop, [&] { return echo->Reading(); }));
    QVERIFY(window.DeleteNetworkAt(0));
    QVERIFY(!echo);
    QVERIFY(prompts.Asked.isEmpty());
  }
};

DESK_TEST_MAIN(LoadSettingsActionTest)
#include "load_settings_action_test.moc"
