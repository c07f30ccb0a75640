// The parameter table of the programming windows (offscreen): which rows a list gets and in
// which state, what "Get" and "Send" mark for the window at a user level, an edit raised with
// its number and value, the instrument's answers written into the rows, and a saved and loaded
// selection.
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "data/parameters/parameter_list_resources.h"
#include "devices/hart_qor_generic.h"
#include "hart/device_ident_data.h"
#include "window_test_support.h"
#include "windows/parameter_edit_form.h"
#include "windows/parameter_rows.h"
#include "windows/parameter_tree.h"
#include "windows/parameters_frame.h"

class ParametersFrameTest : public QObject {
  Q_OBJECT
  TestFolders folders;
  TParameterHolder holder;

  TParameterItems& Items() { return holder.Parameters(); }
  // The first used item that `pick` accepts (-1: none).
  int Find(const std::function<bool(const TParameterItem&)>& pick) {
    for (int i = 0; i < Items().Count(); ++i)
      if (Items()[i].Used() && pick(Items()[i])) return Items()[i].ParameterNumberID();
    return -1;
  }
  int Editable(TParamValueType type, int other = -1) {
    return Find([&](const TParameterItem& item) {
      return item.ValueType() == type && item.ParamGroup() == pt_Normal && item.IsEditableMe(ParamRows::kDefaultUserLevel) &&
             item.MaxValue() > item.MinValue() + 2 && item.ParameterNumberID() != other;
    });
  }
  TParameterItem& Item(int number) { return *Items().GetItemByPID(number); }
  static bool Checked(QTreeWidgetItem* row) { return row->checkState(0) == Qt::Checked; }

private slots:
  void init() {
    QVERIFY(holder.LoadFromParameterList(kUE500ParameterListResName) > 0);
  }

  void ANewListStartsUncheckedWithoutStates() {
    const int real = Editable(t_pvalue_single);
    QVERIFY(real >= 0);
    Item(real).SetChecked(true);
    Item(real).SetStatus("OK!");
    Item(real).SetValueChanged(true);
    // An item outside groups 0-4, and one that the default level does not see.
    const int outside = Editable(t_pvalue_single, real);
    Item(outside).SetParamGroup(pt_Hidden);
    const int secret = Find([&](const TParameterItem& item) { return item.ParameterNumberID() != real && item.ParameterNumberID() != outside; });
    Item(secret).SetSecurityLevel(0x80);

    TParameters_Frame frame;
    frame.SetDefaultButtonEnabled(false);
    frame.SetParameterHolder(&holder);
    int shown = 0;
    for (int i = 0; i < Items().Count(); ++i) shown += Items()[i].Used() && Items()[i].IsVisibleMe(ParamRows::kDefaultUserLevel);
    QCOMPARE(frame.Tree()->RowCount(), shown);
    QVERIFY(!frame.RowOf(secret));
    QVERIFY(frame.RowOf(outside));
    QVERIFY(!frame.RowOf(outside)->parent());  // no group row
    QVERIFY(frame.RowOf(real)->parent());
    QTreeWidgetItem* row = frame.RowOf(real);
    QVERIFY(!Checked(row));
    QVERIFY(!Item(real).Checked());
    QCOMPARE(frame.StatusOf(row), QString());
    QCOMPARE(ParameterTree::ChangeMarkOf(row), QString());
    for (QPushButton* b : {frame.GetButton(), frame.SendButton(), frame.SaveButton(), frame.DefaultButton()}) QVERIFY(!b->isEnabled());
    QVERIFY(frame.LoadButton()->isEnabled());

    const int whole = Editable(t_pvalue_integer);
    if (whole >= 0) {
      Item(whole).SetValue(7);
      QCOMPARE(frame.ValueOf(frame.RowOf(whole)), QString("0007"));
    }

    // Checking a row leaves the item alone; unchecking unchecks it.
    frame.SetRowChecked(real, true);
    QVERIFY(!Item(real).Checked());
    QVERIFY(frame.GetButton()->isEnabled() && frame.SendButton()->isEnabled() && frame.SaveButton()->isEnabled());
    Item(real).SetChecked(true);
    frame.SetRowChecked(real, false);
    QVERIFY(!Item(real).Checked());
    QVERIFY(!frame.GetButton()->isEnabled());

    // A new level keeps checks, states and change marks.
    frame.SetRowChecked(real, true);
    Item(real).SetChecked(true);
    Item(real).SetStatus("Busy");
    frame.SetUserSecurityLevel(ParamRows::kDefaultUserLevel);
    QVERIFY(Checked(frame.RowOf(real)));
    QCOMPARE(frame.StatusOf(frame.RowOf(real)), QString("Busy"));
  }

