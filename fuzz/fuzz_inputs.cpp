/*
 * Turns raw fuzz bytes into work for one parser each: a decoded instrument answer, a request
 * stream, an ini text, a parameter list, a modem answer or a HART-IP message. Each reader takes
 * its leading bytes as choices (which request, which model, which mode or chunk size) and feeds
 * the rest to the code under test. AnalyseAnswerInput builds an instrument with
 * MakeFuzzInstrument, lets a request from FuzzRequests build its frame, then hands the answer
 * bytes to Process. The readers that can save what they read check that it reads back the same,
 * and call std::abort on a mismatch so the fuzzer keeps the input. Each returns true only when the
 * input was accepted.
 */
#include "fuzz_inputs.h"

#include "core/ini_file.h"
#include "data/parameters/parameter_holder.h"
#include "devices/dev_instrument.h"
#include "devices/hart_qor_hl600.h"
#include "devices/hart_qor_k210.h"
#include "devices/hart_qor_ux500.h"
#include "hart/hart_generic.h"
#include "link/hart_ip_message.h"
#include "network/node_network_settings_holder.h"
#include "ports/lnk330_command_engine.h"
#include "sim/sim_frame.h"

#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The tag and long tag that commands 11 and 21 ask for.
constexpr const char* kFuzzTag = "FUZZTAG";
constexpr const char* kFuzzLongTag = "FUZZ LONG TAG";

// The maker's requests are built only by the maker's instrument classes.
template <class T>
T* As(THART_Generic& instrument) {
  // Gives null when the instrument is not of class T; each maker-only entry below then returns
  // false without building anything, but the answer bytes are still processed.
  return dynamic_cast<T*>(&instrument);
}

// Stores an assignment in the instrument first, because the write request is built from what the
// instrument holds; the result is whether that request was built.
bool SetupDynamicVarAssign(THART_Generic& i) {
  i.SetDynamicVarAssign(4, 0, 1, 2, 3);
  return i.WrDynamicVarAssign();
}

// Views the bytes as text without copying, so the view is only valid while `data` is.
std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace

