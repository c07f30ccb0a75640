/*
 * Holds the file filters that the parameter load and save questions offer, and reports how a save
 * ended through the shared prompt service.
 */
#include "windows/parameter_file_prompts.h"

#include <QObject>

#include "core/format.h"
#include "data/files/file_result_codes.h"
#include "windows/prompt_service.h"

// Entries alternate a description and its patterns, split by "|"; the load filter also has a
// combined entry and a catch-all, while the save filter offers only the three named forms.
const char* const kParameterLoadFilter =
    "Parameters list file|*.par|Parameters text list file|*.txt|*.csv file|*.csv|All supported file|*.par;*.txt;*.csv|Any "
    "file|*.*";
const char* const kParameterSaveFilter = "Parameters list file|*.par|Parameters text list file|*.txt|*.csv file|*.csv";

// Any code other than FileResult::Ok counts as a failure. Both messages show `written`, so a
// failed save still tells how many items were saved.
void TellParameterSaveResult(QWidget* parent, int written, int code) {
  if (code != FileResult::Ok)
    PromptService::Instance().Tell(PromptKind::Error,
                                   QString::fromStdString(Format("Error while save parameters! (Saved num: %0.2d)", {written})) +
                                       "\r\n" + QString::fromStdString(FileResultText(code)),
                                   parent);
  else
    PromptService::Instance().Tell(
        PromptKind::Information,
        QString::fromStdString(Format("The parameters saved successfully done! (Saved num: %0.2d)", {written})), parent);
}
