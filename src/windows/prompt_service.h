#pragma once
// Every question, message box and file dialog of the program goes through one prompt service.
// Nothing waits: the caller passes what to do with the answer, and the service calls it later
// (after the user answered, or at once in tests). The program installs the service that shows
// Qt's boxes and dialogs; window tests install one that answers from a script.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

enum class PromptKind { Information, Warning, Error, Confirmation };

// Buttons of a box, and the answer (one of them).
enum PromptButton : int {
  pb_None = 0,
  pb_OK = 1 << 0,
  pb_Cancel = 1 << 1,
  pb_Yes = 1 << 2,
  pb_No = 1 << 3,
  pb_Retry = 1 << 4,
  pb_Ignore = 1 << 5,
  pb_Abort = 1 << 6,
  pb_YesToAll = 1 << 7,
  pb_NoToAll = 1 << 8,
};

struct PromptRequest {
  PromptKind Kind = PromptKind::Information;
  QString Text;      // "\r\n" in the program's texts is a line break
  int Buttons = pb_OK;
  QWidget* Parent = nullptr;
};

// The password of one of the maker's instruments: the current one of a locked instrument, or a
// new one typed twice. The answer is the number 0-9999, or -1 when the user cancelled.
enum class PasswordKind { Current, New };
struct PasswordRequest {
  PasswordKind Kind = PasswordKind::Current;
  QWidget* Parent = nullptr;
};

struct FileDialogRequest {
  bool Save = true;
  QString Title;
  QString Filter;  // Qt form: "Text file (*.txt)"
  QString StartPath;
  QWidget* Parent = nullptr;
};

class PromptService {
public:
  using Answer = std::function<void(int button)>;
  using FileAnswer = std::function<void(const QString& fileName)>;  // empty: cancelled
  using PasswordAnswer = std::function<void(int password)>;          // -1: cancelled

  virtual ~PromptService() = default;
  virtual void Ask(const PromptRequest& request, Answer answer) = 0;
  virtual void AskFileName(const FileDialogRequest& request, FileAnswer answer) = 0;
  // A service that cannot show the password dialogs answers as if the user cancelled.
  virtual void AskDevicePassword(const PasswordRequest& request, PasswordAnswer answer);

  // Shorthands.
  void Tell(PromptKind kind, const QString& text, QWidget* parent = nullptr, Answer done = {}) {
    Ask(PromptRequest{kind, text, pb_OK, parent}, done ? std::move(done) : Answer([](int) {}));
  }

  // The service in use (the dialog one unless a test installed another).
  static PromptService& Instance();
  // Installs `service` (not owned); null restores the dialog one.
  static void Install(PromptService* service);
  // The user's folder for documents, where file dialogs start.
  static QString DocumentsFolder();
};

// The program's texts use "\r\n"; Qt's boxes take "\n".
QString DisplayText(const QString& text);

// Qt's message boxes and file dialogs, window-modal and opened without a nested event loop.
class DialogPromptService : public PromptService {
public:
  void Ask(const PromptRequest& request, Answer answer) override;
  void AskFileName(const FileDialogRequest& request, FileAnswer answer) override;
  void AskDevicePassword(const PasswordRequest& request, PasswordAnswer answer) override;
};
