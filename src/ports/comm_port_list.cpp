/*
 * Builds and maintains the list of ports the program can open from what PortSource reports, and
 * marks which ports are modems of known kinds. A create or refresh opens an update bracket.
 * ReadPorts adds or confirms entries and checks whether another program holds them. EndEnumeration
 * then runs the Bluetooth pass, which may probe modems one at a time through FModemProbe and
 * continue in callbacks; afterwards it drops entries still marked FTorlendo, sorts, appends the
 * demo line and runs the USB modem pass, which may go on to pair USB and Bluetooth modems.
 * Progress and update events go first to every registered event link and then to the list's own
 * callbacks, and udev reports keep FPresentPorts current.
 */
#include "ports/comm_port_list.h"

#include "link/termios_serial_device.h"
#include "ports/known_modem_table.h"
#include "ports/lnk330_command_channel.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <strings.h>

namespace {

// Indexed by the value of TCommUpdateProgressStates, so the order must follow that enum. The null
// entry makes Progress keep the previous message.
const char* const kProgressTexts[] = {
    "",
    nullptr,  // prst_Wait: the previous text again
    "End Search/Update Communication port list.",
    "Start Search Communication ports...",
    "Ok, Search Next port item...",
    "Ok, Found port...",
    "Ok, Found port and add to list...",
    "Ok, port is Here...",
    "Ok, test port used other program...",
    "Yes, port used other programs",
    "No, port is free...",
    "Port disappeared",
    "Start update",
    "End update",
    "Start Search USB Modems...",
    "Start Update USB Modems list...",
    "Ok, Found USB Modems",
    "Not Found USB Modem",
    "Start update item",
    "End update item",
    "Test, modem is compatible Modem...",
    "Yes, this USB modem is compatible Modem",
    "No, this USB modem is not compatible Modem",
    "New added...",
    "Test port used other...",
    "Port used other.",
    "Port OK, free",
    "Port disappeared",
    "Start search USB-BT modem pair...",
    "End search",
    "Test USB-BT pair...",
    "USB-BT pair ok",
    "USB-BT pair not found",
};

// The known-modem row used for every Bluetooth modem match.
const TKnownModemRow& BluetoothRow() { return KnownModemTable[kBluetoothModemRow]; }

// Only table-matched modems with FTypeID 100 (USB) or 101 (Bluetooth) take part in pairing;
// blinking also requires USB type 100.
bool IsUsbLnkModem(const TCommunicationPortListItem& i) { return i.FUsbQorModem && i.FTypeID == 100; }
bool IsBluetoothLnkModem(const TCommunicationPortListItem& i) { return i.FBTQorModem && i.FTypeID == 101; }

}  // namespace

const char* ProgressStepText(TCommUpdateProgressStates step) {
  const auto i = static_cast<std::size_t>(step);
  // Steps outside the table and the null entry both give an empty string instead of null.
  return i < std::size(kProgressTexts) && kProgressTexts[i] ? kProgressTexts[i] : "";
}

// Flags are checked in order, so a demo entry never reports as serial, and an entry with none of
// the flags counts as usb.
std::string TCommunicationPortListItem::Kind() const {
  if (FDemoLine) return "demo";
  if (FBluetoothModem) return "bluetooth";
  if (FRealComport) return "serial";
  return "usb";
}

// Checked in order: demo, Bluetooth, table-matched USB modem, built-in port; any other entry is a
// USB serial adapter.
TLineKind TCommunicationPortListItem::LineKind() const {
  if (FDemoLine) return lk_DemoLine;
  if (FBluetoothModem || FBTQorModem) return lk_ModemBluetooth;
  if (FUsbQorModem) return lk_ModemUsb;
  if (FRealComport) return lk_SerialPort;
  return lk_UsbSerialAdapter;
}

// A lock file naming a holder counts as held without opening the port.
bool IsPortHeldByAnotherProgram(const std::string& port, const std::string& lockDirectory) {
  if (PortLock::FindHolder(port, lockDirectory)) return true;
  // Non-blocking, so a modem line that waits for carrier does not hold the program up.
  const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // Any failure to open counts as held, whatever the reason, since only the result of open is
  // tested.
  if (fd < 0) return true;
  ::close(fd);
  // The descriptor is closed at once, so the check leaves nothing open.
  return false;
}

// Both factories below call through DeviceFactory at the time they open, so replacing it after
// construction affects later opens.
TCommunicationPortList::TCommunicationPortList(EventLoop& loop) : FLoop(loop) {
  DeviceFactory = [&loop](const std::string&) { return std::make_unique<TermiosSerialDevice>(loop); };
  // The probe makes its devices with whatever DeviceFactory is when it opens.
  FModemProbe = std::make_unique<TPortListModemProbe>(loop, [this](const std::string& name) { return DeviceFactory(name); });
  // Watching for arrivals and removals starts with the list.
  SetAutoCheckDeviceArriveOrRemove(true);
}

