// The project window's two views of the networks and "Del selected network", alone and as the
// main window answers it.
#include "app_test_support.h"

#include "app/main_window.h"
#include "app/node_list_form.h"
#include "app/project_window.h"

#include <QAction>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

class ProjectWindowTest : public QObject {
  Q_OBJECT

  static QStringList Row(ProjectWindow& project, int row) {
    QStringList cells;
    for (int column = 0; column < project.List()->columnCount(); ++column)
      cells << project.List()->item(row, column)->text();
    return cells;
  }

private slots:
  void TheListViewShowsOneRowPerNetwork() {
    ProjectWindow project;
    project.AddNode(0, QStringLiteral("/dev/ttyUSB0"), true, 0);
    project.AddNode(3, QStringLiteral("demo"), true, 0);
    project.UpdateNodeDeviceNumID(3, 6);
    project.UpdateNodeStatusID(3, QStringLiteral("Polling"));
    project.UpdateNodeStatusID(7, QStringLiteral("unknown node: nothing happens"));
    project.SetTreeViewMode(false);
    QVERIFY(!project.TreeViewMode());
    QCOMPARE(project.List()->rowCount(), 2);
    QCOMPARE(Row(project, 0), QStringList({"Node 00", "/dev/ttyUSB0", "0", ""}));
    QCOMPARE(Row(project, 1), QStringList({"Node 03", "demo", "6", "Polling"}));
    QCOMPARE(project.List()->item(1, 0)->checkState(), Qt::Checked);
    // The tree keeps the same content; changes reach both views.
    project.UpdateNodePortNevID(3, QStringLiteral("/dev/ttyS0"));
    QCOMPARE(project.NodeItem(3)->text(0), QStringLiteral("Node 03 [/dev/ttyS0]"));
    QCOMPARE(project.List()->item(1, 1)->text(), QStringLiteral("/dev/ttyS0"));
    QVERIFY(project.DelNodeID(0));
    QCOMPARE(project.List()->rowCount(), 1);
    QCOMPARE(project.List()->item(0, 0)->text(), QStringLiteral("Node 03"));
    // "Del network" in the list view works on the selected row.
    QVERIFY(!project.DelNetworkAction()->isEnabled());
    QList<int> asked;
    connect(&project, &ProjectWindow::DeleteNetworkRequested, this, [&](int id) { asked << id; });
    project.List()->selectRow(0);
    QVERIFY(project.DelNetworkAction()->isEnabled());
    project.DelNetworkAction()->trigger();
    QCOMPARE(asked, QList<int>({3}));
    // Unchecking a row reaches the tree.
    project.List()->item(0, 0)->setCheckState(Qt::Unchecked);
    QCOMPARE(project.NodeItem(3)->checkState(0), Qt::Unchecked);
  }

  void DelSelectedNetworkRemovesTheCheckedOnes() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    TNodeNetworkSettingsHolder demo;
    demo.SetSelectedComPort("demo");
    for (int i = 0; i < 3; ++i) QVERIFY(window.CreateNetworkWith(demo));
    ProjectWindow* project = window.Project();
    // Networks come checked, yet the item waits until the user has changed a check in the tree.
    QVERIFY(!project->DelSelectedNetworkAction()->isEnabled());
    project->NodeItem(1)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(project->CheckedNetworkCount(), 2);
    QVERIFY(project->DelSelectedNetworkAction()->isEnabled());
    // Refused: nothing goes.
    prompts.Answers = {pb_No};
    project->DelSelectedNetworkAction()->trigger();
    QVERIFY(Drive(loop, [&] { return prompts.Answers.empty(); }, 100));
    QCOMPARE(prompts.Asked.last(), QStringLiteral("Are you sure you want to delete all selected Node?"));
    QCOMPARE(window.NetworkCount(), 3);
    // Agreed: the checked networks go with their windows; the unchecked one stays.
    prompts.Answers = {pb_Yes};
    project->DelSelectedNetworkAction()->trigger();
    QVERIFY(Drive(loop, [&] { return window.NetworkCount() == 1; }, 100));
    QCOMPARE(window.NetworkAt(0)->NodeID(), 1);
    QVERIFY(!project->NodeItem(0) && !project->NodeItem(2) && project->NodeItem(1));
    QVERIFY(!project->DelSelectedNetworkAction()->isEnabled());  // none checked is left
  }
};

DESK_TEST_MAIN(ProjectWindowTest)
#include "project_window_test.moc"
