/*
 * Parses the command lines of params, table and echomap by hand, without OptionParser. Before the
 * line is opened it checks a file to load, or a password file, and then hands the options to the
 * command's run. The helpers below serve those runs. ParameterReader fills a parameter list from
 * the instrument, and ProvidePasswordWhenLocked and RefusedWritesText handle write protection. The
 * load and save helpers turn loader results into a session's end, with a message and a status.
 * Help exits with 0, a command line fault with 2, and a refused file or password with 1.
 */
#include "file_commands.h"

#include "core/format.h"
#include "data/files/parameter_save_and_loader.h"
#include "data/files/vmt_save_and_loader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace {

const char kFileUsage[] =
    "Usage:\n"
    "  hartctl params PORT --address N (--list | --save FILE [--crc] | --load FILE) [options]\n"
    "  hartctl table PORT --address N (--save FILE [--crc] | --load FILE) [options]\n"
    "  hartctl echomap PORT --address N --save FILE [--crc] [options]\n"
    "The file's form follows its extension (params: .par .xml .csv .txt; table: .lin .xml .csv;\n"
    "echomap: .map .xml .csv). A locked instrument's password comes from --password-file F or\n"
    "the HARTCTL_PASSWORD variable.\n"
    "--load takes a file whole or not at all: a file larger than 10 MB, a value that is not one of\n"
    "its kind (not a number, a fraction for a whole number, a line cut off) or that the instrument\n"
    "refuses stops it with the file's line and text, exit status 1, and nothing is written.\n"
    "Options: --timeout MS, --gap MS, --log (as for scan and poll).\n";

// The whole text must be a decimal number within low..high; empty text is refused, and out changes
// only on success.
bool Number(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!*text || *end || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

// argv[1] is the command name and the options follow it. For --help it returns false with an empty
// error, which RunFileCommand treats as a request for the usage text.
bool Parse(int argc, char** argv, std::string& command, FileCommandOptions& o, std::string& error) {
  command = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    const auto number = [&](int low, int high, int& out) {
      // A missing value and an out-of-range value get the same message; i advances only when a
      // value exists.
      if (hasValue && Number(argv[++i], low, high, out)) return true;
      error = Format("%s needs a number from %d to %d.", {arg, low, high});
      return false;
    };
    const auto text = [&](std::string& out) {
      // With no value after it, out keeps what it held, so "--save" as the last argument, with no
      // earlier --save, is refused.
      if (hasValue) out = argv[++i];
      if (!out.empty()) return true;
      error = arg + " needs a file name.";
      return false;
    };
    bool ok = true;
    if (arg == "--help" || arg == "-h") {
      error.clear();
      return false;
    }
    if (arg == "--address") ok = number(0, 63, o.Address);
    else if (arg == "--timeout") ok = number(1, 60000, o.Line.WaitTimeout);
    else if (arg == "--gap") ok = number(0, 60000, o.Line.GapTime);
    else if (arg == "--log") o.Line.Log = true;
    else if (arg == "--list" && command == "params") o.List = true;
    else if (arg == "--save") ok = text(o.Save);
    else if (arg == "--load" && command != "echomap") ok = text(o.Load);
    else if (arg == "--crc") o.Crc = true;
    else if (arg == "--password-file") ok = text(o.PasswordFile);
    else if (!arg.empty() && arg[0] == '-') {
      error = "Unknown option " + arg + " for " + command + ".";
      // The first argument that is not an option is the port; a second one is refused.
      return false;
    } else if (o.Line.Port.empty()) o.Line.Port = arg;
    else {
      error = "Unexpected argument " + arg + ".";
      return false;
    }
    if (!ok) return false;
  }
  if (o.Line.Port.empty()) error = "No port given.";
  else if (o.Address < 0) error = command + " needs --address.";
  else if (int(o.List) + int(!o.Save.empty()) + int(!o.Load.empty()) != 1)
    error = command == "echomap" ? "echomap needs --save FILE."
                                 : command + " needs one of " + (command == "params" ? "--list, " : "") +
                                       "--save FILE or --load FILE.";
  return error.empty();
}

// A missing, unreadable or empty file gives false, which RunFileCommand reports as NoFile.
bool FileHasContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in && in.peek() != std::ifstream::traits_type::eof();
}

