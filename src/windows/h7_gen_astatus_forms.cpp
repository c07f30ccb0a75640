/*
 * Builds a scrolling column of roll-out sections, one for each of the 25 bytes in the section
 * table, and fills them from a status holder. Each section's value label and, where present, its
 * bit list carry the byte index as a property, so lookups and redraws find a section by byte
 * number rather than by position. SetDeviceErrorAndStatus registers the frame's event link with a
 * holder. The holder's end-of-update event then redraws the frame, and its destruction makes the
 * frame forget it. TH7GenAStatusForm puts the frame inside an outer roll-out at the top of the
 * status form.
 */
#include "windows/h7_gen_astatus_forms.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "windows/roll_out_panel.h"

namespace {

// One row of the table: the caption, the index of the byte it shows, and either eight bit captions
// or none. Entry i of Bits is read by Display as bit i of the byte, so the order runs from the
// lowest bit upward.
struct TByteSection {
  const char* Caption;
  int Byte;
  std::vector<const char*> Bits;  // none: the byte has no bits of its own; the section cannot open
};

// Built once, on the first call, by the immediately invoked lambda and then shared by every frame.
// The eight named sections cover bytes 6 to 13, and the loop adds plain sections for the other
// bytes, so each byte from 0 to 24 appears exactly once.
const std::vector<TByteSection>& Sections() {
  static const std::vector<TByteSection> sections = [] {
    std::vector<TByteSection> s = {
        {"Operating Mode:", 7, {}},
        {"Extended Status:",
         6,
         {"Maintenance Required", "Device Variable Alert", "Critical Power Failure", "Failure", "Out of Specification",
          "Function Check", "-", "-"}},
        {"Analog Channel Saturated:",
         10,
         {"Secondary Analog Channel Saturated", "Tertiary Analog Channel Saturated",
          "Quatemary Analog Channel Saturated", "Quinary Analog Channel Saturated", "-", "-", "-", "-"}},
        {"Analog Channel Fixed:",
         13,
         {"Secondary Analog Channel Fixed", "Tertiary Analog Channel Fixed", "Quatemary Analog Channel Fixed",
          "Quinary Analog Channel Fixed", "-", "-", "-", "-"}},
        {"Standardized Status 0:",
         8,
         {"Device Variable Simulation Active", "Non-Volatile Memory Defect", "Volatile Memory Defect",
          "Watchdog Reset Executed", "Power Supply Conditions Out of Range", "Enviromental Conditions Out of Range",
          "Electronic Defect", "Device Configuration Locked"}},
        {"Standardized Status 1:",
         9,
         {"Status Simulation Active", "Discrete Variable Simulation Active", "Event Notification Overflow",
          "Battery or Power Supply needs Maintenance", "-", "-", "-", "-"}},
        {"Standardized Status 2:",
         11,
         {"Sub-Device List Changed", "Duplicate Master Detected", "Sub-Device Mismatch",
          "Sub-Device with Duplicate IDs Found", "Stale Data Notice", "-", "-", "-"}},
        {"Standardized Status 3:",
         12,
         {"Capacity Denied", "-", "Bandwidth allocation pending", "Block Transfer Pending", "Radio Failure", "-", "-",
          "-"}},
    };
    static const char* const kStatusCaptions[] = {"Status 0:",  "Status 1:",  "Status 2:",  "Status 3:",
                                                  "Status 4:",  "Status 5:",  "Status 6:",  "Status 7:",
                                                  "Status 8:",  "Status 9:",  "Status 10:", "Status 11:",
                                                  "Status 12:", "Status 13:", "Status 14:", "Status 15:",
                                                  "Status 16:"};
    // Captions 0 to 5 map to bytes 0 to 5 and captions 6 to 16 map to bytes 14 to 24. For example,
    // "Status 6:" gets byte 14 and "Status 16:" gets byte 24, which skips the bytes the named
    // sections already hold.
    for (int i = 0; i < 17; ++i) s.push_back({kStatusCaptions[i], i < 6 ? i : i + 8, {}});
    return s;
  }();
  return sections;
}

// The name of the dynamic property that ties a value label or bit list to its byte index.
// RollOutOfByte and Display read it back with toInt.
const char* const kByteProperty = "statusByte";

}  // namespace

