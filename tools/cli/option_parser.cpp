/*
 * Declarations store, for each option, a Take callback bound to the caller's variable, and for
 * each positional a pointer to its string. Parse walks the arguments once: each goes to the next
 * positional slot in declaration order, or to the option named before any '='. It stops at the
 * first fault, with error_ set through Fail. Synopsis and Help render the same declarations, so
 * their texts follow what Parse accepts. Every variable passed to a declaration is written during
 * Parse, so it must still exist then.
 */
#include "option_parser.h"

#include "core/format.h"

#include <cerrno>
#include <cstdlib>

// The first character must be '-' or a digit, so " 5" and "+5", which strtol would accept, are
// refused. A lone "-" passes this test, but strtol leaves end on the '-', so *end refuses it
// below.
bool ParseNumber(const std::string& text, int low, int high, int& out) {
  if (text.empty() || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) return false;
  char* end = nullptr;
  // errno is reset because strtol sets ERANGE only on overflow and leaves errno alone otherwise,
  // so a stale ERANGE from earlier code would refuse a good number.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Trailing text such as "12ms" leaves *end nonzero. The range is tested on the long before the
  // cast, so the int written is always within low..high. On any refusal out is left untouched, so
  // a declared default survives.
  if (*end || errno == ERANGE || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

void OptionParser::Positional(const std::string& name, std::string& out, const std::string& help, bool required) {
  arguments_.push_back(Argument{name, help, required, &out});
}

void OptionParser::Flag(const std::string& name, bool& out, const std::string& help) {
  options_.push_back(Option{name, "", help, false, 0, [&out](const std::string&) {
                              out = true;
                              return true;
                            }});
}

void OptionParser::Number(const std::string& name, const std::string& meta, int low, int high, int& out,
                          const std::string& help, const std::string& defaultText) {
  // Example: help "polling address", 0 to 63 and defaultText "required" give "polling address (0
  // to 63, required)". With no defaultText and out 5 they give "polling address (0 to 63, default
  // 5)". With out -1, which is below low, no default is shown.
  std::string text = help + Format(" (%d to %d", {low, high});
  if (!defaultText.empty())
    text += ", " + defaultText;
  else if (out >= low)
    text += Format(", default %d", {out});
  text += ")";
  // The lambda captures this so that a refused value reaches this parser's error_ through Fail,
  // naming both the option and the text that was given.
  options_.push_back(Option{name, meta, text, false, 0, [this, name, low, high, &out](const std::string& value) {
                              if (ParseNumber(value, low, high, out)) return true;
                              return Fail(Format("%s needs a whole number from %d to %d, not \"%s\".",
                                                 {name, low, high, value}));
                            }});
}

void OptionParser::Text(const std::string& name, const std::string& meta, std::string& out, const std::string& help) {
  options_.push_back(Option{name, meta, help, false, 0, [&out](const std::string& value) {
                              out = value;
                              return true;
                            }});
}

void OptionParser::Repeated(const std::string& name, const std::string& meta, std::vector<std::string>& out,
                            const std::string& help) {
  // The true marks the option as repeatable, so Parse lets it appear several times and each value
  // is appended in command line order.
  options_.push_back(Option{name, meta, help + " (may be given several times)", true, 0,
                            [&out](const std::string& value) {
                              out.push_back(value);
                              return true;
                            }});
}

// A linear search in declaration order; if two options share a name, the first declared wins, here
// and in Given.
OptionParser::Option* OptionParser::Find(const std::string& name) {
  for (Option& option : options_)
    if (option.Name == name) return &option;
  return nullptr;
}

bool OptionParser::Fail(const std::string& text) {
  error_ = text;
  return false;
}

bool OptionParser::Given(const std::string& name) const {
  for (const Option& option : options_)
    if (option.Name == name) return option.Given > 0;
  return false;
}

OptionParser::TResult OptionParser::Parse(const std::vector<std::string>& args) {
  error_.clear();
  std::size_t nextArgument = 0;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // --help and -h end parsing at once, even when later arguments would be faults; after "--"
    // they are plain positional text.
    if (!optionsEnded && (arg == "--help" || arg == "-h")) return TResult::Help;
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" is positional, as is anything not starting with '-' and every argument after
    // "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      if (nextArgument >= arguments_.size()) {
        Fail("Unexpected argument \"" + arg + "\".");
        return TResult::Error;
      }
      *arguments_[nextArgument++].Out = arg;
      continue;
    }
    // "--count=5" splits into name "--count" and value "5"; without '=', npos makes substr take
    // the whole argument as the name.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    Option* option = Find(name);
    if (!option) {
      Fail("Unknown option " + name + ".");
      return TResult::Error;
    }
    // This runs before the value is read, so "--gap 1 --gap 2" stops at the second --gap.
    if (option->Given > 0 && !option->Repeatable) {
      Fail(name + " is given more than once; give it once.");
      return TResult::Error;
    }
    std::string value;
    if (option->Meta.empty()) {
      if (equals != std::string::npos) {
        Fail(name + " takes no value.");
        return TResult::Error;
      }
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      Fail(name + " needs a value (" + name + " " + option->Meta + ").");
      return TResult::Error;
    }
    // Given is counted before Take runs, so a refused value still counts as given.
    ++option->Given;
    if (!option->Take(value)) return TResult::Error;
  }
  // Positional slots not reached are checked in order, and the first required one is reported.
  // Optional slots left empty keep whatever their variable held.
  for (std::size_t a = nextArgument; a < arguments_.size(); ++a)
    if (arguments_[a].Required) {
      Fail("No " + arguments_[a].Name + " given.");
      return TResult::Error;
    }
  return TResult::Ok;
}

// Example: a required PORT, an option --address N and a repeatable --data HEX give "PORT
// [--address N] [--data HEX]...".
std::string OptionParser::Synopsis() const {
  std::string text;
  for (const Argument& argument : arguments_) {
    if (!text.empty()) text += ' ';
    text += argument.Required ? argument.Name : "[" + argument.Name + "]";
  }
  for (const Option& option : options_) {
    if (!text.empty()) text += ' ';
    text += "[" + option.Name + (option.Meta.empty() ? "" : " " + option.Meta) + "]";
    if (option.Repeatable) text += "...";
  }
  return text;
}

std::string OptionParser::Help() const {
  constexpr std::size_t kColumn = 18;
  std::string text;
  auto line = [&](const std::string& head, const std::string& help) {
    text += "  " + head;
    // A head of up to 16 characters is padded to column 18, so its help starts at column 20 after
    // the two-space indent. For example "--gap MS" (8 characters) gets 10 spaces. A longer head
    // ends the line, and its help starts on the next line after 20 spaces.
    text += head.size() + 1 < kColumn ? std::string(kColumn - head.size(), ' ') : std::string("\n") + std::string(kColumn + 2, ' ');
    text += help + "\n";
  };
  for (const Argument& argument : arguments_) line(argument.Name, argument.Help);
  for (const Option& option : options_) line(option.Name + (option.Meta.empty() ? "" : " " + option.Meta), option.Help);
  return text;
}
