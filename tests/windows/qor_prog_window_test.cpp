// The programming windows of the maker's instruments on the demo line: opening reads the status
// and every parameter; edits are sent inside remote mode and read back from the simulator; the
// linearisation table is checked before it is sent; defaults need a confirmation; an instrument
// held by its own menu closes the window after the opening read.
#include "maker_window_fixture.h"

#include "data/parameters/parameter_holder.h"
#include "devices/hart_qor_generic.h"
#include "link/com_engine.h"
#include "sim/sim_maker_instrument.h"
#include "windows/hart_qor_generic_prg_wform.h"
#include "windows/parameter_transfer.h"
#include "windows/parameters_frame.h"
#include "windows/vmt_list_frame.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>

#include <cmath>

class QorProgWindowTest : public QObject, MakerWindowFixture {
  Q_OBJECT

  THARTQorGenericPrgWForm* Open(int address) { return OpenAs<THARTQorGenericPrgWForm>(address); }
  static bool Same(float a, float b) { return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b)); }

private slots:
  void init() { QVERIFY(Start()); }
  void cleanup() { Stop(); }

  void opensAndReadsEveryParameter_data() {
    QTest::addColumn<int>("address");
    for (int address : {0, 1, 2, 3, 4, 5}) QTest::newRow(qPrintable(QString::number(address))) << address;
  }
  void opensAndReadsEveryParameter() {
    QFETCH(int, address);
    SimMakerInstrument& sim = Sim(address);
    // Values unlike the list's defaults, so a value shown was read.
    for (auto& [number, param] : sim.Params())
      if (!param.ReadOnly && param.MaxCheck && param.Max > param.Min) Sim(address).Param(number)->Value = param.Max;
    THARTQorGenericPrgWForm* window = Open(address);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    int compared = 0;
    TParameterItems& items = Items(address);
    for (int i = 0; i < items.Count(); ++i) {
      TParameterItem& item = items[i];
      if (!item.Used() || (item.ParamGroup() != pt_Normal && item.ParamGroup() != pt_Info)) continue;
      const SimMakerParam* param = sim.Param(item.ParameterNumberID());
      QVERIFY2(param, qPrintable(QString("P%1").arg(item.ParameterNumberID())));
      QVERIFY2(Same(item.Value(), param->Value), qPrintable(QString("P%1: %2 / %3").arg(item.ParameterNumberID())
                                                                 .arg(item.Value()).arg(param->Value)));
      QVERIFY(!item.CheckedForDownloadUpload());
      ++compared;
    }
    QVERIFY(compared > 5);
    QVERIFY2(window->NotRead().empty(), ParameterNumbersText(window->NotRead()).c_str());
    // What was read is no edit.
    QVERIFY(!window->HasChangesToSend());
    QVERIFY(!window->SendButton()->isEnabled());
    QCOMPARE(window->StatusPanel(2)->text(), QString("Device is unlocked"));
    QVERIFY(!window->ClearPasswordButton()->isEnabled());
    QVERIFY(prompts->Asked.isEmpty());
  }

  // The line lost in the middle of a read: the rows not read say so, the window tells how many,
  // and a save asks before it leaves them out; the file holds only what was read.
  void aReadCutShortIsNoCompleteSet() {
    const int before = Sim(0).RequestCount();
    Slot(0)->ShowDevProgWin();  // the opening read, cut short
    auto* window = dynamic_cast<THARTQorGenericPrgWForm*>(ProgWindowOf(Slot(0)->GetProgWindow()));
    QVERIFY(window);
    QVERIFY(demo->Drive([&] { return Sim(0).RequestCount() >= before + 8; }));
    demo->wire->LosePort();
    QVERIFY(Idle(window));
    const std::set<int> notRead = window->NotRead();
    QVERIFY(!notRead.empty());
    const int missing = *notRead.begin();
    QCOMPARE(TParameters_Frame::StatusOf(window->ParameterFrame()->RowOf(missing)), QString("Not read"));
    QVERIFY(prompts->Asked.last().startsWith("The reading of the parameters did not finish: " +
                                             QString::number(notRead.size()) + " of "));
    QCOMPARE(window->StatusPanel(3)->text(), QString("Not all parameters read"));

    QTemporaryDir dir;
    const QString file = dir.filePath("cut.par");
    const struct {
      int answer;
      bool saved;
    } cases[] = {{pb_Cancel, false}, {pb_Yes, true}};
    for (const auto& c : cases) {
      prompts->Asked.clear();
      prompts->FileNames = {file};
      prompts->Answers = {c.answer};
      window->SaveButton()->click();
      QVERIFY(demo->Drive([&] { return prompts->Answers.empty(); }, 1000));
      demo->Drive([] { return false; }, 50);  // the answer is taken
      QVERIFY(prompts->Asked.first().contains("were not read from the instrument"));
      QVERIFY(prompts->Asked.first().contains("Save only the "));
      QVERIFY2(QFile::exists(file) == c.saved, qPrintable(prompts->Asked.join(" # ")));
    }
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    QVERIFY(!text.contains(QString("ID=\"%1\"").arg(missing).toUtf8()));
    QVERIFY(text.contains("ID=\"0\""));  // read before the line went
    // The count told is what the file holds.
    const int items = static_cast<int>(text.count(" ID=\""));
    QVERIFY(items > 0);
    QVERIFY2(prompts->Asked.last().contains(QString("(Saved num: %1)").arg(items, 2, 10, QChar('0'))),
             qPrintable(prompts->Asked.last()));
    QVERIFY(!Items(0).GetPDwlUplCheckedState(0));  // no mark is left behind
  }

  // The line lost in the middle of a Send: the window says what was written and what was not, and
  // what was not stays marked for the next Send.
  void aSendCutShortSaysWhatWasWritten() {
    THARTQorGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    window->ParameterChange(4, 4.25f, 0);
    window->ParameterChange(20, 5, 0);
    window->ParameterChange(26, 20, 0);
    prompts->Asked.clear();
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    SimMakerInstrument& sim = Sim(0);
    // P04 written and confirmed; P20 reached the instrument, but its answer never comes back.
    QVERIFY(demo->Drive([&] { return sim.Param(20)->Value == 5.0f; }));
    demo->wire->LosePort();
    QVERIFY(Idle(window));
    const QString told = prompts->Asked.last();
    QVERIFY2(told.startsWith("The sending to the instrument at address 0 did not finish.\r\nWritten: P04.\r\nNot confirmed: P20, P26. "),
             qPrintable(told));
    QVERIFY(told.contains("They stay marked for the next \"Send\"."));
    QVERIFY(told.contains("may still be in remote programming mode"));
    QVERIFY(!Items(0).GetPDwlUplCheckedState(4) && !Items(0).GetPCheckedState(4));
    QVERIFY(Items(0).GetPCheckedState(26));
    QVERIFY(window->HasChangesToSend());

    // Sending again while the line is lost says so, and how to get it back.
    prompts->Asked.clear();
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(Idle(window));
    QVERIFY2(prompts->Asked.join(" # ").contains(kLineLostMessage), qPrintable(prompts->Asked.join(" # ")));
    QVERIFY(Items(0).GetPCheckedState(26));

    // The line back (Connect): the open window sends what is left.
    demo->wire->RestorePort();
    demo->engine->Open();
    sim.Param(20)->Value = 0;
    prompts->Asked.clear();
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(Idle(window));
    QCOMPARE(sim.Param(20)->Value, 5.0f);
    QCOMPARE(sim.Param(26)->Value, 20.0f);
    QVERIFY(!window->HasChangesToSend());
  }

  // A busy instrument that does not take a write: nothing needs correcting, only sending again.
  void aBusyInstrumentIsAskedOnlyToSendAgain() {
    THARTQorGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    SimMakerInstrument& sim = Sim(0);
    window->ParameterChange(20, 5, 0);
    int before = sim.RequestCount();
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(Idle(window));
    const int requests = sim.RequestCount() - before;  // into remote mode, the write, out of it
    QCOMPARE(sim.Param(20)->Value, 5.0f);
    prompts->Asked.clear();
    window->ParameterChange(20, 6, 0);
    sim.Faults.Busy = true;
    sim.Faults.AfterAnswers = requests - 2;  // the write's answer
    sim.Faults.Answers = 1;
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(Idle(window));
    QCOMPARE(sim.Param(20)->Value, 5.0f);
    QVERIFY2(prompts->Asked.last().startsWith("The device was busy and did not take 1 of the parameters (P20)!\r\n"
                                              "Nothing needs correcting: send again."),
             qPrintable(prompts->Asked.join(" # ")));
    QVERIFY(window->HasChangesToSend());
  }

  // Closing or quitting while the window reads or sends asks whether to stop; "No" keeps the run
  // going, "Yes" stops it, leaves the instrument out of remote mode and closes the window.
  void aCloseDuringARunAsksToStopItFirst() {
    THARTQorGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    SimMakerInstrument& sim = Sim(0);
    window->ParameterChange(20, 6, 0);
    prompts->Answers = {pb_Yes};  // "Are you sure upload ...?"
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(demo->Drive([&] { return sim.RemoteMode(); }));
    prompts->Answers = {pb_No};
    window->close();
    QVERIFY(demo->Drive([&] { return prompts->Answers.empty(); }));
    demo->Drive([] { return false; }, 20);
    QVERIFY(prompts->Asked.last().startsWith("A command run with the instrument at address 0 is going on."));
    QVERIFY(window->isVisible());
    QVERIFY(Idle(window));  // the run went on to its end
    QCOMPARE(sim.Param(20)->Value, 6.0f);
    // Quitting the program during a Send: stopped, the instrument out of remote mode, then gone.
    window->ParameterChange(20, 8, 0);
    prompts->Answers = {pb_Yes};
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(demo->Drive([&] { return sim.RemoteMode(); }));
    prompts->Answers = {pb_Yes};
    bool answered = false, mayQuit = false;
    window->CloseForQuit([&](bool ok) { answered = true, mayQuit = ok; });
    QVERIFY(demo->Drive([&] { return answered; }));
    QVERIFY(mayQuit);
    QVERIFY(window->Closed());
    QVERIFY(demo->Drive([&] { return !sim.RemoteMode() && demo->net->IsSystemIdle(); }));
  }

  // Real, whole-number and digit-segmented parameters, and a text of the universal fields.
  void sendsChangedParametersAndReadsThemBack() {
    THARTQorGenericPrgWForm* window = Open(0);  // UE500
    QVERIFY(window);
    window->ParameterChange(4, 4.25f, 0);   // real: maximum distance
    window->ParameterChange(20, 5, 0);      // whole number: damping
    window->ParameterChange(1, 3, 1);       // digit 1 of the measurement mode: volume
    window->ParameterChange(1, 1, 2);       // digit 2: bargraph of the current output
    QVERIFY(window->ParameterItemChanged());
    QVERIFY(window->SendButton()->isEnabled());
    QVERIFY(Items(0).GetPDwlUplCheckedState(4));
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(Idle(window));
    QCOMPARE(prompts->Asked.size(), 1);  // the confirmation
    SimMakerInstrument& sim = Sim(0);
    QVERIFY(Same(sim.Param(4)->Value, 4.25f));
    QCOMPARE(sim.Param(20)->Value, 5.0f);
    QCOMPARE(sim.Param(1)->Value, 13.0f);
    QVERIFY(!sim.RemoteMode());  // left after the writes
    QVERIFY(!window->ParameterItemChanged());
    QVERIFY(!window->SendButton()->isEnabled());
    QVERIFY(!Items(0).GetPDwlUplCheckedState(4));

    // What the instrument holds comes back with "Refresh".
    sim.Param(5)->Value = 0.75f;
    window->SetDownloadDeviceSettingsButtonOn(true);
    window->SetDownloadDeviceSettingsButtonEnabled(true);
    window->RefreshSettings();
    QVERIFY(Idle(window));
    float value = 0;
    QVERIFY(Items(0).GetPValue(5, value));
    QCOMPARE(value, 0.75f);
    QVERIFY(Items(0).GetPValue(1, value));
    QCOMPARE(value, 13.0f);
  }

  // The parameter page: its "Send" writes the checked rows, "Get" reads them, and the window's
  // "Save to file..." writes every readable parameter.
  void theParameterPageReadsWritesAndSavesTheCheckedRows() {
    THARTQorGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    window->SetBasicAdvancedMode(false);
    SimMakerInstrument& sim = Sim(0);
    Items(0).SetPValue(20, 6);
    window->ParameterFrame()->SetRowChecked(20, true);
    window->SendParameters();
    QVERIFY(Idle(window));
    QCOMPARE(sim.Param(20)->Value, 6.0f);
    sim.Param(26)->Value = 20;
    window->ParameterFrame()->SetRowChecked(20, false);
    window->ParameterFrame()->SetRowChecked(26, true);
    const int before = sim.RequestCount();
    window->GetParameters();
    QVERIFY(Idle(window));
    float value = 0;
    QVERIFY(Items(0).GetPValue(26, value));
    QCOMPARE(value, 20.0f);
    QVERIFY(sim.RequestCount() - before <= 3);  // the one parameter, not the whole list

    QTemporaryDir dir;
    const QString file = dir.filePath("ue500.par");
    prompts->FileNames = {file};
    window->SaveButton()->click();
    QVERIFY(demo->Drive([&] { return QFile::exists(file); }, 1000));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    QVERIFY(text.contains("ID=\"26\""));
    QVERIFY(!text.contains("ID=\"50\""));  // a calibration parameter is no setting
  }

  void anEditThatChangesNothingIsNoChange() {
    THARTQorGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    float value = 0;
    QVERIFY(Items(0).GetPValue(20, value));
    window->ParameterChange(20, value, 0);
    window->ParameterChange(1, 9, -1);  // no digit: no change
    QVERIFY(!window->ParameterItemChanged());
    QVERIFY(!window->SendButton()->isEnabled());
  }

  // The table edits are checked before anything goes on the line.
  void anIncorrectTableIsNotSent_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("sent");
    QTest::newRow("OK stops") << int(pb_OK) << false;
    QTest::newRow("Ignore sends the rest") << int(pb_Ignore) << true;
  }
  void anIncorrectTableIsNotSent() {
    QFETCH(int, answer);
    QFETCH(bool, sent);
    THARTQorGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    SimMakerInstrument& sim = Sim(0);
    const auto tableBefore = sim.LinTable.size();
    TVMTHolder& table = static_cast<THART_QorGeneric&>(Slot(0)->GetDeviceHARTEngine()).GetVMTTable();
    table.SetTableSize(0);
    table.AddNewItem(2.0f, 5.0f, "");
    table.AddNewItem(1.0f, 9.0f, "");  // the inputs fall
    emit window->TableFrame()->VMTChanged();  // as the frame reports an edit
    QVERIFY(window->VMTItemSettingsChanged());
    window->ParameterChange(20, 7, 0);
    prompts->Answers = {pb_Yes, answer};
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(Idle(window));
    QCOMPARE(prompts->Asked.size(), 2);
    QVERIFY(prompts->Asked[1].startsWith("The Linearisation Table (VMT) has been modified, but the filling is not correct!"));
    QCOMPARE(sim.LinTable.size(), tableBefore);  // the table is never written
    QCOMPARE(sim.Param(20)->Value == 7.0f, sent);
  }

  void defaultsAreLoadedAfterConfirmation() {
    THARTQorGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    SimMakerInstrument& sim = Sim(0);
    sim.Param(20)->Value = 9;
    prompts->Answers = {pb_No};
    window->LoadDefaults();
    QVERIFY(Idle(window));
    QCOMPARE(sim.Param(20)->Value, 9.0f);
    window->LoadDefaults();  // Yes
    QVERIFY(Idle(window));
    QCOMPARE(prompts->Asked.size(), 2);
    QVERIFY(prompts->Asked[0].startsWith("The device is reset to the default values for the parameters!"));
    QCOMPARE(sim.Param(20)->Value, sim.Param(20)->Default);
  }

  // A locked instrument: every write asks its password first; a wrong one is refused by the
  // instrument and said, Cancel sends nothing, the right one writes.
  void aLockedInstrumentAsksForThePassword() {
    SimMakerInstrument& sim = Sim(0);
    sim.Password = 1234;
    THARTQorGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    QVERIFY(window->StatusPanel(2)->text().contains("Device is locked"));
    QVERIFY(window->ClearPasswordButton()->isEnabled());
    const float before = sim.Param(20)->Value;
    window->ParameterChange(20, 7, 0);
    const int requests = sim.RequestCount();
    prompts->Passwords = {-1};  // Cancel
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(Idle(window));
    QCOMPARE(sim.RequestCount(), requests);
    prompts->Passwords = {4321};  // wrong
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(Idle(window));
    QCOMPARE(sim.Param(20)->Value, before);
    QVERIFY(prompts->Asked.last().startsWith("The device is password protected!"));
    QVERIFY(window->SendButton()->isEnabled());  // the edit is still there to send
    prompts->Passwords = {1234};
    QTest::mouseClick(window->SendButton(), Qt::LeftButton);
    QVERIFY(Idle(window));
    QCOMPARE(sim.Param(20)->Value, 7.0f);
    QCOMPARE(int(prompts->PasswordsAsked.size()), 3);
    QVERIFY(!window->SendButton()->isEnabled());
  }

  void passwordIsChangedClearedAndARefusedChangeIsSaid() {
    SimMakerInstrument& sim = Sim(0);
    THARTQorGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    prompts->Passwords = {55};  // not locked: only the new one, typed twice in the dialog
    window->ChangePassword();
    QVERIFY(Idle(window));
    QCOMPARE(sim.Password, std::uint16_t(55));
    QVERIFY(prompts->Asked.isEmpty());

    // Locked now (after a new status): a wrong current password keeps the old one, and says so.
    window->RefreshSettings();
    QVERIFY(Idle(window));
    prompts->Passwords = {11, 66};
    window->ChangePassword();
    QVERIFY(Idle(window));
    QCOMPARE(sim.Password, std::uint16_t(55));
    QVERIFY(prompts->Asked.last().contains("old password is still in force"));

    prompts->Passwords = {55};
    window->ClearPassword();
    QVERIFY(Idle(window));
    QCOMPARE(sim.Password, std::uint16_t(0));
  }

  void anInstrumentInItsOwnMenuClosesTheWindowAfterOpening() {
    Sim(0).ManualMenu = true;
    TDev_HartGeneric* slot = Slot(0);
    slot->ShowDevProgWin();
    THARTGenericPrgWForm* window = ProgWindowOf(slot->GetProgWindow());
    QVERIFY(window);
    QVERIFY(demo->Drive([&] { return window->Closed(); }));
    QVERIFY(prompts->Asked.isEmpty());
  }
};

int main(int argc, char** argv) {
  TestFolders folders;
  QApplication app(argc, argv);
  QorProgWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "qor_prog_window_test.moc"
