// hartctl modem PORT [--set KEY=VALUE]... [--pin-file F]: reads the LNK-330 modem's firmware
// version, status and configuration, changes what was asked for (only what differs), reads back
// and prints the result one value per line. The PIN is read from a file and never printed.
#include "port_commands.h"

#include "core/poll_event_loop.h"
#include "link/comport_lnk330.h"
#include "ports/lnk330_command_channel.h"
#include "sim/line_ports.h"
#include "core/stop_signals.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Printed on standard output for --help and on standard error after a command-line error.
const char kModemUsage[] =
    "Usage: hartctl modem PORT [--set KEY=VALUE]... [--pin-file FILE] [--log]\n"
    "Reads the LNK-330 modem on PORT and prints firmware, mode, loop power, Bluetooth module,\n"
    "Bluetooth name and PIN state, one per line. Settings:\n"
    "  --set mode=HART|service      operating mode\n"
    "  --set loop_power=on|off      loop power supply (and RS line)\n"
    "  --set bluetooth=on|off       Bluetooth module\n"
    "  --set bt_name=NAME           Bluetooth name: up to 10 printable ASCII characters\n"
    "  --pin-file FILE              Bluetooth PIN: exactly four digits, first line of FILE\n"
    "  --log                        write the modem's command log to standard error (the PIN masked)\n";

// An empty optional means the setting was not asked for, and the modem is not sent a change for
// it.
struct ModemOptions {
  std::string Port;
  std::optional<TLNK330ModemMode> Mode;
  std::optional<bool> LoopPower;
  std::optional<bool> Bluetooth;
  std::optional<std::string> BTName;
  std::optional<std::string> Pin;
  bool Log = false;
};

// Only lowercase "on" and "off" are accepted; otherwise `out` is left untouched and false is
// returned.
bool OnOff(const std::string& value, std::optional<bool>& out) {
  if (value == "on") out = true;
  else if (value == "off") out = false;
  else return false;
  return true;
}

// Reads the PIN from the first line of `path`; the text goes nowhere but into `pin`.
bool ReadPinFile(const std::string& path, std::string& pin, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the PIN file " + path + ": check that it exists and that you may read it.";
    return false;
  }
  // Only the first line counts. An empty file leaves `pin` empty for the check below, and the
  // error text never contains the PIN.
  std::getline(in, pin);
  while (!pin.empty() && (pin.back() == '\r' || pin.back() == ' ')) pin.pop_back();
  if (!IsValidBTModulPIN(pin)) {
    error = std::string(kBTPinRefusedText) + " (file " + path + ")";
    return false;
  }
  return true;
}

bool ParseModem(int argc, char** argv, ModemOptions& o, std::string& error) {
  // The loop starts at 1 because argv[0] is the command name.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value is refused when nothing follows it, before argv[++i] could read
    // past the end.
    if ((arg == "--set" || arg == "--pin-file") && i + 1 >= argc) {
      error = arg + " needs a value.";
      return false;
    }
    if (arg == "--set") {
      const std::string kv = argv[++i];
      const auto eq = kv.find('=');
      // Without '=', the key is the whole text and the value is empty. Example: "mode" leaves `ok`
      // false and falls to the last else. "mode=hart" fails the case-sensitive value test and is
      // refused the same way.
      const std::string key = kv.substr(0, eq), value = eq == std::string::npos ? "" : kv.substr(eq + 1);
      bool ok = eq != std::string::npos;
      if (key == "mode" && (value == "HART" || value == "service"))
        o.Mode = value == "HART" ? lnkMMode_HART : lnkMMode_ServiceIntf;
      else if (key == "loop_power")
        ok = ok && OnOff(value, o.LoopPower);
      else if (key == "bluetooth")
        ok = ok && OnOff(value, o.Bluetooth);
      else if (key == "bt_name" && ok) {
        if (!IsValidBTModulAdditionalName(value)) {
          error = kBTNameRefusedText;
          return false;
        }
        o.BTName = value;
      } else
        ok = false;
      if (!ok) {
        error = "--set " + kv + " is not understood: use mode=HART|service, loop_power=on|off, bluetooth=on|off or bt_name=NAME.";
        return false;
      }
    } else if (arg == "--pin-file") {
      std::string pin;
      if (!ReadPinFile(argv[++i], pin, error)) return false;
      o.Pin = pin;
    } else if (arg == "--log") {
      o.Log = true;
    } else if (arg == "--help" || arg == "-h") {
      // --help is signalled as false with an empty error, so RunModemCommand prints usage on
      // standard output and returns 0.
      error.clear();
      return false;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "Unknown option " + arg + ".";
      return false;
    } else if (o.Port.empty()) {
      // The first argument that is not an option is the port; a second one is refused.
      o.Port = arg;
    } else {
      error = "Unexpected argument " + arg + ".";
      return false;
    }
  }
  if (o.Port.empty()) {
    error = "No port given.";
    return false;
  }
  return true;
}

