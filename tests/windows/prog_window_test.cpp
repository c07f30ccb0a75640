// The programming window on the demo line, driven as a user does: reading every field of a HART 5
// and a HART 7 instrument, sending edits and reading them back from the simulator, refusing values
// outside their limits before anything goes on the line, the unlock dialog of the security levels,
// and the loop current that a closing window releases.
#include "demo_network.h"

#include "core/ini_file.h"
#include "hart/hart_generic.h"
#include "windows/device_waiting_form.h"
#include "windows/hart_generic_profile_prg_wform.h"
#include "windows/user_security_level_unlock_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Converts the simulator's std::string config fields so they can be compared with widget text.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Types `text` into `field` as a user does (replacing what it holds).
void Type(QLineEdit* field, const QString& text) {
  // Clears the old text with key events and then types the new text, so handlers that react only
  // to user edits (QLineEdit::textEdited) run; setText would not trigger them.
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, text);
}

// The test digests: "Tester1234" for the super user, "Calib54321" for the calibration user.
IniFile TestDigests() {
  // Builds an in-memory ini that holds only digests of known passwords. Each password fills two
  // keys: the full text and its trailing digits alone.
  IniFile ini;
  auto put = [&](const char* key, const QString& text) {
    // Writes under TUserSecurityDigests::kSection, which is the section FromIni reads in
    // unlockDialog and securityLevelCheck.
    ini.WriteString(TUserSecurityDigests::kSection, key, TUserSecurityLevels::Digest(text).toStdString());
  };
  put("SuperUserDigest1", "Tester1234");
  put("SuperUserDigest2", "1234");
  put("CalUserDigest1", "Calib54321");
  put("CalUserDigest2", "54321");
  return ini;
}

}  // namespace

// Each test gets a fresh scanned simulated network and a fresh prompt script in init, and cleanup
// discards both. The security digests are process-wide, so cleanup restores them separately.
class ProgWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<DemoNetwork> demo;
  // Records every message the window shows in Asked and answers from Answers. The tests rely on a
  // Yes for the send confirmation when Answers is empty.
  std::unique_ptr<ScriptedPrompts> prompts;

  // The programming window of the instrument at `address`, open; the maker's windows start in
  // their basic view, the universal pages are in the advanced one.
  THARTGenericPrgWForm* Open(int address) {
    // The window is given the prompt script, so its dialogs are answered from the script instead
    // of blocking the test.
    THARTGenericPrgWForm* window = demo->OpenProgWindow(address, *prompts);
    // qobject_cast yields null for the generic window at address 7, so only maker windows are
    // switched to the view that holds the universal pages.
    if (auto* profile = qobject_cast<THARTGenericProfilePrgWForm*>(window)) profile->SetBasicAdvancedMode(false);
    return window;
  }
  TDev_HartGeneric* Slot(int address) { return demo->SlotAt(address); }
  // The simulated instrument behind a polling address. Its Config and Process fields hold what
  // actually arrived over the line.
  SimInstrument& Sim(int address) { return *demo->line->ByPollingAddress(address); }
  // Presses `button` and waits until the command run it started has ended.
  bool Press(THARTGenericPrgWForm* window, QPushButton* button) {
    // A click only starts a command run; the wait below is what makes the field values final.
    QTest::mouseClick(button, Qt::LeftButton);
    return Idle(window);
  }
  bool Idle(THARTGenericPrgWForm* window) {
    // The run has ended only when both hold: the network is idle and AblakTiltva is false. Drive
    // pumps events until the predicate is true and reports whether it got there.
    return demo->Drive([&] { return demo->net->IsSystemIdle() && !window->AblakTiltva(); });
  }

