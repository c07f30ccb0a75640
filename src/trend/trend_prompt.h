#pragma once
// How the trend windows ask and tell: one replaceable function, so the desktop program routes
// them through its prompt service and tests answer them. Nothing waits: the answer comes through
// the callback. Without a prompter, messages are shown as window-modal boxes.
#include <QString>

#include <functional>

class QWidget;

enum class TTrendPromptKind { Information, Warning, Error, Confirmation };
enum TTrendPromptButtons : int { tpb_OK = 1, tpb_Yes = 2, tpb_No = 4, tpb_Cancel = 8 };

using TTrendPrompter = std::function<void(QWidget* parent, TTrendPromptKind kind, const QString& text, int buttons,
                                          std::function<void(int answer)> done)>;
// A file name for a record file (empty: cancelled). `startPath`: a path to start at, or a bare
// name to propose in the folder last used for record files.
using TTrendFileChooser = std::function<void(QWidget* parent, const QString& startPath,
                                             std::function<void(const QString& path)> done)>;

void SetTrendPrompter(TTrendPrompter prompter);
void SetTrendFileChooser(TTrendFileChooser chooser);
void TrendAsk(QWidget* parent, TTrendPromptKind kind, const QString& text, int buttons,
              std::function<void(int answer)> done = {});
void TrendChooseFile(QWidget* parent, const QString& startPath, std::function<void(const QString& path)> done);