// Built once, on the first call. AnalyseAnswerInput picks an entry by its position, so inserting
// or reordering entries changes which request every stored corpus input reaches. Each Build
// returns true when the instrument built that request.
const std::vector<FuzzRequest>& FuzzRequests() {
  using Q = THART_QorGeneric;
  using E = THART_QorGenWithEchoMap;
  static const std::vector<FuzzRequest> requests = {
      {"cmd000-identity-short", [](THART_Generic& i) { return i.RdUniqueID(0); }},
      {"cmd000-identity-long", [](THART_Generic& i) { return i.ReadUniqueIDWithLongAddress(); }},
      {"cmd001-pv", [](THART_Generic& i) { return i.RdPrimaryVariable(); }},
      {"cmd002-current-percent", [](THART_Generic& i) { return i.RdCurrentPercentOfRange(); }},
      {"cmd003-current-and-variables", [](THART_Generic& i) { return i.RdCurrAndFourDVar(); }},
      {"cmd006-polling-address", [](THART_Generic& i) { return i.WrPollAddr(); }},
      {"cmd007-loop-configuration", [](THART_Generic& i) { return i.ReadLoopConfiguration(); }},
      {"cmd008-classifications", [](THART_Generic& i) { return i.ReadDynamicVariableClassifications(); }},
      {"cmd009-variables-with-status", [](THART_Generic& i) { return i.ReadDeviceVariablesWithStatus({0, 1, 2, 3}); }},
      {"cmd011-identity-by-tag", [](THART_Generic& i) { return i.RdUniqueIDWithTAG(kFuzzTag); }},
      {"cmd012-message", [](THART_Generic& i) { return i.RdMessage(); }},
      {"cmd013-tag-descriptor-date", [](THART_Generic& i) { return i.RdTagDescDate(); }},
      {"cmd014-sensor-info", [](THART_Generic& i) { return i.RdPVSensorInfo(); }},
      {"cmd015-output-info", [](THART_Generic& i) { return i.RdPVOutputInfo(); }},
      {"cmd016-final-assembly", [](THART_Generic& i) { return i.RdFinallAssNum(); }},
      {"cmd017-write-message",
       [](THART_Generic& i) {
         // Write requests carry what the instrument holds, so each of these entries sets its
         // fields before building.
         i.SetMessage("FUZZ MESSAGE");
         return i.WrMessage();
       }},
      {"cmd018-write-tag-descriptor-date",
       [](THART_Generic& i) {
         i.SetTag(kFuzzTag);
         i.SetDescriptor("FUZZ DESCRIPTOR");
         i.SetDate({2026, 12, 14});
         return i.WrTagDescDate();
       }},
      {"cmd019-write-final-assembly",
       [](THART_Generic& i) {
         i.SetFinalAssNumber(123456);
         return i.WrFinallAssNum();
       }},
      {"cmd020-long-tag", [](THART_Generic& i) { return i.ReadLongTag(); }},
      {"cmd021-identity-by-long-tag", [](THART_Generic& i) { return i.ReadUniqueIDWithLongTag(kFuzzLongTag); }},
      {"cmd022-write-long-tag",
       [](THART_Generic& i) {
         i.GetDeviceIdentData().SetLongTag(kFuzzLongTag);
         return i.WriteLongTag();
       }},
      {"cmd033-variables", [](THART_Generic& i) { return i.RDTransVars({0, 1, 2, 3}); }},
      {"cmd034-damping",
       [](THART_Generic& i) {
         i.SetDamping(2.5f);
         return i.WrDampingvalue();
       }},
      {"cmd035-range",
       [](THART_Generic& i) {
         i.SetPVRangeValue({45, 3.0f, 1.0f});
         return i.WrPVRangeValue();
       }},
      {"cmd036-set-upper-range", [](THART_Generic& i) { return i.SetupUpperRangeValue(); }},
      {"cmd037-set-lower-range", [](THART_Generic& i) { return i.SetupLowerRangeValue(); }},
      {"cmd038-reset-changed-flag", [](THART_Generic& i) { return i.ResetConfigChangedFlag(0); }},
      {"cmd039-eeprom-control", [](THART_Generic& i) { return i.EEPROM_Control(0); }},
      {"cmd040-fixed-current-4mA", [](THART_Generic& i) { return i.EnterExitFixCurrentMode(4.0f); }},
      {"cmd040-fixed-current-20mA", [](THART_Generic& i) { return i.EnterExitFixCurrentMode(20.0f); }},
      {"cmd040-exit-fixed-current", [](THART_Generic& i) { return i.ExitFixCurrentMode(); }},
      {"cmd042-master-reset", [](THART_Generic& i) { return i.PerformMasterReset(); }},
      {"cmd043-pv-zero", [](THART_Generic& i) { return i.SetPrimaryVariableZero(); }},
      {"cmd044-pv-units", [](THART_Generic& i) { return i.WrPrimaryVariableUnits(45); }},
      {"cmd045-trim-zero", [](THART_Generic& i) { return i.TrimDACZero(4.0f); }},
      {"cmd046-trim-gain", [](THART_Generic& i) { return i.TrimDACGain(20.0f); }},
      {"cmd048-additional-status", [](THART_Generic& i) { return i.RdAllAdditionalTransmitteStatus(); }},
      {"cmd049-sensor-serial", [](THART_Generic& i) { return i.WrPVSensorSerialNumber(4242); }},
      {"cmd050-variable-assignment", [](THART_Generic& i) { return i.RdDynamicVarAssign(); }},
      {"cmd051-write-variable-assignment", SetupDynamicVarAssign},
      {"cmd053-variable-units", [](THART_Generic& i) { return i.WrTransmitterVarUnits(0, 45); }},
      {"cmd054-variable-info", [](THART_Generic& i) { return i.RdTransmitterVarInfo(0); }},
      {"cmd059-response-preambles", [](THART_Generic& i) { return i.WrNumberOfResponsePreambles(5); }},
      {"cmd128-volume", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->RdDevVar_Vol(); }},
      {"cmd129-flow", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->RdDevVar_Flow(); }},
      {"cmd130-enter-remote", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->EnterRemote(); }},
      {"cmd130-exit-remote", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->ExitRemote(); }},
      {"cmd130-enter-sensor-calibration", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->EnterSensCalMode(); }},
      {"cmd130-enter-factory-calibration", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->EnterFactCalMode(); }},
      {"cmd131-read-parameter", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->RdParam(0); }},
      {"cmd131-read-parameter-4", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->RdParam(4); }},
      {"cmd132-write-parameter",
       [](THART_Generic& i) {
         // Stores a value for parameter 0 before WrParam(0) builds the request that sends it.
         auto* q = As<Q>(i);
         if (!q) return false;
         q->SetParam(0, 1.0f);
         return q->WrParam(0);
       }},
      {"cmd133-linearisation-size", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->RdVMTPair(0); }},
      {"cmd133-linearisation-pair", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->RdVMTPair(1); }},
      {"cmd134-write-linearisation-pair",
       [](THART_Generic& i) {
         auto* q = As<Q>(i);
         if (!q) return false;
         // Adds one item to the instrument's table before WrVMTPair(1) builds its request.
         q->GetVMTTable().AddNewItem(1.5f, 12.25f, "");
         return q->WrVMTPair(1);
       }},
      {"cmd134-close-linearisation", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->WrVMTZeroItem(); }},
      {"cmd135-load-defaults", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->LdDefault(0); }},
      {"cmd136-echo-map-header", [](THART_Generic& i) { auto* e = As<E>(i); return e && e->RdEchoMapPair(0); }},
      {"cmd136-echo-map-record", [](THART_Generic& i) { auto* e = As<E>(i); return e && e->RdEchoMapPair(1); }},
      {"cmd137-clear-totaliser", [](THART_Generic& i) { auto* u = As<THART_QorUx500>(i); return u && u->ClearTOT1(); }},
      {"cmd139-password",
       [](THART_Generic& i) {
         auto* q = As<Q>(i);
         if (!q) return false;
         q->SetNewPassword(1234);
         return q->WritePassword();
       }},
      {"cmd141-extended-variables",
       [](THART_Generic& i) { auto* k = As<THART_QorK210>(i); return k && k->RdDeviceVariablesExt_K210_CMD141(); }},
      {"cmd150-calibration-item", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->RdSensCalTableItem(0); }},
      {"cmd151-write-calibration-item", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->WrSensCalTableItem(0, false); }},
      {"cmd151-learn-calibration-item", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->WrSensCalTableItem(1, true); }},
      {"cmd152-delete-calibration-item", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->DelSensCalTableItem(0); }},
      {"cmd152-restore-calibration", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->RestoreCalTableForBatch(); }},
      {"cmd153-clear-sensor-info", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->ClearSensorInfo(0); }},
      {"cmd191-factory-reset", [](THART_Generic& i) { auto* q = As<Q>(i); return q && q->FactoryReset(0, 1); }},
  };
  return requests;
}