// The faults a file has of its own (larger than a file to load may be, a field that is not a
// value of its kind, a line cut off, a parameter given twice) need no instrument: they are found
// before the line is opened. The refusal, or "".
std::string OwnFaultsOf(const std::string& command, const std::string& file) {
  // Device-info matching is off and every check failure is let through. So only a bad line or an
  // oversized file is reported here; other codes wait for the load against the instrument.
  const auto prepare = [](TSaveAndLoader& reader) {
    reader.SetMonitoringDeviceInfoIsMatchOn(false);  // the instrument is asked later
    reader.OnLoadedFileCheckFailed = [](TSaveAndLoader&, int, bool& go) { go = true; };
  };
  const auto refusal = [](const TSaveAndLoader& reader) {
    const int code = reader.LastErrorCodeATLoad();
    return code == FileResult::BadLine || code == FileResult::TooLarge ? LoadRefusalReason(reader) : std::string();
  };
  // Every command other than table is checked as a parameter file.
  if (command == "table") {
    TVMTHolder table;
    TVMTSaveAndLoader reader;
    prepare(reader);
    reader.SetSavingVMTHolder(&table);
    reader.LoadFromFile(file);
    return refusal(reader);
  }
  TParameterSaveAndLoader reader;
  prepare(reader);
  reader.LoadFromFile(file);
  return refusal(reader);
}

}  // namespace

bool IsFileCommand(const std::string& command) {
  return command == "params" || command == "table" || command == "echomap";
}

int RunFileCommand(int argc, char** argv) {
  std::string command, error;
  FileCommandOptions options;
  if (!Parse(argc, argv, command, options, error)) {
    if (error.empty()) {
      std::fputs(kFileUsage, stdout);
      return 0;
    }
    std::fprintf(stderr, "hartctl: %s\n\n%s", error.c_str(), kFileUsage);
    return 2;
  }
  // What can be checked without the instrument is checked before the line is opened.
  std::string refusal;
  std::uint16_t password = 0;
  // A file to load is checked first. With nothing to load, the password file is read only to
  // report its faults early; the value read is not used afterwards.
  if (!options.Load.empty() && !FileHasContent(options.Load))
    refusal = "Loading " + options.Load + " failed: " + FileResultText(FileResult::NoFile);
  else if (!options.Load.empty())
    refusal = OwnFaultsOf(command, options.Load);
  else if (!options.PasswordFile.empty())
    ReadDevicePassword(options.PasswordFile, password, refusal);
  if (!refusal.empty()) {
    std::fprintf(stderr, "hartctl: %s Nothing was written.\n", refusal.c_str());
    return 1;
  }
  if (command == "params") return RunParams(options);
  if (command == "table") return RunTable(options);
  // Every command other than params and table runs as echomap.
  return RunEchomap(options);
}

// Before the batch, every used parameter with an ID in range is set to NaN and marked checked, so
// the batch reads just those. Afterwards the values are copied into the list, and those items are
// marked for upload. done runs only when the batch succeeds.
void ParameterReader::Read(THART_QorGeneric& maker, TParameterHolder& list, std::function<void()> done) {
  // A value the instrument did not give stays NaN: that is how a parameter it lacks shows.
  TParameterItems& items = list.Parameters();
  maker.ClearParamTableChecked();
  for (int i = 0; i < items.Count(); ++i) {
    const int n = items[i].ParameterNumberID();
    items[i].SetCheckedForDownloadUpload(false);
    // Items that are unused or whose ID lies outside 0..kParamCount-1 are skipped and stay
    // unmarked.
    if (!items[i].Used() || n < 0 || n >= THART_QorGeneric::kParamCount) continue;
    maker.SetParam(n, std::numeric_limits<float>::quiet_NaN());
    maker.SetParamChecked(n, true);
  }
  maker.PrepareParamReadBatch();
  FSession.RunBatch(sys_stat_GETParams, [this, &maker, &items, done](bool ok) {
    if (!ok) {
      FSession.Finish(1, "Reading the parameters failed.");
      return;
    }
    for (int i = 0; i < items.Count(); ++i) {
      TParameterItem& item = items[i];
      const int n = item.ParameterNumberID();
      if (!item.Used() || n < 0 || n >= THART_QorGeneric::kParamCount) continue;
      const float value = maker.GetParam(n).Value;
      if (std::isnan(value)) continue;
      // The list shows what the instrument holds, even a value its limits would refuse.
      if (item.ValueType() == t_pvalue_string4) {
        item.SetValueATDigit(9999, value);
      } else if (!item.SetValue(value)) {
        const bool minCheck = item.MinValueCheck(), maxCheck = item.MaxValueCheck();
        item.SetMinValueCheck(false);
        item.SetMaxValueCheck(false);
        item.SetValue(value);
        item.SetMinValueCheck(minCheck);
        item.SetMaxValueCheck(maxCheck);
      }
      item.ValueChangeOK();
      item.SetCheckedForDownloadUpload(true);
    }
    // The checked flags are cleared so that a later batch does not inherit this selection.
    maker.ClearParamTableChecked();
    done();
  });
}

