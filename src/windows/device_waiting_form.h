#pragma once
// A small waiting window: a title line, a message, a progress bar and an optional "Cancel" button
// (also Esc) that asks the owner to abort. It is shown while a network runs a command batch on
// its instruments, and while the port list is rebuilt. Closing it with the window frame does
// nothing: it goes when the work it waits for ends.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class DeviceWaitingForm : public QDialog {
  Q_OBJECT
public:
  explicit DeviceWaitingForm(QWidget* parent);

  // Sets caption, title and message, the progress maximum (0: a busy bar without one) at
  // position 0, whether "Cancel" shows, and shows the window centred on its parent.
  void Start(const QString& caption, const QString& title, const QString& message, int progressMax, bool cancelable);
  // Replaces the message when `message` is not empty, and sets the position (when >= 0).
  void Update(const QString& message, int position = -1);
  void SetProgressMax(int progressMax);
  void Stop();

  QLabel* TitleLabel() const { return title_; }
  QLabel* MessageLabel() const { return message_; }
  QProgressBar* Bar() const { return bar_; }
  QPushButton* CancelButton() const { return cancel_; }
  void Retranslate();

signals:
  void AbortRequested();

protected:
  void reject() override;  // Esc: as "Cancel" when it shows; never closes by itself
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QLabel* title_;
  QLabel* message_;
  QProgressBar* bar_;
  QPushButton* cancel_;
};
