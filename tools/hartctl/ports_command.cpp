// hartctl ports [--watch]: prints the port list, one line per entry; --watch keeps running and
// prints "added ..." and "removed ..." lines as ports come and go, until SIGINT or SIGTERM.
#include "port_commands.h"

#include "core/poll_event_loop.h"
#include "ports/comm_port_list.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Double quotes in the caption are escaped with a backslash, for example a"b becomes a\"b. An
// empty modem or sibling name prints as "-".
std::string Line(const TCommunicationPortListItem& item) {
  std::string caption;
  for (char c : item.FCaption) caption += c == '"' ? std::string("\\\"") : std::string(1, c);
  return "port=" + item.FComportNev + " kind=" + item.Kind() + " caption=\"" + caption + "\" modem=" +
         (item.FModemName.empty() ? "-" : item.FModemName) + " subtype=" + std::to_string(item.FSubTypeID) +
         " sibling=" + (item.FSiblingComportNev.empty() ? "-" : item.FSiblingComportNev) +
         " used=" + (item.FUsed ? "yes" : "no") + " held=" + (item.FOutUsed ? "yes" : "no");
}

void Print(const std::string& text) {
  std::printf("%s\n", text.c_str());
  // Flushing makes each watch line reach a pipe as soon as it happens.
  std::fflush(stdout);
}

}  // namespace

int RunPortsCommand(int argc, char** argv) {
  bool watch = false;
  // Any argument other than --watch ends the command. --help or -h prints usage to stdout with
  // status 0; anything else prints to stderr with status 2.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--watch") {
      watch = true;
    } else {
      const bool help = arg == "--help" || arg == "-h";
      if (!help) std::fprintf(stderr, "hartctl: Unknown option %s.\n\n", arg.c_str());
      std::fputs("Usage: hartctl ports [--watch]\n"
                 "Lists the serial ports, the maker's modems among them and the demo line, one line each;\n"
                 "--watch then reports ports that are plugged in (added ...) or pulled out (removed ...)\n"
                 "until stopped with Ctrl+C.\n",
                 help ? stdout : stderr);
      return help ? 0 : 2;
    }
  }

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // The signals are blocked only when watching, so the signalfd below receives them instead of
  // them ending the process. Without --watch, Ctrl+C keeps its default effect.
  if (watch) sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

  PollEventLoop loop;
  TCommunicationPortList list(loop);
  list.SetAutoCheckDeviceArriveOrRemove(watch);
  list.AutoRefreshComportListDeviceArriveOrRemove = true;
  // Probing the maker's Bluetooth modems and pairing USB modems with their Bluetooth links talk
  // to the modems: the list is printed once the last of those passes has ended.
  bool waiting = true;
  // This fires after each update pass. The loop quits only once no refresh is still in progress,
  // and only during the initial wait.
  list.OnEndUpdateCommList = [&] {
    loop.Post([&] {
      if (waiting && !list.IsRefreshUpdateProgress()) loop.Quit(0);
    });
  };
  list.CreateComportListAndRefreshUSBModemToList();
  // The loop runs only if creating the list started a refresh that has not ended yet.
  if (list.IsRefreshUpdateProgress()) loop.Run();
  // The handler is cleared and waiting is reset, so later updates during --watch do not quit the
  // loop.
  waiting = false;
  list.OnEndUpdateCommList = nullptr;
  for (const auto& item : list.ComportListItems()) Print(Line(item));
  if (!watch) return 0;

  list.OnDevicesPortArrived = [&](const std::string& port) {
    if (const TCommunicationPortListItem* item = list.FoundItemByComportNev(port)) Print("added " + Line(*item));
  };
  list.OnDevicesPortRemoved = [&](const std::string& port) { Print("removed port=" + port); };
  // Reads the signals blocked above; if it fails, the command exits 1.
  const int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (signals < 0) {
    std::perror("hartctl: signalfd");
    return 1;
  }
  loop.WatchReadable(signals, [&] {
    signalfd_siginfo info;
    // Any signal that arrives ends the watch with status 0.
    if (read(signals, &info, sizeof info) > 0) loop.Quit(0);
  });
  const int code = loop.Run();
  close(signals);
  return code;
}
