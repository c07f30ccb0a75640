/*
 * Shows a device's 32-bit status-and-error value as two roll-out lists of 16 check items each, the
 * high half as status bits and the low half as error bits. Each form class chooses its bit texts
 * and highlight colours through StatusBits and ErrorBits. InitStateColors copies these into the
 * lists and colour arrays, and it has to run before values are shown so that set bits get their
 * colours. SetDeviceErrorAndStatus stores a new value and redraws, and a collapsed panel's button
 * is tinted when any of its bits is set.
 */
#include "windows/qor_gen_status_and_error_forms.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QVBoxLayout>

#include "windows/roll_out_panel.h"

namespace {

const QColor G(0x00, 0xFF, 0x00);
const QColor R(0xFF, 0x00, 0x00);
const QColor Y(0xFF, 0xFF, 0x00);
// A default QColor is invalid, so ShowWord gives a bit with this colour no background even when it
// is set.
const QColor None;

// Status words: every bit green.
TQorStatusBits StatusTexts(std::array<const char*, 16> texts) {
  TQorStatusBits bits;
  // Entry i describes bit i of the word, counting from the least significant bit.
  for (int i = 0; i < 16; ++i) bits[i] = {texts[i], G};
  return bits;
}

const TQorStatusBits kGenericStatus = StatusTexts(
    {"Calc. Mode 0", "Calc. Mode 1", "Calc. Mode 2", "Manual Prog.", "Remote Prog.", "Simulation", "PSW Present",
     "Relay", "User Locked", "Factory Locked", "DPU Present/Display present", "HART Burst", "Logger Open",
     "Calibration Mode", "Meas Valid", "Com Mode 3"});
// Error bits are marked in red or yellow; the position in the table is the bit number.
const TQorStatusBits kGenericErrors = {{{"No Input signal", R},
                                        {"EEPROM COM. Error", R},
                                        {"EEPROM CRC Error", R},
                                        {"VMT Input Error", R},
                                        {"VMT Output Error", R},
                                        {"VMT Size Error", R},
                                        {"VMT Over Range", R},
                                        {"AC COM.  Error", R},
                                        {"Signal in F.D.B", Y},
                                        {"Signal in N.D.B", Y},
                                        {"Sub0", Y},
                                        {"Temp Sensor Error", Y},
                                        {"Math Overload", Y},
                                        {"Relay Error", Y},
                                        {"Integrity Error", Y},
                                        {"Sensor Cal. Error", Y}}};

const TQorStatusBits kUx500Status = StatusTexts(
    {"Calc. Mode 0", "Calc. Mode 1", "Calc. Mode 2", "Manual Programming mode", "Remote Programming mode",
     "Simulation mode is active", "User Secret Code is present", "Relay state", "Device is locked by USC",
     "Factory Locked", "DPU detected", "-", "On board logger open for read", "Device is in Calibration mode",
     "Measured value stable", "Com mode3 is active"});
const TQorStatusBits kUx500Errors = {{{"No Echo", R},
                                      {"Hardware failure (EEPROM Com. Err.)", R},
                                      {"Incorrect checksum (EEPROM CRC Err.)", R},
                                      {"VMT Input Error", R},
                                      {"VMT Output Error", R},
                                      {"VMT Size Error", R},
                                      {"VMT Input over range", R},
                                      {"Hardware failure (AC COM. Err.)", R},
                                      {"Signal in F.D.B.", Y},
                                      {"Signal in N.D.B. (Level in the dead band)", Y},
                                      {"Sub0", Y},
                                      {"Pt. Error (Break in the temperature sensor circuit)", Y},
                                      {"Overflow", Y},
                                      {"Range adjustment failure", Y},
                                      {"-", None},
                                      {"-", None}}};

const TQorStatusBits kHL600Status =
    StatusTexts({"Calc. Mode 0", "Calc. Mode 1", "Calc. Mode 2", "-", "Remote Programming mode",
                 "Simulation mode is active", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"});
const TQorStatusBits kHL600Errors = {{{"Sensor Error", R},
                                      {"Memory Error", R},
                                      {"Programming Error", R},
                                      {"Value out of range", Y},
                                      {"-", R},
                                      {"-", R},
                                      {"-", R},
                                      {"-", R},
                                      {"-", R},
                                      {"-", R},
                                      {"-", R},
                                      {"-", R},
                                      {"Parameter Error", R},
                                      {"Current Test Error", R},
                                      {"Value Error", R},
                                      {"-", R}}};

const TQorStatusBits kK210Status = StatusTexts(
    {"Calc. Mode 0", "Calc. Mode 1", "Calc. Mode 2", "Manual Programming mode", "Remote Programming mode",
     "Simulation mode is active", "User Secret Code is present", "Relay state", "Device is locked by USC",
     "Factory Locked", "DPU detected", "-", "Hold", "Device is in Calibration mode", "Measured value stable",
     "BKG image present"});
const TQorStatusBits kK210Errors = {{{"No echo", R},
                                     {"Hardware failure (EEPROM Com. Err.)", R},
                                     {"Incorrect checksum (EEPROM Chk Err.)", R},
                                     {"VMT Input error", R},
                                     {"VMT Output error", R},
                                     {"VMT Size error", R},
                                     {"VMT Input over range", R},
                                     {"Hardware failure (AC COM. Err.)", R},
                                     {"Signal in F.D.B", Y},
                                     {"Signal in N.D.B", Y},
                                     {"-", None},
                                     {"Temperature sensor error", Y},
                                     {"Math Overload", Y},
                                     {"Relay error", Y},
                                     {"Integrity error", Y},
                                     {"Calibration error", Y}}};

// Builds 16 unchecked items, one per bit; InitStateColors fills in their texts later.
QListWidget* MakeBitList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setFocusPolicy(Qt::NoFocus);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int i = 0; i < 16; ++i) {
    auto* item = new QListWidgetItem(list);
    // Shown, never changed by a click.
    item->setFlags(Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
    item->setForeground(Qt::black);
  }
  return list;
}

// The list shows all 16 lines and is as wide as its longest text.
void FitList(QListWidget* list) {
  // Needs the texts already set, which is why FitList runs only after InitStateColors has filled
  // them.
  const int width = list->sizeHintForColumn(0);
  // With 18-pixel rows and a 1-pixel frame the height is 18 * 16 + 2 + 2 = 292, enough for every
  // row with the scroll bars turned off.
  list->setFixedHeight(list->sizeHintForRow(0) * list->count() + 2 * list->frameWidth() + 2);
  list->setMinimumWidth(width + 2 * list->frameWidth() + 8);
}

}  // namespace

TQorGenDeviceStatusANDErrorForm::TQorGenDeviceStatusANDErrorForm(TDev_HartGeneric* descriptor, int aNodeID, int aDeviceID)
    : TGenDeviceStatusANDErrorForm(descriptor, aNodeID, aDeviceID) {
  FStatusPanel = new TRollOutPanel(tr("Status"), false, this);
  FStatusList = MakeBitList(FStatusPanel);
  FStatusPanel->SetContent(FStatusList);
  FErrorPanel = new TRollOutPanel(tr("Errors"), false, this);
  FErrorList = MakeBitList(FErrorPanel);
  FErrorPanel->SetContent(FErrorList);
  AddTopRollOut(FStatusPanel);
  AddTopRollOut(FErrorPanel);
  Body()->addStretch(1);
  // The error panel starts collapsed, so its button tint is what signals errors until it is
  // opened.
  FErrorPanel->SetCollapsed(true);
}

// These overrides select the tables InitStateColors reads; the generic tables serve the base form.
const TQorStatusBits& TQorGenDeviceStatusANDErrorForm::StatusBits() const { return kGenericStatus; }
const TQorStatusBits& TQorGenDeviceStatusANDErrorForm::ErrorBits() const { return kGenericErrors; }
const TQorStatusBits& TQorUE500DeviceStatusANDErrorForm::StatusBits() const { return kUx500Status; }
const TQorStatusBits& TQorUE500DeviceStatusANDErrorForm::ErrorBits() const { return kUx500Errors; }
const TQorStatusBits& TQorHL600DeviceStatusANDErrorForm::StatusBits() const { return kHL600Status; }
const TQorStatusBits& TQorHL600DeviceStatusANDErrorForm::ErrorBits() const { return kHL600Errors; }
const TQorStatusBits& TQorK210DeviceStatusANDErrorForm::StatusBits() const { return kK210Status; }
const TQorStatusBits& TQorK210DeviceStatusANDErrorForm::ErrorBits() const { return kK210Errors; }

void TQorGenDeviceStatusANDErrorForm::InitStateColors() {
  const TQorStatusBits& status = StatusBits();
  const TQorStatusBits& errors = ErrorBits();
  for (int i = 0; i < 16; ++i) {
    FDeviceStatusArrayColor[i] = status[i].Color;
    FDeviceErrorArrayColor[i] = errors[i].Color;
    // Texts are translated under the "TQorStatusBits" context, so translations are looked up by
    // the English table text.
    FStatusList->item(i)->setText(QCoreApplication::translate("TQorStatusBits", status[i].Text));
    FErrorList->item(i)->setText(QCoreApplication::translate("TQorStatusBits", errors[i].Text));
  }
  FitList(FStatusList);
  FitList(FErrorList);
  // Resizes the form to the newly fitted lists.
  adjustSize();
}

void TQorGenDeviceStatusANDErrorForm::SetDeviceErrorAndStatus(std::uint32_t value) {
  // An unchanged value skips both the store and the redraw.
  if (value == DeviceErrorAndStatus()) return;
  // For 0x00040001 this stores error 0x0001 (bit 0) and status 0x0004 (bit 2).
  FDeviceStatusAndErrors.error = static_cast<std::uint16_t>(value & 0xFFFF);
  FDeviceStatusAndErrors.status = static_cast<std::uint16_t>(value >> 16);
  DoShowErrorAndStatus(value);
}

void TQorGenDeviceStatusANDErrorForm::DoShowErrorAndStatus(std::uint32_t value) {
  // Counts every redraw, including calls made directly and not through SetDeviceErrorAndStatus.
  ++FShowCount;
  ShowWord(FStatusList, FDeviceStatusArrayColor, static_cast<std::uint16_t>(value >> 16));
  // Summarise reads the check states that ShowWord has just set, so it must come after it. Status
  // buttons are tinted green and error buttons red, whatever the colours of the individual bits.
  Summarise(FStatusPanel, FStatusList, G);
  ShowWord(FErrorList, FDeviceErrorArrayColor, static_cast<std::uint16_t>(value & 0xFFFF));
  Summarise(FErrorPanel, FErrorList, R);
}

void TQorGenDeviceStatusANDErrorForm::ShowWord(QListWidget* list, const std::array<QColor, 16>& colors,
                                               std::uint16_t word) {
  for (int bit = 0; bit < 16; ++bit) {
    QListWidgetItem* item = list->item(bit);
    const bool set = (word >> bit) & 1u;
    item->setCheckState(set ? Qt::Checked : Qt::Unchecked);
    // A set bit with a valid colour gets that colour as its background; cleared bits and bits with
    // an invalid colour go back to the default brush.
    item->setBackground(set && colors[bit].isValid() ? QBrush(colors[bit]) : QBrush());
  }
}

// A rolled-in section's button shows whether any of its bits is set; a rolled-out one has the
// normal face, as its bits are in sight.
void TQorGenDeviceStatusANDErrorForm::Summarise(TRollOutPanel* panel, QListWidget* list, const QColor& active) {
  bool any = false;
  // Stops at the first checked item.
  for (int i = 0; i < list->count() && !any; ++i) any = list->item(i)->checkState() == Qt::Checked;
  // An expanded panel, or one with no bit set, is given an invalid QColor.
  panel->SetButtonColor(panel->IsCollapsed() && any ? active : QColor());
}

void TQorGenDeviceStatusANDErrorForm::SetStatusFieldsCollapsedState(bool collapsed) {
  // Summarise is not called here, so the button tint is recomputed only at the next
  // DoShowErrorAndStatus.
  FStatusPanel->SetCollapsed(collapsed);
}

void TQorGenDeviceStatusANDErrorForm::SetErrorFieldsCollapsedState(bool collapsed) {
  FErrorPanel->SetCollapsed(collapsed);
}
