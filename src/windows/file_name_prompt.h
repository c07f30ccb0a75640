#pragma once
// The save and open questions of the table and parameter windows: the program's filter form
// ("Text|*.txt|Any file|*.*") shown as Qt's, a default extension for a name typed without one,
// and for a save the overwrite question ("Cancel" asks for another name). The answer is the file
// name, or empty when the user cancelled.
#include <QString>

#include <functional>

class QWidget;

// "Name|*.a|Other|*.b;*.c" as Qt's "Name (*.a);;Other (*.b *.c)".
QString QtFileFilter(const QString& programFilter);
// `name` with `defaultExt` (".par") appended when it has no extension.
QString WithDefaultExtension(const QString& name, const QString& defaultExt);

void AskSaveFileName(QWidget* parent, const QString& title, const QString& filter, const QString& defaultExt,
                     std::function<void(const QString& name)> answer);
// Tells the user that a save failed and why (nothing for result code 0); the savers write
// atomically, so the file that was there is kept.
void TellIfSaveFailed(QWidget* parent, int code);

void AskLoadFileName(QWidget* parent, const QString& title, const QString& filter,
                     std::function<void(const QString& name)> answer);
