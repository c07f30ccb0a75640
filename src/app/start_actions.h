#pragma once
// What the command line asks of the start network once its scan and the tag read after it are
// done: --poll checks every usable row and polls them (their measured-value windows open);
// --record FOLDER opens the trend window of every usable row, polls, and records each into
// FOLDER/<tag>_<date>.csv. A long unattended recording can so be started from a desktop entry or
// a session script, and ended by logging out (SIGTERM ends the program cleanly).
#include <QString>

class NodeListForm;

void RunAfterScan(NodeListForm& form, bool poll, const QString& recordFolder);
