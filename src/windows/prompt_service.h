#pragma once
// Every question, message box and file dialog of the program goes through one prompt service.
// Nothing waits: the caller passes what to do with the answer, and the service calls it later
// (after the user answered, or at once in tests). The program installs the service that shows
// Qt's boxes and dialogs; window tests install one that answers from a script.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TLastFolders;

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
  // A folder or a file to start at; empty: the folder last used for this kind of file.
  QString StartPath;
  QWidget* Parent = nullptr;
  QString DefaultName;  // proposed in the start folder ("LT-101_2026-12-14.par")
};

// A file the user chose, and the filter that was selected when they did.
struct FileChoice {
  QString Name;  // empty: cancelled
  QString Filter;
};

class PromptService {
public:
  using Answer = std::function<void(int button)>;
  using FileAnswer = std::function<void(const QString& fileName)>;  // empty: cancelled
  using PasswordAnswer = std::function<void(int password)>;          // -1: cancelled

  virtual ~PromptService() = default;
  virtual void Ask(const PromptRequest& request, Answer answer) = 0;
  virtual void AskFileName(const FileDialogRequest& request, FileAnswer answer) = 0;
  // As AskFileName, and says which filter was selected. A service that cannot tell answers with
  // the first filter.
  using FileChoiceAnswer = std::function<void(const FileChoice& choice)>;
  virtual void ChooseFile(const FileDialogRequest& request, FileChoiceAnswer answer);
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
  // The user's folder for documents, where file dialogs start the first time.
  static QString DocumentsFolder();

  // Where a file dialog opens: the request's start path; else the folder last used for its kind
  // of file (the extension of its filter's first pattern), or the documents folder the first
  // time; with the request's default name in it.
  static QString StartPathFor(const FileDialogRequest& request);
  // A file was chosen in such a dialog: its folder is the one to open next time for that kind.
  static void RememberFolder(const FileDialogRequest& request, const QString& fileName);
  // The memory of those folders (the program's settings); null: one of its own for this run.
  static void SetLastFolders(TLastFolders* folders);
};

// The program's texts use "\r\n"; Qt's boxes take "\n".
QString DisplayText(const QString& text);

// Qt's message boxes and file dialogs, window-modal and opened without a nested event loop.
class DialogPromptService : public PromptService {
public:
  void Ask(const PromptRequest& request, Answer answer) override;
  void AskFileName(const FileDialogRequest& request, FileAnswer answer) override;
  void ChooseFile(const FileDialogRequest& request, FileChoiceAnswer answer) override;
  void AskDevicePassword(const PasswordRequest& request, PasswordAnswer answer) override;
};
