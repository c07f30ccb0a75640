// hartctl: a HART line from the command line.
#include "commands.h"
#include "file_commands.h"
#include "port_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// hartctl record: polls one instrument into a record file.
class RecordCommand : public HartctlCommand {
public:
  std::string Name() const override { return "record"; }
  std::string Summary() const override {
    // CommandHelp prints this text indented six blanks under the command's synopsis.
    return "Polls the instrument at polling address N and appends one record per turn to the record file\n"
           "FILE (as the trend window writes it: header line, then time stamp and values), K records or\n"
           "for S seconds, or until stopped with Ctrl+C. An existing file is continued when its header fits.";
  }
  void Declare(OptionParser& parser) override {
    AddLineOptions(parser, options_.Line);
    parser.Number("--address", "N", 0, THARTNetwork::kMaxPollingAddress, options_.Address, "polling address", "required");
    parser.Text("--out", "FILE", options_.Out, "the record file (required)");
    parser.Number("--count", "K", 1, 1000000, options_.Count, "records to write", "default: until stopped");
    parser.Number("--seconds", "S", 1, 100000000, options_.Seconds, "how long to record", "default: until stopped");
  }
  std::string Check(const OptionParser&) const override {
    // Number bounds start at 0, so an Address of -1 means --address was not given. Count and
    // Seconds are both above 0 only when both were given.
    if (options_.Address < 0 || options_.Out.empty() || (options_.Count > 0 && options_.Seconds > 0))
      return "record needs --address and --out, and takes --count or --seconds, not both.";
    return {};
  }
  int Run() override { return RunRecord(options_); }

private:
  RecordOptions options_;
};

// Every command of hartctl, in the order --help lists them.
std::vector<std::unique_ptr<HartctlCommand>> Commands() {
  std::vector<std::unique_ptr<HartctlCommand>> commands;
  commands.push_back(MakeScanCommand());
  commands.push_back(MakePollCommand());
  // The order of the pushes is the order --help lists the commands.
  commands.push_back(std::make_unique<RecordCommand>());
  commands.push_back(MakeCmdCommand());
  return commands;
}

const char kFooter[] =
    "Options take their value as \"--opt value\" or \"--opt=value\"; each may be given once.\n"
    "Exit status: 0 done, 1 failed or a communication error happened (details on standard error),\n"
    "2 wrong command line, 128 + signal when stopped early (Ctrl+C: 130). A poll without --count\n"
    "ends with Ctrl+C or SIGTERM normally (status 0 unless a turn failed).\n";

// The prefix goes at the start and after every newline, and a newline ends the result. Example:
// "a\nb" with "  " gives "  a\n  b\n".
std::string Indent(const std::string& text, const std::string& prefix) {
  std::string out = prefix;
  for (char c : text) {
    out += c;
    if (c == '\n') out += prefix;
  }
  return out + "\n";
}

std::string CommandHelp(HartctlCommand& command) {
  // A fresh parser that only holds the declarations supplies the synopsis and the option help.
  OptionParser parser;
  command.Declare(parser);
  return "  hartctl " + command.Name() + " " + parser.Synopsis() + "\n" + Indent(command.Summary(), "      ") +
         parser.Help();
}

// The commands about ports and the modem, which parse their own arguments.
const char kPortCommands[] =
    "  hartctl ports [--watch]\n"
    "      Lists the serial ports, the maker's modems among them and the demo line (see --help).\n"
    "  hartctl modem PORT [--set KEY=VALUE]... [--pin-file FILE]\n"
    "      Reads and changes the configuration of the maker's LNK-330 modem (see --help).\n"
    "  hartctl params|table|echomap PORT --address N ...   (see hartctl params --help)\n\n";

std::string Usage(const std::vector<std::unique_ptr<HartctlCommand>>& commands) {
  std::string text = "Usage:\n";
  for (const auto& command : commands) text += CommandHelp(*command) + "\n";
  // The port, modem and file commands are not in `commands`; kPortCommands describes them.
  return text + kPortCommands + kFooter;
}

}  // namespace

int main(int argc, char** argv) {
  auto commands = Commands();
  // argv[1] is the command name; it is empty when none was given.
  const std::string name = argc > 1 ? argv[1] : "";
  // modem and ports receive argv shifted by one, so their argv[0] is the command name; the file
  // commands receive the whole argv. All three are dispatched before help and the command list.
  if (name == "modem") return RunModemCommand(argc - 1, argv + 1);
  if (name == "ports") return RunPortsCommand(argc - 1, argv + 1);
  if (IsFileCommand(name)) return RunFileCommand(argc, argv);
  if (name == "--help" || name == "-h" || name == "help") {
    std::fputs(Usage(commands).c_str(), stdout);
    return 0;
  }
  for (auto& command : commands) {
    if (command->Name() != name) continue;
    OptionParser parser;
    command->Declare(parser);
    // The command's options start after the program name and the command name.
    const OptionParser::TResult result = parser.Parse(std::vector<std::string>(argv + 2, argv + argc));
    if (result == OptionParser::TResult::Help) {
      std::fputs(("Usage:\n" + CommandHelp(*command) + "\n" + kFooter).c_str(), stdout);
      return 0;
    }
    // A parse error takes precedence; Check runs only on a command line that parsed.
    std::string error = result == OptionParser::TResult::Error ? parser.Error() : command->Check(parser);
    if (!error.empty()) {
      std::fprintf(stderr, "hartctl %s: %s\n\nUsage:\n%s\nhartctl %s --help says more.\n", name.c_str(), error.c_str(),
                   ("  hartctl " + name + " " + parser.Synopsis()).c_str(), name.c_str());
      // Status 2 means a wrong command line, as the footer says.
      return 2;
    }
    return command->Run();
  }
  // No command matched: the message and the full usage go to standard error with status 2.
  std::fprintf(stderr, "hartctl: %s\n\n%s", name.empty() ? "No command given." : ("Unknown command " + name + ".").c_str(),
               Usage(commands).c_str());
  return 2;
}
