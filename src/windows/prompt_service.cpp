/*
 * Implements the prompt service. The static members pick the installed service or a built-in
 * dialog one, and keep the memory of the last folder used for each kind of file.
 * DialogPromptService shows Qt message boxes, file dialogs and the password forms. Each is opened
 * non-blocking and deletes itself when closed. Its `finished` handler turns the result into the
 * caller's answer: a button flag, a file name with its filter, or a password. The base class
 * answers AskDevicePassword with a cancel through the event queue, and builds ChooseFile on the
 * subclass's AskFileName.
 */
#include "windows/prompt_service.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include "shell/file_dialog_memory.h"
#include "windows/open_device_password_form.h"
#include "windows/set_device_security_psw.h"

namespace {

// Set by Install and SetLastFolders; null means the built-in dialog service and a per-run folder
// memory.
PromptService* installed = nullptr;
TLastFolders* lastFolders = nullptr;

// Falls back to a function-local memory created on first use, so folders are remembered for this
// run even when no settings object was given.
TLastFolders& Folders() {
  static TLastFolders own;
  return lastFolders ? *lastFolders : own;
}

std::string KindOf(const FileDialogRequest& request) { return FileKindOfFilter(request.Filter.toStdString()); }

// Qt joins filters with ";;": "A (*.a);;B (*.b)" gives "A (*.a)", and a string without ";;" comes
// back whole.
QString FirstFilter(const QString& filters) { return filters.section(QStringLiteral(";;"), 0, 0); }

struct ButtonMap {
  PromptButton Ours;
  QMessageBox::StandardButton Qt;
};
// Used both ways: request flags to Qt buttons when building a box, and the clicked Qt button back
// to a flag. Each Qt value occurs once, so the reverse lookup finds at most one entry.
constexpr ButtonMap kButtons[] = {
    {pb_OK, QMessageBox::Ok},         {pb_Cancel, QMessageBox::Cancel}, {pb_Yes, QMessageBox::Yes},
    {pb_No, QMessageBox::No},         {pb_Retry, QMessageBox::Retry},   {pb_Ignore, QMessageBox::Ignore},
    {pb_Abort, QMessageBox::Abort},   {pb_YesToAll, QMessageBox::YesToAll}, {pb_NoToAll, QMessageBox::NoToAll},
};

// Information, and any value not listed, gets the information icon.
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
  // Only the "\r\n" pair is replaced; a lone "\r" stays in the text.
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return shown;
}

PromptService& PromptService::Instance() {
  // Built on the first call and kept for the program's life; an installed service takes precedence
  // while the pointer is set.
  static DialogPromptService dialogs;
  return installed ? *installed : dialogs;
}

void PromptService::Install(PromptService* service) { installed = service; }

void PromptService::AskDevicePassword(const PasswordRequest&, PasswordAnswer answer) {
  // The cancel answer (-1) is queued on the application object, so it runs from the event loop
  // after this call returns, never inside it.
  if (answer) QMetaObject::invokeMethod(qApp, [answer] { answer(-1); }, Qt::QueuedConnection);
}

QString PromptService::DocumentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The selected filter cannot be learnt through AskFileName, so the first filter is reported
// whatever the user picked.
void PromptService::ChooseFile(const FileDialogRequest& request, FileChoiceAnswer answer) {
  const QString filter = FirstFilter(request.Filter);
  AskFileName(request, [answer, filter](const QString& name) {
    if (answer) answer(FileChoice{name, filter});
  });
}

QString PromptService::StartPathFor(const FileDialogRequest& request) {
  // An explicit start path wins. Otherwise the remembered folder is used if it still exists as a
  // directory, else the documents folder. Example: no memory and DefaultName "a.par" give
  // "<documents>/a.par".
  if (!request.StartPath.isEmpty()) return request.StartPath;
  QString folder = QString::fromStdString(Folders().Folder(KindOf(request)));
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = DocumentsFolder();
  return request.DefaultName.isEmpty() ? folder : folder + QLatin1Char('/') + request.DefaultName;
}

