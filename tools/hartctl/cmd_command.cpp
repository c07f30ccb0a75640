// hartctl cmd: one command to any instrument, addressed by the long address its command 0 gives;
// the response code, the device status and, for the universal commands this program knows, the
// decoded fields one per line, else the answer's data bytes in hex.
#include "commands.h"

#include "core/format.h"
#include "hart/hart_encoding.h"
#include "hart/hart_generic.h"
#include "hart/hart_units.h"

#include <cstdio>
#include <functional>

namespace {

// "0a1b", "0A 1B" or "0a:1b": the bytes; false when it is not whole hex bytes.
bool ParseHexBytes(const std::string& text, std::vector<std::uint8_t>& out) {
  // Example: "0a 1b" and "0A:1B" both give {0x0A, 0x1B}, and "" gives no bytes and true. "0 a" is
  // refused because a separator falls inside a byte, and "0a1" because half a byte is left over.
  out.clear();
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == ':') {
      // Separators are allowed only between whole bytes, and any number of them in a row.
      if (high >= 0) return false;
      continue;
    }
    int nibble;
    if (c >= '0' && c <= '9') nibble = c - '0';
    else if (c >= 'a' && c <= 'f') nibble = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') nibble = c - 'A' + 10;
    else return false;
    if (high < 0) {
      high = nibble;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | nibble));
      high = -1;
    }
  }
  return high < 0;
}

// Gives two lowercase hex digits per byte with no separator, e.g. {0x0A, 0xFF} gives "0aff".
std::string Hex(const std::uint8_t* bytes, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += Format("%0.2x", {static_cast<int>(bytes[i])});
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// %.7g keeps seven significant digits and drops trailing zeros, e.g. 4.0f prints "4" and
// 12.345678f prints "12.34568".
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return text;
}

// The fields of a universal command's answer, one "name=value" per line; empty when the command
// is not one of them or the answer is too short for its fields.
// The data bytes a decoded universal command's answer needs (0 for the commands not decoded).
int DecodedAnswerBytes(int command) {
  // Answered ends with status 1 when an answer has fewer data bytes than listed here. These are
  // the same shortest lengths at which DecodeUniversal starts decoding each command.
  switch (command) {
    case 0: return 12;
    case 1: return 5;
    case 2: return 8;
    case 3: return 9;
    case 12: return 24;
    case 13: return 21;
    case 20: return 32;
    default: return 0;
  }
}

// The variable helper reads a unit byte and the float after it, five bytes per process variable.
std::vector<std::string> DecodeUniversal(int command, const std::uint8_t* p, int n, const TDevice& ident) {
  std::vector<std::string> lines;
  const auto variable = [&](const char* name, const std::uint8_t* at) {
    lines.push_back(std::string(name) + "_unit=" + GetDimText(at[0]));
    lines.push_back(std::string(name) + "=" + Number(SwapFloat(at + 1)));
  };
  switch (command) {
    case 0:
      // Command 0's fields come from the identity probe_ built from its answer, not from the bytes
      // at p.
      if (n < 12) break;
      lines.push_back(Format("manufacturer=%d", {static_cast<int>(ident.DevFactID)}));
      lines.push_back(Format("device_type=%d", {static_cast<int>(ident.DevTypeID)}));
      lines.push_back(Format("device_id=%0.6x", {static_cast<int>(ident.DevID)}));
      lines.push_back(Format("hart=%d", {static_cast<int>(ident.DevHARTType)}));
      break;
    case 1:
      if (n >= 5) variable("pv", p);
      break;
    case 2:
      if (n < 8) break;
      lines.push_back("current_ma=" + Number(SwapFloat(p)));
      lines.push_back("percent_of_range=" + Number(SwapFloat(p + 4)));
      break;
    case 3: {
      if (n < 9) break;
      lines.push_back("current_ma=" + Number(SwapFloat(p)));
      const char* names[] = {"pv", "sv", "tv", "qv"};
      // Each further variable needs five more bytes: n of 9 gives only pv, and n of 24 gives pv,
      // sv, tv and qv.
      for (int i = 0; i < 4 && 4 + 5 * (i + 1) <= n; ++i) variable(names[i], p + 4 + 5 * i);
      break;
    }
    case 12:
      if (n >= 24) lines.push_back("message=" + TrimSpaces(UnpackASCII(p, 24)));
      break;
    case 13:
      if (n < 21) break;
      lines.push_back("tag=" + TrimSpaces(UnpackASCII(p, 6)));
      lines.push_back("descriptor=" + TrimSpaces(UnpackASCII(p + 6, 12)));
      // The first two bytes are printed as two digits each; the third byte is added to 1900 for
      // the year.
      lines.push_back(Format("date=%0.2d.%0.2d.%d", {static_cast<int>(p[18]), static_cast<int>(p[19]), 1900 + p[20]}));
      break;
    case 20:
      if (n >= 32) lines.push_back("long_tag=" + DecodeLongTag(p, 32));
      break;
  }
  return lines;
}