// Every fuzz instrument gets the same fixed identity at short address 0; only the type and the
// revision vary.
TDevice FuzzIdentity(FuzzModel model, bool hart7) {
  // Indexed by FuzzModel's value, so the order here must follow the enum's order.
  static constexpr std::uint16_t kTypes[kFuzzModelCount] = {200, 3, 4, 12, 30};
  TDevice device;
  device.Enabled = true;
  device.Saddress = 0;
  device.DevID = 0x123456;
  device.DevFactID = 151;
  device.DevTypeID = kTypes[static_cast<int>(model)];
  // The revision number the identity reports: 7 when `hart7` is set, 5 otherwise.
  device.DevHARTType = hart7 ? 7 : 5;
  return device;
}

// Packs the flags exactly as AnalyseAnswerInput unpacks data[1]: bit 0 is the revision, the model
// sits from bit 1. For model value 3 with hart7 this gives 1 | 6 = 7; unpacking then reads 7 & 1 =
// 1 and (7 >> 1) & 7 = 3.
std::uint8_t AnswerInputFlags(FuzzModel model, bool hart7) {
  return static_cast<std::uint8_t>((hart7 ? 1 : 0) | static_cast<int>(model) << 1);
}

// Each model value has its own instrument class; the identity from FuzzIdentity is set on the
// instrument before it is returned.
std::unique_ptr<THART_Generic> MakeFuzzInstrument(FuzzModel model, bool hart7) {
  std::unique_ptr<THART_Generic> instrument;
  switch (model) {
    case FuzzModel::Generic: instrument = MakeDevInstrument<THART_Generic>(); break;
    case FuzzModel::UE500: instrument = MakeDevInstrument<THART_QorUE500>(); break;
    case FuzzModel::UP500: instrument = MakeDevInstrument<THART_QorUP500>(); break;
    case FuzzModel::K210: instrument = MakeDevInstrument<THART_QorK210>(); break;
    case FuzzModel::HL600: instrument = MakeDevInstrument<THART_QorHL600>(); break;
  }
  instrument->SetDeviceIDData(FuzzIdentity(model, hart7));
  return instrument;
}

