#pragma once
// The command line of one hartctl command: its positional arguments and options, declared with
// the variables they fill, their ranges and their help texts. Every command parses through it,
// so all of them take "--opt value" and "--opt=value" alike, check numbers against the same
// ranges that their help shows, and refuse an option given twice unless it is declared as
// repeatable.
#include <functional>
#include <string>
#include <vector>

class OptionParser {
public:
  enum class TResult { Ok, Help, Error };

  // A positional argument, filled in the order of declaration.
  void Positional(const std::string& name, std::string& out, const std::string& help, bool required = true);
  // --name without a value.
  void Flag(const std::string& name, bool& out, const std::string& help);
  // --name N with N from low to high. The help shows the range and the default: `defaultText`,
  // or else the value `out` holds now (none when it is below `low`).
  void Number(const std::string& name, const std::string& meta, int low, int high, int& out, const std::string& help,
              const std::string& defaultText = "");
  // --name TEXT.
  void Text(const std::string& name, const std::string& meta, std::string& out, const std::string& help);
  // --name TEXT, as often as wanted; every value is appended to `out`.
  void Repeated(const std::string& name, const std::string& meta, std::vector<std::string>& out,
                const std::string& help);

  // Parses the arguments that follow the command name. Help: --help or -h was given. Error:
  // Error() says what is wrong, in words the user can act on.
  TResult Parse(const std::vector<std::string>& args);
  const std::string& Error() const { return error_; }
  // Whether an option (e.g. "--count") was given on the command line.
  bool Given(const std::string& name) const;

  // "PORT [--from A] [--to B] [--log]": the positional arguments and options, as in a synopsis.
  std::string Synopsis() const;
  // One line (or more) per argument and option with its help, range and default.
  std::string Help() const;

private:
  struct Option {
    std::string Name;
    std::string Meta;  // empty for a flag
    std::string Help;
    bool Repeatable = false;
    int Given = 0;
    // Takes the value (empty for a flag); false with error_ set when it is not acceptable.
    std::function<bool(const std::string& value)> Take;
  };
  struct Argument {
    std::string Name;
    std::string Help;
    bool Required;
    std::string* Out;
  };

  Option* Find(const std::string& name);
  bool Fail(const std::string& text);

  std::vector<Option> options_;
  std::vector<Argument> arguments_;
  std::string error_;
};

// Reads a whole decimal number from `text` within low..high.
bool ParseNumber(const std::string& text, int low, int high, int& out);