// Runs the modem commands one after another on the event loop.
class ModemSession {
public:
  ModemSession(const ModemOptions& options)
      : options_(options), ports_(loop_), port_(loop_, ports_.Factory()), channel_(TLNK330CommandChannel::AttachTo(port_)) {
    port_.SetDTRChangeDisabled(true);
    port_.SetPort(options.Port);
    channel_.SetCommandSendSettings(CmdSendSetBit(CmdSendSet_OpenPortAutoIfNotOpen));
    // The check is posted, so CheckDone runs after the engine's callback returns. listOk_ keeps
    // the last list result for CheckModem.
    link_.OnCommandEngineStateChanged = [this](TCommandEngineState) { loop_.Post([this] { CheckDone(); }); };
    link_.OnCommandListProcessEnd = [this](bool ok) { listOk_ = ok; };
    if (options.Log)
      link_.OnLogMsg = [](const std::string& kind, const std::string& text, int) {
        std::fprintf(stderr, "%-8s %s\n", kind.c_str(), text.c_str());
      };
    channel_.RegisterEventLink(&link_);
  }
  // Unregistering first ensures no event reaches link_ once the session is being destroyed.
  ~ModemSession() { channel_.UnRegisterEventLink(&link_); }

  int Run() {
    if (!port_.Open()) {
      std::fprintf(stderr, "hartctl: cannot open %s: %s\n", options_.Port.c_str(), port_.LastOpenError().c_str());
      return 1;
    }
    // The steps are queued in this order: read firmware and status, check the answer, optional
    // changes, a read-back if anything was queued, then print.
    Add([this] { return channel_.SendReadFwVerAndStatusCmdToModem(); });
    steps_.push_back([this] { return CheckModem(); });
    // config is a reference, so the `differs` checks compare against what the first read filled in
    // when their step runs, not when it is queued.
    const auto& config = channel_.CommandEngine().ConfigSettings();
    // Only what differs from what the modem reported is sent.
    if (options_.Mode) AddIf([this, &config] { return config.OperatingMode() != *options_.Mode; }, [this] {
      return *options_.Mode == lnkMMode_HART ? channel_.SendOperatingModeHARTCmdToModem()
                                             : channel_.SendOperatingModeServIntfCmdToModem();
    });
    if (options_.LoopPower) AddIf([this, &config] { return (config.LPRSSettings() == lnkLPRSMode_LoopPowerOnRSOn) != *options_.LoopPower; }, [this] {
      return *options_.LoopPower ? channel_.SendLPAndRSOnCmdToModem() : channel_.SendLPAndRSOffCmdToModem();
    });
    if (options_.Bluetooth) AddIf([this, &config] { return (config.BluetoothModuleMode() == lnkBTMode_On) != *options_.Bluetooth; }, [this] {
      return *options_.Bluetooth ? channel_.SendBTModulOnCmdToModem() : channel_.SendBTModulOffCmdToModem();
    });
    if (options_.BTName) Add([this] { return channel_.SendBTModulSetAdditionalNameCmdToModem(*options_.BTName); });
    if (options_.Pin) Add([this] { return channel_.SendBTModuleSetPSWCmdToModem(*options_.Pin); });
    // More than two steps means at least one change was queued; the read-back refreshes config for
    // Print. With only --log there is no second read.
    if (steps_.size() > 2) Add([this] { return channel_.SendReadFwVerAndStatusCmdToModem(); });
    steps_.push_back([this] { return Print(); });
    Next();
    return loop_.Run();
  }

private:
  // A step starts a modem command (kStarted: its end is awaited), or is done at once (kDone).
  enum StepResult { kFailed, kStarted, kDone };
  using Step = std::function<StepResult()>;