bool AnalyseAnswerInput(const std::uint8_t* data, std::size_t size) {
  // Two header bytes are needed, and the `size - 2` below must not wrap.
  if (size < 2) return false;
  const auto& requests = FuzzRequests();
  // The table has 69 entries, so data[0] = 200 picks entry 200 % 69 = 62. Byte values 0 to 255
  // cover the table three times plus 49 more, so entries 0 to 48 are reached by four byte values
  // and the rest by three.
  const FuzzRequest& request = requests[data[0] % requests.size()];
  const bool hart7 = data[1] & 1;
  // Bits 1 to 3 give 0 to 7, folded into the model range: data[1] = 0x07 means HART 7 and model 3
  // % kFuzzModelCount.
  const auto model = static_cast<FuzzModel>((data[1] >> 1 & 7) % kFuzzModelCount);
  std::unique_ptr<THART_Generic> instrument = MakeFuzzInstrument(model, hart7);
  const bool built = request.Build(*instrument);
  // A request this instrument does not send still leaves the frame checks to run.
  const TComError result = instrument->Process(data + 2, static_cast<int>(size - 2));
  // Accepted only when the instrument built the request and the answer decoded without error.
  return built && result == cerr_OK;
}

bool FeedRequestInput(const std::uint8_t* data, std::size_t size) {
  // Counts the requests the parser completes and notes any check-byte error it reports.
  SimRequestParser parser;
  int requests = 0;
  bool checkByteError = false;
  parser.OnRequest = [&](const SimRequest&) { ++requests; };
  parser.OnCheckByteError = [&] { checkByteError = true; };
  // Fed in two pieces, as a line delivers it.
  const std::size_t half = size / 2;
  // For size 5 the pieces are 2 and 3 bytes; for size 1 the first piece is empty.
  parser.Feed(data, half);
  parser.Feed(data + half, size - half);
  // Accepted only when at least one whole request came out and no check byte failed.
  return requests > 0 && !checkByteError;
}

bool ReadSettingsInput(const std::uint8_t* data, std::size_t size) {
  IniFile ini;
  // The first save normalises the text, so only the second save must match it exactly; what was
  // saved must survive another load and save.
  ini.LoadFromText(Text(data, size));
  const std::string saved = ini.SaveToText();
  IniFile again;
  again.LoadFromText(saved);
  if (again.SaveToText() != saved) std::abort();  // what was saved does not read back the same

  std::vector<std::string> notes;
  // The network settings are read only when their section exists, and any complaints they produce
  // go into `notes`.
  if (ini.SectionExists(TNodeNetworkSettingsHolder::kSectionName)) {
    TNodeNetworkSettingsHolder settings;
    settings.ReadFromIni(ini, &notes);
  }
  // Accepted when at least one section was read and the settings raised no notes.
  return !ini.Sections().empty() && notes.empty();
}

