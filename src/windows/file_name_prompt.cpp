/*
 * Converts the program's filter strings into Qt's, fixes the extension of a chosen save name, and
 * runs the save and open questions through the prompt service with callbacks rather than waiting.
 * A save goes through three steps: the file choice, the extension fix, and then, only for a file
 * that already exists, the overwrite question. "Cancel" on that question starts the whole save
 * question again with the same arguments.
 */
#include "windows/file_name_prompt.h"

#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "core/clock.h"
#include "core/format.h"
#include "data/files/file_result_codes.h"
#include "shell/file_dialog_memory.h"
#include "windows/prompt_service.h"
#include "windows/status_message.h"

QString QtFileFilter(const QString& programFilter) {
  const QStringList parts = programFilter.split('|');
  QStringList filters;
  // Parts are read in name and pattern pairs; a trailing name with no patterns is dropped, so
  // "A|*.a|B" gives only "A (*.a)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return filters.join(QStringLiteral(";;"));
}

QString WithDefaultExtension(const QString& name, const QString& defaultExt) {
  // An empty name (a cancelled dialog) stays empty, and any suffix, even one unlike defaultExt, is
  // kept: "data.txt" stays as it is, while "data" becomes "data.par".
  if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
  return name + defaultExt;
}

namespace {

// The extensions of one Qt filter ("Text (*.txt *.lst)" → {"txt", "lst"}); "*" and "*.*" give none.
QStringList FilterExtensions(const QString& filter) {
  QStringList extensions;
  const int open = filter.lastIndexOf('('), close = filter.lastIndexOf(')');
  // The patterns are taken from inside the last pair of parentheses, or the whole string is used
  // when there are none.
  const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
  // Only plain "*.ext" patterns count: "*" fails the "*." prefix check, and "*.*" fails the check
  // for a second star.
  for (const QString& pattern : patterns.split(' ', Qt::SkipEmptyParts))
    if (pattern.startsWith(QLatin1String("*.")) && pattern.size() > 2 && pattern.indexOf('*', 1) < 0)
      extensions << pattern.mid(2).toLower();
  return extensions;
}

}  // namespace

QString WithFilterExtension(const QString& name, const QString& filters, const QString& selected,
                            const QString& defaultExt) {
  if (name.isEmpty()) return name;
  const QStringList wanted = FilterExtensions(selected);
  if (wanted.isEmpty()) return WithDefaultExtension(name, defaultExt);
  const QFileInfo info(name);
  const QString suffix = info.suffix().toLower();
  if (wanted.contains(suffix)) return name;
  QStringList known;
  for (const QString& filter : filters.split(QStringLiteral(";;"))) known << FilterExtensions(filter);
  // A suffix is replaced only when one of the dialog's filters knows it; otherwise it stays part
  // of the name. With "Table (*.tbl);;Text (*.txt)" and "Table" selected, "a.txt" becomes "a.tbl"
  // but "a.v2" becomes "a.v2.tbl".
  const QString stem = !suffix.isEmpty() && known.contains(suffix) ? name.left(name.size() - suffix.size() - 1) : name;
  return stem + QLatin1Char('.') + wanted.first();
}

QString DefaultFileName(const std::string& tag, const QString& defaultExt) {
  return QString::fromStdString(TagDateFileName(tag, LocalNow(), defaultExt.toStdString()));
}

QString OverwriteQuestion(const QString& fileName) {
  return QObject::tr("The file already exists!\r\n%1\r\nOverwrite?").arg(fileName);
}

void AskSaveFileName(QWidget* parent, const QString& title, const QString& filter, const QString& defaultExt,
                     std::function<void(const QString& name)> answer, const QString& defaultName) {
  QPointer<QWidget> owner(parent);
  const QString filters = QtFileFilter(filter);
  FileDialogRequest request{true, title, filters, {}, parent, defaultName};
  PromptService::Instance().ChooseFile(
      request, [owner, parent, title, filter, filters, defaultExt, answer, defaultName](const FileChoice& chosen) {
        // A parent that was given but has since been destroyed gets no answer; a null parent was
        // never tracked, so its caller is still answered.
        if (!owner && parent) return;
        const QString name = WithFilterExtension(chosen.Name, filters, chosen.Filter, defaultExt);
        // A cancel (empty name) or a file that does not yet exist needs no overwrite question.
        if (name.isEmpty() || !QFileInfo::exists(name)) return answer(name);
        PromptService::Instance().Ask(
            PromptRequest{PromptKind::Warning, OverwriteQuestion(name), pb_Yes | pb_Cancel, parent},
            [owner, parent, title, filter, defaultExt, answer, name, defaultName](int button) {
              if (!owner && parent) return;
              if (button == pb_Yes) return answer(name);
              // The original program filter is passed here, not the converted one, because
              // AskSaveFileName converts it again itself.
              AskSaveFileName(parent, title, filter, defaultExt, answer, defaultName);
            });
      });
}

void AskLoadFileName(QWidget* parent, const QString& title, const QString& filter,
                     std::function<void(const QString& name)> answer, const QString& defaultName) {
  QPointer<QWidget> owner(parent);
  PromptService::Instance().AskFileName(FileDialogRequest{false, title, QtFileFilter(filter), {}, parent, defaultName},
                                        [owner, parent, answer](const QString& name) {
                                          if (!owner && parent) return;
                                          answer(name);
                                        });
}

void TellSaveResult(QWidget* parent, int code, const QString& fileName) {
  if (code == FileResult::Ok) {
    ShowStatusMessage(parent, QObject::tr("Saved %1").arg(QFileInfo(fileName).fileName()));
    return;
  }
  // The code and its text go to an error prompt, separated by CRLF like the overwrite question.
  PromptService::Instance().Tell(PromptKind::Error,
                                 QString::fromStdString(Format("The file could not be saved! (%d)", {code})) + "\r\n" +
                                     QString::fromStdString(FileResultText(code)),
                                 parent);
}