TCommunicationPortList::~TCommunicationPortList() {
  // Set before the OnBeforeDestroy links run.
  FDestroyProgress = true;
  FEventLinksList.ForEach([](TCommPortListEventLink& l) {
    if (l.OnBeforeDestroy) l.OnBeforeDestroy();
  });
  // The udev monitor goes first, so no arrival or removal reaches the list while it is torn down.
  SetAutoCheckDeviceArriveOrRemove(false);
  // A posted create or refresh that has not run yet is cancelled.
  if (FPendingStep) FLoop.StopTimer(FPendingStep);
  FModemProbe.reset();  // a probe in progress ends without calling back
  // Blinking is stopped before the temporary port is destroyed with the members.
  if (FtempComportDTRBlink) static_cast<TLNK330CommandChannel*>(FtempComportDTRBlink->CommandChannel())->FlashingDTROff();
}

// Every call stops blinking and closes the port first, so at most one port blinks. On true, only a
// listed USB modem of type 100 that neither this program nor another holds gets blinking, with 150
// passed to FlashingDTROn.
void TCommunicationPortList::SetDTRBlinking(const std::string& aPortName, bool aBlinkDTROnOffState) {
  if (!FtempComportDTRBlink) {
    // The list's own port: it opens the modem's port only for blinking and closes it after.
    FtempComportDTRBlink = MakePortListComPort(FLoop, [this](const std::string& name) { return DeviceFactory(name); });
  }
  auto& channel = static_cast<TLNK330CommandChannel&>(*FtempComportDTRBlink->CommandChannel());
  channel.FlashingDTROff();
  if (FtempComportDTRBlink->Connected()) FtempComportDTRBlink->Close();
  if (!aBlinkDTROnOffState) return;
  const TCommunicationPortListItem* item = FoundItemByComportNev(aPortName);
  if (!item || !item->FUsbQorModem || item->FTypeID != 100 || item->FUsed || item->FOutUsed) return;
  channel.FlashingDTROn(aPortName, 150);
}

// False when the blinking port was never made.
bool TCommunicationPortList::DTRBlinking() const {
  return FtempComportDTRBlink &&
         static_cast<const TLNK330CommandChannel*>(FtempComportDTRBlink->CommandChannel())->FlashingEnabled();
}

template <class F>
void TCommunicationPortList::Notify(F&& call) {
  // Each caller calls the list's own callback separately, after the links.
  FEventLinksList.ForEach([&](TCommPortListEventLink& l) { call(l); });
}

// ---------------------------------------------------------------------------------------------
// Update bracket and progress

void TCommunicationPortList::BeginUpdate() {
  // The start notification goes out when the outermost bracket opens, or when
  // FRefreshUpdateProgress is off. That flag stays set across the asynchronous Bluetooth and
  // pairing steps and blocks new creates and refreshes.
  if (FUpdateCount == 0 || !FRefreshUpdateProgress) {
    FRefreshUpdateProgress = true;
    Notify([](TCommPortListEventLink& l) {
      if (l.OnStartUpdateCommList) l.OnStartUpdateCommList();
    });
    if (OnStartUpdateCommList) OnStartUpdateCommList();
  }
  ++FUpdateCount;
}

void TCommunicationPortList::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate stays at zero and still sends the end
  // notification.
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount > 0) return;
  // Clearing the flag allows creates and refreshes again and stops progress reaching listeners.
  FRefreshUpdateProgress = false;
  Notify([](TCommPortListEventLink& l) {
    if (l.OnEndUpdateCommList) l.OnEndUpdateCommList();
  });
  if (OnEndUpdateCommList) OnEndUpdateCommList();
}

// The state and message are kept even outside an update; listeners are told only while
// FRefreshUpdateProgress is set.
void TCommunicationPortList::Progress(TCommUpdateProgressStates step) {
  FProgressState = step;
  if (step == prst_IDLE) FLastProgressMessage.clear();
  else if (step != prst_Wait) FLastProgressMessage = ProgressStepText(step);
  if (!FRefreshUpdateProgress) return;
  // Copied, so every listener gets the same text even if one of them changes FLastProgressMessage.
  const std::string text = FLastProgressMessage;
  Notify([&](TCommPortListEventLink& l) {
    if (l.OnUpdateProgressCommList) l.OnUpdateProgressCommList(text, step);
  });
  if (OnUpdateProgressCommList) OnUpdateProgressCommList(text, step);
}

// ---------------------------------------------------------------------------------------------
// Entries

