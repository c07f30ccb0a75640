/*
 * A modeless waiting window that its owner drives with Start, Update, SetProgressMax and Stop. It
 * reports a cancel only through AbortRequested. reject and closeEvent both keep the window open,
 * so only Stop hides it.
 */
#include "windows/device_waiting_form.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

DeviceWaitingForm::DeviceWaitingForm(QWidget* parent) : QDialog(parent) {
  // Only the title hint is kept, so the frame shows a title but no close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(false);
  title_ = new QLabel(this);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  message_ = new QLabel(this);
  message_->setMinimumWidth(320);
  message_->setWordWrap(true);
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  cancel_ = new QPushButton(this);
  connect(cancel_, &QPushButton::clicked, this, &DeviceWaitingForm::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_);
  layout->addWidget(message_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  Retranslate();
}

void DeviceWaitingForm::Retranslate() { cancel_->setText(tr("Cancel")); }

void DeviceWaitingForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) Retranslate();
  QDialog::changeEvent(event);
}

void DeviceWaitingForm::Start(const QString& caption, const QString& title, const QString& message, int progressMax,
                              bool cancelable) {
  setWindowTitle(caption);
  title_->setText(title);
  title_->setVisible(!title.isEmpty());
  message_->setText(message);
  SetProgressMax(progressMax);
  cancel_->setVisible(cancelable);
  cancel_->setEnabled(cancelable);
  adjustSize();
  // Centres on the parent: the parent's centre in global coordinates minus half the adjusted size,
  // so a 400x200 window on a parent centred at (800,500) moves to (600,400).
  if (QWidget* owner = parentWidget()) move(owner->mapToGlobal(owner->rect().center()) - rect().center());
  show();
  raise();
}

void DeviceWaitingForm::SetProgressMax(int progressMax) {
  // A range of 0 to 0 makes the bar a busy indicator, and a negative maximum is treated as 0.
  bar_->setRange(0, progressMax > 0 ? progressMax : 0);
  bar_->setValue(0);
}

void DeviceWaitingForm::Update(const QString& message, int position) {
  if (!message.isEmpty()) message_->setText(message);
  // Positions past the maximum are clamped, and a busy bar ignores positions so that it keeps
  // moving.
  if (position >= 0 && bar_->maximum() > 0) bar_->setValue(qMin(position, bar_->maximum()));
}

void DeviceWaitingForm::Stop() { hide(); }

void DeviceWaitingForm::reject() {
  // Esc arrives here too; with Cancel hidden or disabled it does nothing, and even a cancel leaves
  // the window open until the owner calls Stop.
  if (!cancel_->isVisibleTo(this) || !cancel_->isEnabled()) return;
  message_->setText(tr("The aborting in progress"));
  emit AbortRequested();
}

// Ignored, so the window frame or the system close key cannot close the window while the work
// runs.
void DeviceWaitingForm::closeEvent(QCloseEvent* event) { event->ignore(); }
