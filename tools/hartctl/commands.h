#pragma once
// The hartctl commands. Each returns the process exit status.
#include "line_session.h"

struct ScanOptions {
  LineOptions Line;
  int From = 0;
  int To = TNodeNetworkSettingsHolder::kDefaultSDEndAddress;
};

struct PollOptions {
  LineOptions Line;
  int Address = -1;
  int Count = -1;  // turns to print; -1: until stopped
};

struct RecordOptions {
  LineOptions Line;
  int Address = -1;
  std::string Out;
  int Count = -1;    // records to write; -1: until stopped
  int Seconds = -1;  // how long to record; -1: until stopped
};

// Detects the instruments of an address range and prints one line per instrument:
// address=N manufacturer=N device_type=N device_id=XXXXXX hart=N tag=TEXT supported=yes|no
int RunScan(const ScanOptions& options);

// Polls one instrument and prints one line per turn:
// pv=VALUE unit=TEXT current=VALUE percent=VALUE
int RunPoll(const PollOptions& options);

// Polls one instrument and appends one record per turn to the record file `Out` (created with
// a header, or continued when its header fits), until K records or S seconds.
int RunRecord(const RecordOptions& options);