TCommunicationPortListItem* TCommunicationPortList::FoundItemByComportNev(const std::string& name) {
  // Exact, case-sensitive match, and the first entry wins; AddNewItem keeps names unique.
  for (auto& item : FItems)
    if (item.FComportNev == name) return &item;
  return nullptr;
}

TCommunicationPortListItem* TCommunicationPortList::FoundItemBySiblingComportNev(const std::string& name) {
  for (auto& item : FItems)
    if (!name.empty() && item.FSiblingComportNev == name) return &item;
  return nullptr;
}

bool TCommunicationPortList::DelItemByComportNev(const std::string& name) {
  const auto it = std::find_if(FItems.begin(), FItems.end(),
                               [&](const TCommunicationPortListItem& i) { return i.FComportNev == name && !i.FDemoLine; });
  if (it == FItems.end()) return false;
  FItems.erase(it);
  return true;
}

TCommunicationPortListItem* TCommunicationPortList::AddNewItem(const TSerialPortInfo& port) {
  // Returns null for an empty node or a name already listed, and the caller skips probing then.
  if (port.DevNode.empty() || FoundItemByComportNev(port.DevNode)) return nullptr;
  TCommunicationPortListItem item;
  item.FComportNev = port.DevNode;
  switch (port.Kind) {
    case TSerialPortKind::Builtin:
      item.FCaption = port.DevNode + " [serial port]";
      item.FRealComport = true;
      break;
    case TSerialPortKind::Bluetooth:
      item.FCaption = port.DevNode + " [Bluetooth serial port]";
      item.FBluetoothModem = true;
      break;
    case TSerialPortKind::Usb:
      // A USB port shows its product name, or "USB serial port" when none is reported.
      item.FCaption = port.DevNode + " [" + (port.Product.empty() ? "USB serial port" : port.Product) + "]";
      break;
  }
  // The bare node name, until a modem pass replaces it.
  item.FShortCaption = port.DevNode;
  FItems.push_back(item);
  return &FItems.back();
}

void TCommunicationPortList::Probe(TCommunicationPortListItem& item, TCommUpdateProgressStates held,
                                   TCommUpdateProgressStates free) {
  if (item.FBluetoothModem || item.FDemoLine) return;  // Bluetooth ports would start a connection
  // Without a PortHeldProbe, the port is taken as free.
  item.FOutUsed = PortHeldProbe && PortHeldProbe(item.FComportNev);
  Progress(item.FOutUsed ? held : free);
}

// ---------------------------------------------------------------------------------------------
// Enumeration

void TCommunicationPortList::ReadPorts(bool refresh, bool checkUsed) {
  // No PortSource gives an empty list, which on a refresh leaves every old entry marked FTorlendo.
  // FPresentPorts only grows here, so a later udev arrival for one of these nodes is ignored.
  FLastPorts = PortSource ? PortSource() : std::vector<TSerialPortInfo>{};
  for (const auto& port : FLastPorts) FPresentPorts.insert(port.DevNode);
  Progress(prst_IDLE);
  Progress(prst_StartSearchPort);
  bool first = true;
  for (const auto& port : FLastPorts) {
    if (!first) Progress(prst_SearchPortNext);
    first = false;
    if (refresh) {
      Progress(prst_OKFoundPort);
      // Only on refresh is a known port kept. Clearing FTorlendo saves it from removal in
      // EndEnumeration. A create starts from an empty list, so every port is added.
      if (TCommunicationPortListItem* known = FoundItemByComportNev(port.DevNode)) {
        known->FTorlendo = false;
        Progress(prst_OkPortIsHere);
        // A known port is checked again only if it was held last time; one found free stays free
        // without a new open.
        if (checkUsed && known->FOutUsed && !known->FBluetoothModem) {
          Progress(prst_TestPortUsedOther);
          Probe(*known, prst_PortUsedOther, prst_PortOKFree);
        }
        continue;
      }
    }
    Progress(prst_OKFoundPortAndAdd);
    TCommunicationPortListItem* added = AddNewItem(port);
    // A port new to a refresh is always probed.
    if (added && (checkUsed || refresh) && !added->FBluetoothModem) {
      Progress(prst_TestPortUsedOther);
      Probe(*added, prst_PortUsedOther, prst_PortOKFree);
    }
  }
}

// Whether any real port is listed and kept; the demo line does not count. The result becomes
// FListCreateOk, so after a list with no real port, a refresh creates a new list only when
// aNotListCreateList is set.
bool TCommunicationPortList::HoldsPorts() const {
  return std::any_of(FItems.begin(), FItems.end(),
                     [](const TCommunicationPortListItem& i) { return !i.FDemoLine && !i.FTorlendo; });
}

