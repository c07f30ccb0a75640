/*
 * A simulated modem sits between the program's serial port and a line, and it tells its two
 * interfaces apart by the port's bit rate. On the command interface, Receive gathers bytes in
 * pending_ and takes them as two-byte binary commands (the command byte repeated as its check) or
 * as "AT+" text commands. On the other interface, a chunk that starts with "AT+" is taken as text.
 * Any other chunk goes to the line, but only in HART mode at 1200 bit/s. Binary and Text build the
 * answers and log each command in Commands, and Fault can silence, damage or cut those answers.
 * ConfigByte and Apply map the state fields to and from one configuration byte.
 */
#include "sim/sim_modem.h"

#include <algorithm>

namespace {

// The port's bit rate tells the interfaces apart (a pseudo-terminal carries no parity bits).
bool IsCommandInterface(const SerialLineSettings& s) { return s.BaudRate == SimModem::kCommandBaud; }

// Fewer than three bytes never count as text.
bool StartsWithAt(const std::vector<std::uint8_t>& b) {
  return b.size() >= 3 && b[0] == 'A' && b[1] == 'T' && b[2] == '+';
}

}  // namespace

// Bits 0–1 hold the mode (01 HART, 10 service), bit 2 Bluetooth, bit 3 RS, bit 4 loop power and
// bits 5–7 the service baud index; for example HART mode with Bluetooth and loop power on and
// index 0 gives 0x01|0x04|0x10 = 0x15.
std::uint8_t SimModem::ConfigByte() const {
  std::uint8_t b = HartMode ? 0x01 : 0x02;
  if (BluetoothOn) b |= 0x04;
  if (RSOn) b |= 0x08;
  if (LoopPowerOn) b |= 0x10;
  // The mask keeps an index above 7 from spilling past bit 7.
  b |= static_cast<std::uint8_t>((ServiceBaudIndex & 0x07) << 5);
  return b;
}

// Mode bits 00 and 11 leave HartMode as it was; TakeBinary never passes such bytes here.
void SimModem::Apply(std::uint8_t b) {
  if ((b & 0x03) == 0x01) HartMode = true;
  if ((b & 0x03) == 0x02) HartMode = false;
  // Bluetooth stays off on a modem without a module, whatever bit 2 says.
  BluetoothOn = HasBluetoothModule && (b & 0x04);
  RSOn = (b & 0x08) != 0;
  LoopPowerOn = (b & 0x10) != 0;
  const int rate = b >> 5;
  // Rates 6 and 7 fall back to 0; for example byte 0xE1 gives rate 7 and index 0.
  ServiceBaudIndex = rate <= 5 ? rate : 0;
}

std::vector<SimAnswer> SimModem::Receive(const std::uint8_t* data, std::size_t count, std::int64_t nowMs,
                                         const SerialLineSettings& settings) {
  std::vector<SimAnswer> out;
  // A modem switched off by "AT+MO" drops every byte without an answer until SwitchedOff is
  // cleared from outside.
  if (SwitchedOff) return out;
  const bool command = IsCommandInterface(settings);
  if (!command) {
    // The HART interface: "AT+" text reaches the Bluetooth module, the rest the line.
    std::vector<std::uint8_t> chunk(data, data + count);
    // The chunk replaces pending_, so a half-received command from before is discarded and
    // TakeText sees only this chunk.
    if (StartsWithAt(chunk)) {
      pending_ = chunk;
      TakeText(out, true);
      pending_.clear();
      return out;
    }
    pending_.clear();
    // Outside HART mode, or at any other bit rate, the bytes are dropped without an answer.
    if (HartMode && settings.BaudRate == 1200) return line_.Receive(data, count, nowMs);
    return out;
  }
  // Bytes are appended so that a binary command split over two chunks completes on the next call.
  pending_.insert(pending_.end(), data, data + count);
  // Each chunk holds whole commands; a text command's argument runs to the end of its chunk.
  while (!pending_.empty()) {
    // A text command empties pending_, and a binary one takes two bytes; the loop stops when a
    // lone binary byte must wait for its check byte.
    const bool took = pending_[0] == 'A' ? TakeText(out, true) : TakeBinary(out);
    if (!took) break;
  }
  if (pending_.size() > 64) pending_.clear();
  return out;
}

// Both bytes are consumed even when the check fails, so a damaged pair cannot shift the following
// commands.
bool SimModem::TakeBinary(std::vector<SimAnswer>& out) {
  if (pending_.size() < 2) return false;
  const std::uint8_t cmd = pending_[0];
  const std::uint8_t check = pending_[1];
  pending_.erase(pending_.begin(), pending_.begin() + 2);
  if (static_cast<std::uint8_t>(cmd) != check) return true;  // a damaged command is ignored
  // Binary logs this byte, so a rejected pair leaves the previous value in place.
  lastCommand_ = cmd;
  switch (cmd) {
    case 0x00:  // reset
    case 0x04:  // status
      Binary(out, ConfigByte(), false);
      break;
    case 0x07:
      // For example firmware 1.4 answers 14.
      Binary(out, static_cast<std::uint8_t>(FirmwareMajor * 10 + FirmwareMinor), true);
      break;
    case 0x03:  // serial link to Bluetooth
      // The error answer still carries the configuration, and BluetoothLink stays unchanged.
      if (!HasBluetoothModule || !BluetoothOn) {
        Binary(out, ConfigByte(), false, 0x01);  // error bit 0: no module to switch to
        break;
      }
      BluetoothLink = true;
      Binary(out, ConfigByte(), false);
      break;
    default:
      // Bytes whose low two bits are 00 or 11, apart from the four commands above, set
      // lastCommand_ but get no answer.
      if ((cmd & 0x03) == 0x00 || (cmd & 0x03) == 0x03) break;  // no configuration byte: ignored
      Apply(cmd);
      // The answer shows what Apply kept; for example bit 2 reads 0 on a modem without a module.
      Binary(out, ConfigByte(), false);
      break;
  }
  return true;
}

