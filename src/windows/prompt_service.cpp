#include "windows/prompt_service.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include "windows/open_device_password_form.h"
#include "windows/set_device_security_psw.h"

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

void PromptService::AskDevicePassword(const PasswordRequest&, PasswordAnswer answer) {
  if (answer) QMetaObject::invokeMethod(qApp, [answer] { answer(-1); }, Qt::QueuedConnection);
}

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

void DialogPromptService::AskDevicePassword(const PasswordRequest& request, PasswordAnswer answer) {
  QDialog* dialog = nullptr;
  std::function<int()> password;
  if (request.Kind == PasswordKind::New) {
    auto* form = new TSetDeviceSecurityPSW(request.Parent);
    password = [form] { return form->NewPassword(); };
    dialog = form;
  } else {
    auto* form = new TOpenDevicePasswordForm(dpm_Number, request.Parent);
    password = [form] { return form->Password(); };
    dialog = form;
  }
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QDialog::finished, dialog, [password, answer](int result) {
    if (answer) answer(result == QDialog::Accepted ? password() : -1);
  });
  dialog->setWindowModality(request.Parent ? Qt::WindowModal : Qt::ApplicationModal);
  dialog->open();
}