// The remaining steps run once every Bluetooth probe has ended, possibly later on the event loop.
// The caller's bracket stays open until then.
void TCommunicationPortList::EndEnumeration() {
  BluetoothPass([this] {
    Progress(prst_END);
    // Removal comes after the Bluetooth pass, which skips entries marked FTorlendo.
    std::erase_if(FItems, [](const TCommunicationPortListItem& i) { return i.FTorlendo; });
    SortAndAddDemo();
    // This closes the caller's bracket before the USB pass opens its own, so listeners see an end
    // and then a new start.
    EndUpdate();
    UsbModemPass();
  });
}

void TCommunicationPortList::SortAndAddDemo() {
  // Old demo entries are dropped, so exactly one is appended, always last. The sort ignores case,
  // and stable_sort keeps equal names in their earlier order.
  std::erase_if(FItems, [](const TCommunicationPortListItem& i) { return i.FDemoLine; });
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
    return ::strcasecmp(a.FComportNev.c_str(), b.FComportNev.c_str()) < 0;
  });
  TCommunicationPortListItem demo;
  demo.FComportNev = kDemoPortName;
  demo.FCaption = "demo [simulated HART line with several instruments]";
  demo.FShortCaption = "demo [demo line]";
  demo.FAliasName = "Simulated HART line";
  demo.FDemoLine = true;
  demo.FNewAddItem = false;
  FItems.push_back(demo);
}

bool TCommunicationPortList::CreateComportListAndRefreshUSBModemToList() {
  // Refused with false while any update runs, including the asynchronous Bluetooth and pairing
  // steps.
  if (FRefreshUpdateProgress) return false;
  BeginUpdate();
  FItems.clear();
  FKenyszeritettPortOsszerendelesBe = false;
  // Every port is added and checked for another holder.
  ReadPorts(false, true);
  FListCreateOk = HoldsPorts();
  EndEnumeration();
  // The result is known before the Bluetooth probes finish; entries may still change afterwards.
  return FListCreateOk;
}

bool TCommunicationPortList::RefreshComportListAndUSBModemToList(bool aCheckUsedState, bool aNotListCreateList,
                                                                 bool aRefreshPortSiblingsIfNeed,
                                                                 bool aRefreshBTInfoAndModemStates) {
  if (FRefreshUpdateProgress) return false;
  // Without a list yet, a refresh turns into a create only when aNotListCreateList is set.
  if (!FListCreateOk) return aNotListCreateList ? CreateComportListAndRefreshUSBModemToList() : false;
  BeginUpdate();
  for (auto& item : FItems) {
    // Every real entry is marked FTorlendo. ReadPorts clears the mark for ports still present, and
    // EndEnumeration removes the rest.
    item.FTorlendo = !item.FDemoLine;
    item.FNewAddItem = false;
    // Clearing FTestRefreshCompleted lets the Bluetooth pass probe these modems again.
    if (aRefreshBTInfoAndModemStates) item.FTestRefreshCompleted = false;
  }
  // Read by RefreshBlueToothComportPairList and cleared by EndPairingPass.
  FKenyszeritettPortOsszerendelesBe = aRefreshPortSiblingsIfNeed;
  ReadPorts(true, aCheckUsedState);
  FListCreateOk = HoldsPorts();
  EndEnumeration();
  return FListCreateOk;
}

void TCommunicationPortList::CreateComportListAndRefreshUSBModemToListWithThread() {
  // Only one posted run waits at a time; calls made while one is pending are dropped, not queued,
  // whatever their arguments.
  if (FPendingStep) return;
  FPendingStep = FLoop.Post([this] {
    // Cleared before the run, so the run itself or a listener may post the next one.
    FPendingStep = 0;
    CreateComportListAndRefreshUSBModemToList();
  });
}

void TCommunicationPortList::RefreshComportListAndUSBModemToListWithThread(bool a, bool b, bool c, bool d) {
  if (FPendingStep) return;
  FPendingStep = FLoop.Post([this, a, b, c, d] {
    FPendingStep = 0;
    RefreshComportListAndUSBModemToList(a, b, c, d);
  });
}

// Fills the entry from a row index FindKnownModemRow returned. Unlike a Bluetooth match, a USB
// match always enables the further modem settings.
void TCommunicationPortList::SetFromUsbRow(TCommunicationPortListItem& item, int row) {
  const TKnownModemRow& r = KnownModemTable[row];
  item.FUsbQorModem = true;
  item.FDisabledDTRChanged = r.DTRChangeDisabled;
  item.FHasMoreModemSettings = r.HasMoreSettings;
  item.FDescriptionAndCaptionName = WithoutPlaceholders(r.Caption);
  item.FEnabledMoreModemSettings = true;
  item.FTypeID = r.TypeID;
  item.FSubTypeID = r.SubTypeID;
  item.FShortCaption = ShortCaptionText(r.ShortCaptionPattern, item.FComportNev);
  item.FCaption = CaptionText(r.Caption, item.FComportNev);
  item.FAliasName = item.FDescriptionAndCaptionName;
  item.FModemName = WithoutPlaceholders(r.ShortCaptionPattern);
}