class CmdCommand : public HartctlCommand {
public:
  std::string Name() const override { return "cmd"; }
  std::string Summary() const override {
    return "Sends command C with the data bytes HEX to the instrument at polling address N (of any maker),\n"
           "addressed by the long address its command 0 gives, and prints the response code, the device\n"
           "status and, for the universal commands 0, 1, 2, 3, 12, 13 and 20, the decoded fields one per\n"
           "line (pv=..., pv_unit=..., tag=...); for any other command the answer's data bytes (data=HEX).\n"
           "Exit status 1 when the instrument answers with a response code other than 0, or with fewer\n"
           "data bytes than a decoded command needs.";
  }
  void Declare(OptionParser& parser) override {
    AddLineOptions(parser, line_);
    // The -1 default lies below low, so help shows "required" instead of a default, and Check
    // reads a remaining -1 as not given.
    parser.Number("--address", "N", 0, THARTNetwork::kMaxPollingAddress, address_, "polling address", "required");
    parser.Number("--command", "C", 0, 65535, command_, "command number (above 255: HART 7 instruments)", "required");
    parser.Text("--data", "HEX", dataText_, "the request's data bytes in hex, e.g. 0A1B or \"0a 1b\" (default none)");
  }
  std::string Check(const OptionParser&) const override {
    // A value of -1 can only remain when the option was absent, since Number accepts nothing below
    // 0.
    if (address_ < 0 || command_ < 0) return "cmd needs --address and --command.";
    std::vector<std::uint8_t> data;
    // The hex is parsed here only to refuse bad input before the line opens; Identified parses it
    // again and relies on it being valid.
    if (!ParseHexBytes(dataText_, data)) return "--data takes whole hex bytes, e.g. 0A1B or \"0a 1b\".";
    return {};
  }
  int Run() override;

private:
  void Send(const std::function<void(const std::uint8_t*, int)>& answered);
  void Identified(const std::uint8_t* buffer, int count);
  void Answered(const std::uint8_t* buffer, int count);

  LineOptions line_;
  int address_ = -1;
  int command_ = -1;
  std::string dataText_;
  LineSession* session_ = nullptr;
  TComEngine* engine_ = nullptr;
  THART_Generic probe_;
};

// Replaces OnReceived on every call, so the next answer reaches the given step. The callback is
// copied into the lambda, so a temporary passed in stays usable. The frame sent is whatever probe_
// built last.
void CmdCommand::Send(const std::function<void(const std::uint8_t*, int)>& answered) {
  TComEngine& engine = *engine_;
  engine.OnReceived = [answered](TComEngine*, const std::uint8_t* buffer, std::uint16_t& count) {
    answered(buffer, count);
  };
  const std::vector<std::uint8_t> frame = probe_.GetOutgoingFrame();
  // A failed Send while the engine is still in a transaction does not end the session here.
  if (!engine.Send(frame.data(), static_cast<int>(frame.size())) && !engine.InTransaction())
    session_->Fail("The request could not be sent.");
}

// Step two: the answer to command 0 supplies the long address. Only then is the real request built
// on it, with the data bytes from --data.
void CmdCommand::Identified(const std::uint8_t* buffer, int count) {
  probe_.Process(buffer, count);
  if (probe_.GetComError() != cerr_OK || !probe_.LongAddressIsUsable()) {
    // The message gives the frame error when there is one, otherwise the instrument's status text.
    session_->Fail(Format("The instrument at polling address %d did not identify itself with command 0 (%s).",
                          {address_, probe_.GetLastFrameError() == hferr_NONE ? probe_.GetHARTErrorStr()
                                                                               : probe_.GetLastFrameErrorStr()}));
    return;
  }
  std::vector<std::uint8_t> data;
  ParseHexBytes(dataText_, data);
  // Fails when the command number does not suit the instrument's HART revision; numbers above 255
  // need HART 7.
  if (!probe_.BeginLongSlaveFrame(probe_.GetLaddress(), static_cast<std::uint16_t>(command_))) {
    session_->Fail(Format("Command %d cannot be sent to this instrument: commands above 255 need HART 7 (it has %d).",
                          {command_, static_cast<int>(probe_.GetDeviceIDData().DevHARTType)}));
    return;
  }
  probe_.PutNByte(data.data(), static_cast<int>(data.size()));
  // Fails when the data bytes do not fit in one request frame.
  if (!probe_.EndLongSlaveFrame()) {
    session_->Fail(Format("%d data bytes do not fit in one request.", {static_cast<int>(data.size())}));
    return;
  }
  Send([this](const std::uint8_t* b, int n) { Answered(b, n); });
}

