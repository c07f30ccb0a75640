// A HART-IP line in the desktop program: the add-network dialog's "HART-IP..." entry asks for the
// host and port, refuses an address a line cannot use, and the network it makes scans the demo
// line that the simulator serves on the loopback (in real time: the sockets are real); the line
// is offered again after a restart, from the settings file.
#include "app_test_support.h"

#include "app/add_network_dialog.h"
#include "app/hart_ip_dialog.h"
#include "app/main_window.h"
#include "app/node_list_form.h"
#include "app/qt_event_loop.h"
#include "sim/demo_line.h"
#include "sim/sim_hart_ip_server.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

class HartIpDeskTest : public QObject {
  Q_OBJECT

  static void ChooseNewHartIpEntry(AddNetworkDialog* dialog) {
    QComboBox* box = dialog->PortBox();
    box->setCurrentIndex(box->findData(QString::fromLatin1(AddNetworkDialog::kNewHartIpEntry)));
  }
  static void ClickOk(QDialog* dialog) {
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCoreApplication::processEvents();
  }

private slots:
  void AHartIpLineIsAskedForScannedAndOfferedAgain() {
    ScriptedPrompts prompts;
    QtEventLoop loop;
    std::unique_ptr<SimLine> line = MakeDemoLine();
    SimHartIpServer server(loop, *line);
    std::string error;
    QVERIFY2(server.Open(0, error), error.c_str());
    const std::string name = "hart-ip+tcp://127.0.0.1:" + std::to_string(server.Port());

    TProgramSettings settings;
    {
      MainWindow window(loop, settings, StartOptions{});
      // The scan asks the first two addresses only.
      window.DefaultNetworkSettings().SetSpecialDetectOn(true);
      window.DefaultNetworkSettings().SetSDStartAddress(0);
      window.DefaultNetworkSettings().SetSDEndAddress(1);
      window.show();
      window.AddNetworkAction()->trigger();
      AddNetworkDialog* dialog = window.Dialog();
      QVERIFY(dialog->isVisible());
      const std::string before = dialog->SelectedComPort();
      ChooseNewHartIpEntry(dialog);
      HartIpDialog* ask = dialog->HartIpLineDialog();
      QVERIFY(ask->isVisible());
      QCOMPARE(dialog->SelectedComPort(), before);  // nothing is chosen until a line is given

      // A host name is refused in the dialog, which stays open with what was typed.
      ask->HostEdit()->setText(QStringLiteral("plc.example"));
      ask->PortBox()->setValue(server.Port());
      ask->TransportBox()->setCurrentIndex(1);
      ClickOk(ask);
      QVERIFY(ask->isVisible());
      QVERIFY(ask->ProblemLabel()->isVisible());
      QVERIFY(ask->ProblemLabel()->text().contains("plc.example"));
      QCOMPARE(dialog->SelectedComPort(), before);

      ask->HostEdit()->setText(QStringLiteral("localhost"));
      ClickOk(ask);
      QVERIFY(!ask->isVisible());
      QCOMPARE(dialog->SelectedComPort(), name);
      QCOMPARE(dialog->PortBox()->currentText(), QStringLiteral("HART-IP 127.0.0.1:%1 (TCP)").arg(server.Port()));

      ClickOk(dialog);
      QCOMPARE(window.NetworkCount(), 1);
      NodeListForm* form = window.NetworkAt(0);
      QCOMPARE(form->Engine().Port(), name);
      form->NodeDetectStart();
      QTRY_VERIFY_WITH_TIMEOUT(form->Rows().Count() == 2 && form->Network().IsSystemIdle(), 20000);
      QCOMPARE(server.SessionsOpened(), 1);
      QVERIFY(window.SaveProgramSettings());
    }

    // After a restart the line is among the dialog's entries.
    settings.Load();
    QCOMPARE(settings.Ini().ReadString(THartIpLines::kSection, "Line1"), name);
    MainWindow again(loop, settings, StartOptions{});
    again.show();
    again.AddNetworkAction()->trigger();
    QVERIFY(again.Dialog()->PortBox()->findData(QString::fromStdString(name)) >= 0);
    again.Dialog()->reject();
  }
};

DESK_TEST_MAIN(HartIpDeskTest)
#include "hart_ip_desk_test.moc"