void TCommunicationPortList::UsbModemPass() {
  BeginUpdate();
  Progress(prst_USBMODEMUpdateSearch);
  // Works on the ports of the last enumeration; false means there is no chip list to go through.
  if (!FFTDI_Chipek.RefreshDeviceInfoList(FLastPorts)) {
    Progress(prst_USBMODEMNotFound);
  } else {
    Progress(prst_USBMODEMFound);
    for (const auto& node : FFTDI_Chipek.DeviceList()) {
      TCommunicationPortListItem* item = FoundItemByComportNev(node.FComportName);
      if (!item) continue;  // every chip's port came from the same enumeration
      Progress(prst_USBMODEMStartUpdateItem);
      Progress(prst_TestUSBModemIsMarlaxoModem);
      // A negative row means no known modem matched, and the entry stays a plain port.
      const int row = FindKnownModemRow(node.FVID, node.FPID, static_cast<std::uint16_t>(node.FDeviceType), node.FDescription);
      if (row >= 0) {
        SetFromUsbRow(*item, row);
        Progress(prst_MarlaxoModemFound);
      } else {
        Progress(prst_USBMODEMNotFound);
      }
      Progress(prst_USBMODEMEndUpdateItem);
    }
  }
  Progress(prst_END);
  EndUpdate();
  // Pairing starts only when enabled, after this pass's bracket has closed.
  if (AutoBTPairSearchEnabled) RefreshBlueToothComportPairList();
}

// Empty when the port was not in the last enumeration.
std::string TCommunicationPortList::StoredPairingName(const std::string& port) const {
  for (const auto& p : FLastPorts)
    if (p.DevNode == port) return BlueZPairedDeviceName(p.BluetoothAddress);
  return "";
}

// Stores the continuation and rebuilds the probe queue. Entries marked FTorlendo are skipped, so
// they keep what they held until they are removed.
void TCommunicationPortList::BluetoothPass(std::function<void()> then) {
  FAfterBluetoothProbes = std::move(then);
  FBluetoothProbeQueue.clear();
  const TKnownModemRow& row = BluetoothRow();
  const std::string searched = PatternText(row.DescriptionPattern);
  // No probe is started while the probe port talks to a modem.
  const bool mayProbe = !FModemProbe->Busy();
  for (auto& item : FItems) {
    if (!item.FBluetoothModem || item.FTorlendo) continue;
    // A port counts as this modem when its pairing name contains the row's pattern text; the name
    // is empty without a BluetoothPairingName callback.
    const std::string name = BluetoothPairingName ? BluetoothPairingName(item.FComportNev) : "";
    if (name.find(searched) == std::string::npos) continue;
    item.FBTQorModem = true;
    item.FTypeID = row.TypeID;
    item.FSubTypeID = row.SubTypeID;
    item.FHasMoreModemSettings = row.HasMoreSettings;
    item.FDescriptionAndCaptionName = WithoutPlaceholders(row.Caption);
    // A row without further settings, or a port another program holds, disables the settings
    // without a probe. A modem already tested, used by this program, or seen while the probe port
    // is busy keeps its earlier FEnabledMoreModemSettings.
    if (!row.HasMoreSettings || item.FOutUsed)
      item.FEnabledMoreModemSettings = false;
    else if (mayProbe && !item.FUsed && !item.FTestRefreshCompleted && AutoBTPairSearchEnabled)
      FBluetoothProbeQueue.push_back(item.FComportNev);  // whether it answers decides
    item.FDisabledDTRChanged = row.DTRChangeDisabled;
    item.FCaption = CaptionText(row.Caption, item.FComportNev, name);
    item.FAliasName = item.FDescriptionAndCaptionName + " (" + name + ")";
    item.FShortCaption = ShortCaptionText(row.ShortCaptionPattern, item.FComportNev, name);
    item.FModemName = WithoutPlaceholders(row.ShortCaptionPattern);
  }
  // With an empty queue, this runs the continuation at once.
  ProbeNextBluetoothModem();
}

