// The password dialogs of the maker's instruments (offscreen): which entries each accepts and the
// message of every refusal, that the typed text does not stay in the dialog, and the questions
// asked before a write (the current password only when the instrument is locked, then the new one).
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "devices/hart_qor_generic.h"
#include "window_test_support.h"
#include "windows/device_password.h"
#include "windows/open_device_password_form.h"
#include "windows/set_device_security_psw.h"

namespace {
// The whole refusal text of the number mode, CR LF included; each row compares it character for
// character with what the check returns, so any change to the message must be made here too.
const QString kNotANumber = "Wrong password input!\r\nThe password can only: be a number between 0000-9999!";
// The refusal of the text mode, compared whole in the same way as the number one.
const QString kNotEru = "Wrong password input!\r\nThe password is only contain E, R, U characters and Must be 9 characters long!";

// An instrument object whose lock the test sets.
class LockableInstrument : public THART_QorGeneric {
public:
  // Set by each test before it asks; the override returns it, so the lock state comes from the
  // test alone.
  bool Locked = false;
  bool DeviceIsLocked() const override { return Locked; }
};
}  // namespace

// Each slot makes its own ScriptedPrompts, which installs itself as the prompt service when built
// and removes itself when destroyed, so one slot's script and recorded questions never reach the
// next.
class DevicePasswordTest : public QObject {
  Q_OBJECT
  TestFolders folders;

private slots:
  // A row gives the mode, the typed text and the expected Number, Text and Fault of the check; a
  // refusal has Number -1, an empty Text and the mode's message, and the text mode never gives a
  // number even when it accepts.
  void EntriesAreAcceptedOrRefusedWithTheirMessage_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault");
    QTest::newRow("four digits") << int(dpm_Number) << "9999" << 9999 << "9999" << "";
    QTest::newRow("leading zeros kept as four digits") << int(dpm_Number) << "0042" << 42 << "0042" << "";
    // An accepted number keeps its text as four digits: "7" gives 7 and "0007".
    QTest::newRow("one digit padded") << int(dpm_Number) << "7" << 7 << "0007" << "";
    QTest::newRow("zero") << int(dpm_Number) << "0" << 0 << "0000" << "";
    QTest::newRow("empty") << int(dpm_Number) << "" << -1 << "" << kNotANumber;
    QTest::newRow("five digits") << int(dpm_Number) << "12345" << -1 << "" << kNotANumber;
    // These rows show that only the digits 0 to 9 count: a sign or a leading space is refused
    // although the value would fit in four digits.
    QTest::newRow("sign") << int(dpm_Number) << "-1" << -1 << "" << kNotANumber;
    QTest::newRow("plus sign") << int(dpm_Number) << "+12" << -1 << "" << kNotANumber;
    QTest::newRow("space") << int(dpm_Number) << " 12" << -1 << "" << kNotANumber;
    QTest::newRow("letters") << int(dpm_Number) << "12a4" << -1 << "" << kNotANumber;
    // Lower-case letters pass and the text is kept as typed, not upper-cased.
    QTest::newRow("text of nine") << int(dpm_Text) << "ERUeruERU" << -1 << "ERUeruERU" << "";
    QTest::newRow("text of eight") << int(dpm_Text) << "ERUERUER" << -1 << "" << kNotEru;
    QTest::newRow("text of ten") << int(dpm_Text) << "ERUERUERUE" << -1 << "" << kNotEru;
    QTest::newRow("text with another letter") << int(dpm_Text) << "ERUERUERX" << -1 << "" << kNotEru;
    QTest::newRow("digits in text mode") << int(dpm_Text) << "123456789" << -1 << "" << kNotEru;
  }
  void EntriesAreAcceptedOrRefusedWithTheirMessage() {
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(int, number);
    QFETCH(QString, text);
    QFETCH(QString, fault);
    // The check is called directly, without a dialog; the int column is cast back to the mode
    // enum.
    const TDevicePasswordEntry entry = CheckDevicePasswordEntry(TDevicePasswordMode(mode), typed);
    QCOMPARE(entry.Number, number);
    QCOMPARE(entry.Text, text);
    QCOMPARE(entry.Fault, fault);
  }

  // The dialog: hidden entry at the start, a refused entry is told and the dialog stays, the
  // accepted one closes it; the typed text does not stay in the field.
  void ThePasswordDialogStaysOpenUntilANumberIsEntered() {
    ScriptedPrompts prompts;
    TOpenDevicePasswordForm form;
    QCOMPARE(form.windowTitle(), QString("Device password..."));
    QVERIFY(form.HidePasswordBox()->isChecked());
    QCOMPARE(form.PasswordField()->echoMode(), QLineEdit::Password);
    QCOMPARE(form.PasswordField()->maxLength(), 4);
    form.HidePasswordBox()->setChecked(false);
    QCOMPARE(form.PasswordField()->echoMode(), QLineEdit::Normal);
    form.open();
    // "12x" is refused: the message goes through the prompt service into prompts.Asked, the dialog
    // stays visible and the field is emptied.
    form.PasswordField()->setText("12x");
    form.OkButton()->click();
    QVERIFY(form.isVisible());
    QCOMPARE(prompts.Asked, QStringList{kNotANumber});
    QVERIFY(form.PasswordField()->text().isEmpty());
    form.PasswordField()->setText("0815");
    // Return in the field accepts as the OK button does; the number is 815 while PasswordText
    // keeps the four digits as typed.
    QTest::keyClick(form.PasswordField(), Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.Password(), 815);
    QCOMPARE(form.PasswordText(), QString("0815"));
    QVERIFY(form.PasswordField()->text().isEmpty());

    // A second round that is cancelled gives -1 and an empty field, so the 815 accepted before
    // does not survive a reject.
    form.open();
    form.PasswordField()->setText("1111");
    form.reject();
    QCOMPARE(form.Password(), -1);
    QVERIFY(form.PasswordField()->text().isEmpty());
  }

  void TheNewPasswordIsTypedTwice_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("accepted");
    QTest::addColumn<QString>("fault");
    QTest::newRow("same number") << "0042" << "0042" << 42 << "";
    QTest::newRow("highest") << "9999" << "9999" << 9999 << "";
    // Empty fields are refused with their own message, even when only the second one is empty.
    QTest::newRow("empty") << "" << "" << -1 << "Wrong password input!\r\nThe input field can not be empty!";
    QTest::newRow("second empty") << "12" << "" << -1 << "Wrong password input!\r\nThe input field can not be empty!";
    QTest::newRow("different") << "1234" << "1235" << -1 << "Wrong password input!\r\nThe two passwords do not match!";
    // The two entries are compared as typed, so "42" and "0042" do not match although both would
    // give 42.
    QTest::newRow("same digits, other zeros") << "42" << "0042" << -1 << "Wrong password input!\r\nThe two passwords do not match!";
    QTest::newRow("not a number") << "12a" << "12a" << -1 << kNotANumber;
    QTest::newRow("negative") << "-1" << "-1" << -1 << kNotANumber;
  }
  void TheNewPasswordIsTypedTwice() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, accepted);
    QFETCH(QString, fault);
    ScriptedPrompts prompts;
    TSetDeviceSecurityPSW form;
    QCOMPARE(form.windowTitle(), QString("Device write protection..."));
    QCOMPARE(form.OkButton()->text(), QString("Save"));
    form.open();
    QCOMPARE(form.FirstEdit()->echoMode(), QLineEdit::Password);
    form.FirstEdit()->setText(first);
    form.SecondEdit()->setText(second);
    form.OkButton()->click();
    // The dialog closes only on acceptance; a refused pair keeps it visible and NewPassword stays
    // -1.
    QCOMPARE(form.isVisible(), accepted < 0);
    QCOMPARE(form.NewPassword(), accepted);
    QCOMPARE(prompts.Asked, fault.isEmpty() ? QStringList{} : QStringList{fault});
    if (accepted >= 0) QVERIFY(form.FirstEdit()->text().isEmpty() && form.SecondEdit()->text().isEmpty());
  }

  // Before a write: the current password only for a locked instrument, the new one after it;
  // a cancelled question stops, and the instrument object keeps what it had.
  void TheQuestionsBeforeAWriteHandTheNumbersToTheInstrument() {
    // A case gives the lock state, the scripted password answers (-1 cancels), which asker runs,
    // how many questions are expected, the result handed to done, and what the instrument object
    // holds afterwards.
    const struct {
      const char* name;
      bool locked;
      std::deque<int> answers;
      bool newPassword;  // AskNewDevicePassword, else AskDevicePasswordIfLocked
      int asked;
      bool go;
      int password, newOne;  // what the instrument object holds afterwards
    } cases[] = {
        {"not locked: no question", false, {}, false, 0, true, 0, 0},
        {"locked: the password", true, {1234}, false, 1, true, 1234, 0},
        {"locked, cancelled", true, {-1}, false, 1, false, 0, 0},
        {"new, not locked", false, {77}, true, 1, true, 0, 77},
        {"new, locked", true, {1234, 77}, true, 2, true, 1234, 77},
        {"new, current cancelled", true, {-1, 77}, true, 1, false, 0, 0},
        {"new cancelled", true, {1234, -1}, true, 2, false, 1234, 0},
    };
    // A fresh prompt service per case: its destructor uninstalls it, so every case starts with its
    // own script and an empty PasswordsAsked.
    for (const auto& c : cases) {
      ScriptedPrompts prompts;
      prompts.Passwords = c.answers;
      LockableInstrument device;
      device.Locked = c.locked;
      QWidget window;
      int calls = 0;
      bool go = false;
      // done must run exactly once in every case, also when no question is asked or one is
      // cancelled.
      auto done = [&](bool result) { ++calls, go = result; };
      if (c.newPassword)
        AskNewDevicePassword(device, &window, done);
      else
        AskDevicePasswordIfLocked(device, &window, done);
      // Answers are posted as queued calls, so a few rounds of event handling are needed for a
      // chain of up to two questions and the final callback.
      for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
      QVERIFY2(calls == 1, c.name);
      QVERIFY2(go == c.go, c.name);
      QVERIFY2(int(prompts.PasswordsAsked.size()) == c.asked, c.name);
      if (c.asked == 2) QVERIFY2(prompts.PasswordsAsked[1] == PasswordKind::New, c.name);
      // A number reaches the instrument object only when its question was answered; in "new
      // cancelled" the current 1234 is already stored while the new one stays 0.
      QVERIFY2(device.GetPassword() == c.password, c.name);
      QVERIFY2(device.GetNewPassword() == c.newOne, c.name);
    }
  }

  // An instrument that goes while its password is asked gets nothing, and the write does not go on.
  void AnInstrumentThatWentMeanwhileIsNotWrittenTo() {
    ScriptedPrompts prompts;
    prompts.Passwords = {1234};
    // Held on the heap so it can be destroyed while the answer still waits in the event queue.
    auto device = std::make_unique<LockableInstrument>();
    device->Locked = true;
    int calls = 0;
    bool go = true;
    // This form takes a getter instead of a reference; once the pointer is reset the getter
    // returns null, and go starts true so the check proves the callback reported false.
    AskDevicePasswordIfLocked([&] { return static_cast<THART_QorGeneric*>(device.get()); }, nullptr, [&](bool result) {
      ++calls, go = result;
    });
    // Destroyed after the question was asked (the instrument is locked) but before the queued
    // answer is handled.
    device.reset();
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
    QVERIFY(!go);
  }

  // A window that closes while the question is open gets no answer.
  void NoAnswerReachesAClosedWindow() {
    ScriptedPrompts prompts;
    prompts.Passwords = {1234};
    LockableInstrument device;
    device.Locked = true;
    // Created with new so it can be deleted while the answer is queued; the callback must not run
    // and the password must stay 0.
    auto* window = new QWidget;
    bool called = false;
    AskDevicePasswordIfLocked(device, window, [&](bool) { called = true; });
    delete window;
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    QVERIFY(!called);
    QCOMPARE(device.GetPassword(), std::uint16_t(0));
  }
};

QTEST_MAIN(DevicePasswordTest)
#include "device_password_test.moc"
