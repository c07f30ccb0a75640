/*
 * Asks the visible TQuitCloseable top-level windows in turn through CloseForQuit and calls the
 * done callback once with the result. The shared QuitAsking keeps the remaining windows and the
 * callback alive across the asynchronous answers.
 */
#include "app/quit_questions.h"

#include "windows/quit_closeable.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

struct QuitAsking {
  QList<QPointer<QWidget>> Windows;
  std::function<void(bool)> Done;
};

void AskNext(const std::shared_ptr<QuitAsking>& asking) {
  while (!asking->Windows.isEmpty()) {
    QPointer<QWidget> window = asking->Windows.takeFirst();
    // The QPointer is null when the window was destroyed while an earlier one was asking; such a
    // window is skipped.
    auto* closeable = window ? dynamic_cast<TQuitCloseable*>(window.data()) : nullptr;
    if (!closeable) continue;
    // One answer per window: the window's own, or its going away.
    auto answered = std::make_shared<bool>(false);
    auto answer = [asking, answered](bool mayQuit) {
      // std::exchange lets only the first of the window's answer and its destroyed signal count.
      if (std::exchange(*answered, true)) return;
      if (mayQuit)
        AskNext(asking);
      else
        asking->Done(false);
    };
    auto gone = std::make_shared<QMetaObject::Connection>(
        QObject::connect(window, &QObject::destroyed, [answer] { answer(true); }));
    closeable->CloseForQuit([answer, gone](bool mayQuit) {
      // After the window's answer, its later destruction must not count as a second answer.
      QObject::disconnect(*gone);
      answer(mayQuit);
    });
    return;
  }
  asking->Done(true);
}

}  // namespace

void AskWindowsBeforeQuit(std::function<void(bool)> done) {
  auto asking = std::make_shared<QuitAsking>();
  asking->Done = std::move(done);
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && dynamic_cast<TQuitCloseable*>(top)) asking->Windows << top;
  AskNext(asking);
}
