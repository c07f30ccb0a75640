/*
 * Turns the 16-bit error word of the UE500 and UP500 into texts and sets up the Ux500 instruments.
 * It registers maker command 137, which clears a totaliser, builds the measurement batch and the
 * clear batch, and allocates each model's measurement block. Only the lowest set bit of the error
 * word is read, and it picks one row of the table.
 */
#include "devices/hart_qor_ux500.h"

namespace {

constexpr std::uint16_t kCmdClearTOT1 = 137;

struct ErrorText {
  const char* Short;
  const char* Long;
};

// Error word bits 0..15 of the UE500 and UP500.
constexpr ErrorText kUx500Errors[16] = {
    {"No Echo (Err2)", "Echo loss (No echo received (no reflection))"},
    {"Err3", "Hardware error (EEPROM communication error)"},
    {"Err16", "The checksum of the program in the EEPROM is wrong"},
    {"Err13", "Linearisation table error: there are two same L(i) data in the table"},
    {"Err14", "Linearisation table error: the r(i) values are not monotone increasing"},
    {"Err12", "Linearisation table error: L(1) and L(2) are both zero (no valid data-pairs)"},
    {"Err15", "Linearisation table error: measured Level is higher than the last Volume or Flow data-pair"},
    {"Err18", "Hardware failure (failure of the master PCB)"},
    {"Err7", "No signal received within the measuring range specified in P04 and P05"},
    {"Err5", "Sensor error or improper installation/mounting, level in the dead band"},
    {"Sub0", "Sub0"},
    {"Pt. Err", "Break in the temperature sensor circuit"},
    {"Err4", "Display overflow"},
    {"Err19", "Range adjustment failure"},
    {"", ""},
    {"", ""},
};

// Scans from bit 0 upward and returns the row of the first set bit, or null when the word is 0.
// For example, 0x0300 has bits 8 and 9 set, so bit 8 wins and the row is "Err7".
const ErrorText* FirstError(std::uint16_t error) {
  for (int bit = 0; bit < 16; ++bit)
    if (error & (1u << bit)) return &kUx500Errors[bit];
  return nullptr;
}

std::string Ux500ShortText(std::uint16_t error) {
  const ErrorText* e = FirstError(error);
  return e ? e->Short : "";
}

// For example, 0x0300 gives "Err7 -> No signal received within ...", and 0 gives "Ok". A row whose
// long text is empty yields its short text alone.
std::string Ux500LongText(std::uint16_t error) {
  const ErrorText* e = FirstError(error);
  if (!e) return "Ok";
  if (*e->Long == '\0') return e->Short;
  return std::string(e->Short) + " -> " + e->Long;
}

}  // namespace

std::string THART_QorUE500MeasBlock::GetStatusStateInStr() const { return Ux500LongText(Fes.error); }
std::string THART_QorUE500MeasBlock::GetShortStatusStateInStr() const { return Ux500ShortText(Fes.error); }
std::string THART_QorUP500MeasBlock::GetStatusStateInStr() const { return Ux500LongText(Fes.error); }
std::string THART_QorUP500MeasBlock::GetShortStatusStateInStr() const { return Ux500ShortText(Fes.error); }

THART_QorUx500::THART_QorUx500() {
  // The lambda captures this, so the handler Process_ESOnly(137) stays bound to this object for as
  // long as it is registered.
  SetMakerCommandHandler(kCmdClearTOT1, [this] { return Process_ESOnly(kCmdClearTOT1); });
}

std::unique_ptr<THART_GenericMeasBlock> THART_QorUx500::AllocMeasBlock() {
  return std::make_unique<THART_QorUx500MeasBlock>();
}

bool THART_QorUx500::DeviceIsLocked() const {
  return UserPSWIsPresent() && (DeviceIsUserLocked() || DeviceIsFactLocked());
}

bool THART_QorUx500::ClearTOT1() { return SimpleLongRequest(kCmdClearTOT1); }

void THART_QorUx500::PrepareMeasBatch() {
  ClearBatchList();
  AddBatchItem([this] { return RdDevVar_Vol(); });
  AddBatchItem([this] { return RdDevVar_Flow(); });
}

// Each step runs as one batch item, in order: EnterRemote, then the clear request, then
// ExitRemote. FLastRDWRIndex is reset before the steps are queued.
void THART_QorUx500::PrepareTOT1ClearBatch() {
  ClearBatchList();
  FLastRDWRIndex = 0;
  AddBatchItem([this] { return EnterRemote(); });
  AddBatchItem([this] { return ClearTOT1(); });
  AddBatchItem([this] { return ExitRemote(); });
}

// The ID goes through SetTypeID, so while name auto-completion is on, the factory and type names
// are looked up at once.
THART_QorUE500::THART_QorUE500() { FDeviceIdentData->SetTypeID(3); }

std::unique_ptr<THART_GenericMeasBlock> THART_QorUE500::AllocMeasBlock() {
  return std::make_unique<THART_QorUE500MeasBlock>();
}

THART_QorUP500::THART_QorUP500() { FDeviceIdentData->SetTypeID(4); }

std::unique_ptr<THART_GenericMeasBlock> THART_QorUP500::AllocMeasBlock() {
  return std::make_unique<THART_QorUP500MeasBlock>();
}
