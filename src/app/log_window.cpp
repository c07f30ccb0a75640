/*
 * Shows a log as a window with two tabs, each a table view on a LogTableModel: one over all lines
 * and one over the error lines. The constructor installs the log's OnLineAdded, OnErrorLineAdded
 * and OnCleared callbacks, which push each change into the matching table model. The destructor
 * clears them again, so the log never calls into a destroyed window. The context actions of the
 * lines view drive copy, save and auto-append. Saving and appending go through PromptService's
 * file and question prompts, and each answer continues the flow in a callback. UpdateActions keeps
 * the enabled states and the append check mark in step with the log.
 */
#include "app/log_window.h"

#include "app/log_table_model.h"
#include "windows/file_name_prompt.h"
#include "windows/prompt_service.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Builds a read-only view that selects whole rows and uses its own actions as its context menu.
QTableView* MakeView(LogTableModel* model, QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setContextMenuPolicy(Qt::ActionsContextMenu);
  view->verticalHeader()->hide();
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
  view->horizontalHeader()->setStretchLastSection(true);
  // The time column's width is measured from a template string in the view's font plus 16 pixels.
  // It is measured again whenever the model starts or stops showing dates.
  auto fitTime = [view, model] {
    const QString widest = model->ShowsDates() ? QStringLiteral("0000-00-00 00:00:00") : QStringLiteral("00:00:00");
    view->setColumnWidth(0, view->fontMetrics().horizontalAdvance(widest) + 16);
  };
  fitTime();
  QObject::connect(model, &LogTableModel::TimeFormChanged, view, fitTime);
  // The class column is sized to fit the word "WARNING".
  view->setColumnWidth(1, view->fontMetrics().horizontalAdvance(QStringLiteral("WARNING")) + 16);
  view->setWordWrap(false);
  view->setAlternatingRowColors(false);
  return view;
}

}  // namespace

LogWindow::LogWindow(TLogModel& log, QWidget* parent) : QWidget(parent), log_(log) {
  linesModel_ = new LogTableModel(log_.Lines(), false, this);
  errorsModel_ = new LogTableModel(log_.ErrorLines(), true, this);
  tabs_ = new QTabWidget(this);
  lines_ = MakeView(linesModel_, tabs_);
  errors_ = MakeView(errorsModel_, tabs_);
  // The tab texts are set in Retranslate, so they follow the language.
  tabs_->addTab(lines_, QString());
  tabs_->addTab(errors_, QString());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);

  clear_ = new QAction(this);
  copy_ = new QAction(this);
  copy_->setShortcut(QKeySequence::Copy);
  // The shortcut acts only while focus is inside this window, so several log windows do not
  // compete for Ctrl+C or select all.
  copy_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  selectAll_ = new QAction(this);
  selectAll_->setShortcut(QKeySequence::SelectAll);
  selectAll_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  save_ = new QAction(this);
  autoAppend_ = new QAction(this);
  autoAppend_->setCheckable(true);
  clearErrors_ = new QAction(this);
  // Only the lines view has the full menu; the error view has just Clear, which like the other
  // Clear empties the whole log through Clear_Log.
  lines_->addActions({clear_, copy_, selectAll_, save_, autoAppend_});
  errors_->addAction(clearErrors_);
  connect(clear_, &QAction::triggered, this, [this] { log_.Clear_Log(); });
  connect(clearErrors_, &QAction::triggered, this, [this] { log_.Clear_Log(); });
  connect(copy_, &QAction::triggered, this, &LogWindow::CopySelection);
  connect(selectAll_, &QAction::triggered, lines_, &QTableView::selectAll);
  connect(save_, &QAction::triggered, this, &LogWindow::SaveToFile);
  connect(autoAppend_, &QAction::triggered, this, [this] {
    // triggered has already flipped the check; it is reset to the log's real state, and
    // ToggleAutoAppend then stops appending or starts the prompts that may start it.
    autoAppend_->setChecked(log_.AutoAppendToFileModeOn());  // the state follows the outcome
    ToggleAutoAppend();
  });

  log_.OnLineAdded = [this](const TLogLine&, bool oldestRemoved) {
    linesModel_->LineAdded(oldestRemoved);
    // The view follows the newest line only while shown and not under the mouse, so a user reading
    // older lines is not moved.
    if (lines_->isVisible() && !lines_->underMouse()) lines_->scrollToBottom();
    UpdateActions();
  };
  log_.OnErrorLineAdded = [this](const TLogLine&, bool oldestRemoved) { errorsModel_->LineAdded(oldestRemoved); };
  log_.OnCleared = [this] {
    linesModel_->Cleared();
    errorsModel_->Cleared();
    UpdateActions();
  };
  // The error tab starts disabled with no tab bar; ShowErrorView brings it back.
  HideErrorView();
  resize(400, 140);
  Retranslate();
}

LogWindow::~LogWindow() {
  log_.OnLineAdded = nullptr;
  log_.OnErrorLineAdded = nullptr;
  log_.OnCleared = nullptr;
}

QString LogWindow::Caption() const {
  // A negative form ID means the program-wide log; otherwise the log's own caption is appended,
  // such as " - Node [07]".
  if (log_.LogFormID() < 0) return tr("System Log window");
  return tr("Log window") + QString::fromStdString(log_.Caption());
}

void LogWindow::Retranslate() {
  tabs_->setTabText(0, tr("Communication Log."));
  tabs_->setTabText(1, tr("Error Log."));
  clear_->setText(tr("Clear"));
  copy_->setText(tr("Copy"));
  selectAll_->setText(tr("Select &All"));
  save_->setText(tr("Save to file..."));
  autoAppend_->setText(tr("Auto append to file"));
  clearErrors_->setText(tr("Clear"));
  setWindowTitle(Caption());
  UpdateActions();
}

void LogWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) Retranslate();
  QWidget::changeEvent(event);
}

void LogWindow::showEvent(QShowEvent* event) {
  // Lines came while the window was hidden: it opens at the newest.
  lines_->scrollToBottom();
  QWidget::showEvent(event);
}

void LogWindow::ShowErrorView() {
  tabs_->tabBar()->show();
  tabs_->setTabEnabled(1, true);
}

void LogWindow::HideErrorView() {
  // The first tab is made current before the second is disabled, so the lines stay on view.
  tabs_->setCurrentIndex(0);
  tabs_->tabBar()->hide();
  tabs_->setTabEnabled(1, false);
}

bool LogWindow::ErrorViewVisible() const { return tabs_->tabBar()->isVisible(); }

void LogWindow::UpdateActions() {
  const bool any = !log_.Lines().empty();
  copy_->setEnabled(any);
  selectAll_->setEnabled(any);
  save_->setEnabled(any);
  autoAppend_->setChecked(log_.AutoAppendToFileModeOn());
}

void LogWindow::CopySelection() {
  QStringList text;
  // selectedRows comes in selection order; the rows are sorted so the text follows the log's
  // order, and rows past the deque's end are skipped. Each copied line ends with CR LF.
  const auto rows = lines_->selectionModel()->selectedRows();
  QList<int> ordered;
  for (const QModelIndex& index : rows) ordered.append(index.row());
  std::sort(ordered.begin(), ordered.end());
  for (int row : ordered)
    if (row < static_cast<int>(log_.Lines().size()))
      text << QString::fromStdString(TLogModel::FormatLine(log_.Lines()[static_cast<size_t>(row)]));
  if (!text.isEmpty()) QApplication::clipboard()->setText(text.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void LogWindow::SaveToFile() {
  if (log_.Lines().empty()) return;
  PromptService::Instance().AskFileName(
      FileDialogRequest{true, tr("Save to file..."), tr("Text file (*.txt)"), QString(), this, QString()},
      [this](const QString& chosen) {
        // An empty name means the file dialog was cancelled.
        if (chosen.isEmpty()) return;
        const QString name = QString::fromStdString(TLogModel::WithTxtExtension(chosen.toStdString()));
        if (!QFileInfo::exists(name)) return SaveAs(name);
        // For an existing file: Yes overwrites it, No opens the file dialog again, and Cancel ends
        // without saving.
        PromptService::Instance().Ask(
            PromptRequest{PromptKind::Warning, OverwriteQuestion(name), pb_Yes | pb_No | pb_Cancel, this},
            [this, name](int answer) {
              if (answer == pb_Yes) SaveAs(name);
              if (answer == pb_No) SaveToFile();  // choose again
            });
      });
}

void LogWindow::SaveAs(const QString& fileName) {
  if (log_.SaveComLogToFile(fileName.toStdString())) {
    PromptService::Instance().Tell(PromptKind::Information, tr("Save successful."), this);
  } else {
    PromptService::Instance().Tell(
        PromptKind::Error, tr("The log could not be saved to %1.\r\nCheck that the folder exists and can be written.").arg(fileName),
        this);
  }
}

void LogWindow::ToggleAutoAppend() {
  // While appending, the action only stops it. Otherwise a remembered file is offered first: Yes
  // reopens it without overwriting, No asks for another file, and Cancel does nothing.
  if (log_.AutoAppendToFileModeOn()) {
    log_.StopAutoAppend();
    UpdateActions();
    return;
  }
  const QString last = QString::fromStdString(log_.AutoAppendFileName());
  if (last.isEmpty()) return ChooseAppendFile();
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Confirmation, tr("Continue saving the file was last used?\r\nLast used file is: %1").arg(last),
                    pb_Yes | pb_No | pb_Cancel, this},
      [this, last](int answer) {
        if (answer == pb_Yes) OpenAppendFile(last, false);
        if (answer == pb_No) ChooseAppendFile();
      });
}

void LogWindow::ChooseAppendFile() {
  PromptService::Instance().AskFileName(
      FileDialogRequest{true, tr("Auto append to file"), tr("Text file (*.txt)"), QString(), this, QString()},
      [this](const QString& chosen) {
        if (chosen.isEmpty()) return;
        const QString name = QString::fromStdString(TLogModel::WithTxtExtension(chosen.toStdString()));
        // A new file is opened with overwrite. For an existing one, Yes overwrites, No appends to
        // it, and Cancel asks for a file again.
        if (!QFileInfo::exists(name)) return OpenAppendFile(name, true);
        PromptService::Instance().Ask(
            PromptRequest{PromptKind::Warning, OverwriteQuestion(name), pb_Yes | pb_No | pb_Cancel, this},
            [this, name](int answer) {
              if (answer == pb_Yes) OpenAppendFile(name, true);
              if (answer == pb_No) OpenAppendFile(name, false);
              if (answer == pb_Cancel) ChooseAppendFile();
            });
      });
}

void LogWindow::OpenAppendFile(const QString& fileName, bool overwrite) {
  // After a failed start the log stays unchanged, and UpdateActions sets the check mark from the
  // log either way.
  if (!log_.StartAutoAppend(fileName.toStdString(), overwrite))
    PromptService::Instance().Tell(PromptKind::Error, tr("Error!\r\nCreate or open the specified file failed!"), this);
  UpdateActions();
}
