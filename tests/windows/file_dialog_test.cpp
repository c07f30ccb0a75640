// The program's file dialog (Qt's, offscreen): it opens in the folder last used for its kind of
// file with the proposed name, remembers the folder the user chose, and says which filter was
// selected; a save's filter decides the extension of the name.
#include "shell/file_dialog_memory.h"
#include "windows/file_name_prompt.h"
#include "windows/prompt_service.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

class FileDialogTest : public QObject {
  Q_OBJECT

  static QFileDialog* OpenDialog() {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) return dialog;
    return nullptr;
  }

private slots:
  void theFilterDecidesTheExtension() {
    const QString filters = "Parameters list file (*.par);;Parameters text list file (*.txt);;*.csv file (*.csv);;All files (*)";
    const struct {
      QString Name, Selected, Expected;
    } cases[] = {
        {"/p/lt101", "*.csv file (*.csv)", "/p/lt101.csv"},
        {"/p/lt101", "Parameters list file (*.par)", "/p/lt101.par"},
        {"/p/lt101.CSV", "*.csv file (*.csv)", "/p/lt101.CSV"},
        {"/p/lt101.par", "*.csv file (*.csv)", "/p/lt101.csv"},        // another filter's extension
        {"/p/lt101.v2", "*.csv file (*.csv)", "/p/lt101.v2.csv"},      // not a filter's: kept, the filter's added
        {"/p/lt101", "All files (*)", "/p/lt101.par"},                 // no one extension: the default
        {"/p/lt101.dat", "All files (*)", "/p/lt101.dat"},
        {"", "*.csv file (*.csv)", ""},
    };
    for (const auto& c : cases)
      QCOMPARE(WithFilterExtension(c.Name, filters, c.Selected, ".par"), c.Expected);
  }

  void theDialogOpensWhereTheLastFileOfItsKindWasAndRemembersTheNewFolder() {
    QTemporaryDir root;
    QDir(root.path()).mkpath("plant");
    QDir(root.path()).mkpath("stick");
    TLastFolders folders;
    int changes = 0;
    folders.OnChange = [&] { ++changes; };
    folders.Remember("par", root.filePath("plant/old.par").toStdString());
    PromptService::SetLastFolders(&folders);
    DialogPromptService dialogs;

    FileChoice chosen{"-", "-"};
    FileDialogRequest request{true, "Save", "Parameters list file (*.par);;*.csv file (*.csv)", {}, nullptr, "LT-101_2026-12-14.par"};
    QCOMPARE(PromptService::StartPathFor(request), root.filePath("plant/LT-101_2026-12-14.par"));
    dialogs.ChooseFile(request, [&](const FileChoice& choice) { chosen = choice; });
    QFileDialog* dialog = OpenDialog();
    QVERIFY(dialog);
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(root.filePath("plant")).canonicalPath());
    dialog->selectNameFilter("*.csv file (*.csv)");
    dialog->setDirectory(root.filePath("stick"));
    dialog->selectFile(root.filePath("stick/tank"));
    QMetaObject::invokeMethod(dialog, "accept");  // as the Save button does
    QTRY_VERIFY(chosen.Name != "-");
    QCOMPARE(chosen.Filter, "*.csv file (*.csv)");
    QCOMPARE(QFileInfo(chosen.Name).fileName(), "tank");
    QCOMPARE(QDir(QString::fromStdString(folders.Folder("par"))).canonicalPath(), QDir(root.filePath("stick")).canonicalPath());
    QCOMPARE(changes, 2);

    // Cancelled: nothing is remembered.
    dialogs.ChooseFile(request, [&](const FileChoice& choice) { chosen = choice; });
    dialog = OpenDialog();
    QVERIFY(dialog);
    dialog->reject();
    QTRY_VERIFY(chosen.Name.isEmpty());
    QCOMPARE(changes, 2);
    PromptService::SetLastFolders(nullptr);
  }
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