void TCommunicationPortList::ProbeNextBluetoothModem() {
  // One port at a time: when ProbeStatus returns true, the loop stops and BluetoothModemProbed
  // resumes it; on false, the next port is tried.
  while (!FBluetoothProbeQueue.empty()) {
    const std::string port = FBluetoothProbeQueue.front();
    FBluetoothProbeQueue.erase(FBluetoothProbeQueue.begin());
    const TCommunicationPortListItem* item = FoundItemByComportNev(port);
    if (!item) continue;
    Progress(prst_TestUSBModemIsMarlaxoModem);
    if (FModemProbe->ProbeStatus(port, item->FSubTypeID, [this, port](TPortListModemProbe::TOutcome outcome) {
          BluetoothModemProbed(port, outcome);
        }))
      return;
  }
  // Moved out and cleared before it runs, so it runs once even if it starts another Bluetooth
  // pass.
  std::function<void()> then = std::move(FAfterBluetoothProbes);
  FAfterBluetoothProbes = nullptr;
  if (then) then();
}

void TCommunicationPortList::BluetoothModemProbed(const std::string& port, TPortListModemProbe::TOutcome outcome) {
  if (TCommunicationPortListItem* item = FoundItemByComportNev(port)) {
    // Any outcome other than Positive counts as not answered.
    const bool answered = outcome == TPortListModemProbe::TOutcome::Positive;
    // A modem that answered an earlier probe and not this one is no longer offered for settings.
    item->FEnabledMoreModemSettings = answered;
    item->FTestRefreshCompleted = true;
    Progress(answered ? prst_MarlaxoModemFound : prst_MarlaxoModemNotFound);
  }
  ProbeNextBluetoothModem();
}

// ---------------------------------------------------------------------------------------------
// USB-Bluetooth pairing

void TCommunicationPortList::RefreshBlueToothComportPairList() {
  // Refused while the probe port is busy or a pairing pass runs. The bracket opened here is closed
  // by EndPairingPass.
  if (FModemProbe->Busy() || FRefreshBTPortOsszerendelesProgress) return;
  BeginUpdate();
  FRefreshBTPortOsszerendelesProgress = true;
  Progress(prst_SearchUSBAndBTPair);
  FPairCandidates.clear();
  FPairQueue.clear();
  // The candidates are copies of the Bluetooth modems as they are now. Pairings are tracked in
  // these copies during the pass and also written to the listed entries on a match.
  for (const auto& i : FItems)
    if (IsBluetoothLnkModem(i)) FPairCandidates.push_back(i);
  if (!FPairCandidates.empty()) {
    // With the flag set, free USB modems without a sibling are marked FNewAddItem, so
    // PairNextEntry takes them up.
    if (FKenyszeritettPortOsszerendelesBe)
      for (auto& i : FItems)
        if (!i.FTorlendo && !i.FOutUsed && IsUsbLnkModem(i) && i.FSiblingComportNev.empty()) i.FNewAddItem = true;
    // Every name is queued and PairNextEntry filters them. Without candidates the queue stays
    // empty and the pass ends at once.
    for (const auto& i : FItems) FPairQueue.push_back(i.FComportNev);
  }
  PairNextEntry();
}

void TCommunicationPortList::PairNextEntry() {
  while (!FPairQueue.empty()) {
    const std::string name = FPairQueue.front();
    FPairQueue.erase(FPairQueue.begin());
    TCommunicationPortListItem* e = FoundItemByComportNev(name);
    // Only entries marked FNewAddItem, without a sibling, still present and not held by another
    // program are worked on.
    if (!e || e->FTorlendo || e->FOutUsed || !e->FNewAddItem || !e->FSiblingComportNev.empty()) continue;
    TCommunicationPortListItem* s = FoundItemBySiblingComportNev(name);
    if (IsBluetoothLnkModem(*e)) {
      // A USB modem that names this port as its link is this port's sibling.
      if (s && !s->FOutUsed) {
        if (IsUsbLnkModem(*s)) e->FSiblingComportNev = s->FComportNev;
        else s->FSiblingComportNev.clear();
      }
      continue;
    }
    if (!IsUsbLnkModem(*e)) continue;
    // A USB entry named by a free Bluetooth modem takes that modem as its sibling without a probe.
    if (s && IsBluetoothLnkModem(*s) && !s->FOutUsed) {
      e->FSiblingComportNev = s->FComportNev;
      continue;
    }
    // Otherwise, any claim on this port is dropped from the listed entry and from the candidate
    // copies before probing.
    if (s && !s->FOutUsed) s->FSiblingComportNev.clear();
    for (auto& c : FPairCandidates)
      if (c.FComportNev == name) c.FSiblingComportNev.clear();
    FPairEntry = name;
    FPairCandidateIndex = 0;
    TryNextPairCandidate();
    // The loop stops here; the candidates are tried in TryNextPairCandidate and its callbacks,
    // which call PairNextEntry again.
    return;
  }
  EndPairingPass();
}

