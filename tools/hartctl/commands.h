#pragma once
// The hartctl commands. A command declares its arguments and options on the shared parser (so
// every command takes "--opt=value" as well as "--opt value" and shows its ranges in --help),
// checks what depends on several options, and runs; Run returns the process exit status:
// 0 done, 1 failed (what went wrong is on standard error), 128 + signal when stopped early.
// A new command is one class and one line in Commands() (main.cpp).
#include "line_session.h"
#include "option_parser.h"

#include <memory>
#include <string>
#include <vector>

class HartctlCommand {
public:
  virtual ~HartctlCommand() = default;
  virtual std::string Name() const = 0;
  // What the command does, for --help (a few lines, no trailing line break).
  virtual std::string Summary() const = 0;
  virtual void Declare(OptionParser& parser) = 0;
  // After a successful parse: an error text when the options do not fit together.
  virtual std::string Check(const OptionParser&) const { return {}; }
  virtual int Run() = 0;
};

std::unique_ptr<HartctlCommand> MakeScanCommand();
std::unique_ptr<HartctlCommand> MakePollCommand();
std::unique_ptr<HartctlCommand> MakeRecordCommand();
std::unique_ptr<HartctlCommand> MakeCmdCommand();

struct RecordOptions {
  LineOptions Line;
  int Address = -1;
  std::string Out;
  int Count = -1;    // records to write; -1: until stopped
  int Seconds = -1;  // how long to record; -1: until stopped
};

// Polls one instrument and appends one record per turn to the record file `Out` (created with
// a header, or continued when its header fits), until K records or S seconds, or until stopped.
int RunRecord(const RecordOptions& options);