// Step three: prints the answer on standard output, then ends the session. The status is 1 for a
// refused command or a short decoded answer, and 0 with an empty text otherwise.
void CmdCommand::Answered(const std::uint8_t* buffer, int count) {
  probe_.Process(buffer, count);
  const THART_FRAMERROR frameError = probe_.GetLastFrameError();
  // A LEN error alone does not stop here. The status and bytes are still printed, and the length
  // check below decides the exit status.
  if (frameError != hferr_NONE && frameError != hferr_LEN) {
    session_->Fail("The answer could not be read: " + probe_.GetLastFrameErrorStr() + ".");
    return;
  }
  const THART_ResponsesCode_ErrorStatus status = probe_.GetHARTErrorStatus();
  const std::uint8_t* payload = nullptr;
  int n = 0;
  probe_.GetInboundFrame(payload, n);
  // A communication error replaces the response code line and is shown as one hex byte.
  if (status.Com_Error)
    std::printf("communication_error=%s\n", Hex(&status.Com_Error, 1).c_str());
  else
    std::printf("response_code=%d (%s)\n", status.ResponsesCMD, probe_.GetHARTErrorStr().c_str());
  std::printf("device_status=%s\n", Hex(&status.Status, 1).c_str());
  // Fields are decoded only for an answer without errors. For refusals, commands not decoded and
  // answers too short to decode, the raw data line is printed instead.
  const std::vector<std::string> fields =
      status.ResponsesCMD == 0 && !status.Com_Error
          ? DecodeUniversal(command_, payload, n, probe_.GetDeviceIDData())
          : std::vector<std::string>();
  if (fields.empty())
    std::printf("data=%s\n", Hex(payload, n).c_str());
  for (const std::string& line : fields) std::printf("%s\n", line.c_str());
  // Standard output is flushed so the printed answer is out before the session ends.
  std::fflush(stdout);
  if (status.Com_Error || status.ResponsesCMD)
    session_->Fail("The instrument did not carry out the command: " + probe_.GetHARTErrorStr(), 1);
  else if (n < DecodedAnswerBytes(command_))
    session_->Fail(Format("The answer is too short for command %d: %d data bytes, %d needed.",
                          {command_, n, DecodedAnswerBytes(command_)}),
                   1);
  else
    session_->Fail("", 0);
}

// Step one: opens the line, takes the engine over from the network, sends command 0 to the polling
// address, and runs the session until a step ends it.
int CmdCommand::Run() {
  LineSession session(line_);
  session_ = &session;
  if (!session.Open()) return 1;
  // engine_ and session_ point into this local session, so they are valid only while Run is
  // executing.
  engine_ = session.Network.ComEngine();
  TComEngine& engine = *engine_;
  session.Network.SetComEngine(nullptr);  // the command talks to the engine itself
  // Timeouts and send errors in either step end the session through these two handlers.
  engine.OnError = [this](TComEngine*, const std::string& message) {
    session_->Fail(Format("No answer from polling address %d (%s).", {address_, message}));
  };
  engine.OnErrorByDataSend = [this](TComEngine*, const std::string& message) {
    session_->Fail("The request could not be sent: " + message);
  };
  probe_.Init();
  // Builds the command 0 request for address_ inside probe_; Send then sends that frame.
  if (!probe_.RdUniqueID(static_cast<std::uint8_t>(address_))) return 1;
  Send([this](const std::uint8_t* b, int n) { Identified(b, n); });
  return session.Run();
}

}  // namespace

std::unique_ptr<HartctlCommand> MakeCmdCommand() { return std::make_unique<CmdCommand>(); }