TH7DevAStatusErrorFrame::TH7DevAStatusErrorFrame(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  auto* layout = new QVBoxLayout(inner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  for (const TByteSection& section : Sections()) {
    auto* panel = new TRollOutPanel(QCoreApplication::translate("TH7DevAStatusErrorFrame", section.Caption), true, inner);
    panel->ValueLabel()->setProperty(kByteProperty, section.Byte);
    // Value labels stay disabled until a holder supplies a value the last answer carried.
    // ResetDisplay returns them to this state.
    panel->ValueLabel()->setEnabled(false);
    if (!section.Bits.empty()) {
      auto* list = new QListWidget;
      list->setProperty(kByteProperty, section.Byte);
      list->setSelectionMode(QAbstractItemView::NoSelection);
      list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      for (const char* text : section.Bits) {
        auto* item = new QListWidgetItem(QCoreApplication::translate("TH7DevAStatusErrorFrame", text), list);
        // Items are checkable but not selectable, so the check marks only show bits; Display sets
        // them from the byte.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
      }
      // Sets the list height to exactly its rows plus its frame, because its vertical scroll bar
      // is off. With 16-pixel rows, 8 bits and a 1-pixel frame the height is 16*8+2+2 = 132.
      list->setFixedHeight(list->sizeHintForRow(0) * list->count() + 2 * list->frameWidth() + 2);
      panel->SetContent(list);
    }
    panel->SetCollapsed(true);
    // Sections without bits have no content, so they are kept from opening.
    panel->SetOpenable(!section.Bits.empty());
    layout->addWidget(panel);
    FRollOuts.push_back(panel);
  }
  layout->addStretch(1);
  setWidget(inner);
  // The frame redraws each time the holder finishes an update.
  FAStatusErrorHolderEventLink.OnEndUpdate = [this](TBaseStatusAndErrorHolder&) { Display(); };
  // Clearing the pointer keeps the destructor and any later SetDeviceErrorAndStatus from
  // unregistering from a holder that no longer exists.
  FAStatusErrorHolderEventLink.OnBeforeDestroy = [this](TBaseStatusAndErrorHolder&) {
    // The holder drops the link itself afterwards.
    FAdditionalStatusErrorHolder = nullptr;
  };
}

TH7DevAStatusErrorFrame::~TH7DevAStatusErrorFrame() {
  if (FAdditionalStatusErrorHolder) FAdditionalStatusErrorHolder->UnRegisterLink(&FAStatusErrorHolderEventLink);
}

// Passing the holder already shown only redraws, so the link is never registered twice. Otherwise
// the old holder drops the link first, and null resets every section. A new holder is drawn before
// its link is registered.
void TH7DevAStatusErrorFrame::SetDeviceErrorAndStatus(TBaseStatusAndErrorHolder* holder) {
  if (holder == FAdditionalStatusErrorHolder) {
    Display();
    return;
  }
  if (FAdditionalStatusErrorHolder) FAdditionalStatusErrorHolder->UnRegisterLink(&FAStatusErrorHolderEventLink);
  FAdditionalStatusErrorHolder = holder;
  if (!holder) {
    ResetDisplay();
    return;
  }
  Display();
  holder->RegisterLink(&FAStatusErrorHolderEventLink);
}

// A linear search on the byte property. A byte that no section shows, such as 25, gives null.
TRollOutPanel* TH7DevAStatusErrorFrame::RollOutOfByte(int index) const {
  for (TRollOutPanel* panel : FRollOuts)
    if (panel->ValueLabel()->property(kByteProperty).toInt() == index) return panel;
  return nullptr;
}

QLabel* TH7DevAStatusErrorFrame::ValueLabelOfByte(int index) const {
  TRollOutPanel* panel = RollOutOfByte(index);
  return panel ? panel->ValueLabel() : nullptr;
}

QListWidget* TH7DevAStatusErrorFrame::BitListOfByte(int index) const {
  TRollOutPanel* panel = RollOutOfByte(index);
  // Gives null for a section without bits, because qobject_cast of any non-list content yields
  // null.
  return panel ? qobject_cast<QListWidget*>(panel->Content()) : nullptr;
}

void TH7DevAStatusErrorFrame::ResetDisplay() {
  for (TRollOutPanel* panel : FRollOuts) {
    panel->ValueLabel()->setText(QStringLiteral("-"));
    panel->ValueLabel()->setEnabled(false);
    if (auto* list = qobject_cast<QListWidget*>(panel->Content()))
      for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
  }
}

// Does nothing without a holder. Otherwise it starts from a reset display, so a byte the holder
// cannot give stays "-" with all bits clear.
void TH7DevAStatusErrorFrame::Display() {
  if (!FAdditionalStatusErrorHolder) return;
  ResetDisplay();
  const TBaseStatusAndErrorHolder& holder = *FAdditionalStatusErrorHolder;
  for (TRollOutPanel* panel : FRollOuts) {
    QLabel* label = panel->ValueLabel();
    const int index = label->property(kByteProperty).toInt();
    std::uint8_t value = 0;
    if (!holder.GetValue(index, value)) continue;
    // A byte the last answer did not carry stays "-".
    if (holder.GetUsedOnEnabledValue(index)) {
      label->setEnabled(true);
      // Prints two upper-case hex digits padded with zero. For example, 10 becomes "0A" and 255
      // becomes "FF".
      label->setText(QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper());
    }
    // The bits follow the stored byte (0 when the answer did not carry it).
    if (auto* list = qobject_cast<QListWidget*>(panel->Content()))
      for (int bit = 0; bit < std::min(8, list->count()); ++bit)
        list->item(bit)->setCheckState((value >> bit) & 1u ? Qt::Checked : Qt::Unchecked);
  }
}

TH7GenAStatusForm::TH7GenAStatusForm(TDev_HartGeneric* descriptor, int aNodeID, int aDeviceID)
    : TGenDeviceStatusANDErrorForm(descriptor, aNodeID, aDeviceID) {
  FOuter = new TRollOutPanel(tr("Additional Device Status"), false, this);
  FFrame = new TH7DevAStatusErrorFrame;
  FOuter->SetContent(FFrame);
  AddTopRollOut(FOuter);
  // All 25 sections in sight while they are rolled in.
  FFrame->setMinimumHeight(FFrame->widget()->sizeHint().height());
  FFrame->setMinimumWidth(FFrame->widget()->sizeHint().width() + 24);
}