void TCommunicationPortList::TryNextPairCandidate() {
  const TCommunicationPortListItem* e = FoundItemByComportNev(FPairEntry);
  // Ends once the USB entry has left the list; each candidate is tried once, in order.
  while (e && FPairCandidateIndex < FPairCandidates.size()) {
    const TCommunicationPortListItem& c = FPairCandidates[FPairCandidateIndex++];
    Progress(prst_TestUSBAndBTPairIsOk);
    if (!c.FSiblingComportNev.empty()) continue;  // already the link of another modem
    const std::string candidate = c.FComportNev;
    // A true return means a callback follows; false moves to the next candidate.
    if (FModemProbe->FindBluetoothModule(e->FComportNev, e->FSubTypeID, candidate,
                                         [this, candidate](TPortListModemProbe::TOutcome outcome) {
                                           PairCandidateTried(candidate, outcome);
                                         }))
      return;
  }
  // When every candidate has been tried, the next queued entry is taken.
  PairNextEntry();
}

void TCommunicationPortList::PairCandidateTried(const std::string& candidate, TPortListModemProbe::TOutcome outcome) {
  TCommunicationPortListItem* e = FoundItemByComportNev(FPairEntry);
  // A match is recorded in the candidate copy, the USB entry and the listed Bluetooth entry, so
  // later entries skip this modem.
  if (e && outcome == TPortListModemProbe::TOutcome::Positive) {
    for (auto& c : FPairCandidates)
      if (c.FComportNev == candidate) c.FSiblingComportNev = FPairEntry;
    e->FSiblingComportNev = candidate;
    if (TCommunicationPortListItem* listed = FoundItemByComportNev(candidate)) listed->FSiblingComportNev = FPairEntry;
    Progress(prst_USBAndBTPairOkFound);
    PairNextEntry();
    return;
  }
  // Any other outcome, or a USB entry that has gone, moves to the next candidate.
  Progress(prst_USBAndBTPairNotOkNotFound);
  TryNextPairCandidate();
}

