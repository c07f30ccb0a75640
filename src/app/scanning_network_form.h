#pragma once
// The progress window of a scan: which address is asked and what came of it, a progress bar over
// the addresses, a map with one cell per address, and "Abort" (also Esc).
#include <QDialog>

#include "shell/scan_progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

class ScanningNetworkForm : public QDialog {
  Q_OBJECT
public:
  explicit ScanningNetworkForm(QWidget* parent);

  void Start(const QString& caption, int maxAddress);
  void Progress(int address, TFoundTypes kind);
  // The abort button says the scan is being stopped.
  void ShowAborting();
  const TScanProgress& State() const { return progress_; }
  QPushButton* AbortButton() const { return abort_; }
  QLabel* MapLabel() const { return map_; }

signals:
  void AbortRequested();

protected:
  void reject() override { emit AbortRequested(); }  // Esc and the close button ask, too

private:
  void Show();
  TScanProgress progress_;
  QLabel* wait_;
  QLabel* label_;
  QProgressBar* bar_;
  QLabel* map_;
  QPushButton* abort_;
};
