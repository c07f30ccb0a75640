#pragma once
// What each fuzz target does with one input. The targets of this folder call these, and so does
// the test that checks the seed corpora: each returns whether the reader took the input as a
// whole, valid one, so a seed that a reader no longer accepts fails that test instead of
// silently keeping the fuzzer in front of the reader's door.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "hart/hart_types.h"

class THART_Generic;

// ---- Answers to the program's requests (frame_analysis_fuzz) ----
// Input: [request][flags][answer bytes...]. `request` picks one of FuzzRequests() (modulo their
// number); flags bit 0 asks for a HART 7 instrument, bits 1..3 pick the model (FuzzModel, modulo
// kFuzzModelCount). The request is built by the program's own builder, so the answer is read
// in the context the program reads it in (requested counts, indices).
enum class FuzzModel : std::uint8_t { Generic, UE500, UP500, K210, HL600 };
inline constexpr int kFuzzModelCount = 5;

struct FuzzRequest {
  const char* Name;  // names the seed files
  // Builds the request into the instrument's outgoing buffer; false when this instrument class
  // does not send it (the maker's commands on a generic instrument).
  bool (*Build)(THART_Generic& instrument);
};
// Every request the program sends. New requests go at the end: the seeds name them by position.
const std::vector<FuzzRequest>& FuzzRequests();

// The identity every answer input is addressed from (manufacturer, the model's device type).
TDevice FuzzIdentity(FuzzModel model, bool hart7);
std::uint8_t AnswerInputFlags(FuzzModel model, bool hart7);
// The program's instrument object for `model`, with FuzzIdentity set.
std::unique_ptr<THART_Generic> MakeFuzzInstrument(FuzzModel model, bool hart7);

// True when the request was built and the answer accepted (cerr_OK).
bool AnalyseAnswerInput(const std::uint8_t* data, std::size_t size);

// ---- Requests on the simulated line (sim_request_fuzz) ----
// Feeds the bytes to the simulator's request parser in two pieces; true when at least one
// request was recognised and no frame had a wrong check byte.
bool FeedRequestInput(const std::uint8_t* data, std::size_t size);

// ---- Settings files (ini_file_fuzz) ----
// Reads the text as the settings file, and the network settings from it. Aborts when saving
// what was read and reading that back does not give the same file. True when the file has at
// least one section and any network settings in it were taken as they stand (none out of range).
bool ReadSettingsInput(const std::uint8_t* data, std::size_t size);

// ---- Parameter lists (parameter_xml_fuzz) ----
// Reads the text as a parameter list document. Aborts when saving the list read and reading it
// back gives another number of items. True when the document held at least one item.
bool ReadParameterListInput(const std::uint8_t* data, std::size_t size);

// ---- Modem answers (modem_answer_fuzz) ----
// Input: [command][answer bytes...]. The low five bits of `command` pick a modem command (an
// index into the target's list), bit 7 the Bluetooth link. The command is sent first as the
// program sends it. True when the modem command engine took the answer.
bool ReadModemAnswerInput(const std::uint8_t* data, std::size_t size);

// ---- HART-IP messages (hart_ip_reader_fuzz) ----
// Input: [mode][bytes...]. Mode bit 0 clear: the bytes are one UDP datagram; set: they are a TCP
// stream, fed to the stream reader in chunks of (mode >> 1) + 1 bytes. Aborts when a message read
// does not encode back to the bytes it came from. True when the bytes were whole, valid messages
// (at least one) with nothing left over.
bool ReadHartIpInput(const std::uint8_t* data, std::size_t size);
