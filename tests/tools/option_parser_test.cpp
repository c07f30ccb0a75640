// The command line every tool command parses through.
#include "option_parser.h"

#include <gtest/gtest.h>

namespace {

// Fields the parser fills; their starting values are what help shows as defaults, unless a default
// text is given.
struct Line {
  std::string port;
  int count = -1;
  int gap = 800;
  bool log = false;
  std::vector<std::string> faults;
};

// Binds a positional PORT, two bounded numbers, a flag and a repeated option to the fields of l;
// Parse writes into l, so l must outlive the parser.
OptionParser Declared(Line& l) {
  OptionParser p;
  p.Positional("PORT", l.port, "the port");
  // The last argument replaces the value shown as the default in help, giving 'default: until
  // stopped' instead of -1.
  p.Number("--count", "K", 1, 1000, l.count, "turns", "default: until stopped");
  p.Number("--gap", "MS", 1, 60000, l.gap, "gap time");
  p.Flag("--log", l.log, "log");
  p.Repeated("--fault", "FAULT", l.faults, "a fault");
  return p;
}

// Options and the positional may come in any order; only the first '=' splits, so '--fault=b=c'
// gives 'b=c'.
TEST(OptionParser, TakesValuesAfterABlankOrAnEqualsSign) {
  Line l;
  OptionParser p = Declared(l);
  ASSERT_EQ(OptionParser::TResult::Ok,
            p.Parse({"--count=3", "demo", "--gap", "50", "--log", "--fault", "a", "--fault=b=c"}));
  EXPECT_EQ("demo", l.port);
  EXPECT_EQ(3, l.count);
  EXPECT_EQ(50, l.gap);
  EXPECT_TRUE(l.log);
  EXPECT_EQ((std::vector<std::string>{"a", "b=c"}), l.faults);
  EXPECT_TRUE(p.Given("--gap"));
  EXPECT_FALSE(p.Given("--nothing"));
}

TEST(OptionParser, RefusesWhatItCannotTakeAndSaysWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"demo", "--count", "0"}, "--count needs a whole number from 1 to 1000, not \"0\"."},
      {{"demo", "--count=1001"}, "--count needs a whole number from 1 to 1000, not \"1001\"."},
      {{"demo", "--count", "3x"}, "--count needs a whole number from 1 to 1000, not \"3x\"."},
      {{"demo", "--count", " 3"}, "--count needs a whole number from 1 to 1000, not \" 3\"."},
      {{"demo", "--count=99999999999999999999"},
       "--count needs a whole number from 1 to 1000, not \"99999999999999999999\"."},
      {{"demo", "--count="}, "--count needs a whole number from 1 to 1000, not \"\"."},
      {{"demo", "--count"}, "--count needs a value (--count K)."},
      {{"demo", "--gap", "5", "--gap", "6"}, "--gap is given more than once; give it once."},
      {{"demo", "--log", "--log"}, "--log is given more than once; give it once."},
      {{"demo", "--log=yes"}, "--log takes no value."},
      {{"demo", "--colour"}, "Unknown option --colour."},
      {{"demo", "extra"}, "Unexpected argument \"extra\"."},
      {{"--log"}, "No PORT given."},
  };
  // A fresh Line and parser for each case keep one case's values and given marks out of the next.
  for (const Case& c : cases) {
    Line l;
    OptionParser p = Declared(l);
    EXPECT_EQ(OptionParser::TResult::Error, p.Parse(c.args)) << c.error;
    EXPECT_EQ(c.error, p.Error());
  }
}

TEST(OptionParser, HelpShowsRangesAndDefaults) {
  Line l;
  OptionParser p = Declared(l);
  EXPECT_EQ(OptionParser::TResult::Help, p.Parse({"demo", "--help"}));
  // The synopsis follows declaration order and marks the repeated option with '...'.
  EXPECT_EQ("PORT [--count K] [--gap MS] [--log] [--fault FAULT]...", p.Synopsis());
  const std::string help = p.Help();
  EXPECT_NE(std::string::npos, help.find("--count K         turns (1 to 1000, default: until stopped)\n")) << help;
  // Without a default text, help prints the field's value from before parsing, here 800.
  EXPECT_NE(std::string::npos, help.find("--gap MS          gap time (1 to 60000, default 800)\n")) << help;
  EXPECT_NE(std::string::npos, help.find("a fault (may be given several times)")) << help;
  // After "--" everything is an argument, even what looks like an option.
  Line m;
  OptionParser q = Declared(m);
  // '--' ends option parsing, so '-weird-port' is taken as PORT.
  EXPECT_EQ(OptionParser::TResult::Ok, q.Parse({"--", "-weird-port"}));
  EXPECT_EQ("-weird-port", m.port);
}

}  // namespace
