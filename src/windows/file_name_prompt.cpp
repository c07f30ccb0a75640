#include "windows/file_name_prompt.h"

#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "core/format.h"
#include "data/files/file_result_codes.h"
#include "windows/prompt_service.h"

QString QtFileFilter(const QString& programFilter) {
  const QStringList parts = programFilter.split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return filters.join(QStringLiteral(";;"));
}

QString WithDefaultExtension(const QString& name, const QString& defaultExt) {
  if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
  return name + defaultExt;
}

void AskSaveFileName(QWidget* parent, const QString& title, const QString& filter, const QString& defaultExt,
                     std::function<void(const QString& name)> answer) {
  QPointer<QWidget> owner(parent);
  PromptService::Instance().AskFileName(
      FileDialogRequest{true, title, QtFileFilter(filter), {}, parent},
      [owner, parent, title, filter, defaultExt, answer](const QString& chosen) {
        if (!owner && parent) return;
        const QString name = WithDefaultExtension(chosen, defaultExt);
        if (name.isEmpty() || !QFileInfo::exists(name)) return answer(name);
        PromptService::Instance().Ask(
            PromptRequest{PromptKind::Warning, QObject::tr("The file already exists!\r\nOverwrite?"), pb_Yes | pb_Cancel, parent},
            [owner, parent, title, filter, defaultExt, answer, name](int button) {
              if (!owner && parent) return;
              if (button == pb_Yes) return answer(name);
              AskSaveFileName(parent, title, filter, defaultExt, answer);
            });
      });
}

void AskLoadFileName(QWidget* parent, const QString& title, const QString& filter,
                     std::function<void(const QString& name)> answer) {
  QPointer<QWidget> owner(parent);
  PromptService::Instance().AskFileName(FileDialogRequest{false, title, QtFileFilter(filter), {}, parent},
                                        [owner, parent, answer](const QString& name) {
                                          if (!owner && parent) return;
                                          answer(name);
                                        });
}

void TellIfSaveFailed(QWidget* parent, int code) {
  if (code == FileResult::Ok) return;
  PromptService::Instance().Tell(PromptKind::Error,
                                 QString::fromStdString(Format("The file could not be saved! (%d)", {code})) + "\r\n" +
                                     QString::fromStdString(FileResultText(code)),
                                 parent);
}
