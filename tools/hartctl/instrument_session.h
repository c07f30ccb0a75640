#pragma once
// One maker's instrument on a line, for the commands that read and write its data: finds the
// instrument at a polling address, runs the instrument object's batches one after the other,
// counts the answers it refused, and ends the command only after the instrument has left remote
// mode.
#include "line_session.h"

#include "devices/hart_qor_generic.h"

#include <functional>
#include <string>

class InstrumentSession {
public:
  InstrumentSession(const LineOptions& options, int address);

  // Opens the port, finds the instrument and reads its texts; `ready` then runs on the loop with the maker's
  // instrument object and its descriptor. The command's exit status.
  int Run(std::function<void(THART_QorGeneric& maker, TDev_HartGeneric& descriptor)> ready);
  // Runs the batch the instrument object holds; `done(ok)` when it has ended, ok when it ended
  // without error. Refused items are skipped and counted (RefusedAnswers), the run goes on.
  void RunBatch(TSystemStatus status, std::function<void(bool ok)> done);
  int RefusedAnswers() const { return FRefused; }
  // A refusal of the last batch said the instrument is write protected.
  bool RefusedAsWriteProtected() const { return FWriteProtected; }
  // Ends the command (after remote mode has been left), printing `error` when given.
  void Finish(int code, const std::string& error = "");

  LineSession Session;

private:
  int FAddress;
  int FRefused = 0;
  bool FWriteProtected = false;
  std::string FRunError;
  std::function<void(bool)> FDone;
};

// The device password for a locked instrument: the first line of `passwordFile`, else the
// HARTCTL_PASSWORD variable. False (with the reason in `error`) when neither gives one or it is
// not a number from 0 to 9999.
bool ReadDevicePassword(const std::string& passwordFile, std::uint16_t& password, std::string& error);
