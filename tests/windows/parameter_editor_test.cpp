// The parameter file editor on the demo line (offscreen, virtual time): a file saved from an
// instrument is matched to it, an edited value is downloaded and read back; a file of another
// instrument type loads for viewing but is refused for download; a download writes only what the
// user may write from a file; the quick save leaves secrets and hidden items out.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "core/atomic_file.h"
#include "demo_network.h"
#include "devices/factory_name_and_id.h"
#include "devices/hart_qor_generic.h"
#include "sim/sim_maker_instrument.h"
#include "windows/edit_parameter_dialog.h"
#include "windows/parameter_compare_window.h"
#include "windows/parameter_compare.h"
#include "windows/parameter_editor_window.h"
#include "windows/parameter_list_frame.h"
#include "windows/parameter_rows.h"
#include "windows/parameter_transfer.h"

namespace {
constexpr int kUE500 = 0;  // device index of the UE500 (address 0) on the demo line
constexpr int kK210 = 2;   // the K210 (address 2)
}  // namespace

class ParameterEditorTest : public QObject {
  Q_OBJECT

  TestFolders folders;
  QTemporaryDir dir;
  std::unique_ptr<DemoNetwork> demo;

  SimMakerInstrument& Sim(int address) { return dynamic_cast<SimMakerInstrument&>(*demo->line->ByPollingAddress(address)); }
  TParameterHolder& Params(int index) { return demo->net->GetDevice_(index)->GetDeviceParametersData(); }
  // Reads every used parameter of instrument `index` into `holder`.
  bool ReadAll(int index, TParameterHolder& holder) {
    TParameterTransfer read(*demo->net, index, holder);
    if (!read.StartRead(false)) return false;
    return demo->Drive([&] { return !read.Run().Running(); }, 300000);
  }
  // A writable real parameter of the list that the instrument also takes.
  int WritableNumber(int index, int address) {
    TParameterItems& items = Params(index).Parameters();
    for (int i = 0; i < items.Count(); ++i) {
      TParameterItem& item = items[i];
      SimMakerParam* sim = Sim(address).Param(item.ParameterNumberID());
      if (item.ParamGroup() == pt_Normal && item.ValueType() == t_pvalue_single && !item.ReadOnlyParameter() &&
          item.IsEditableMe(ParamRows::kDefaultUserLevel) && sim && !sim->ReadOnly && item.MaxValue() > item.MinValue())
        return item.ParameterNumberID();
    }
    return -1;
  }
  QString SavedFile(int index, const QString& name) {
    const QString path = dir.filePath(name);
    ParameterEditorWindow saver(demo->net.get(), index);
    return saver.SaveToFile(path) > 0 ? path : QString();
  }

private slots:
  void init() {
    demo = std::make_unique<DemoNetwork>();
    QVERIFY(demo->Scan(7));
  }
  void cleanup() { demo.reset(); }