void PromptService::RememberFolder(const FileDialogRequest& request, const QString& fileName) {
  // A cancelled dialog (empty name) leaves the memory unchanged; otherwise the chosen file's
  // absolute path is stored under the filter's kind.
  if (!fileName.isEmpty()) Folders().Remember(KindOf(request), QFileInfo(fileName).absoluteFilePath().toStdString());
}

void PromptService::SetLastFolders(TLastFolders* folders) { lastFolders = folders; }

void DialogPromptService::Ask(const PromptRequest& request, Answer answer) {
  auto* box = new QMessageBox(IconOf(request.Kind), QApplication::applicationDisplayName(), DisplayText(request.Text),
                              QMessageBox::NoButton, request.Parent);
  // The box deletes itself once closed, so nothing else may keep its pointer after the answer.
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Buttons is a bit set, so each flag present adds one Qt button, in the table's order.
  for (const ButtonMap& b : kButtons)
    if (request.Buttons & b.Ours) box->addButton(b.Qt);
  QObject::connect(box, &QMessageBox::finished, box, [box, answer](int) {
    // A close that matches no mapped button, such as the window's close, is answered as pb_Cancel.
    int chosen = pb_Cancel;
    const QMessageBox::StandardButton clicked = box->standardButton(box->clickedButton());
    for (const ButtonMap& b : kButtons)
      if (b.Qt == clicked) chosen = b.Ours;
    if (answer) answer(chosen);
  });
  // With a parent only that window is blocked; without one the whole application is. open()
  // returns at once, and the answer arrives through `finished`.
  box->setWindowModality(request.Parent ? Qt::WindowModal : Qt::ApplicationModal);
  box->open();
}

void DialogPromptService::AskFileName(const FileDialogRequest& request, FileAnswer answer) {
  // The base ChooseFile calls AskFileName, and this AskFileName calls ChooseFile. The ChooseFile
  // override below ends that cycle, so a subclass must override at least one of them.
  ChooseFile(request, [answer](const FileChoice& choice) {
    if (answer) answer(choice.Name);
  });
}

void DialogPromptService::ChooseFile(const FileDialogRequest& request, FileChoiceAnswer answer) {
  // A start path naming a file selects it in its folder.
  auto* dialog = new QFileDialog(request.Parent, request.Title, StartPathFor(request), request.Filter);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The program asks its own overwrite question where its texts call for one.
  dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  // The request is copied into the handler because the caller's request may be gone when the
  // dialog finishes.
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer, request](int result) {
    // A rejected dialog, or one with no selection, answers with an empty name, which means
    // cancelled.
    const QString name = result == QDialog::Accepted && !dialog->selectedFiles().isEmpty() ? dialog->selectedFiles().first()
                                                                                           : QString();
    RememberFolder(request, name);
    if (answer) answer(FileChoice{name, dialog->selectedNameFilter()});
  });
  dialog->open();
}

void DialogPromptService::AskDevicePassword(const PasswordRequest& request, PasswordAnswer answer) {
  QDialog* dialog = nullptr;
  std::function<int()> password;
  if (request.Kind == PasswordKind::New) {
    auto* form = new TSetDeviceSecurityPSW(request.Parent);
    // The forms are read through these lambdas inside the `finished` handler, while the dialog
    // still exists; it is deleted only after closing.
    password = [form] { return form->NewPassword(); };
    dialog = form;
  } else {
    auto* form = new TOpenDevicePasswordForm(dpm_Number, request.Parent);
    password = [form] { return form->Password(); };
    dialog = form;
  }
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QDialog::finished, dialog, [password, answer](int result) {
    // Any result other than Accepted answers -1, the cancel value, without reading the form.
    if (answer) answer(result == QDialog::Accepted ? password() : -1);
  });
  dialog->setWindowModality(request.Parent ? Qt::WindowModal : Qt::ApplicationModal);
  dialog->open();
}
