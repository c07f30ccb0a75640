/*
 * Sends the trend windows' questions and file choices to a replaceable handler and falls back to
 * Qt dialogs when none is set. Both fallbacks open window-modal dialogs that delete themselves on
 * close and report through the callback, so callers never block.
 */
#include "trend/trend_prompt.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace {

TTrendPrompter& Prompter() {
  // Function-local statics, made on first use, hold the handlers set by SetTrendPrompter and
  // SetTrendFileChooser; an empty function means the Qt dialog is used.
  static TTrendPrompter prompter;
  return prompter;
}

TTrendFileChooser& Chooser() {
  static TTrendFileChooser chooser;
  return chooser;
}

// Texts written with "\r\n" line breaks are shown with plain "\n" ones.
QString Display(QString text) { return text.replace("\r\n", "\n"); }

}  // namespace

void SetTrendPrompter(TTrendPrompter prompter) { Prompter() = std::move(prompter); }
void SetTrendFileChooser(TTrendFileChooser chooser) { Chooser() = std::move(chooser); }

void TrendAsk(QWidget* parent, TTrendPromptKind kind, const QString& text, int buttons, std::function<void(int)> done) {
  // An empty callback becomes a no-op, so both paths can call it without a check.
  if (!done) done = [](int) {};
  if (Prompter()) {
    Prompter()(parent, kind, text, buttons, std::move(done));
    return;
  }
  const QMessageBox::Icon icon = kind == TTrendPromptKind::Error         ? QMessageBox::Critical
                                 : kind == TTrendPromptKind::Warning     ? QMessageBox::Warning
                                 : kind == TTrendPromptKind::Information ? QMessageBox::Information
                                                                         : QMessageBox::Question;
  QMessageBox::StandardButtons standard;
  if (buttons & tpb_OK) standard |= QMessageBox::Ok;
  if (buttons & tpb_Yes) standard |= QMessageBox::Yes;
  if (buttons & tpb_No) standard |= QMessageBox::No;
  if (buttons & tpb_Cancel) standard |= QMessageBox::Cancel;
  auto* box = new QMessageBox(icon, QObject::tr("HART"), Display(text), standard, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  QObject::connect(box, &QMessageBox::finished, box, [box, done](int) {
    const auto b = box->standardButton(box->clickedButton());
    // Yes, No and Cancel map back to their flags, and any other result is reported as tpb_OK.
    done(b == QMessageBox::Yes ? tpb_Yes : b == QMessageBox::No ? tpb_No : b == QMessageBox::Cancel ? tpb_Cancel : tpb_OK);
  });
  box->open();
}

void TrendChooseFile(QWidget* parent, const QString& startPath, std::function<void(const QString&)> done) {
  if (Chooser()) {
    Chooser()(parent, startPath, std::move(done));
    return;
  }
  auto* dialog = new QFileDialog(parent, QObject::tr("Record file"), startPath,
                                 QObject::tr("CSV file (*.csv);;All files (*)"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setDefaultSuffix("csv");
  dialog->setOption(QFileDialog::DontConfirmOverwrite);  // an existing file is continued, not replaced
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done](const QString& path) { done(path); });
  // A cancelled dialog answers with an empty path, which callers read as a cancel.
  QObject::connect(dialog, &QFileDialog::rejected, dialog, [done] { done(QString()); });
  dialog->open();
}
