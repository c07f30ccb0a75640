#pragma once
// The hartctl commands that move an instrument's data between the instrument and files:
// params (list, save, load), table (save, load) and echomap (save).
#include "instrument_session.h"

#include "data/files/save_and_loader.h"
#include "data/parameters/parameter_holder.h"

#include <string>

struct FileCommandOptions {
  LineOptions Line;
  int Address = -1;
  bool List = false;
  std::string Save;          // file to save to
  std::string Load;          // file to load from
  bool Crc = false;          // saves carry a checksum
  std::string PasswordFile;  // the device password, for a locked instrument
};

bool IsFileCommand(const std::string& command);
// Parses the command line of a file command and runs it; the process exit status.
int RunFileCommand(int argc, char** argv);

int RunParams(const FileCommandOptions& options);
int RunTable(const FileCommandOptions& options);
int RunEchomap(const FileCommandOptions& options);

// Reading every parameter of the instrument's list into the descriptor's parameter list.
class ParameterReader {
public:
  explicit ParameterReader(InstrumentSession& session) : FSession(session) {}
  // Reads them; `done()` when the list holds the instrument's values (the items the instrument
  // answered are marked for transfer, the others are not).
  void Read(THART_QorGeneric& maker, TParameterHolder& list, std::function<void()> done);
  // The item was answered by the instrument.
  static bool Answered(const TParameterItem& item) { return item.CheckedForDownloadUpload(); }

private:
  InstrumentSession& FSession;
};

// A device's locked state asks for its password before anything is written; false (after the
// session was ended with the reason) when none can be had.
bool ProvidePasswordWhenLocked(InstrumentSession& session, THART_QorGeneric& maker, const FileCommandOptions& options);
// Why writes of the last batch were refused, for the user: the password, or how many of `writes`.
std::string RefusedWritesText(const InstrumentSession& session, const FileCommandOptions& options, int writes);
// Saves with `saver` (form by extension), prints "saved=N file=NAME" and ends the command.
void SaveAndFinish(InstrumentSession& session, TSaveAndLoader& saver, const std::string& file);
// A loader's refusal of a file that names another kind of instrument, and of a file that failed
// its own checks (a file without a checksum is taken).
void RefuseForeignOrDamagedFiles(TSaveAndLoader& loader);
// Ctrl+C or SIGTERM while the file is read stops the load (result Stopped); the session then ends
// as the signal says, and nothing is written.
void StopLoadOnSignal(TSaveAndLoader& loader, InstrumentSession& session);
// Why the loader refused its file: its problem with the file's line and text (and to correct it),
// or its result's text.
std::string LoadRefusalReason(const TSaveAndLoader& loader);
// The same, and that nothing was written.
std::string LoadRefusal(const TSaveAndLoader& loader);
