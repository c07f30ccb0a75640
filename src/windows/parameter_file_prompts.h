#pragma once
// What the parameter tables say around parameter files: the file filters of the load and save
// questions and the result of a save.
#include <QString>

class QWidget;

extern const char* const kParameterLoadFilter;
extern const char* const kParameterSaveFilter;

// "The parameters saved successfully done! ..." or, for a failed save, the error and its reason.
void TellParameterSaveResult(QWidget* parent, int written, int code);
