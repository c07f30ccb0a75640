#pragma once
// What every window test shares: a prompt service that answers from a script, a driver that lets
// virtual time pass while Qt handles its events, and the configuration and runtime folders of a
// test's program.
#include "core/virtual_event_loop.h"
#include "windows/prompt_service.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <vector>

// Answers every question: the next scripted answer, or the default. Answers arrive after the
// caller returned (as with a real box).
class ScriptedPrompts : public PromptService {
public:
  ScriptedPrompts() { Install(this); }
  ~ScriptedPrompts() override { Install(nullptr); }

  void Ask(const PromptRequest& request, Answer answer) override {
    Asked.push_back(request.Text);
    int button = DefaultAnswer & request.Buttons ? DefaultAnswer : pb_OK;
    if (!Answers.empty()) {
      button = Answers.front();
      Answers.pop_front();
    }
    if (answer) QMetaObject::invokeMethod(qApp, [answer, button] { answer(button); }, Qt::QueuedConnection);
  }
  void AskFileName(const FileDialogRequest& request, FileAnswer answer) override {
    ChooseFile(request, [answer](const FileChoice& choice) {
      if (answer) answer(choice.Name);
    });
  }
  // As the program's dialog: opens where StartPathFor says (kept in FileStarts) and remembers
  // the folder of the chosen file; the filter is the next scripted one, or the first.
  void ChooseFile(const FileDialogRequest& request, FileChoiceAnswer answer) override {
    FileRequests.push_back(request);
    FileStarts << StartPathFor(request);
    QString name, filter = request.Filter.section(QStringLiteral(";;"), 0, 0);
    if (!FileNames.empty()) {
      name = FileNames.front();
      FileNames.pop_front();
    }
    if (!Filters.empty()) {
      filter = Filters.front();
      Filters.pop_front();
    }
    RememberFolder(request, name);
    if (answer) QMetaObject::invokeMethod(qApp, [answer, name, filter] { answer(FileChoice{name, filter}); }, Qt::QueuedConnection);
  }

  // The next scripted password (-1: the user cancels; none left: cancels too).
  void AskDevicePassword(const PasswordRequest& request, PasswordAnswer answer) override {
    PasswordsAsked.push_back(request.Kind);
    int password = -1;
    if (!Passwords.empty()) {
      password = Passwords.front();
      Passwords.pop_front();
    }
    if (answer) QMetaObject::invokeMethod(qApp, [answer, password] { answer(password); }, Qt::QueuedConnection);
  }

  std::deque<int> Answers;
  std::deque<QString> FileNames;
  std::deque<QString> Filters;  // the filter selected with each file name (Qt form, one of the request's)
  std::vector<FileDialogRequest> FileRequests;
  QStringList FileStarts;
  std::deque<int> Passwords;
  std::vector<PasswordKind> PasswordsAsked;
  QStringList Asked;
  int DefaultAnswer = pb_Yes;
};

// Lets Qt handle its events and virtual time pass in 10 ms steps until `done` holds or `limitMs`
// of virtual time have passed.
inline bool Drive(VirtualEventLoop& loop, const std::function<bool()>& done, int limitMs = 60000) {
  for (int t = 0; t <= limitMs; t += 10) {
    QCoreApplication::processEvents();
    if (done()) return true;
    loop.Advance(10);
  }
  QCoreApplication::processEvents();
  return done();
}

// The folders a test's program uses (settings, runtime), set before the application exists.
struct TestFolders {
  QTemporaryDir Config, Runtime;
  TestFolders() {
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", Runtime.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
};
