// The typical road through the program, driven as a user would on the demo line: add a network,
// scan, check rows, poll, stop, edit a tag in place, remove the network.
#include "app_test_support.h"

#include "app/add_network_dialog.h"
#include "app/main_window.h"
#include "app/node_list_form.h"
#include "app/project_window.h"
#include "app/scanning_network_form.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

class DeskRoadTest : public QObject {
  Q_OBJECT

  // Adds a network on the demo line through the dialog, as a user does.
  NodeListForm* AddDemoNetwork(MainWindow& window) {
    window.AddNetworkAction()->trigger();
    AddNetworkDialog* dialog = window.Dialog();
    if (!dialog->isVisible()) return nullptr;
    dialog->PortBox()->setCurrentIndex(dialog->PortBox()->findData(QStringLiteral("demo")));
    const int before = window.NetworkCount();
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCoreApplication::processEvents();
    return window.NetworkCount() == before + 1 ? window.NetworkAt(before) : nullptr;
  }

  static QString Cell(NodeListForm* form, int row, TDeviceListColumn column) {
    const QAbstractItemModel* model = form->Table()->model();
    return model->data(model->index(row, column)).toString();
  }

private slots:
  void TheDemoLineIsScannedPolledEditedAndRemoved() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();

    NodeListForm* form = AddDemoNetwork(window);
    QVERIFY(form);
    QCOMPARE(window.Documents()->currentWidget(), form);
    QCOMPARE(form->Caption(), QStringLiteral("Node 00[demo] - Device list..."));
    QVERIFY(form->Engine().EndAnswerAtLastByte());  // the network's settings reach its line

    // The scan: its progress window shows while it runs, then every instrument is listed.
    form->DetectAction()->trigger();
    QVERIFY(form->ScanningWindow()->isVisible());
    QVERIFY(!form->DetectAction()->isEnabled());
    QVERIFY(Drive(loop, [&] { return !form->ScanningWindow()->isVisible(); }));
    QVERIFY(Drive(loop, [&] { return form->Network().IsSystemIdle() && Cell(form, 0, dlc_Tag) == "LT-101"; }));
    // The other maker's pressure transmitter at address 7 is listed like the maker's instruments.
    const QStringList tags = {"LT-101", "LT-102", "LT-201", "LS-301", "LT-401", "LS-402", "PT-501"};
    QCOMPARE(form->Rows().Count(), tags.size());
    for (int i = 0; i < tags.size(); ++i) {
      QCOMPARE(Cell(form, i, dlc_Tag), tags[i]);
      QCOMPARE(Cell(form, i, dlc_Address), QString::number(i < 6 ? i : 7));
    }
    const int other = tags.size() - 1;
    QVERIFY(form->Table()->model()->flags(form->Table()->model()->index(other, 0)) & Qt::ItemIsUserCheckable);
    // The project window mirrors the network with its instruments.
    QTreeWidgetItem* node = window.Project()->NodeItem(0);
    QVERIFY(node);
    QCOMPARE(node->text(0), QStringLiteral("Node 00 [demo]"));
    QCOMPARE(node->childCount(), tags.size());
    QCOMPARE(node->child(0)->text(0), QStringLiteral("1 [LT-101]"));

    // Polling needs a checked row; values arrive in the checked rows only.
    QVERIFY(!form->PollingAction()->isEnabled());
    QAbstractItemModel* model = form->Table()->model();
    QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(node->child(0)->checkState(0), Qt::Checked);
    QVERIFY(form->PollingAction()->isEnabled());
    form->PollingAction()->trigger();
    QVERIFY(form->PollingIsOn());
    QVERIFY(Drive(loop, [&] { return !Cell(form, 0, dlc_Value).isEmpty() && !Cell(form, 2, dlc_Value).isEmpty(); }));
    QVERIFY(Cell(form, 0, dlc_Value).endsWith(QStringLiteral(" mA")));
    QVERIFY(Cell(form, 1, dlc_Value).isEmpty());
    QVERIFY(Cell(form, 0, dlc_RxCount).toInt() > 0);
    QVERIFY(!form->DetectAction()->isEnabled());
    // Cells cannot be edited while polling runs.
    QVERIFY(!(model->flags(model->index(0, dlc_Tag)) & Qt::ItemIsEditable));
    form->PollingAction()->trigger();
    QVERIFY(Drive(loop, [&] { return !form->PollingIsOn() && form->Network().IsSystemIdle(); }));
    QVERIFY(form->DetectAction()->isEnabled());