  void Add(std::function<bool()> send) {
    steps_.push_back([send] { return send() ? kStarted : kFailed; });
  }
  void AddIf(std::function<bool()> differs, std::function<bool()> send) {
    // When nothing differs, the step returns kDone and Next goes straight on without waiting.
    steps_.push_back([differs, send] { return !differs() ? kDone : send() ? kStarted : kFailed; });
  }

  void Next() {
    // Steps that finish at once run back to back. The loop stops at the first command started,
    // which CheckDone resumes, or when Finish has set done_.
    while (!done_ && step_ < steps_.size()) {
      const StepResult result = steps_[step_++]();
      if (result == kFailed) {
        Fail(CommandSendErrorText(channel_.LastCommandSendError()));
        return;
      }
      if (result == kStarted) {
        waiting_ = true;
        return;
      }
    }
  }

  void CheckDone() {
    // The session goes on only once the engine is fully idle. Any later state change calls this
    // again.
    if (done_ || !waiting_ || channel_.CommandEngineState() != cmest_Idle || channel_.CommandModeActive() ||
        channel_.CommandWaitsForLine() || channel_.CommandListRunning())
      return;
    waiting_ = false;
    // After the first read, step_ is 1, so a failed first read is not reported here; CheckModem
    // reports it through listOk_.
    if (channel_.LastCommandSendError() != csErr_NoErrorCmdSuccessfull && step_ > 1) {
      Fail(CommandSendErrorText(channel_.LastCommandSendError()));
      return;
    }
    Next();
  }

  StepResult CheckModem() {
    if (!listOk_) {
      std::printf("%s does not answer as an LNK-330 modem: check the port name and that the modem is plugged in.\n",
                  options_.Port.c_str());
      // Finish sets done_, so Next's loop stops even though kDone is returned.
      Finish(1);
    }
    return kDone;
  }

  StepResult Print() {
    // After a read-back this holds the modem's state after the changes; otherwise it holds the
    // first read.
    const auto& c = channel_.CommandEngine().ConfigSettings();
    std::printf("firmware=%s\n", channel_.FWVersionInStr().c_str());
    std::printf("mode=%s\n", c.OperatingMode() == lnkMMode_HART ? "HART" : "service");
    std::printf("loop_power=%s\n", c.LPRSSettings() == lnkLPRSMode_LoopPowerOnRSOn ? "on" : "off");
    std::printf("bluetooth=%s\n", c.BluetoothModuleMode() == lnkBTMode_On ? "on" : "off");
    // The modem does not report its Bluetooth name or PIN: only what this run set is known.
    std::printf("bt_name=%s\n", options_.BTName ? options_.BTName->c_str() : "-");
    std::printf("pin=%s\n", options_.Pin ? "set" : "unchanged");
    Finish(0);
    return kDone;
  }

  void Fail(const std::string& text) {
    std::fprintf(stderr, "hartctl: %s\n", text.c_str());
    Finish(1);
  }

  // Ctrl+C or SIGTERM: a command under way is given up, the port closed (DTR and RTS dropped).
  void Stop(int signal) {
    if (done_) return;
    // A Stop that arrives after Finish is ignored.
    std::fprintf(stderr, "hartctl: stopped by %s; the port was closed and the modem may not have taken every change.\n",
                 signal == SIGINT ? "Ctrl+C" : "SIGTERM");
    Finish(128 + signal);
  }

  void Finish(int code) {
    // done_ is set before the close, so a state-change check posted afterwards returns at once.
    done_ = true;
    port_.Close();
    loop_.Quit(code);
  }

  ModemOptions options_;
  PollEventLoop loop_;
  LinePorts ports_;
  TLNK330ComPort port_;
  TLNK330CommandChannel& channel_;
  TLNK330EventLink link_;
  std::vector<Step> steps_;
  std::size_t step_ = 0;
  bool waiting_ = false;
  bool listOk_ = false;
  bool done_ = false;
  // Declared last, so it is built after everything Stop uses and destroyed first.
  StopSignals signals_{loop_, [this](int signal) { Stop(signal); }};
};

}  // namespace

int RunModemCommand(int argc, char** argv) {
  ModemOptions options;
  std::string error;
  if (!ParseModem(argc, argv, options, error)) {
    if (!error.empty()) std::fprintf(stderr, "hartctl: %s\n\n", error.c_str());
    std::fputs(kModemUsage, error.empty() ? stdout : stderr);
    // Help returns 0 and a wrong command line returns 2, matching the other commands.
    return error.empty() ? 0 : 2;
  }
  ModemSession session(options);
  return session.Run();
}