  void AFileSavedFromAnInstrumentIsMatchedEditedDownloadedAndReadBack() {
    ScriptedPrompts prompts;
    QVERIFY(ReadAll(kUE500, Params(kUE500)));
    const QString file = SavedFile(kUE500, "ue500.par");
    QVERIFY(!file.isEmpty());
    const int number = WritableNumber(kUE500, 0);
    QVERIFY(number >= 0);

    auto* editor = new ParameterEditorWindow(demo->net.get(), kUE500);
    QPointer<ParameterEditorWindow> guard(editor);
    editor->show();
    editor->LoadFile(file);
    QVERIFY(editor->LoadedOk());
    // Every parameter matched: the table shows the instrument's list and Download is offered
    // without "Apply".
    QCOMPARE(editor->Frame()->ParameterHolder(), &Params(kUE500));
    QVERIFY(editor->DownloadButton()->isEnabled());
    QVERIFY(!editor->ApplyButton()->isEnabled());
    QVERIFY(editor->LoadedTypeLabel()->text() != "-");

    // The value dialog changes one value.
    TParameterItem& item = *Params(kUE500).Parameters().GetItemByPID(number);
    const float wanted = item.Value() == item.MaxValue() ? item.MinValue() : item.MaxValue();
    editor->Frame()->SelectRow(number);
    editor->Frame()->EditSelected();
    auto* dialog = qobject_cast<EditParameterDialog*>(editor->Frame()->ValueDialog());
    QVERIFY(dialog);
    dialog->NumberField()->setValue(wanted);
    dialog->Confirm();
    QCOMPARE(item.Value(), wanted);
    QCOMPARE(ParameterListFrame::ChangeMarkOf(editor->Frame()->RowOf(number)), QString("*"));

    bool ended = false, ok = false;
    connect(editor, &ParameterEditorWindow::DownloadEnded, this, [&](bool result) { ended = true, ok = result; });
    editor->DownloadButton()->click();
    QVERIFY(demo->Drive([&] { return ended; }, 600000));
    QVERIFY(ok);
    QCOMPARE(Sim(0).Param(number)->Value, wanted);
    QVERIFY(prompts.Asked.contains("Are you sure download new settings (parameters) into the device?\r\nOverwrite the old settings!"));

    TParameterHolder readBack;
    readBack.SetParameters(Params(kUE500).Parameters());
    readBack.Parameters().GetItemByPID(number)->SetValue(item.MinValue() == wanted ? item.MaxValue() : item.MinValue());
    QVERIFY(ReadAll(kUE500, readBack));
    QCOMPARE(readBack.Parameters().GetItemByPID(number)->Value(), wanted);
    delete guard.data();
  }

  void AFileOfAnotherTypeIsRefusedForDownload() {
    ScriptedPrompts prompts;
    QVERIFY(ReadAll(kUE500, Params(kUE500)));
    const QString file = SavedFile(kUE500, "ue500.par");
    QVERIFY(!file.isEmpty());
    std::vector<float> before;
    for (int n = 0; n < 60; ++n) before.push_back(Sim(2).Param(n) ? Sim(2).Param(n)->Value : 0);

    // Refusing the type question loads nothing.
    {
      ParameterEditorWindow editor(demo->net.get(), kK210);
      prompts.Answers = {pb_No};
      editor.LoadFile(file);
      QVERIFY(demo->Drive([&] { return prompts.Answers.empty(); }));
      QVERIFY(prompts.Asked.last().startsWith("Error when checking the device type!"));
      QVERIFY(!editor.LoadedOk());
      QVERIFY(!editor.DownloadButton()->isEnabled());
    }
    // Continuing shows the values, but they are not written into this instrument.
    ParameterEditorWindow editor(demo->net.get(), kK210);
    prompts.Answers = {pb_Yes};
    editor.LoadFile(file);
    QVERIFY(demo->Drive([&] { return prompts.Answers.empty(); }));
    demo->Drive([] { return false; }, 200);
    editor.Download();
    demo->Drive([] { return false; }, 2000);
    QVERIFY(!editor.Downloading());
    QVERIFY(std::any_of(prompts.Asked.begin(), prompts.Asked.end(),
                        [](const QString& t) { return t.startsWith("The file was saved from another type of device!"); }));
    for (int n = 0; n < 60; ++n) QCOMPARE(Sim(2).Param(n) ? Sim(2).Param(n)->Value : 0, before[n]);
  }

