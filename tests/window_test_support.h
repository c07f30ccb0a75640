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
  void AskFileName(const FileDialogRequest&, FileAnswer answer) override {
    QString name;
    if (!FileNames.empty()) {
      name = FileNames.front();
      FileNames.pop_front();
    }
    if (answer) QMetaObject::invokeMethod(qApp, [answer, name] { answer(name); }, Qt::QueuedConnection);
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
