#pragma once
// The start-up picture: the program's name, version and build date, a progress bar and a status
// line that follow the port list's first build. It stays at least kMinDisplayMs, then fades out
// and closes; `Closed` tells the main window.
#include <QWidget>

#include "core/event_loop.h"
#include "ports/comm_port_list.h"

class QLabel;
class QProgressBar;

class SplashScreen : public QWidget {
  Q_OBJECT
public:
  static constexpr int kMinDisplayMs = 1500;
  static constexpr int kFadeTickMs = 10;
  static constexpr int kFadeStep = 5;  // of 255 per tick

  SplashScreen(EventLoop& loop, const QString& title, const QString& version, const QString& date);
  ~SplashScreen() override;

  // A progress step of the port list: its text on the status line; the bar moves on every step
  // that reports something done and holds on a repeated one.
  void Progress(const QString& text, TCommUpdateProgressStates step);
  // The work is done: "Complete.", then the splash fades out once it has been up long enough.
  void Complete();
  bool IsCompleting() const { return completing_; }

  QLabel* StatusLine() const { return status_; }
  QProgressBar* Bar() const { return bar_; }

signals:
  void Closed();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void StartFade();
  void FadeTick();

  EventLoop& loop_;
  std::int64_t shownAt_ = -1;
  bool completing_ = false;
  int alpha_ = 255;
  EventLoop::Handle waitTimer_ = 0;
  EventLoop::Handle fadeTimer_ = 0;
  QLabel* status_;
  QProgressBar* bar_;
};