bool ReadParameterListInput(const std::uint8_t* data, std::size_t size) {
  TParameterHolder holder;
  const int read = holder.LoadFromText(Text(data, size));
  // An empty list has nothing to save, so only the reader's own count decides.
  if (holder.Parameters().Count() == 0) return read > 0;
  std::ostringstream saved;
  holder.SaveToStream(saved);
  TParameterHolder again;
  again.LoadFromText(saved.str());
  // Only the number of parameters is compared after the save and reload, not their contents.
  if (again.Parameters().Count() != holder.Parameters().Count()) std::abort();  // the list did not survive a save
  return read > 0;
}

bool ReadModemAnswerInput(const std::uint8_t* data, std::size_t size) {
  // The modem commands the program sends; 255 stands for the complete configuration, 111 for the
  // second answer of "find the Bluetooth module".
  static const int kCommands[] = {0,  1,  2,  3,  4,   5,  6,   7,   8,   255, 9,  10,
                                  11, 111, 12, 112, 101, 102, 105, 205, 106, 206, 108};
  // Byte 0 picks the mode and the command, and the rest is the modem's answer.
  if (size < 1) return false;
  TLNK330CommandEngine engine;
  // Its top bit puts the engine in Bluetooth serial-port mode before anything is sent.
  if (data[0] & 0x80) engine.SetCommunicationModeState(lnkCommMode_BTSerialPort);
  // The low five bits give 0 to 31, folded over the 23 commands: data[0] = 0x9F means Bluetooth
  // mode and 31 % 23 = 8, so command 8.
  const int command = kCommands[(data[0] & 0x1F) % std::size(kCommands)];
  if (command == 255) {
    engine.SendCompleteConfigSettings();
  } else if (command == 111) {
    // The second answer of "find the Bluetooth module" follows its first "OK".
    const std::uint8_t ok[] = {'O', 'K'};
    // "OK" is fed only when SendCmd accepted the command, so the fuzz bytes then stand for the
    // second answer.
    if (engine.SendCmd(11, 0)) engine.ExecuteProcessRecivedData(ok, 2);
  } else {
    engine.SendCmd(command, 1);
  }
  // Accepted when the engine took the remaining bytes as a valid answer to the command sent.
  return engine.ExecuteProcessRecivedData(data + 1, static_cast<int>(size - 1));
}

bool ReadHartIpInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return false;
  // Bit 0 of the mode byte picks the reader: clear for one datagram, set for the stream reader.
  const std::uint8_t mode = data[0];
  const std::uint8_t* bytes = data + 1;
  const std::size_t count = size - 1;
  std::vector<HartIp::TMessage> messages;
  std::string why;
  bool ok = true;
  if ((mode & 1) == 0) {
    HartIp::TMessage message;
    ok = HartIp::ReadDatagram(bytes, count, message, why);
    if (ok) messages.push_back(message);
  } else {
    HartIp::TStreamReader reader;
    // The chunk size is (mode >> 1) + 1, from 1 to 128 bytes; mode 0x07, for example, feeds the
    // stream 4 bytes at a time.
    const std::size_t chunk = (mode >> 1) + 1u;
    for (std::size_t at = 0; at < count && ok; at += chunk)
      ok = reader.Take(bytes + at, std::min(chunk, count - at), messages, why);
    // Bytes still pending mean a message was cut off, so the input is not accepted.
    ok = ok && reader.Pending() == 0;
  }
  // What was read is what came: every message encodes back to its bytes, in order.
  std::vector<std::uint8_t> again;
  for (const HartIp::TMessage& message : messages) {
    const std::vector<std::uint8_t> encoded = HartIp::Encode(message);
    again.insert(again.end(), encoded.begin(), encoded.end());
  }
  // The re-encoded messages must match the start of the input. A datagram may leave bytes unread
  // after its message, but any mismatch aborts.
  if (again.size() > count || !std::equal(again.begin(), again.end(), bytes)) std::abort();
  // Accepted when reading succeeded and gave at least one message.
  return ok && !messages.empty();
}