  // "Get" marks the checked rows; "Send" marks what the user may write: checked and editable
  // rows, and checked items whose rows were not; a row the user may not edit is unchecked.
  void GetAndSendMarkWhatTheWindowTransfers() {
    const int a = Editable(t_pvalue_single);
    const int b = Editable(t_pvalue_single, a);
    const int readOnly = Find([](const TParameterItem& item) {
      return item.IsVisibleMe(ParamRows::kDefaultUserLevel) && !item.IsEditableMe(ParamRows::kDefaultUserLevel);
    });
    QVERIFY(a >= 0 && b >= 0 && readOnly >= 0);
    TParameters_Frame frame;
    frame.SetParameterHolder(&holder);
    QSignalSpy get(&frame, &TParameters_Frame::GetParametersGomb);
    QSignalSpy send(&frame, &TParameters_Frame::SendParametersGomb);

    frame.SetRowChecked(a, true);
    frame.SetRowChecked(readOnly, true);
    Item(a).SetStatus("old");
    frame.GetButton()->click();
    QCOMPARE(get.count(), 1);
    QVERIFY(Item(a).CheckedForDownloadUpload() && Item(readOnly).CheckedForDownloadUpload());
    QVERIFY(!Item(b).CheckedForDownloadUpload());
    QCOMPARE(QString::fromStdString(Item(a).Status()), QString());

    Item(b).SetChecked(true);  // chosen by the window (a basic-view edit), row not checked
    frame.SendButton()->click();
    QCOMPARE(send.count(), 1);
    QVERIFY(Item(a).CheckedForDownloadUpload());
    QVERIFY(Item(b).CheckedForDownloadUpload());
    QVERIFY(Checked(frame.RowOf(b)));
    QVERIFY(!Item(readOnly).CheckedForDownloadUpload());
    QVERIFY(!Checked(frame.RowOf(readOnly)));

    // Nothing checked: nothing is raised.
    for (int n : {a, b}) frame.SetRowChecked(n, false);
    frame.ParametersSendButtonClick();
    QCOMPARE(send.count(), 1);
  }