private slots:
  // Fresh prompts are created before the network, so the windows opened later use this test's
  // script.
  void init() {
    prompts = std::make_unique<ScriptedPrompts>();
    demo = std::make_unique<DemoNetwork>();
    // BeforeScan is assigned before Scan, so it is in place while the line is scanned. The tests
    // then open the instruments at 0, 1 and 7.
    demo->BeforeScan = DemoNetwork::SupportEveryInstrument;
    QVERIFY(demo->Scan(7));
  }
  void cleanup() {
    // Freeing the network schedules its windows for deletion. Posting DeferredDelete right away
    // deletes them while the prompt script they were opened with still exists.
    demo.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the freed windows
    prompts.reset();
    // unlockDialog and securityLevelCheck install test digests globally, so the built-in ones are
    // restored for the next test.
    TUserSecurityLevels::SetDigests(TUserSecurityDigests::Defaults());
  }

  // Address 0 is a HART 5 instrument, 1 a HART 7 one, and 7 another maker's, which gets the
  // generic window.
  void readsEveryField_data() {
    QTest::addColumn<int>("address");
    QTest::newRow("HART 5") << 0;
    QTest::newRow("HART 7") << 1;
    QTest::newRow("another maker's") << 7;
  }
  void readsEveryField() {
    QFETCH(int, address);
    THARTGenericPrgWForm* window = Open(address);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // Only the generic window at 7 carries the title "HART Generic Device"; the maker windows at 0
    // and 1 do not.
    const bool makers = address != 7;
    QCOMPARE(window->windowTitle() == QString("HART Generic Device"), !makers);
    const SimInstrument& sim = Sim(address);
    const auto& f = window->Fields();
    // Each read is awaited before the next click, so command runs never overlap.
    for (QPushButton* read : {f.FinalAssemblyRead, f.TagRead, f.MessageRead, f.SensorRead, f.OutputRead, f.LongTagRead})
      QVERIFY(Press(window, read));
    QCOMPARE(f.DeviceID->text(), QString::number(sim.Identity().DeviceID));
    QCOMPARE(f.PollingAddress->text(), QString::number(address));
    QCOMPARE(f.FinalAssembly->text(), QString::number(sim.Config.FinalAssemblyNumber));
    QCOMPARE(f.Tag->text(), Q(sim.Config.Tag));
    QCOMPARE(f.Descriptor->text(), Q(sim.Config.Descriptor));
    // The year is stored as an offset from 1900; for example, a stored 126 shows as 2026.
    QCOMPARE(f.Date->date(), QDate(1900 + sim.Config.Year, sim.Config.Month, sim.Config.Day));
    QCOMPARE(f.Message->text(), Q(sim.Config.Message));
    const THART_Generic& device = Slot(address)->GetDeviceHARTEngine();
    QCOMPARE(f.SensorSerial->text(), QString::number(device.GetSensorInfo().SerNum));
    QVERIFY(!f.SensorUnit->text().isEmpty());
    QVERIFY(f.SensorUpper->text().toDouble() > 0);
    QCOMPARE(f.PVUnit->text(), Q(device.GetOutputInfo().PVrangeUnit));
    QVERIFY(!f.PVUnit->text().isEmpty());
    QCOMPARE(f.UpperRangeUnit->text(), f.PVUnit->text());
    // The range is shown with three decimals, so 7.25 reads back as "7.250".
    QCOMPARE(f.UpperRange->text(), QString::number(device.GetOutputInfo().UpperRangeValue, 'f', 3));
    QCOMPARE(f.LowerRange->text(), QString::number(device.GetOutputInfo().LowerRangeValue, 'f', 3));
    QCOMPARE(f.WriteProtect->text(), QString::number(sim.Process.Output.WriteProtect));
    QCOMPARE(f.AlarmSelect->text(), QString::number(sim.Process.Output.AlarmSelect));
    // The long tag is a HART 7 field: a HART 5 instrument shows no group and is not asked.
    const bool hart7 = address == 1;
    // isVisibleTo(window) tests the group's visibility relative to the window alone.
    QCOMPARE(f.LongTagGroup->isVisibleTo(window), hart7);
    QCOMPARE(f.LongTag->text(), hart7 ? Q(sim.Config.LongTag) : QString());
    // Filling the fields is not an edit.
    QVERIFY(!window->IsChangeWhicheverDevSettings());
    QVERIFY(!window->SendButton()->isEnabled());
    QVERIFY(prompts->Asked.isEmpty());
  }

  void hart5LongTagButtonsSendNothing() {
    THARTGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    // Counts requests to this instrument only: both long tag buttons must stay off the line for
    // HART 5.
    const int before = Sim(0).RequestCount();
    QVERIFY(Press(window, window->Fields().LongTagRead));
    QVERIFY(Press(window, window->Fields().LongTagWrite));
    QCOMPARE(Sim(0).RequestCount(), before);
  }

  void sendsEditsAndReadsThemBack() {
    THARTGenericPrgWForm* window = Open(1);
    QVERIFY(window);
    const auto& f = window->Fields();
    QVERIFY(Press(window, f.TagRead));
    QVERIFY(Press(window, f.OutputRead));
    Type(f.Tag, "LT-900");
    Type(f.Descriptor, "NEW DESCRIPTOR");
    Type(f.Message, "CHANGED BY THE WINDOW TEST");
    f.Date->setDate(QDate(2026, 3, 14));
    // Each typed field has its own mark, and the marks are what enable Send.
    QVERIFY(window->ChangeMark(THARTGenericPrgWForm::cm_Tag));
    QVERIFY(window->ChangeMark(THARTGenericPrgWForm::cm_Descriptor));
    QVERIFY(window->ChangeMark(THARTGenericPrgWForm::cm_Date));
    QVERIFY(window->ChangeMark(THARTGenericPrgWForm::cm_Message));
    QVERIFY(window->SendButton()->isEnabled());
    QVERIFY(Press(window, window->SendButton()));
    // Send asks exactly once before writing; no error or further question follows a clean write.
    QCOMPARE(prompts->Asked.size(), 1);  // the confirmation, answered Yes
    QVERIFY(prompts->Asked[0].startsWith("Are you sure upload new settings"));
    SimInstrument& sim = Sim(1);
    QCOMPARE(Q(sim.Config.Tag), QString("LT-900"));
    QCOMPARE(Q(sim.Config.Descriptor), QString("NEW DESCRIPTOR"));
    QCOMPARE(Q(sim.Config.Message), QString("CHANGED BY THE WINDOW TEST"));
    QCOMPARE(int(sim.Config.Year) + 1900, 2026);
    QCOMPARE(int(sim.Config.Month), 3);
    QCOMPARE(int(sim.Config.Day), 14);
    // Written without error: no mark is left and "Send" is off.
    QVERIFY(!window->IsChangeWhicheverDevSettings());
    QVERIFY(!window->SendButton()->isEnabled());

    // The range goes through its own write button, not through Send.
    Type(f.UpperRange, "7.25");
    Type(f.LowerRange, "0.5");
    QVERIFY(Press(window, f.RangeWrite));
    // What the instrument holds now comes back into the fields.
    for (QLineEdit* field : {f.Tag, f.Descriptor, f.Message, f.UpperRange, f.LowerRange}) field->clear();
    QVERIFY(Press(window, f.TagRead));
    QVERIFY(Press(window, f.MessageRead));
    QVERIFY(Press(window, f.OutputRead));
    QCOMPARE(f.Tag->text(), QString("LT-900"));
    QCOMPARE(f.Descriptor->text(), QString("NEW DESCRIPTOR"));
    QCOMPARE(f.Date->date(), QDate(2026, 3, 14));
    QCOMPARE(f.Message->text(), QString("CHANGED BY THE WINDOW TEST"));
    QCOMPARE(f.UpperRange->text(), QString("7.250"));
    QCOMPARE(f.LowerRange->text(), QString("0.500"));
    // The range write and the reads raised no prompt beyond the one confirmation.
    QCOMPARE(prompts->Asked.size(), 1);
  }

  void aPollingAddressInUseIsAskedAbout() {
    THARTGenericPrgWForm* window = Open(1);
    QVERIFY(window);
    // Line-wide count, because a write aimed at any address would show up here.
    const int before = demo->line->RequestCount();
    Type(window->Fields().PollingAddress, "0");  // the address of the instrument at 0
    // Both No and Cancel must refuse the change. Each loop scripts one answer and waits until the
    // prompt has used it.
    for (int answer : {pb_No, pb_Cancel}) {
      prompts->Answers = {answer};
      QVERIFY(Press(window, window->Fields().PollingAddressWrite));
      QVERIFY(demo->Drive([&] { return prompts->Answers.empty(); }, 100));
    }
    // Waits out anything queued after the last answer before the request count is compared.
    QVERIFY(Idle(window));
    QCOMPARE(demo->line->RequestCount(), before);
    QCOMPARE(prompts->Asked.size(), 2);
    QVERIFY(prompts->Asked[0].contains("already used"));
  }

  void largestFinalAssemblyNumberIsWritten() {
    THARTGenericPrgWForm* window = Open(1);
    QVERIFY(window);
    // 16777215 is 2^24 − 1, the largest 24-bit value; the data row with 16777216 is refused.
    Type(window->Fields().FinalAssembly, "16777215");
    QVERIFY(Press(window, window->Fields().FinalAssemblyWrite));
    QCOMPARE(Sim(1).Config.FinalAssemblyNumber, 16777215u);
    // A write that succeeds clears the field's own change mark.
    QVERIFY(!window->ChangeMark(THARTGenericPrgWForm::cm_FinalAssembly));
  }

  // Each row names an entry of the table in the test below, together with text that the window
  // must refuse.
  void refusesValuesOutsideTheirLimits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("final assembly number over 24 bits") << "FinalAssembly" << "16777216";
    QTest::newRow("negative final assembly number") << "FinalAssembly" << "-1";
    QTest::newRow("polling address over the maximum") << "PollingAddress" << "64";
    QTest::newRow("fixed current over 22 mA") << "FixCurrent" << "22.5";
    QTest::newRow("trim not a number") << "TrimZero" << "4,0x";
    QTest::newRow("negative damping") << "Damping" << "-1";
    QTest::newRow("range not a number") << "UpperRange" << "high";
  }
  void refusesValuesOutsideTheirLimits() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    THARTGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    const auto& f = window->Fields();
    struct Entry {
      const char* Name;
      QLineEdit* Field;
      QPushButton* Write;
    };
    // Names must match the data rows' field column; an unmatched name leaves entry null and fails
    // the QVERIFY below.
    const Entry entries[] = {{"FinalAssembly", f.FinalAssembly, f.FinalAssemblyWrite},
                             {"PollingAddress", f.PollingAddress, f.PollingAddressWrite},
                             {"FixCurrent", f.FixCurrent, f.FixCurrentWrite},
                             {"TrimZero", f.TrimZero, f.TrimZeroWrite},
                             {"Damping", f.Damping, f.DampingWrite},
                             {"UpperRange", f.UpperRange, f.RangeWrite}};
    const Entry* entry = nullptr;
    for (const Entry& e : entries)
      if (field == e.Name) entry = &e;
    QVERIFY(entry);
    const int before = demo->line->RequestCount();
    Type(entry->Field, text);
    QVERIFY(Press(window, entry->Write));
    // A refusal sends nothing and shows exactly one prompt containing "is not valid".
    QCOMPARE(demo->line->RequestCount(), before);
    QCOMPARE(prompts->Asked.size(), 1);
    QVERIFY2(prompts->Asked[0].contains("is not valid"), qPrintable(prompts->Asked[0]));
    // "Send" checks its values before anything goes on the line as well.
    if (entry->Field == f.FinalAssembly || entry->Field == f.PollingAddress) {
      QVERIFY(window->SendButton()->isEnabled());
      QVERIFY(Press(window, window->SendButton()));
      QCOMPARE(demo->line->RequestCount(), before);
      // Asked now holds three prompts: the first refusal, the send confirmation and the refusal
      // from Send.
      QCOMPARE(prompts->Asked.size(), 3);  // the confirmation, then the refusal
    }
  }

  void unlockDialog() {
    // Test digests are installed before the window opens, so the dialog checks against known
    // passwords.
    TUserSecurityLevels::SetDigests(TUserSecurityDigests::FromIni(TestDigests()));
    auto* window = qobject_cast<THARTGenericProfilePrgWForm*>(Open(1));
    QVERIFY(window);
    QCOMPARE(window->UserSecurityLevel(), std::uint8_t(usl_None));
    // With level changes off, no dialog opens.
    window->SetEnabledUserSecurityLevelChange(false);
    // With level changes disabled, OpenUnlockDialog leaves UnlockDialog null.
    window->OpenUnlockDialog();
    QVERIFY(!window->UnlockDialog());
    window->SetEnabledUserSecurityLevelChange(true);

    // Three wrong passwords keep the dialog open; the fourth closes it and the level stays.
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    TUserSecurityLevelUnlockForm* dialog = window->UnlockDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QString("Enter the service mode..."));
    QCOMPARE(dialog->PasswordField()->echoMode(), QLineEdit::Password);
    QVERIFY(dialog->HidePasswordBox()->isChecked());
    // Odd attempts type with the password shown and even ones with it hidden. Attempt 2 is one
    // digit off the super user password and is still wrong. After each wrong try the field is
    // empty with no undo, and the fourth try closes the dialog.
    for (int attempt = 1; attempt <= 4; ++attempt) {
      dialog->HidePasswordBox()->setChecked(attempt % 2 == 0);
      QTest::keyClicks(dialog->PasswordField(), attempt == 2 ? "Tester1235" : "wrong");
      QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
      QCOMPARE(dialog->PasswordField()->text(), QString());  // nothing of it stays, not even to undo
      QVERIFY(!dialog->PasswordField()->isUndoAvailable());
      QCOMPARE(dialog->isVisible(), attempt < 4);
    }
    QCOMPARE(prompts->Asked.count("Wrong password input!"), 4);
    QCOMPARE(window->UserSecurityLevel(), std::uint8_t(usl_None));
    QVERIFY(!window->UnlockDialog());

    // The right one is taken; the panel shows the level.
    window->OpenUnlockDialog();
    dialog = window->UnlockDialog();
    QVERIFY(dialog);
    dialog->HidePasswordBox()->setChecked(false);
    QCOMPARE(dialog->PasswordField()->echoMode(), QLineEdit::Normal);
    QTest::keyClicks(dialog->PasswordField(), "Tester1234");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    QCOMPARE(window->UserSecurityLevel(), std::uint8_t(usl_SuperUser));
    QCOMPARE(window->StatusPanel(4)->text(), QString("SuU"));
    // The accepted password appears in no prompt text.
    QVERIFY(!prompts->Asked.join('\n').contains("Tester1234"));
  }

  void securityLevelCheck_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("calPossible");
    QTest::addColumn<int>("level");
    // A calibration password gives no level when CalUser is not possible. Passwords are
    // case-sensitive, and an extra character is refused.
    QTest::newRow("super user") << "Tester1234" << false << int(usl_SuperUser);
    QTest::newRow("calibration user, not possible") << "Calib54321" << false << int(usl_None);
    QTest::newRow("calibration user") << "Calib54321" << true << int(usl_CalUser);
    QTest::newRow("empty") << "" << true << int(usl_None);
    QTest::newRow("other case") << "tester1234" << true << int(usl_None);
    QTest::newRow("longer") << "Tester12345" << true << int(usl_None);
  }
  void securityLevelCheck() {
    QFETCH(QString, password);
    QFETCH(bool, calPossible);
    QFETCH(int, level);
    TUserSecurityLevels::SetDigests(TUserSecurityDigests::FromIni(TestDigests()));
    TUserSecurityPossible possible;
    possible.CalUser = calPossible;
    QCOMPARE(int(TUserSecurityLevels::Check(password, possible)), level);
    // Check empties the caller's password string, whatever the outcome.
    QVERIFY(password.isEmpty());
  }

  void digestSettingsDefaultToTheBuiltInValues() {
    IniFile ini;
    const TUserSecurityDigests defaults = TUserSecurityDigests::Defaults();
    // An empty ini gives the built-in digests.
    QCOMPARE(TUserSecurityDigests::FromIni(ini).SuperUser, defaults.SuperUser);
    // A value that is not a digest is ignored and the default is kept, as is any key that is
    // absent.
    ini.WriteString(TUserSecurityDigests::kSection, "SuperUserDigest1", "not a digest");
    ini.WriteString(TUserSecurityDigests::kSection, "ServiceUserDigest2", "0123456789abcdef0123456789abcdef");
    const TUserSecurityDigests read = TUserSecurityDigests::FromIni(ini);
    QCOMPARE(read.SuperUser, defaults.SuperUser);
    QCOMPARE(read.ServiceUser[0], defaults.ServiceUser[0]);
    // A 32-digit hex value is taken and stored upper-cased.
    QCOMPARE(read.ServiceUser[1], QByteArray("0123456789ABCDEF0123456789ABCDEF"));
    // With 4: "ab0042" gives "42", while "042" and "abc12x" both give "-1".
    QCOMPARE(TUserSecurityLevels::NumberPart("ab0042", 4), QString("42"));
    QCOMPARE(TUserSecurityLevels::NumberPart("042", 4), QString("-1"));
    QCOMPARE(TUserSecurityLevels::NumberPart("abc12x", 4), QString("-1"));
  }

  void closingReleasesTheLoopCurrent() {
    // The slot is taken before the window opens, so the closing check does not go through the
    // window.
    TDev_HartGeneric* slot = Slot(0);  // the instrument at address 0 drives its loop current
    THARTGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    const auto& f = window->Fields();
    SimInstrument& sim = Sim(0);
    Type(f.FixCurrent, "12");
    Type(f.TrimSpan, "5");
    QVERIFY(Press(window, f.FixCurrentWrite));
    // value_or(0) turns a missing fixed current into a failed compare instead of an exception.
    QCOMPARE(sim.Process.Output.FixedCurrent.value_or(0.0f), 12.0f);
    // TrimSpan was typed as 5 before the write and reads "0.000" afterwards.
    QCOMPARE(f.TrimSpan->text(), QString("0.000"));  // the calibration refresh resets the trim fields
    QVERIFY(window->LoopCurrentFixed());
    Type(f.TrimZero, "12.1");
    QVERIFY(Press(window, f.TrimZeroWrite));
    // 12.1 typed against the fixed 12 mA leaves 0.1 in DacZeroTrim.
    QVERIFY(std::abs(sim.Process.Output.DacZeroTrim - 0.1f) < 1e-4f);
    window->close();
    // Closing is asynchronous, so the test waits until the slot no longer holds a window. The
    // release below needs no prompt.
    QVERIFY(demo->Drive([&] { return !slot->GetProgWindow(); }));
    QVERIFY(!sim.Process.Output.FixedCurrent.has_value());
    QVERIFY(prompts->Asked.isEmpty());
  }

  void aReleaseThatGetsNoAnswerIsTold() {
    TDev_HartGeneric* slot = Slot(0);
    THARTGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    Type(window->Fields().FixCurrent, "4");
    QVERIFY(Press(window, window->Fields().FixCurrentWrite));
    // Silenced after the current is fixed, so only the release on close goes unanswered. The long
    // Drive limit allows for the release to give up.
    Sim(0).Faults.Silent = true;  // the instrument is lost
    // Escape closes the window just as close() does.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(demo->Drive([&] { return !slot->GetProgWindow(); }, 120000));
    QCOMPARE(prompts->Asked.size(), 1);
    QVERIFY2(prompts->Asked[0].contains("may still be fixed"), qPrintable(prompts->Asked[0]));
  }

  // The instrument goes with its network while the loop current is fixed: nothing can be sent,
  // and the user is told to check the loop.
  void aWindowFreedWithItsInstrumentWarnsOfAFixedCurrent() {
    THARTGenericPrgWForm* window = Open(0);
    QVERIFY(window);
    Type(window->Fields().FixCurrent, "4");
    QVERIFY(Press(window, window->Fields().FixCurrentWrite));
    QVERIFY(window->LoopCurrentFixed());
    // Freeing the network takes the slot away under an open window with a fixed current; a single
    // warning must follow.
    demo->net.reset();
    QVERIFY(demo->Drive([&] { return prompts->Asked.size() == 1; }, 1000));
    QVERIFY2(prompts->Asked[0].contains("may still be fixed"), qPrintable(prompts->Asked[0]));
  }

  void closingWithMarksAsks() {
    TDev_HartGeneric* slot = Slot(1);
    THARTGenericPrgWForm* window = Open(1);
    QVERIFY(window);
    Type(window->Fields().Tag, "EDITED");
    const int before = demo->line->RequestCount();
    // Answers are used in order: Cancel for the first close, No for the second.
    prompts->Answers = {pb_Cancel, pb_No};
    window->close();
    QVERIFY(demo->Drive([&] { return prompts->Answers.size() == 1; }, 100));
    // Cancel keeps the window open, and the slot still holds it.
    QVERIFY(slot->GetProgWindow());  // Cancel keeps it open
    window->close();
    QVERIFY(demo->Drive([&] { return !slot->GetProgWindow(); }));
    // No closes the window without writing anything.
    QCOMPARE(demo->line->RequestCount(), before);  // No closes without writing
    QCOMPARE(prompts->Asked.size(), 2);
    QVERIFY(prompts->Asked[0].startsWith("The settings changed!"));
  }
};

int main(int argc, char** argv) {
  TestFolders folders;
  QApplication app(argc, argv);
  ProgWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "prog_window_test.moc"