// Fewer than five bytes cannot hold "AT+" and a two-character operation; such bytes are thrown
// away.
bool SimModem::TakeText(std::vector<SimAnswer>& out, bool wholeChunk) {
  if (pending_.size() < 5) {
    if (wholeChunk) pending_.clear();
    return false;
  }
  const std::string text(pending_.begin(), pending_.end());
  pending_.clear();
  // The PIN is masked in the log only, so tests never see it in Commands.
  Commands.push_back(text.compare(0, 5, "AT+P=") == 0 ? "AT+P=****" : text);
  const std::string op = text.substr(3, 2);
  // The argument includes any line-end bytes sent, so "AT+N=Pump\r" fails the printable check and
  // answers ER.
  const std::string arg = text.substr(5);
  if (!HasBluetoothModule && op != "MO") {
    Text(out, "ER");
  } else if (op == "N=") {
    // Up to 10 printable ASCII characters are accepted; an empty argument clears the name.
    const bool ok = arg.size() <= 10 &&
                    std::all_of(arg.begin(), arg.end(), [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
    if (ok) BluetoothName = arg;
    Text(out, ok ? "OK" : "ER");
  } else if (op == "P=") {
    const bool ok = arg.size() == 4 && std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (ok) Pin = arg;
    Text(out, ok ? "OK" : "ER");
  } else if (op == "FB") {
    // The module greets whoever holds a Bluetooth connection to it; without one (or with the
    // module off) the modem says on USB that it found nothing.
    Text(out, "OK");
    // The greeting is built through Text so that it gets the same Fault handling and TurnaroundMs
    // + 300 ms of delay; when the modem is Silent it stays empty.
    std::vector<SimAnswer> greeting;
    Text(greeting, "HI", 300);
    // All four must hold: module on, a greeting, a callback set and the callback reporting an open
    // link.
    const bool greeted = BluetoothOn && !greeting.empty() && BluetoothLinkOut &&
                         BluetoothLinkOut(greeting.front().Bytes, greeting.front().DelayMs);
    if (!greeted) Text(out, "NO", 300);
  } else if (op == "MO") {
    Text(out, "OK");
    SwitchedOff = true;
  } else if (op == "S?") {
    // LP takes precedence, because "AT+LP" leaves RSOn set.
    Text(out, LoopPowerOn ? "LP" : RSOn ? "RS" : "OF");
  } else if (op == "V?") {
    // Only the last digit of each part is sent; for example 1.4 gives "14".
    Text(out, std::string(1, static_cast<char>('0' + FirmwareMajor % 10)) +
                  static_cast<char>('0' + FirmwareMinor % 10));
  } else if (op == "RS") {
    RSOn = true;
    LoopPowerOn = false;
    Text(out, "OK");
  } else if (op == "LP") {
    LoopPowerOn = true;
    Text(out, "OK");
  } else if (op == "OF") {
    RSOn = LoopPowerOn = false;
    Text(out, "OK");
  } else if (op == "SU") {
    // This undoes the switch made by binary command 0x03.
    BluetoothLink = false;
    Text(out, "OK");
  } else {
    Text(out, "ER");
  }
  return true;
}

// The answer is data, error/status and their sum modulo 256; for example a version answer of 14
// (0x0E) with a module gives errStat 0x80 and check 0x8E.
void SimModem::Binary(std::vector<SimAnswer>& out, std::uint8_t data, bool versionAnswer, std::uint8_t error) {
  // The command is logged even when the answer is suppressed.
  Commands.push_back("binary " + std::to_string(lastCommand_));
  if (Fault == TFault::Silent) return;
  // Status bit 2 marks a version answer, status bit 0 a modem without a Bluetooth module.
  const std::uint8_t status = static_cast<std::uint8_t>((versionAnswer ? 4 : 0) | (HasBluetoothModule ? 0 : 1));
  // The status sits in the top three bits and the error code in the low five.
  const std::uint8_t errStat = static_cast<std::uint8_t>(status << 5 | (error & 0x1F));
  SimAnswer a;
  a.Bytes = {data, errStat, static_cast<std::uint8_t>(data + errStat)};
  // WrongCheckByte garbles only the check byte; Short leaves just the data byte.
  if (Fault == TFault::WrongCheckByte) a.Bytes[2] ^= 0x5A;
  if (Fault == TFault::Short) a.Bytes.resize(1);
  a.DelayMs = TurnaroundMs;
  out.push_back(a);
}

void SimModem::Text(std::vector<SimAnswer>& out, const std::string& text, int delayMs) {
  if (Fault == TFault::Silent) return;
  SimAnswer a;
  a.Bytes.assign(text.begin(), text.end());
  // Every text sent here has two characters, so index 1 exists.
  if (Fault == TFault::WrongCheckByte) a.Bytes[1] = '?';
  if (Fault == TFault::Short) a.Bytes.resize(1);
  // delayMs comes on top of the turnaround.
  a.DelayMs = TurnaroundMs + delayMs;
  out.push_back(a);
}
