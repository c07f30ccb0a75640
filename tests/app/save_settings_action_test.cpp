// "Save Settings to file..." of the device list: the dialog opens in the folder last used for
// parameter files with the instrument's tag and the date as the name; the filter the user chose
// decides the form and gives a bare name its extension; the overwrite question names the file;
// and the status bar says what was saved.
#include "app_test_support.h"

#include "core/atomic_file.h"
#include "core/clock.h"
#include "windows/file_name_prompt.h"

#include <QAction>
#include <QDir>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

class SaveSettingsActionTest : public QObject {
  Q_OBJECT

  static std::string Text(const QString& path) {
    std::string text;
    ReadWholeFile(path.toStdString(), text);
    return text;
  }

private slots:
  void initTestCase() { SetLocalClockForTesting([] { return TDateTimeParts{2026, 12, 14, 10, 0, 0, 0}; }); }
  void cleanupTestCase() { SetLocalClockForTesting({}); }

  void TheChosenFilterDecidesTheFormAndTheDialogRemembersTheFolder() {
    ScriptedPrompts prompts;
    VirtualEventLoop loop;
    TProgramSettings settings;
    MainWindow window(loop, settings, StartOptions{});
    window.show();
    NodeListForm* form = ScannedDemoNetwork(window, loop, 0);
    QVERIFY(form);
    QAction* save = nullptr;
    for (QAction* action : form->Table()->actions())
      if (action->text() == "Save Settings to file...") save = action;
    QVERIFY(save);
    form->Table()->setCurrentIndex(form->Table()->model()->index(0, 0));
    QTemporaryDir plant;
    const QString csvFilter = "*.csv file (*.csv)", parFilter = "Parameters list file (*.par)";

    const struct {
      const char* Name;
      QString Typed, Filter, Written, Form;  // Form: how the file starts
    } cases[] = {
        {"bare name, CSV chosen", "lt101", csvFilter, "lt101.csv", ""},
        {"bare name, first filter", "lt101", parFilter, "lt101.par", "<?xml"},
        {"another filter's extension, CSV chosen", "tank.par", csvFilter, "tank.csv", ""},
        {"text form", "tank", "Parameters text list file (*.txt)", "tank.txt", "["},
    };
    int saves = 0;
    for (const auto& c : cases) {
      prompts.Asked.clear();
      prompts.FileNames = {plant.filePath(c.Typed)};
      prompts.Filters = {c.Filter};
      save->trigger();
      const QString written = plant.filePath(c.Written);
      QVERIFY2(Drive(loop, [&] { return QFile::exists(written) && form->Network().IsSystemIdle(); }, 60000), c.Name);
      Drive(loop, [] { return false; }, 100);
      ++saves;
      const std::string text = Text(written);
      QVERIFY2(!text.empty(), c.Name);
      if (!c.Form.isEmpty())
        QVERIFY2(QString::fromStdString(text).startsWith(c.Form), c.Name);
      else
        QVERIFY2(text.find('<') == std::string::npos, c.Name);  // not the XML form
      QVERIFY2(prompts.Asked.isEmpty(), qPrintable(c.Name + QString(": ") + prompts.Asked.join(" | ")));
      QCOMPARE(window.statusBar()->currentMessage(), "Saved " + c.Written);
    }
    // Nothing else was written (no .par beside the .csv).
    QCOMPARE(QDir(plant.path()).entryList(QDir::Files).size(), saves);

    // Every dialog proposed the tag and the date; the first in the documents folder, the later
    // ones in the folder used last.
    QCOMPARE(int(prompts.FileRequests.size()), saves);
    for (const FileDialogRequest& request : prompts.FileRequests) QCOMPARE(request.DefaultName, "LT-101_2026-12-14.par");
    QCOMPARE(prompts.FileStarts.first(), PromptService::DocumentsFolder() + "/LT-101_2026-12-14.par");
    QCOMPARE(prompts.FileStarts.last(), plant.path() + "/LT-101_2026-12-14.par");

    // An existing file: the question names it; "Cancel" asks for another name.
    prompts.Asked.clear();
    prompts.FileNames = {plant.filePath("lt101"), QString()};
    prompts.Filters = {csvFilter};
    prompts.Answers = {pb_Cancel};
    save->trigger();
    QVERIFY(Drive(loop, [&] { return prompts.FileNames.empty(); }, 1000));
    QCOMPARE(prompts.Asked, QStringList{"The file already exists!\r\n" + plant.filePath("lt101.csv") + "\r\nOverwrite?"});

    // The folder is kept in the settings file.
    window.close();
    TProgramSettings again;
    again.Load();
    QCOMPARE(QString::fromStdString(again.Ini().ReadString("LastFolders", "par")), plant.path());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

DESK_TEST_MAIN(SaveSettingsActionTest)
#include "save_settings_action_test.moc"
