#pragma once
// The save and open questions of the table and parameter windows: the program's filter form
// ("Text|*.txt|Any file|*.*") shown as Qt's; the dialog opens in the folder last used for that
// kind of file, proposing a default name (the instrument's tag and the date). On a save the
// selected filter decides the form: a name typed without an extension, or with the extension of
// another of the dialog's filters, gets the selected filter's; then the overwrite question, which
// names the file ("Cancel" asks for another name). The answer is the file name, or empty when
// the user cancelled.
#include <QString>

#include <functional>
#include <string>

class QWidget;

// "Name|*.a|Other|*.b;*.c" as Qt's "Name (*.a);;Other (*.b *.c)".
QString QtFileFilter(const QString& programFilter);
// `name` with `defaultExt` (".par") appended when it has no extension.
QString WithDefaultExtension(const QString& name, const QString& defaultExt);
// `name` as the selected filter wants it (Qt filter forms): `selected`'s extension added to a
// bare name or put in place of the extension of another of `filters`; `defaultExt` when the
// selected filter names no one extension ("All files") and the name has none.
QString WithFilterExtension(const QString& name, const QString& filters, const QString& selected,
                            const QString& defaultExt);
// "<tag>_<today>.<ext>" for the file of an instrument ("LT-101_2026-12-14.par").
QString DefaultFileName(const std::string& tag, const QString& defaultExt);
// The overwrite question, naming the file.
QString OverwriteQuestion(const QString& fileName);

void AskSaveFileName(QWidget* parent, const QString& title, const QString& filter, const QString& defaultExt,
                     std::function<void(const QString& name)> answer, const QString& defaultName = QString());
// Tells the user how a save of `fileName` ended: a failure and why (the savers write atomically,
// so the file that was there is kept), or "Saved <name>" in the window's status bar.
void TellSaveResult(QWidget* parent, int code, const QString& fileName);

void AskLoadFileName(QWidget* parent, const QString& title, const QString& filter,
                     std::function<void(const QString& name)> answer, const QString& defaultName = QString());
