// hartctl as an engineer meets it, against hartsim on a pseudo-terminal: what it prints, what it
// says when answers fail, how it stops, and its exit status.
#include "child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstdio>
#include <sstream>

namespace {

using TStderr = ChildProcess::TStderr;

// A simulated line on a pseudo-terminal, with hartsim's extra arguments.
struct Sim {
  // hartsim prints the pseudo-terminal path as its first line, so `path` is read from `process` at
  // construction; this relies on `process` being declared before `path`, since members initialize
  // in declaration order.
  explicit Sim(std::vector<std::string> extra = {}) : process(Args(std::move(extra))), path(process.ReadLine()) {}
  // Fixed arguments come first and the extras are appended, so Sim({"--paced"}) runs `hartsim
  // --pty --turnaround 5 --paced`.
  static std::vector<std::string> Args(std::vector<std::string> extra) {
    std::vector<std::string> args{HARTSIM_PATH, "--pty", "--turnaround", "5"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  ChildProcess process;
  std::string path;
};

// Stderr is inherited by default, so ReadAll sees only stdout unless a test passes
// TStderr::ToStdout to catch the error messages too.
ChildProcess Hartctl(std::vector<std::string> args, TStderr err = TStderr::Inherit) {
  args.insert(args.begin(), HARTCTL_PATH);
  return ChildProcess(std::move(args), err);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Lines of `text` that contain `part`.
int CountLines(const std::string& text, const std::string& part) {
  std::istringstream lines(text);
  int n = 0;
  // The bool from Has adds 0 or 1, so a line that holds `part` twice still counts once.
  for (std::string line; std::getline(lines, line);) n += Has(line, part);
  return n;
}

TEST(Hartctl, ScanPrintsEachInstrumentAsIdentifiedThenTheTags) {
  Sim sim;
  ChildProcess ctl = Hartctl({"scan", sim.path, "--to", "8", "--timeout", "300", "--gap=100"});
  const std::string out = ctl.ReadAll();
  EXPECT_EQ(0, ctl.Wait());
  EXPECT_TRUE(Has(out, "address=0 manufacturer=151 device_type=3 device_id=0A1B01 hart=5 supported=yes\n")) << out;
  EXPECT_TRUE(Has(out, "address=1 manufacturer=151 device_type=4 device_id=0A2C02 hart=7 supported=yes\n")) << out;
  EXPECT_TRUE(Has(out, "address=7 manufacturer=38 device_type=6 device_id=26A107 hart=5 supported=no\n")) << out;
  EXPECT_TRUE(Has(out, "address=0 tag=LT-101\n")) << out;
  EXPECT_TRUE(Has(out, "address=1 tag=LT-102\n")) << out;
  // Seven identification lines, one per answering address.
  EXPECT_EQ(7, CountLines(out, " supported=")) << out;
  EXPECT_EQ(6, CountLines(out, " tag=")) << out;  // the supported ones
  // Seven identification lines plus six tag lines make all 13 lines, so a clean scan prints
  // nothing else.
  EXPECT_EQ(13, std::count(out.begin(), out.end(), '\n')) << out;
}

// The demo line paces its requests like a real line: the first-byte wait starts when the
// request has left, so a short timeout gives the right tags (never a blank tag with exit 0).
TEST(Hartctl, AShortTimeoutOnTheDemoLineGivesTheRightTags) {
  // "demo" needs no hartsim; the line runs inside hartctl, and a 100 ms first-byte timeout over
  // addresses 0 to 2 must still give each tag.
  ChildProcess ctl = Hartctl({"scan", "demo", "--timeout", "100", "--to", "2"}, TStderr::ToStdout);
  const std::string out = ctl.ReadAll();
  EXPECT_EQ(0, ctl.Wait()) << out;
  EXPECT_TRUE(Has(out, "address=0 tag=LT-101\n")) << out;
  EXPECT_TRUE(Has(out, "address=1 tag=LT-102\n")) << out;
  EXPECT_TRUE(Has(out, "address=2 tag=LT-201\n")) << out;
}

// Saving stopped by a signal says so and ends as a stopped program does.
TEST(Hartctl, AParameterSaveStoppedBySigtermSaysSo) {
  Sim sim({"--paced"});
  ChildProcess ctl = Hartctl({"params", sim.path, "--address", "0", "--save", "/tmp/hartctl-stopped.csv", "--timeout",
                              "300", "--gap", "100", "--log"},
                             TStderr::ToStdout);
  std::string out;
  // "Cmd: 0" comes from the --log output; waiting for it makes sure the signal lands while the
  // save is running, not before the port is open.
  ASSERT_TRUE(ctl.ReadUntil("Cmd: 0", out)) << out;
  ctl.Signal(SIGTERM);
  out += ctl.ReadAll();
  // 143 is 128 + 15, the status of a program ended by SIGTERM.
  EXPECT_EQ(143, ctl.Wait()) << out;
  EXPECT_TRUE(Has(out, "hartctl: stopped by SIGTERM; the port was closed.")) << out;
  EXPECT_TRUE(Has(out, "Port Closed.")) << out;
  // No "saved=" line means a save cut short is never reported as done.
  EXPECT_FALSE(Has(out, "saved=")) << out;
}

// A hostile slave on a pseudo-terminal streams bytes without end (noise, a burst-mode
// instrument, a wrong bit rate): the scan ends in bounded time with the line named as the cause.
TEST(Hartctl, ALineThatNeverGoesQuietEndsTheScanWithItsCause) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(0, grantpt(master));
  ASSERT_EQ(0, unlockpt(master));
  const std::string path = ptsname(master);
  // Non-blocking, so the drain loop below ends once nothing is left to read instead of waiting on
  // hartctl.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::atomic<bool> stop{false};
  std::thread noise([&] {
    const std::vector<std::uint8_t> bytes(64, 0x5A);
    // Each round writes 64 bytes and sleeps 10 ms: 64 × 100 = 6400 bytes a second, and 6000 rounds
    // × 10 ms stops the thread after a minute even if `stop` is never set.
    for (int i = 0; i < 6000 && !stop; ++i) {  // 6400 bytes a second, for at most a minute
      if (write(master, bytes.data(), bytes.size()) < 0) break;
      std::uint8_t drained[256];
      // Reads until read returns 0 or -1 (EAGAIN on the non-blocking master), so hartctl's
      // requests never fill the terminal buffer.
      while (read(master, drained, sizeof drained) > 0) {}  // what hartctl writes
      usleep(10000);
    }
  });
  ChildProcess ctl = Hartctl({"scan", path, "--from", "0", "--to", "0", "--timeout", "100", "--gap", "100"},
                             TStderr::ToStdout);
  const std::string out = ctl.ReadAll(40000);
  const int status = ctl.Wait();
  // The noise is stopped only after hartctl has exited, so the line stays noisy for the whole run;
  // the join comes before close so the thread never writes to a closed descriptor.
  stop = true;
  noise.join();
  close(master);
  EXPECT_EQ(1, status) << out;
  EXPECT_TRUE(Has(out, "The line does not go quiet (noise, another master, or a wrong bit rate?)")) << out;
}

TEST(Hartctl, AScanWhoseAnswersFailTheirChecksSaysWhichAndFails) {
  Sim sim({"--paced"});
  // With --paced, bytes come at 1200 bit/s, about 9 ms per 11-bit character, so a 5 ms gap ends
  // each answer before its next byte arrives.
  ChildProcess ctl = Hartctl({"scan", sim.path, "--to", "0", "--timeout", "300", "--gap", "5"}, TStderr::ToStdout);
  const std::string out = ctl.ReadAll();
  EXPECT_EQ(1, ctl.Wait()) << out;
  EXPECT_FALSE(Has(out, "address=0 manufacturer")) << out;
  EXPECT_TRUE(Has(out, "hartctl: polling address 0 answered, but no answer passed its checks: ")) << out;
  EXPECT_TRUE(Has(out, "the gap time (--gap 5 ms) may end answers before they are complete")) << out;
}

TEST(Hartctl, AScanStoppedWithCtrlCKeepsWhatItFoundAndClosesThePort) {
  Sim sim;
  // No --to, so the scan is still running when SIGINT comes once address 0 has been printed.
  ChildProcess ctl = Hartctl({"scan", sim.path, "--timeout", "300", "--gap", "100", "--log"}, TStderr::ToStdout);
  std::string out;
  ASSERT_TRUE(ctl.ReadUntil("address=0 manufacturer=151", out)) << out;  // printed before the scan ends
  ctl.Signal(SIGINT);
  out += ctl.ReadAll();
  // 130 is 128 + 2, the status for SIGINT; what was found is still printed before exit.
  EXPECT_EQ(130, ctl.Wait()) << out;
  EXPECT_TRUE(Has(out, "hartctl: the scan was stopped at polling address ")) << out;
  EXPECT_TRUE(Has(out, " instrument(s) found at polling addresses 0 to ")) << out;
  EXPECT_TRUE(Has(out, "Port Closed.")) << out;
}

TEST(Hartctl, PollPrintsOneLinePerTurn) {
  Sim sim;
  ChildProcess ctl = Hartctl({"poll", sim.path, "--address", "0", "--count", "3", "--timeout", "300", "--gap", "100"});
  const std::string out = ctl.ReadAll();
  EXPECT_EQ(0, ctl.Wait());
  std::istringstream lines(out);
  std::string line;
  int turns = 0;
  while (std::getline(lines, line)) {
    float pv, current, percent;
    char unit[16];
    // sscanf returns 4 only when all four fields parse; %15s keeps the unit within its 16-byte
    // buffer.
    ASSERT_EQ(4, std::sscanf(line.c_str(), "pv=%f unit=%15s current=%f percent=%f", &pv, unit, &current, &percent)) << line;
    EXPECT_STREQ("m", unit);
    EXPECT_GT(current, 3.9f);  // polling address 0: the loop current follows the level
    // The 4 to 20 mA loop: 50 percent gives 4 + 16 × 0.5 = 12 mA, within 0.05 mA.
    EXPECT_NEAR(4.0f + 16.0f * percent / 100.0f, current, 0.05f) << line;
    ++turns;
  }
  EXPECT_EQ(3, turns) << out;
}

TEST(Hartctl, PollStopsCleanlyOnSigtermAndCtrlC) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // A fresh hartsim for each signal, so the second run does not meet a line left in the state
    // the first one stopped in.
    Sim sim;
    ChildProcess ctl = Hartctl({"poll", sim.path, "--address", "0", "--timeout", "300", "--gap", "100", "--log"},
                               TStderr::ToStdout);
    std::string out;
    ASSERT_TRUE(ctl.ReadUntil("pv=", out)) << out;
    ctl.Signal(signal);
    out += ctl.ReadAll();
    EXPECT_EQ(0, ctl.Wait()) << out;  // without --count, a stop is how polling ends
    EXPECT_TRUE(Has(out, "Port Closed.")) << out;
  }
}

TEST(Hartctl, ADamagedAnswerIsReportedInsteadOfAValue) {
  // Command 0 and the first turn (commands 128, 129) are answered cleanly, then one damaged answer.
  Sim sim({"--fault", "0:check-byte:3:1"});
  ChildProcess ctl = Hartctl({"poll", sim.path, "--address", "0", "--count", "3", "--timeout", "300", "--gap", "100"},
                             TStderr::ToStdout);
  const std::string out = ctl.ReadAll();
  EXPECT_EQ(1, ctl.Wait()) << out;
  // Turns 1 and 3 print values; turn 2 gets the damaged answer.
  EXPECT_EQ(2, CountLines(out, "pv=")) << out;
  EXPECT_TRUE(Has(out, "hartctl: turn 2 gave no values: the answer to command 128 was refused: its check byte was "
                       "wrong (CRC)"))
      << out;
  // One failed turn is enough to make the exit status 1.
  EXPECT_TRUE(Has(out, "hartctl: 1 of 3 turn(s) failed.")) << out;
}

TEST(Hartctl, AnswersEndedAtTheirLastByteGiveTheSameValuesAsWaitingTheGap) {
  Sim sim({"--steady", "--paced"});  // values that stand still, bytes at 1200 bit/s
  for (const char* address : {"0", "2"}) {
    SCOPED_TRACE(address);
    std::string out[2];
    // Run 0 ends each answer at its last byte; run 1 passes --wait-gap and waits out the full 300
    // ms gap. With --steady the values do not move, so both outputs must match exactly.
    for (int waitGap = 0; waitGap < 2; ++waitGap) {
      std::vector<std::string> args{"poll", sim.path, "--address", address, "--count", "3", "--timeout", "300",
                                    "--gap", "300"};
      if (waitGap) args.push_back("--wait-gap");
      ChildProcess ctl = Hartctl(args);
      out[waitGap] = ctl.ReadAll();
      EXPECT_EQ(0, ctl.Wait()) << out[waitGap];
    }
    EXPECT_EQ(3, CountLines(out[0], "pv=")) << out[0];
    EXPECT_EQ(out[1], out[0]);
  }
}

TEST(Hartctl, PollingWithATimeCapEndsAtItWithoutAnError) {
  Sim sim;
  // --max-time 1 ends polling after one second with exit 0, not as an error.
  ChildProcess ctl = Hartctl({"poll", sim.path, "--address", "0", "--max-time", "1", "--timeout", "300", "--gap", "100"},
                             TStderr::ToStdout);
  const std::string out = ctl.ReadAll();
  EXPECT_EQ(0, ctl.Wait()) << out;
  EXPECT_TRUE(Has(out, "pv=")) << out;
  EXPECT_TRUE(Has(out, "hartctl: polling ended after 1 s (--max-time).")) << out;
}

TEST(Hartctl, PollSaysWhyNoInstrumentCanBePolled) {
  struct Case {
    std::string address;
    std::string message;
  };
  // Address 7 answers but is of an unsupported maker (as the scan shows); address 9 has no
  // instrument, so the message names the timeout and the two tries.
  const Case cases[] = {
      {"7", "hartctl: The instrument at polling address 7 is of manufacturer 38 (device type 6), not supported by "
            "this program.\n"},
      {"9", "hartctl: No instrument answers at polling address 9 within the first-byte timeout (--timeout 100 ms, "
            "asked twice)."},
  };
  // One hartsim serves both cases, one hartctl after the other.
  Sim sim;
  for (const Case& c : cases) {
    ChildProcess ctl = Hartctl({"poll", sim.path, "--address", c.address, "--timeout", "100", "--gap", "50"},
                               TStderr::ToStdout);
    const std::string out = ctl.ReadAll();
    EXPECT_EQ(1, ctl.Wait()) << out;
    EXPECT_TRUE(Has(out, c.message)) << out;
  }
}

TEST(Hartctl, WrongCommandLinesAreRefusedWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each case holds the full argument vector, binary included, so hartsim's own usage errors are
  // checked here too; all of them must exit 2.
  const Case cases[] = {
      {{HARTCTL_PATH, "poll", "demo", "--address", "1", "--address=2"}, "--address is given more than once"},
      {{HARTCTL_PATH, "scan", "demo", "--from", "5", "--to", "2"}, "--from must not be above --to."},
      {{HARTCTL_PATH, "poll", "demo"}, "poll needs --address."},
      {{HARTCTL_PATH, "scan", "demo", "--tries", "7"}, "--tries needs a whole number from 1 to 6"},
      {{HARTCTL_PATH, "scan", "demo", "--gap", "-1"}, "--gap needs a whole number from 0 to 60000"},
      {{HARTSIM_PATH, "--pty", "--turnaround", "x"}, "hartsim: --turnaround needs a whole number from 0 to 10000"},
      {{HARTSIM_PATH, "--turnaround", "5"}, "hartsim: --pty or --hart-ip is required"},
      {{HARTSIM_PATH, "--pty", "--fault", "9:busy"}, "hartsim: --fault 9:busy: give ADDRESS:KIND"},
      {{HARTSIM_PATH, "--pty", "--password", "7:1234"}, "hartsim: --password 7:1234: give ADDRESS:PIN"},
  };
  for (const Case& c : cases) {
    ChildProcess process(c.args, TStderr::ToStdout);
    const std::string out = process.ReadAll();
    EXPECT_EQ(2, process.Wait()) << out;
    EXPECT_TRUE(Has(out, c.message)) << out;
  }
}

// The help gives each kind of line's defaults; options given still override them.
TEST(Hartctl, TheHelpGivesEachKindsDefaultsAndOptionsOverrideThem) {
  ChildProcess help = Hartctl({"scan", "--help"});
  const std::string text = help.ReadAll();
  EXPECT_EQ(0, help.Wait());
  // Per kind of line, the help lists its default first-byte timeout followed by its default tries
  // or gap.
  for (const char* part : {"wired serial port 266", "USB serial adapter 286", "Bluetooth serial port 386",
                           "HART-IP over UDP 100", "demo line 150", "HART-IP over TCP 0", "HART-IP over UDP 1"})
    EXPECT_TRUE(Has(text, part)) << part << "\n" << text;

  // One try of 150 + 37 ms at each silent address of the demo line, the gap given as 0: the
  // log shows no repeat.
  ChildProcess ctl = Hartctl({"scan", "demo", "--from", "8", "--to", "9", "--tries", "1", "--gap", "0", "--log"},
                             TStderr::ToStdout);
  const std::string out = ctl.ReadAll();
  EXPECT_EQ(0, ctl.Wait()) << out;
  // One STX line per request: one each for addresses 8 and 9 with --tries 1.
  EXPECT_EQ(2, CountLines(out, "STX ")) << out;
  EXPECT_EQ(0, CountLines(out, "RETRY")) << out;
}

TEST(Hartctl, APortThatIsNotASerialDeviceIsRefusedPlainly) {
  // A port that cannot be opened exits 1, apart from the 2 of a wrong command line.
  ChildProcess ctl = Hartctl({"scan", "/dev/null"}, TStderr::ToStdout);
  EXPECT_TRUE(Has(ctl.ReadAll(), "hartctl: cannot open port /dev/null"));
  EXPECT_EQ(1, ctl.Wait());
}

}  // namespace