  // A locked instrument: the download asks its password first. Cancel writes nothing, a wrong
  // password ends with the password message, the right one writes and the value reads back.
  void ALockedInstrumentAsksItsPasswordBeforeTheDownload() {
    constexpr int kPassword = 4321;
    Sim(0).Password = kPassword;
    QVERIFY(ReadAll(kUE500, Params(kUE500)));
    auto& maker = dynamic_cast<THART_QorGeneric&>(demo->net->GetDevice_(kUE500)->GetDeviceHARTEngine());
    QVERIFY(maker.DeviceIsLocked());
    const QString file = SavedFile(kUE500, "locked.par");
    QVERIFY(!file.isEmpty());
    const int number = WritableNumber(kUE500, 0);
    QVERIFY(number >= 0);
    const QString wrongPassword =
        "The device is password protected!\r\nThe entered password is wrong, enter the correct password and try again!";

    const QString refusedOne = "The device refused 1 of the parameters!\r\nTheir status in the table tells why; correct them and download again.";

    const struct {
      int password;        // the user's answer, -1: Cancel
      bool simRefuses;     // the instrument takes no other value than the one it has
      bool written;
      QString told;        // the message at the end ("" none)
    } cases[] = {
        {-1, false, false, ""},
        {1234, false, false, wrongPassword},
        // The instrument refuses the value itself: the download is not reported as a success.
        {kPassword, true, false, refusedOne},
        {kPassword, false, true, ""},
    };
    for (const auto& c : cases) {
      ScriptedPrompts prompts;
      prompts.Passwords = {c.password};
      ParameterEditorWindow editor(demo->net.get(), kUE500);
      editor.LoadFile(file);
      QVERIFY(editor.LoadedOk());
      TParameterItem& item = *Params(kUE500).Parameters().GetItemByPID(number);
      SimMakerParam& sim = *Sim(0).Param(number);
      const SimMakerParam simBefore = sim;
      const float before = sim.Value;
      if (c.simRefuses) sim.Min = sim.Max = before, sim.MinCheck = sim.MaxCheck = true;
      const float wanted = before == item.MaxValue() ? item.MinValue() : item.MaxValue();
      item.SetValue(wanted);
      bool ended = false, ok = false;
      connect(&editor, &ParameterEditorWindow::DownloadEnded, this, [&](bool result) { ended = true, ok = result; });
      editor.Download();
      demo->Drive([&] { return ended; }, c.password < 0 ? 3000 : 600000);
      QCoreApplication::processEvents();
      sim.Min = simBefore.Min, sim.Max = simBefore.Max, sim.MinCheck = simBefore.MinCheck, sim.MaxCheck = simBefore.MaxCheck;
      QCOMPARE(int(prompts.PasswordsAsked.size()), 1);
      QCOMPARE(prompts.PasswordsAsked[0], PasswordKind::Current);
      QVERIFY(!editor.Downloading());
      QCOMPARE(ended, c.password >= 0);
      QCOMPARE(ok, c.written);
      QCOMPARE(sim.Value, c.written ? wanted : before);
      QCOMPARE(prompts.Asked.contains(wrongPassword), c.told == wrongPassword);
      QCOMPARE(prompts.Asked.contains(refusedOne), c.told == refusedOne);
      if (c.written) {
        TParameterHolder readBack;
        readBack.SetParameters(Params(kUE500).Parameters());
        readBack.Parameters().GetItemByPID(number)->SetValue(before);
        QVERIFY(ReadAll(kUE500, readBack));
        QCOMPARE(readBack.Parameters().GetItemByPID(number)->Value(), wanted);
      }
    }
  }