    // A tag edited in place is written to the instrument; the row and the project window follow.
    QVERIFY(model->flags(model->index(1, dlc_Tag)) & Qt::ItemIsEditable);
    QVERIFY(model->setData(model->index(1, dlc_Tag), QStringLiteral("FT-7,?"), Qt::EditRole));
    QVERIFY(Drive(loop, [&] { return Cell(form, 1, dlc_Tag) == "FT-7,?" && form->Network().IsSystemIdle(); }));
    QCOMPARE(node->child(1)->text(0), QStringLiteral("2 [FT-7,?]"));
    // A tag too long is refused with the reason, and nothing is written.
    QVERIFY(model->setData(model->index(1, dlc_Tag), QStringLiteral("ABCDEFGHI"), Qt::EditRole));
    QVERIFY(Drive(loop, [&] { return prompts.Asked.contains(QStringLiteral("Too long, max length is: 8")); }, 100));
    QCOMPARE(Cell(form, 1, dlc_Tag), QStringLiteral("FT-7,?"));
    // A new scan reads the tags again: the instrument kept the new one.
    form->DetectAction()->trigger();
    QVERIFY(Drive(loop, [&] { return form->Network().IsSystemIdle() && Cell(form, 1, dlc_Tag) == "FT-7,?"; }));

    // Removing the network asks first; "No" keeps it, "Yes" removes it with its log and tree node.
    prompts.Answers = {pb_No};
    window.DelNetworkAction()->trigger();
    QVERIFY(Drive(loop, [&] { return prompts.Answers.empty(); }, 100));
    QCOMPARE(window.NetworkCount(), 1);
    QCOMPARE(prompts.Asked.last(), QStringLiteral("Are you sure you want to delete 00 Node?"));
    prompts.Answers = {pb_Yes};
    window.DelNetworkAction()->trigger();
    QVERIFY(Drive(loop, [&] { return window.NetworkCount() == 0; }, 100));
    QVERIFY(!window.Project()->NodeItem(0));
    QVERIFY(!window.DelNetworkAction()->isEnabled());
  }

  void NodeNumbersAndTheLimitOfTenNetworks() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    TNodeNetworkSettingsHolder demo;
    demo.SetSelectedComPort("demo");
    for (int i = 0; i < 3; ++i) QVERIFY(window.CreateNetworkWith(demo));
    QVERIFY(window.DeleteNetworkByNodeID(1));
    QVERIFY(window.DeleteNetworkByNodeID(0));
    QCOMPARE(window.CreateNetworkWith(demo)->NodeID(), 3);  // numbers are not reused meanwhile
    window.DeleteAllNetworks();
    QCOMPARE(window.CreateNetworkWith(demo)->NodeID(), 0);  // until the last one is gone
    for (int i = 1; i < 10; ++i) QVERIFY(window.CreateNetworkWith(demo));
    QVERIFY(!window.AddNetworkAction()->isEnabled());
    QVERIFY(!window.CreateNetworkWith(demo));
    window.CreateNetwork();  // as from the project window: told why, nothing made
    QVERIFY(Drive(loop, [&] { return !prompts.Asked.isEmpty(); }, 100));
    QCOMPARE(prompts.Asked.last(), QStringLiteral("The maximum number of nodes: 10, you can not create more!"));
    QCOMPARE(window.NetworkCount(), 10);
  }

  void APortThatCannotBeOpenedStopsTheScanBeforeItStarts() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    TNodeNetworkSettingsHolder missing;
    missing.SetSelectedComPort("/dev/hartdesk-no-such-port");
    NodeListForm* form = window.CreateNetworkWith(missing);
    form->DetectAction()->trigger();
    QVERIFY(Drive(loop, [&] { return !prompts.Asked.isEmpty(); }, 100));
    QVERIFY(prompts.Asked.last().startsWith(QStringLiteral("Could not open port!\r\nCheck the settings and the port!")));
    QVERIFY(!form->Network().DetectingIsProgress());
    QVERIFY(!form->ScanningWindow()->isVisible());
    QVERIFY(form->DetectAction()->isEnabled());
    QCOMPARE(form->Network().GetSystemStatus(), sys_stat_IDLE);
  }
};

DESK_TEST_MAIN(DeskRoadTest)
#include "desk_road_test.moc"
