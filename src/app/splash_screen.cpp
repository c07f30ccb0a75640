/*
 * A frameless splash window whose bar moves on in steps while startup runs. On Complete it stays
 * until kMinDisplayMs have passed since it was first shown, then fades out in ticks on the event
 * loop, hides and emits Closed. Timer handles go back to 0 once their work ends, so the destructor
 * stops only timers still running.
 */
#include "app/splash_screen.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

SplashScreen::SplashScreen(EventLoop& loop, const QString& title, const QString& version, const QString& date)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), loop_(loop) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  auto* name = new QLabel(title, frame);
  QFont big = name->font();
  big.setPointSizeF(big.pointSizeF() * 1.8);
  big.setBold(true);
  name->setFont(big);
  auto* versionLine = new QLabel(version + QStringLiteral("   ") + date, frame);
  bar_ = new QProgressBar(frame);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  status_ = new QLabel(frame);
  status_->setMinimumWidth(380);
  auto* inner = new QVBoxLayout(frame);
  inner->setContentsMargins(24, 24, 24, 16);
  inner->addWidget(name);
  inner->addWidget(versionLine);
  inner->addSpacing(24);
  inner->addWidget(bar_);
  inner->addWidget(status_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
}

SplashScreen::~SplashScreen() {
  if (waitTimer_) loop_.StopTimer(waitTimer_);
  if (fadeTimer_) loop_.StopTimer(fadeTimer_);
}

void SplashScreen::showEvent(QShowEvent* event) {
  // Only the first show is recorded, so hiding and showing again does not restart the minimum
  // display time.
  if (shownAt_ < 0) shownAt_ = loop_.NowMs();
  QWidget::showEvent(event);
}

void SplashScreen::Progress(const QString& text, TCommUpdateProgressStates step) {
  if (!text.isEmpty()) status_->setText(text);
  // prst_Wait repeats the previous step and prst_IDLE only clears: the bar holds.
  if (step != prst_Wait && step != prst_IDLE && bar_->value() < bar_->maximum() - 5) bar_->setValue(bar_->value() + 5);
}

void SplashScreen::Complete() {
  // A second Complete does nothing, so no second wait or fade timer is started.
  if (completing_) return;
  completing_ = true;
  status_->setText(tr("Complete."));
  bar_->setValue(bar_->maximum());
  // A splash that was never shown counts from now, so it still waits the full minimum time.
  const std::int64_t shown = shownAt_ < 0 ? loop_.NowMs() : shownAt_;
  // Example: shown at 1000 ms and now 1800 ms, left is kMinDisplayMs minus 800; zero or less
  // starts the fade at once.
  const std::int64_t left = shown + kMinDisplayMs - loop_.NowMs();
  if (left <= 0) {
    StartFade();
    return;
  }
  waitTimer_ = loop_.StartTimer(static_cast<int>(left), false, [this] {
    waitTimer_ = 0;
    StartFade();
  });
}

void SplashScreen::StartFade() {
  fadeTimer_ = loop_.StartTimer(kFadeTickMs, true, [this] { FadeTick(); });
}

void SplashScreen::FadeTick() {
  alpha_ -= kFadeStep;
  // Opacity is alpha_ over 255; once alpha_ reaches 0 or below, the repeating timer is stopped,
  // the window hidden and Closed emitted once.
  if (alpha_ > 0) {
    setWindowOpacity(alpha_ / 255.0);
    return;
  }
  loop_.StopTimer(fadeTimer_);
  fadeTimer_ = 0;
  hide();
  emit Closed();
}