bool ProvidePasswordWhenLocked(InstrumentSession& session, THART_QorGeneric& maker, const FileCommandOptions& options) {
  // An unlocked instrument needs no password, so the password file is not read at all.
  if (!maker.DeviceIsLocked()) return true;
  std::uint16_t password = 0;
  std::string error;
  if (!ReadDevicePassword(options.PasswordFile, password, error)) {
    session.Finish(1, error + " Nothing was written.");
    return false;
  }
  maker.SetPassword(password);
  return true;
}

std::string RefusedWritesText(const InstrumentSession& session, const FileCommandOptions& options, int writes) {
  // When the refusal is write protection, the text asks for --password-file if none was given;
  // otherwise it says the given password was refused.
  if (session.RefusedAsWriteProtected())
    return options.PasswordFile.empty()
               ? "The instrument is write protected: give its password with --password-file."
               : "The instrument refused the password in " + options.PasswordFile + ": it is still write protected.";
  return Format("The instrument refused %d of the %d writes (its status says why).", {session.RefusedAnswers(), writes});
}

void StopLoadOnSignal(TSaveAndLoader& loader, InstrumentSession& session) {
  // The lambda holds session by reference, so the session must outlive the loading.
  loader.StopRequested = [&session] { return session.Session.StopPending(); };
}

std::string LoadRefusalReason(const TSaveAndLoader& loader) {
  // The advice to correct the file is added only when the problem has a line number above 0.
  return loader.LoadErrorText() + (loader.LoadProblem().Line > 0 ? " Correct it and load the file again." : "");
}

std::string LoadRefusal(const TSaveAndLoader& loader) { return LoadRefusalReason(loader) + " Nothing was written."; }

void RefuseForeignOrDamagedFiles(TSaveAndLoader& loader) {
  // A form without an instrument block (CSV, plain XML) is taken by number; a block that names
  // another kind of instrument is refused.
  loader.OnLoadedDeviceInfoMismatch = [](TSaveAndLoader& sender, const TDeviceIdentData&, const TDeviceIdentData&,
                                         bool& go) { go = !sender.LoadedDeviceInfoPresent(); };
  // A checksum mismatch is let through only when LoadedChecksum() is negative; every other check
  // failure stops the load.
  loader.OnLoadedFileCheckFailed = [](TSaveAndLoader& sender, int code, bool& go) {
    go = code == FileResult::ChecksumMismatch && sender.LoadedChecksum() < 0;
  };
  loader.BaseSettings().SetCRCCheckSumOn(true);
}

void SaveAndFinish(InstrumentSession& session, TSaveAndLoader& saver, const std::string& file) {
  // SaveToFile returns a count; 0 means the save failed, and the error text is added when the
  // saver has one.
  const int saved = saver.SaveToFile(file, true);
  if (saved == 0) {
    const std::string why = saver.LastSaveErrorText().empty() ? "" : " (" + saver.LastSaveErrorText() + ")";
    session.Finish(1, "Saving " + file + " failed: " + FileResultText(saver.LastErrorCodeATSave()) + why);
    return;
  }
  // Prints the count and the path that SaveTargetFor gives for the file and its form, then ends
  // the session with status 0.
  std::printf("saved=%d file=%s\n", saved, saver.SaveTargetFor(file, saver.SaveFormFor(file)).c_str());
  session.Finish(0);
}
