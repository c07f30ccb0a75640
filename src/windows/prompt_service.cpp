#include "windows/prompt_service.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace {

PromptService* installed = nullptr;

struct ButtonMap {
  PromptButton Ours;
  QMessageBox::StandardButton Qt;
};
constexpr ButtonMap kButtons[] = {
    {pb_OK, QMessageBox::Ok},         {pb_Cancel, QMessageBox::Cancel}, {pb_Yes, QMessageBox::Yes},
    {pb_No, QMessageBox::No},         {pb_Retry, QMessageBox::Retry},   {pb_Ignore, QMessageBox::Ignore},
    {pb_Abort, QMessageBox::Abort},   {pb_YesToAll, QMessageBox::YesToAll}, {pb_NoToAll, QMessageBox::NoToAll},
};

QMessageBox::Icon IconOf(PromptKind kind) {
  switch (kind) {
    case PromptKind::Warning:
      return QMessageBox::Warning;
    case PromptKind::Error:
      return QMessageBox::Critical;
    case PromptKind::Confirmation:
      return QMessageBox::Question;
    default:
      return QMessageBox::Information;
  }
}

}  // namespace

QString DisplayText(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return shown;
}

PromptService& PromptService::Instance() {
  static DialogPromptService dialogs;
  return installed ? *installed : dialogs;
}

void PromptService::Install(PromptService* service) { installed = service; }

QString PromptService::DocumentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void DialogPromptService::Ask(const PromptRequest& request, Answer answer) {
  auto* box = new QMessageBox(IconOf(request.Kind), QApplication::applicationDisplayName(), DisplayText(request.Text),
                              QMessageBox::NoButton, request.Parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  for (const ButtonMap& b : kButtons)
    if (request.Buttons & b.Ours) box->addButton(b.Qt);
  QObject::connect(box, &QMessageBox::finished, box, [box, answer](int) {
    int chosen = pb_Cancel;
    const QMessageBox::StandardButton clicked = box->standardButton(box->clickedButton());
    for (const ButtonMap& b : kButtons)
      if (b.Qt == clicked) chosen = b.Ours;
    if (answer) answer(chosen);
  });
  box->setWindowModality(request.Parent ? Qt::WindowModal : Qt::ApplicationModal);
  box->open();
}

void DialogPromptService::AskFileName(const FileDialogRequest& request, FileAnswer answer) {
  auto* dialog = new QFileDialog(request.Parent, request.Title,
                                 request.StartPath.isEmpty() ? DocumentsFolder() : request.StartPath, request.Filter);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The program asks its own overwrite question where its texts call for one.
  dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
    const QString name = result == QDialog::Accepted && !dialog->selectedFiles().isEmpty() ? dialog->selectedFiles().first()
                                                                                           : QString();
    if (answer) answer(name);
  });
  dialog->open();
}