  // An edit is raised with the number and the value and marks the row; a value the item refuses
  // is told and raises nothing; the instrument's "OK!" clears the mark.
  void AnEditIsRaisedAndTheAnswerClearsItsMark() {
    ScriptedPrompts prompts;
    const int real = Editable(t_pvalue_single);
    TParameterItem& item = Item(real);
    TParameters_Frame frame;
    frame.SetParameterHolder(&holder);
    QSignalSpy changed(&frame, &TParameters_Frame::ParametersChange);
    const float wanted = item.MinValue() + 1;

    frame.SelectRow(real);
    frame.EditSelected();
    TParameterEditForm* dialog = frame.ValueDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->Caption()->text(), QString::fromStdString(item.NumStr()).left(3) + " =");
    QVERIFY(dialog->RealField()->isVisible() && !dialog->IntField()->isVisible());
    dialog->RealField()->setValue(wanted);
    dialog->OkButton()->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toInt(), real);
    QCOMPARE(changed[0][1].toFloat(), wanted);
    QTreeWidgetItem* row = frame.RowOf(real);
    QCOMPARE(ParameterTree::ChangeMarkOf(row), QString("*"));
    QVERIFY(Checked(row) && item.Checked());
    QCOMPARE(item.Value(), wanted);

    // Unchanged: no edit. Outside the limits: refused with its message.
    frame.EditSelected();
    frame.ValueDialog()->OkButton()->click();
    QCOMPARE(changed.count(), 1);
    if (item.MaxValueCheck()) {
      frame.EditSelected();
      frame.ValueDialog()->RealField()->setValue(double(item.MaxValue()) * 2 + 10);
      frame.ValueDialog()->OkButton()->click();
      QCoreApplication::processEvents();
      QCOMPARE(changed.count(), 1);
      QVERIFY(prompts.Asked.contains("The entered parameter value is not correct!"));
      QCOMPARE(item.Value(), wanted);
    }

    THART_QorGenericParamItem answer;
    answer.Value = wanted;
    answer.Status = "OK!";
    answer.Dim = "cm";
    frame.UpdateParameterItem(real, answer);
    QCOMPARE(ParameterTree::ChangeMarkOf(row), QString());
    QCOMPARE(frame.StatusOf(row), QString("OK!"));
    QCOMPARE(row->text(TParameters_Frame::col_Dim), QString(item.ValueUnitDimVisible() ? "cm" : ""));
    QVERIFY(!row->font(0).bold());

    frame.UpdateParameterItemATError(real, "HART: TIMEDOUT error");
    QCOMPARE(frame.StatusOf(row), QString("HART: TIMEDOUT error"));
    QVERIFY(row->font(0).bold());
    QCOMPARE(row->foreground(0).color(), QColor(Qt::red));

    // A read-only row is refused with the list frame's texts.
    const int readOnly = Find([](const TParameterItem& i) { return i.ReadOnlyParameter() && i.IsVisibleMe(ParamRows::kDefaultUserLevel); });
    if (readOnly >= 0) {
      frame.SelectRow(readOnly);
      frame.EditSelected();
      QVERIFY(!frame.ValueDialog());
      QCoreApplication::processEvents();
      QVERIFY(prompts.Asked.last().contains("is read only!"));
    }
  }

  // The checked rows go to a file and come back into a fresh list.
  void TheCheckedRowsAreSavedAndLoaded() {
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString file = dir.filePath("frame.par");
    const int a = Editable(t_pvalue_single);
    const int b = Editable(t_pvalue_single, a);
    Item(a).SetValue(Item(a).MinValue() + 1);
    Item(b).SetValue(Item(b).MinValue() + 2);
    TDeviceIdentData identity;
    TParameters_Frame frame;
    frame.SetDeviceInfo(&identity);
    frame.SetParameterHolder(&holder);
    frame.SetRowChecked(a, true);
    prompts.FileNames = {file};
    frame.SaveButton()->click();
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    QVERIFY(QFile::exists(file));

    TParameterHolder other;
    QVERIFY(other.LoadFromParameterList(kUE500ParameterListResName) > 0);
    const float before = other.Parameters().GetItemByPID(b)->Value();
    TParameters_Frame loader;
    loader.SetDeviceInfo(&identity);
    loader.SetParameterHolder(&other);
    QSignalSpy loaded(&loader, &TParameters_Frame::ParametersLoaded);
    prompts.Asked.clear();
    QVERIFY(loader.LoadParamFromFileExecute(file));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded[0][0].toInt(), 1);
    QCOMPARE(other.Parameters().GetItemByPID(a)->Value(), Item(a).Value());
    QCOMPARE(other.Parameters().GetItemByPID(b)->Value(), before);  // not checked, not saved
    QCoreApplication::processEvents();
    QCOMPARE(prompts.Asked, QStringList{"The parameters are loaded successfully! (Loaded num: 01)"});
  }

  // A file with a field that is not a number loads nothing and names its line; a value above its
  // parameter's maximum is left out, and the window says which.
  void AFilesBadLineIsNamed() {
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    const int a = Editable(t_pvalue_single);
    const int b = Editable(t_pvalue_single, a);
    const auto write = [&](const QString& name, const QString& lines) {
      QFile out(dir.filePath(name));
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(("Parameter Identification Number;Parameter Type;Parameter Value\r\n" + lines).toUtf8());
    };
    const QString ok = QString("P%1;0;%2\r\n").arg(a, 2, 10, QChar('0')).arg(Item(a).MinValue() + 1);
    const QString high = QString("P%1;0;%2\r\n").arg(b, 2, 10, QChar('0')).arg(Item(b).MaxValue() + 1);
    write("bad.csv", ok + QString("P%1;0;2.5O\r\n").arg(b, 2, 10, QChar('0')));
    write("high.csv", ok + high);
    const float beforeA = Item(a).Value(), beforeB = Item(b).Value();
    TDeviceIdentData identity;
    TParameters_Frame frame;
    frame.SetDeviceInfo(&identity);
    frame.SetParameterHolder(&holder);

    QVERIFY(!frame.LoadParamFromFileExecute(dir.filePath("bad.csv")));
    QCoreApplication::processEvents();
    QCOMPARE(prompts.Asked.last(), "The parameters failed to load!\r\nCheck the file!\r\n" + dir.filePath("bad.csv") +
                                       " line 3: '2.5O' is not a number.");
    QCOMPARE(Item(a).Value(), beforeA);

    prompts.Asked.clear();
    frame.LoadParamFromFileExecute(dir.filePath("high.csv"));
    QCoreApplication::processEvents();
    QVERIFY(prompts.Asked.last().startsWith(dir.filePath("high.csv") + " line 3: '"));
    QVERIFY(prompts.Asked.last().contains("is above the maximum"));
    QCOMPARE(Item(b).Value(), beforeB);
  }
};

QTEST_MAIN(ParametersFrameTest)
#include "parameters_frame_test.moc"