void TCommunicationPortList::EndPairingPass() {
  Progress(prst_SearchEndUSBAndBTPair);
  FPairCandidates.clear();
  FPairEntry.clear();
  // Cleared, so the next pass marks entries only when asked again.
  FKenyszeritettPortOsszerendelesBe = false;
  // Cleared before the end notification, so a listener may start the next refresh at once.
  FRefreshBTPortOsszerendelesProgress = false;
  EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Visibility and selection

void TCommunicationPortList::SetVisibleOnOnlyQorCompatible() {
  // The demo line stays visible in every mode.
  for (auto& i : FItems) i.FVisible = i.IsQorCompatible() || i.FDemoLine;
}

void TCommunicationPortList::SetVisibleOnOnlyCompatible() {
  // Adds built-in serial ports to the table-matched modems.
  for (auto& i : FItems) i.FVisible = i.IsQorCompatible() || i.FRealComport || i.FDemoLine;
}

void TCommunicationPortList::SetVisibleOnAll() {
  for (auto& i : FItems) i.FVisible = true;
}

// The first entry in list order that is free and matches. After a create or refresh, that order is
// by name ignoring case, with the demo line last.
template <class Pred>
const TCommunicationPortListItem* TCommunicationPortList::FirstFree(Pred pred) const {
  for (const auto& i : FItems)
    if (i.IsFree() && pred(i)) return &i;
  return nullptr;
}

const TCommunicationPortListItem* TCommunicationPortList::GetFirstUnUsedModemItem() const {
  return FirstFree([](const auto&) { return true; });
}

const TCommunicationPortListItem* TCommunicationPortList::GetFirstUnUsedMarlaxoModemItem() const {
  // USB modems are preferred over Bluetooth ones.
  if (auto* usb = FirstFree([](const auto& i) { return i.FUsbQorModem; })) return usb;
  return GetFirstUnUsedMarlaxoBTModemItem();
}

const TCommunicationPortListItem* TCommunicationPortList::GetFirstUnUsedMarlaxoBTModemItem() const {
  return FirstFree([](const auto& i) { return i.FBTQorModem; });
}

const TCommunicationPortListItem* TCommunicationPortList::GetFirstUnUsedModemItemBySubTypeID(int aSubTypeID) const {
  return FirstFree([aSubTypeID](const auto& i) { return i.FSubTypeID == aSubTypeID; });
}

namespace {
std::string NameOf(const TCommunicationPortListItem* item) { return item ? item->FComportNev : std::string(); }
}  // namespace

std::string TCommunicationPortList::GetFirstUnUsedComportName() const {
  // The default port wins when it is listed and neither used, held elsewhere nor disabled. Next
  // comes the first free known modem when AutoSelectMarlaxoModem is set, then the first free entry
  // of any kind; the result is empty when nothing is free.
  for (const auto& i : FItems)
    if (i.FComportNev == DefaultCommPortName && !i.FUsed && !i.FOutUsed && !i.FDisabled) return i.FComportNev;
  if (AutoSelectMarlaxoModem)
    if (auto* modem = GetFirstUnUsedMarlaxoModemItem()) return modem->FComportNev;
  return NameOf(GetFirstUnUsedModemItem());
}

std::string TCommunicationPortList::GetFirstUnUsedMarlaxoModemComportName() const {
  return NameOf(GetFirstUnUsedMarlaxoModemItem());
}

std::string TCommunicationPortList::GetFirstUnUsedMarlaxoBTModemComportName() const {
  return NameOf(GetFirstUnUsedMarlaxoBTModemItem());
}

std::string TCommunicationPortList::GetFirstUnUsedComportNameBySubTypeID(int aSubTypeID) const {
  return NameOf(GetFirstUnUsedModemItemBySubTypeID(aSubTypeID));
}

// An unlisted port counts as not used.
bool TCommunicationPortList::ComportNameIsUsed(const std::string& aComportName) const {
  for (const auto& i : FItems)
    if (i.FComportNev == aComportName) return i.FUsed;
  return false;
}

bool TCommunicationPortList::SetComportNameUsedState(const std::string& aComportName, bool aUsedState) {
  TCommunicationPortListItem* item = FoundItemByComportNev(aComportName);
  // Unlisted names return false and change nothing.
  if (!item) return false;
  item->FUsed = aUsedState;
  return true;
}

int TCommunicationPortList::GetSubTypeIDByComportName(const std::string& aComportName) const {
  for (const auto& i : FItems)
    if (i.FComportNev == aComportName) return i.FSubTypeID;
  // -2 for an unlisted port.
  return -2;
}

// ---------------------------------------------------------------------------------------------
// Arrival and removal

void TCommunicationPortList::SetAutoCheckDeviceArriveOrRemove(bool on) {
  // Turning off destroys the monitor; turning on again keeps the existing one.
  if (!on) {
    FDeviceNotifier.reset();
    return;
  }
  if (FDeviceNotifier) return;
  FDeviceNotifier = std::make_unique<TUdevPortMonitor>(FLoop);
  FDeviceNotifier->OnPortAdded = [this](const std::string& port) { PortArrived(port); };
  FDeviceNotifier->OnPortRemoved = [this](const std::string& port) { PortRemoved(port); };
}

void TCommunicationPortList::PortArrived(const std::string& port) {
  // udev may announce a device more than once: each arrival is reported once.
  if (!FPresentPorts.insert(port).second) return;
  // The first port of a machine that had none makes the list afresh.
  if (AutoRefreshComportListDeviceArriveOrRemove && !FRefreshUpdateProgress)
    RefreshComportListAndUSBModemToList(false, true, false, false);
  // Listeners hear of arrivals only when EventOnDeviceArriveOrRemove is set: the links first, then
  // the list's own callback, once in general and once with the port's name.
  if (!EventOnDeviceArriveOrRemove) return;
  Notify([](TCommPortListEventLink& l) {
    if (l.OnDevicesArrived) l.OnDevicesArrived();
  });
  if (OnDevicesArrived) OnDevicesArrived();
  Notify([&](TCommPortListEventLink& l) {
    if (l.OnDevicesPortArrived) l.OnDevicesPortArrived(port);
  });
  if (OnDevicesPortArrived) OnDevicesPortArrived(port);
}

void TCommunicationPortList::PortRemoved(const std::string& port) {
  // A removal of a port not recorded as present is ignored.
  if (FPresentPorts.erase(port) == 0) return;
  // While an update runs, the entry is neither deleted nor refreshed here.
  if (!FRefreshUpdateProgress) DelItemByComportNev(port);
  // Here aNotListCreateList is false, so without a list this refresh does not create one.
  if (AutoRefreshComportListDeviceArriveOrRemove && !FRefreshUpdateProgress)
    RefreshComportListAndUSBModemToList(false, false, false, false);
  if (!EventOnDeviceArriveOrRemove) return;
  Notify([](TCommPortListEventLink& l) {
    if (l.OnDevicesRemoved) l.OnDevicesRemoved();
  });
  if (OnDevicesRemoved) OnDevicesRemoved();
  Notify([&](TCommPortListEventLink& l) {
    if (l.OnDevicesPortRemove) l.OnDevicesPortRemove(port);
  });
  if (OnDevicesPortRemoved) OnDevicesPortRemoved(port);
}