  // What may reach the instrument from a file: only used items the user may edit at the level,
  // never read-only, hidden, service or secret ones.
  void ADownloadWritesOnlyWhatTheUserMayWriteFromAFile() {
    ScriptedPrompts prompts;
    QVERIFY(ReadAll(kUE500, Params(kUE500)));
    TParameterItems& items = Params(kUE500).Parameters();
    const int allowed = WritableNumber(kUE500, 0);
    std::vector<int> writable;
    for (int i = 0; i < items.Count() && writable.size() < 6; ++i) {
      TParameterItem& item = items[i];
      SimMakerParam* sim = Sim(0).Param(item.ParameterNumberID());
      if (item.ParameterNumberID() != allowed && item.ParamGroup() == pt_Normal && !item.ReadOnlyParameter() && sim &&
          !sim->ReadOnly)
        writable.push_back(item.ParameterNumberID());
    }
    QCOMPARE(int(writable.size()), 6);
    items.GetItemByPID(writable[0])->SetParamGroup(pt_Service);
    items.GetItemByPID(writable[1])->SetParamGroup(pt_Hidden);
    items.GetItemByPID(writable[2])->SetName("Service password");
    items.GetItemByPID(writable[3])->SetSecurityLevel(0x80);  // seen and edited only at the factory level
    items.GetItemByPID(writable[4])->SetReadOnlyParameter(true);
    items.UnCheckedAll();
    std::map<int, float> before;
    for (int n : writable) {
      items.GetItemByPID(n)->SetChecked(true);
      before[n] = Sim(0).Param(n)->Value;
      items.GetItemByPID(n)->SetValue(items.GetItemByPID(n)->MinValue() == before[n] ? items.GetItemByPID(n)->MaxValue()
                                                                                    : items.GetItemByPID(n)->MinValue());
    }
    TParameterItem& good = *items.GetItemByPID(allowed);
    good.SetChecked(true);
    good.SetValue(good.Value() == good.MaxValue() ? good.MinValue() : good.MaxValue());

    TParameterTransfer write(*demo->net, kUE500, Params(kUE500));
    QCOMPARE(write.StartWrite(ParamRows::kDefaultUserLevel), 2);  // `allowed` and writable[5]
    QVERIFY(demo->Drive([&] { return !write.Run().Running(); }, 300000));
    QCOMPARE(Sim(0).Param(allowed)->Value, good.Value());
    QCOMPARE(Sim(0).Param(writable[5])->Value, items.GetItemByPID(writable[5])->Value());
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(Sim(0).Param(writable[i])->Value, before[writable[i]]);
      QVERIFY(!items.GetItemByPID(writable[i])->Checked());
    }
  }

  // A quick save writes the settings the user sees, never a secret or a hidden item; a save that
  // cannot write says so and keeps the old file.
  void AQuickSaveLeavesSecretsOutAndAFailedSaveKeepsTheOldFile() {
    ScriptedPrompts prompts;
    TParameterItems& items = Params(kUE500).Parameters();
    int normal[3], found = 0;
    for (int i = 0; i < items.Count() && found < 3; ++i)
      if (items[i].ParamGroup() == pt_Normal && !items[i].ReadOnlyParameter()) normal[found++] = items[i].ParameterNumberID();
    QCOMPARE(found, 3);
    items.GetItemByPID(normal[0])->SetName("User password");
    items.GetItemByPID(normal[1])->SetParamGroup(pt_Hidden);
    items.GetItemByPID(normal[2])->SetSecurityLevel(0x80);
    const QString path = dir.filePath("quick.par");
    ParameterEditorWindow editor(demo->net.get(), kUE500);
    QVERIFY(editor.SaveToFile(path) > 0);
    std::string text;
    QVERIFY(ReadWholeFile(path.toStdString(), text));
    QVERIFY(text.find("User password") == std::string::npos);
    TParameterHolder saved;
    saved.SetParameters(items);
    TParameterSaveAndLoader reader;
    TParameterHolder target;
    reader.SetSaveLoadParameterHolder(&target);
    QVERIFY(reader.LoadFromFile(path.toStdString()) >= 0);
    for (int n : normal) QVERIFY(!text.empty() && !reader.TemporaryParameterHolder().Parameters().GetItemIsExist(n));

    // A folder in the way: the save fails, says why, and the file stays as it was.
    const QString blocked = dir.filePath("blocked.par");
    QVERIFY(QDir().mkpath(blocked));
    QCOMPARE(editor.SaveToFile(blocked), 0);
    QVERIFY(prompts.Asked.last().startsWith("Error while save parameters! (Saved num: 00)"));
    QVERIFY(QFileInfo(blocked).isDir());
  }

  // The instrument beside a file saved from it after two values changed on the instrument: exactly
  // those two differ; taking one across leaves the other.
  void TheCompareViewListsExactlyTheDifferingValues() {
    ScriptedPrompts prompts;
    QVERIFY(ReadAll(kUE500, Params(kUE500)));
    const QString file = SavedFile(kUE500, "before.par");
    QVERIFY(!file.isEmpty());
    std::vector<int> changed;
    TParameterItems& items = Params(kUE500).Parameters();
    for (int i = 0; i < items.Count() && changed.size() < 2; ++i) {
      TParameterItem& item = items[i];
      SimMakerParam* sim = Sim(0).Param(item.ParameterNumberID());
      if (item.ParamGroup() == pt_Normal && !item.ReadOnlyParameter() && sim && item.MaxValue() > item.MinValue() &&
          item.ValueType() == t_pvalue_single) {
        sim->Value = sim->Value == item.MaxValue() ? item.MinValue() : item.MaxValue();
        changed.push_back(item.ParameterNumberID());
      }
    }
    QCOMPARE(int(changed.size()), 2);
    QVERIFY(ReadAll(kUE500, Params(kUE500)));

    ParameterEditorWindow editor(demo->net.get(), kUE500);
    editor.CompareWithFile(file);
    ParameterCompareWindow* view = editor.CompareView();
    QVERIFY(view);
    QCOMPARE(view->DifferingNumbers(), QList<int>({changed[0], changed[1]}));
    // A real the file keeps with other decimals reads as the instrument's does.
    TParameterHolder fromFile;
    fromFile.SetParameters(Params(kUE500).Parameters());
    TParameterItem* p04 = fromFile.Parameters().GetItemByPID(4);
    QVERIFY(p04);
    p04->SetValueDecimalNum(p04->ValueDecimalNum() + 2);
    int shown = 0;
    for (const TParamComparison& row : CompareParameters(Params(kUE500), fromFile, ParamRows::kDefaultUserLevel))
      if (row.Number == 4) {
        QCOMPARE(QString::fromStdString(row.Right), QString::fromStdString(row.Left));
        QVERIFY(!row.Differs);
        ++shown;
      }
    QCOMPARE(shown, 1);
    view->SelectNumber(changed[0]);
    view->TakeSelected(false);  // the file's value into the instrument's list
    QCOMPARE(view->DifferingNumbers(), QList<int>({changed[1]}));
    QVERIFY(Params(kUE500).Parameters().GetItemByPID(changed[0])->Checked());
    delete view;
  }

  // A file with a parameter the instrument does not have: the matching stops, the row says why and
  // cannot be checked; "Apply" takes the others over and marks them as loaded.
  void ApplyTakesOverTheMatchingValuesAndMarksThemLoaded() {
    ScriptedPrompts prompts;
    QVERIFY(ReadAll(kUE500, Params(kUE500)));
    TParameterHolder source;
    source.SetParameters(Params(kUE500).Parameters());
    TParameterItems& items = source.Parameters();
    items.UnCheckedAll();
    std::vector<int> taken;
    for (int i = 0; i < items.Count() && taken.size() < 3; ++i)
      if (items[i].ParamGroup() == pt_Normal && !items[i].ReadOnlyParameter()) {
        items[i].SetChecked(true);
        taken.push_back(items[i].ParameterNumberID());
      }
    int unknown = 0;
    while (items.GetItemIsExist(unknown)) ++unknown;
    TParameterItem& extra = items.AddUsed();
    extra.SetParameterNumberID(unknown);
    extra.SetValue(1);
    extra.SetChecked(true);
    TParameterSaveAndLoader writer;
    writer.SetSaveLoadParameterHolder(&source);
    writer.SetDeviceInfo(&demo->net->GetDevice(kUE500)->GetDeviceIdentData());
    const QString path = dir.filePath("unknown.par");
    QCOMPARE(writer.SaveToFile(path.toStdString(), true), 4);

    ParameterEditorWindow editor(demo->net.get(), kUE500);
    editor.LoadFile(path);
    QVERIFY(!editor.LoadedOk());
    QVERIFY(editor.ApplyButton()->isEnabled());
    QVERIFY(!editor.DownloadButton()->isEnabled());
    QTreeWidgetItem* row = editor.Frame()->RowOf(unknown);
    QVERIFY(row);
    QCOMPARE(row->text(ParameterListFrame::col_Status), QString("This type of device does not have this parameter"));
    editor.Frame()->SetRowChecked(unknown, true);
    QCOMPARE(row->checkState(0), Qt::Unchecked);

    editor.ApplyButton()->click();
    QCOMPARE(editor.Frame()->ParameterHolder(), &Params(kUE500));
    for (int n : taken) {
      const TParameterItem* item = Params(kUE500).Parameters().GetItemByPID(n);
      QVERIFY(item->Checked());
      QVERIFY(item->CheckedForDownloadUpload());
    }
    QVERIFY(editor.DownloadButton()->isEnabled());
    QVERIFY(!editor.ApplyButton()->isEnabled());
  }

  // The viewer: no network, the file's type picks the list it is matched against.
  void TheViewerMatchesAFileAgainstItsOwnType() {
    ScriptedPrompts prompts;
    QVERIFY(ReadAll(kUE500, Params(kUE500)));
    const QString file = SavedFile(kUE500, "viewer.par");
    ParameterEditorViewer viewer;
    viewer.LoadFile(file);
    QVERIFY(viewer.LoadedOk());
    QVERIFY(viewer.Descriptor());
    QCOMPARE(int(viewer.Descriptor()->GetDeviceHARTEngine().GetDeviceIdentData().GetTypeID()), 3);
    QVERIFY(viewer.Frame()->RowCount() > 0);
    QVERIFY(viewer.DownloadButton()->isHidden());
    const TDev_HartGeneric* first = viewer.Descriptor();
    viewer.LoadFile(file);
    QCOMPARE(viewer.Descriptor(), first);  // the same type keeps its list
  }

  // The user may pick the type: files are then matched against the chosen type's list (another
  // type is questioned), and switching the choice off returns to the automatic one.
  void TheViewerLetsTheUserChooseTheType() {
    ScriptedPrompts prompts;
    QVERIFY(ReadAll(kUE500, Params(kUE500)));
    const QString file = SavedFile(kUE500, "viewer.par");
    ParameterEditorViewer viewer;
    QComboBox* box = viewer.TypeBox();
    QCOMPARE(box->count(), 1 + int(DeviceTypeNameTable(dnt_Plain, kMakerFactoryID).size()));  // automatic, then every type
    QCOMPARE(box->itemText(0), QString("Automatic device model selection"));
    QCOMPARE(box->itemData(0).toInt(), -1);
    const int k210 = box->findData(12);
    QVERIFY(k210 > 0);
    QVERIFY(box->itemText(k210).endsWith("=12"));
    QVERIFY(!box->isEnabled());
    QVERIFY(viewer.TypeApplyButton()->isHidden());

    viewer.SetUserSelectDeviceTypeEnabled(true);
    QVERIFY(box->isEnabled());
    QVERIFY(!viewer.TypeApplyButton()->isHidden());
    QVERIFY(!viewer.TypeApplyButton()->isEnabled());
    box->setCurrentIndex(k210);
    emit box->activated(k210);
    QVERIFY(viewer.TypeApplyButton()->isEnabled());
    viewer.TypeApplyButton()->click();
    QVERIFY(!viewer.AutomaticChoice());
    QVERIFY(viewer.Descriptor());
    QCOMPARE(int(viewer.Descriptor()->GetDeviceHARTEngine().GetDeviceIdentData().GetTypeID()), 12);
    QCOMPARE(viewer.Frame()->ParameterHolder(), &viewer.Target());
    QVERIFY(viewer.Frame()->RowCount() > 0);
    QCOMPARE(viewer.LoadedTypeLabel()->text(), box->itemText(k210));
    QCOMPARE(box->currentIndex(), k210);
    QVERIFY(!viewer.TypeApplyButton()->isEnabled());

    // A UE500 file against the chosen K210: asked, refused, and the K210 stays.
    const TDev_HartGeneric* chosen = viewer.Descriptor();
    prompts.Answers = {pb_No};
    viewer.LoadFile(file);
    demo->Drive([] { return false; }, 100);
    QVERIFY(prompts.Asked.join('|').contains("Error when checking the device type!"));
    QCOMPARE(viewer.Descriptor(), chosen);
    QVERIFY(!viewer.LoadedOk());

    viewer.SetUserSelectDeviceTypeEnabled(false);
    QVERIFY(viewer.AutomaticChoice());
    QVERIFY(!viewer.Descriptor());
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(viewer.LoadedTypeLabel()->text(), QString("-"));
    viewer.LoadFile(file);
    QVERIFY(viewer.LoadedOk());
    QCOMPARE(int(viewer.Descriptor()->GetDeviceHARTEngine().GetDeviceIdentData().GetTypeID()), 3);
  }
};

QTEST_MAIN(ParameterEditorTest)
#include "parameter_editor_test.moc"
