#pragma once
// A communication log window (one per network, and the program-wide system log): the lines of a
// log model with their class colours, an error list on a second tab, and a context menu to clear,
// copy, select all, save to a text file and append every new line to a text file. The log keeps
// its recent lines whether the window is shown or not; closing the window only hides it.
#include <QWidget>

#include "link/log_model.h"

class LogTableModel;
class QAction;
class QTabWidget;
class QTableView;

class LogWindow : public QWidget {
  Q_OBJECT
public:
  // `log` is not owned and must outlive the window.
  LogWindow(TLogModel& log, QWidget* parent = nullptr);
  ~LogWindow() override;

  TLogModel& Log() { return log_; }
  // "System Log window", or "Log window - Node [07]".
  QString Caption() const;
  void ShowErrorView();
  void HideErrorView();
  bool ErrorViewVisible() const;

  QTableView* LinesView() const { return lines_; }
  QTableView* ErrorView() const { return errors_; }

  void SaveToFile();
  void ToggleAutoAppend();
  void CopySelection();
  void Retranslate();

signals:
  void Closed();

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void SaveAs(const QString& fileName);
  void ChooseAppendFile();
  void OpenAppendFile(const QString& fileName, bool overwrite);
  void UpdateActions();

  TLogModel& log_;
  LogTableModel* linesModel_;
  LogTableModel* errorsModel_;
  QTabWidget* tabs_;
  QTableView* lines_;
  QTableView* errors_;
  QAction* clear_;
  QAction* copy_;
  QAction* selectAll_;
  QAction* save_;
  QAction* autoAppend_;
  QAction* clearErrors_;
};
