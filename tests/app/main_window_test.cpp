// The main window across restarts (settings and docking layout kept in the settings file), the
// language switch, and a settings folder that cannot be written.
#include "app_test_support.h"

#include "app/add_network_dialog.h"
#include "app/main_window.h"
#include "app/node_list_form.h"
#include "app/project_window.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

class MainWindowTest : public QObject {
  Q_OBJECT

private slots:
  void SettingsAndDockingSurviveARestart() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    {
      TProgramSettings settings;
      settings.Load();
      MainWindow window(loop, settings, StartOptions{});
      window.show();
      // First start: the project window docked left and shown, the system log hidden.
      QCOMPARE(window.dockWidgetArea(window.ProjectDock()), Qt::LeftDockWidgetArea);
      QVERIFY(window.ProjectDock()->isVisible());
      QVERIFY(window.SystemLogDock()->isHidden());
      window.addDockWidget(Qt::RightDockWidgetArea, window.ProjectDock());
      window.SystemLogDock()->show();
      QVERIFY(window.SetLanguage(QStringLiteral("de")));
      window.close();
    }
    TProgramSettings settings;
    settings.Load();
    QVERIFY(QFile::exists(QString::fromStdString(settings.FileName())));
    QCOMPARE(settings.Ini().ReadInteger("ProjectForm", "Docked_State_Index", -1), 2LL);
    QVERIFY(!settings.Ini().SectionExists("DefaultNetworkSettings"));  // written only when changed
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    QCOMPARE(window.dockWidgetArea(window.ProjectDock()), Qt::RightDockWidgetArea);
    QVERIFY(window.SystemLogDock()->isVisible());
    QCOMPARE(window.Language(), QStringLiteral("de"));
    QVERIFY(window.SetLanguage(QStringLiteral("en")));
    window.close();
  }

  // On a 1366 × 768 screen the first window shows the device list's tag and value columns whole,
  // and a user reaching the list by the keyboard lands on a row with its frame drawn.
  void TheFirstWindowFitsALaptopScreen() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    const QSize first = MainWindow::FirstStartSize(QRect(0, 0, 1366, 740));
    QVERIFY(first.width() <= 1366 && first.height() <= 740);
    QVERIFY(first.width() >= 1280);
    window.resize(first);
    window.show();
    NodeListForm* form = ScannedDemoNetwork(window, loop, 0);
    QVERIFY(form);
    QCoreApplication::processEvents();
    QTableView* table = form->Table();
    for (TDeviceListColumn column : {dlc_No, dlc_Address, dlc_Tag, dlc_Value, dlc_Status})
      QVERIFY2(table->columnViewportPosition(column) + table->columnWidth(column) <= table->viewport()->width(),
               qPrintable(QStringLiteral("%1 ends at %2 of %3")
                              .arg(table->model()->headerData(column, Qt::Horizontal).toString())
                              .arg(table->columnViewportPosition(column) + table->columnWidth(column))
                              .arg(table->viewport()->width())));
    QApplication::setActiveWindow(&window);
    table->clearFocus();
    table->setCurrentIndex(QModelIndex());
    table->setFocus();
    QCOMPARE(table->currentIndex().row(), 0);
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
  }

  void TheLanguageSwitchChangesTheTexts() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    TNodeNetworkSettingsHolder demo;
    demo.SetSelectedComPort("demo");
    NodeListForm* form = window.CreateNetworkWith(demo);
    QCOMPARE(window.AddNetworkAction()->text(), QStringLiteral("Add Network"));
    QVERIFY(window.SetLanguage(QStringLiteral("de")));
    QCOMPARE(window.AddNetworkAction()->text(), QStringLiteral("Netzwerk hinzufügen"));
    QCOMPARE(form->DetectAction()->text(), QStringLiteral("Suchen"));
    QCOMPARE(window.Project()->windowTitle(), QStringLiteral("Netzwerkliste"));
    QCOMPARE(window.Dialog()->MoreButton()->text(), QStringLiteral("Mehr >>"));
    QVERIFY(!window.SetLanguage(QStringLiteral("xx")));
    QVERIFY(window.SetLanguage(QStringLiteral("en")));
    QCOMPARE(form->DetectAction()->text(), QStringLiteral("Detect"));
    // The language menu lists every built translation.
    QStringList languages;
    for (QAction* a : window.LanguageMenu()->actions()) languages << a->text();
    QCOMPARE(languages, QStringList({"English", "Deutsch"}));
  }

  void DefaultsChosenInTheDialogAreKept() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    {
      TProgramSettings settings;
      MainWindow window(loop, settings, StartOptions{});
      window.show();
      window.CreateNetwork();
      AddNetworkDialog* dialog = window.Dialog();
      QVERIFY(dialog->isVisible());
      dialog->TimeoutBox()->setValue(1200);
      QVERIFY(dialog->EndAnswerAtLastByteBox()->isChecked());  // on for a new network
      dialog->EndAnswerAtLastByteBox()->setChecked(false);
      dialog->SaveAsDefaultBox()->setChecked(true);
      dialog->accept();
      QCoreApplication::processEvents();
      QCOMPARE(window.NetworkCount(), 1);
      QCOMPARE(window.DefaultNetworkSettings().CycleTime(), 1200);
      QCOMPARE(window.NetworkAt(0)->Engine().WaitTimeout(), 1200);
      QVERIFY(!window.NetworkAt(0)->Engine().EndAnswerAtLastByte());
      window.close();
    }
    TProgramSettings settings;
    settings.Load();
    QCOMPARE(settings.Ini().ReadInteger("DefaultNetworkSettings", "CycleTime", 0), 1200LL);
    MainWindow window(loop, settings, StartOptions{});
    QCOMPARE(window.DefaultNetworkSettings().CycleTime(), 1200);
    QVERIFY(!window.DefaultNetworkSettings().EndAnswerAtLastByte());
  }

  // A new network takes the defaults of its kind of line; the dialog says which apply or that the
  // values are the user's, the user's stay through a change of port, and the button restores the
  // kind's defaults.
  void TheDialogShowsWhichLineDefaultsApplyAndRestoresThem() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    window.CreateNetwork();
    AddNetworkDialog* dialog = window.Dialog();
    QVERIFY(dialog->isVisible());
    dialog->SetSelectedComPort("/dev/ttyUSB7");  // not in the list: its name tells the kind
    QCOMPARE(dialog->TimeoutBox()->value(), 286);
    QCOMPARE(dialog->GapBox()->value(), 37);
    QCOMPARE(dialog->ScanTriesBox()->value(), 2);
    QVERIFY(dialog->LineKindLabel()->text().startsWith("In use: defaults of this kind of line (USB serial adapter)"));
    QVERIFY(!dialog->RestoreLineDefaultsButton()->isEnabled());

    dialog->TimeoutBox()->setValue(500);
    QVERIFY(dialog->LineKindLabel()->text().startsWith("Your own values"));
    QVERIFY(dialog->RestoreLineDefaultsButton()->isEnabled());
    dialog->SetSelectedComPort("demo");
    QCOMPARE(dialog->TimeoutBox()->value(), 500);  // the user's stays
    QVERIFY(dialog->LineKindLabel()->text().contains("(demo line)"));

    dialog->RestoreLineDefaultsButton()->click();
    QCOMPARE(dialog->TimeoutBox()->value(), 150);
    QCOMPARE(dialog->GapBox()->value(), 37);
    QVERIFY(dialog->LineKindLabel()->text().startsWith("In use: defaults of this kind of line (demo line)"));
    QVERIFY(!dialog->RestoreLineDefaultsButton()->isEnabled());
    dialog->ScanTriesBox()->setValue(1);
    dialog->accept();
    QCoreApplication::processEvents();
    QCOMPARE(window.NetworkCount(), 1);
    QCOMPARE(window.NetworkAt(0)->Engine().WaitTimeout(), 150);
    QCOMPARE(window.NetworkAt(0)->Engine().GapTime(), 37);
    QCOMPARE(int(window.NetworkAt(0)->MyNodeNetworkSettings().ScanTries()), 1);
    QVERIFY(!window.NetworkAt(0)->MyNodeNetworkSettings().TimesByLineKind());
    window.close();
  }

  // A time outside its range in the settings file is read as the default of the line's kind,
  // with a warning in the log; a time in range stays the user's.
  void OutOfRangeTimesInTheSettingsFileAreTheKindsDefaultsWithAWarning() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    settings.Ini().WriteString("DefaultNetworkSettings", "COM_port", "/dev/ttyUSB0");
    settings.Ini().WriteInteger("DefaultNetworkSettings", "CycleTime", 9);
    settings.Ini().WriteInteger("DefaultNetworkSettings", "TimeOutTime", 50);
    MainWindow window(loop, settings, StartOptions{});
    QCOMPARE(window.DefaultNetworkSettings().CycleTime(), 286);
    QCOMPARE(window.DefaultNetworkSettings().GapTime(), 50);
    int warnings = 0;
    for (const TLogLine& line : window.SystemLog().Lines())
      warnings += line.ClassName == "WARNING" && line.Message.find("CycleTime=9 is outside 20 to 5000") != std::string::npos;
    QCOMPARE(warnings, 1);
  }

  // The settings file follows changes within a second and is written at most once a second: a
  // program that is killed loses at most the last second.
  void SettingsAreWrittenWithinASecondOfAChange() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    const QString file = QString::fromStdString(settings.FileName());
    QFile::remove(file);
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    Drive(loop, [] { return false; }, 1500);  // whatever the showing wrote
    const auto read = [&](const char* section, const char* key) {
      IniFile ini(file.toStdString());
      ini.Load();
      return QString::fromStdString(ini.ReadString(section, key));
    };

    window.move(window.pos() + QPoint(40, 30));
    window.resize(900, 500);
    QVERIFY(window.SetLanguage(QStringLiteral("de")));
    PromptService::RememberFolder(FileDialogRequest{true, {}, "Parameters list file (*.par)", {}, nullptr, {}},
                                  QDir::tempPath() + "/plant/LT-101.par");
    const QString geometry = QString::fromLatin1(window.saveGeometry().toBase64());
    Drive(loop, [] { return false; }, 900);
    QVERIFY(read("MainForm", "Language") != "de");  // not yet: changes ride together
    Drive(loop, [] { return false; }, 150);
    QCOMPARE(read("MainForm", "Language"), "de");
    QCOMPARE(read("MainForm", "Window_Geometry"), geometry);
    QCOMPARE(read("LastFolders", "par"), QDir::tempPath() + "/plant");

    // Dragged for three seconds: at most one write a second.
    const int writesBefore = window.SettingsWriter().Writes();
    for (int t = 0; t < 3000; t += 10) {
      window.move(window.pos() + QPoint(1, 0));
      QCoreApplication::processEvents();
      loop.Advance(10);
    }
    Drive(loop, [] { return false; }, 1100);
    const int writes = window.SettingsWriter().Writes() - writesBefore;
    QVERIFY2(writes >= 3 && writes <= 4, qPrintable(QString::number(writes)));
    QCOMPARE(read("MainForm", "Window_Geometry"), QString::fromLatin1(window.saveGeometry().toBase64()));
    QVERIFY(window.SetLanguage(QStringLiteral("en")));
  }

  void AnUnwritableSettingsFolderIsReportedAndTheProgramRuns() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    QTemporaryDir home;
    QFile blocker(home.filePath(QStringLiteral("cfg")));  // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", blocker.fileName().toLocal8Bit());
    TProgramSettings settings;
    qputenv("XDG_CONFIG_HOME", saved);
    QVERIFY(!settings.Writable());
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    QVERIFY(Drive(loop, [&] { return !prompts.Asked.isEmpty(); }, 100));
    QVERIFY(prompts.Asked.first().startsWith(QStringLiteral("Your settings cannot be kept:")));
    QVERIFY(window.AddNetworkAction()->isEnabled());
    QVERIFY(!window.SaveProgramSettings());
    QVERIFY(QDir(QDir::tempPath()).entryList({QStringLiteral("hartdesk*.ini")}).isEmpty());
  }
};

DESK_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
