/*
 * Finds one instrument at one polling address through a LineSession and hands it to a command. Run
 * installs the network handlers and starts a detect of that single address. When the detect ends,
 * the instrument's texts are read. When that read ends, `ready` runs on the loop with the maker's
 * object. From then on, the command calls RunBatch, whose FDone callback fires once when the batch
 * ends. Finish waits until the instrument has left remote mode before it ends the loop.
 */
#include "instrument_session.h"

#include "core/format.h"
#include "devices/factory_name_and_id.h"

#include <cstdlib>
#include <fstream>

InstrumentSession::InstrumentSession(const LineOptions& options, int address) : Session(options), FAddress(address) {}

int InstrumentSession::Run(std::function<void(THART_QorGeneric&, TDev_HartGeneric&)> ready) {
  InstallDevIdentNameLookup();  // files name the manufacturer and the instrument type
  // If the port cannot be opened, Run returns 1 before any handler is installed; Open has already
  // printed why.
  if (!Session.Open()) return 1;
  THARTNetwork& net = Session.Network;
  net.OnErrorByDeviceDetect = [this](THARTNetwork&, int, const std::string& error, bool processEnd) {
    if (processEnd) Finish(1, error);
  };
  net.OnEndOfDetect = [this, ready](THARTNetwork& sender, int count) {
    // A count of zero means nothing supported answered at FAddress, so the command fails with
    // status 1.
    if (count == 0) {
      Finish(1, Format("No supported instrument answers at polling address %d.", {FAddress}));
      return;
    }
    // The tag, descriptor, message and date go into the files' instrument block.
    Session.Loop.Post([&sender] { sender.GetTagsMessage(); });
  };
  net.OnDevicesBatchCMDError = [](THARTNetwork&, const std::string&, int, int& mode) {
    // Any other mode becomes Next, so a text command that fails is skipped and the read carries
    // on. An immediate end is left as it is.
    if (mode != rt_errMode_immediately_end_process) mode = rt_errMode_Next;  // leave the texts empty
  };
  net.OnDevicesBatchCMDEnd = [this, ready](THARTNetwork& sender, bool) {
    Session.Loop.Post([this, &sender, ready] {
      // The cast yields null when the device at index 0 is not a THART_QorGeneric. The command
      // then ends with status 1.
      auto* maker = dynamic_cast<THART_QorGeneric*>(sender.GetDevice(0));
      if (!maker) {
        Finish(1, "The instrument is not one of the maker's models; its data cannot be read or written here.");
        return;
      }
      ready(*maker, *sender.GetDevice_(0));
    });
  };
  net.OnDeviceErrorPrgCalWF = [this](THARTNetwork& sender, int index, TRetryErrorMode& mode, TSystemStatus) {
    ++FRefused;
    // Response code 7: in write-protect mode (locked, and the password missing or wrong).
    if (const THART_Generic* device = sender.GetDevice(index); device && device->GetHARTErrorStatus().ResponsesCMD == 7)
      FWriteProtected = true;
    // Next keeps the batch going past the refused item; the item is only counted.
    mode = rt_errMode_Next;
  };
  net.OnOneDeviceCMDError = [this](THARTNetwork&, const std::string& text, TRetryErrorMode&, int) {
    // Only the batch's first error text is kept; RunBatch clears it.
    if (FRunError.empty()) FRunError = text;
  };
  net.OnOneDeviceCMDEnd = [this](THARTNetwork&, bool withError) {
    // With no RunBatch pending, the end event is ignored. FDone is moved out and cleared before
    // the post, so a second end cannot call `done` twice, and `done` may start a new batch.
    if (!FDone) return;
    auto done = std::move(FDone);
    FDone = nullptr;
    const bool ok = !withError && FRunError.empty();
    if (withError && !FRunError.empty()) std::fprintf(stderr, "hartctl: %s\n", OneLine(FRunError).c_str());
    Session.Loop.Post([done, ok] { done(ok); });
  };
  // The first and last address are both FAddress, so exactly one address is scanned.
  net.SpecialDetect(1, true, FAddress, FAddress);
  if (!net.DetectingIsProgress()) Finish(1, "The scan could not start.");
  return Session.Run();
}

void InstrumentSession::RunBatch(TSystemStatus status, std::function<void(bool)> done) {
  // The counters are reset for each batch, so RefusedAnswers and RefusedAsWriteProtected describe
  // only this batch.
  FRefused = 0;
  FWriteProtected = false;
  FRunError.clear();
  FDone = std::move(done);
  if (!Session.Network.StartSingleBatchCommandList(0, status)) {
    // FDone is cleared so that no later end event calls a batch that never started.
    FDone = nullptr;
    Finish(1, "The instrument could not be asked (the line is busy or there is nothing to send).");
  }
}

void InstrumentSession::Finish(int code, const std::string& error) {
  // A run's exit from remote mode may still be on the line: the instrument leaves it first.
  if (Session.Network.ExitRemoteInProgress()) {
    // A one-shot 20 ms timer retries until the exit from remote mode is over; code and error are
    // captured by value.
    Session.Loop.StartTimer(20, false, [this, code, error] { Finish(code, error); });
    return;
  }
  Session.Fail(error, code);
}

bool ReadDevicePassword(const std::string& passwordFile, std::uint16_t& password, std::string& error) {
  std::string text;
  if (!passwordFile.empty()) {
    std::ifstream in(passwordFile);
    if (!in || !std::getline(in, text)) {
      error = "The password file " + passwordFile + " cannot be read.";
      return false;
    }
  } else if (const char* env = std::getenv("HARTCTL_PASSWORD")) {
    text = env;
  } else {
    error = "The instrument is locked by a password: give it with --password-file FILE or the HARTCTL_PASSWORD "
            "variable.";
    return false;
  }
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Example: "0042" gives 42, while "12a" stops `end` at 'a' and is refused. Empty text is refused
  // explicitly, because strtol would leave `end` at the terminator.
  if (text.empty() || *end || value < 0 || value > 9999) {
    error = "The password must be a number from 0 to 9999.";
    return false;
  }
  password = static_cast<std::uint16_t>(value);
  return true;
}
