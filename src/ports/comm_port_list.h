#pragma once
// The program's inventory of serial ports: the ports udev announces, which of them are the
// maker's modems (recognised by their USB chip or by the name of their Bluetooth pairing),
// whether another program holds them, which this program's networks occupy, and the simulated
// demo line, which is always offered as an entry of its own. Arrivals and removals come from a
// udev monitor watched on the event loop. Progress is reported in numbered steps with fixed
// texts; every notification goes to each registered link in order, then to the list's own
// handler. Enumerations run on the program's thread (sysfs reads and non-blocking opens only).
// Talking to modems (the status probe of a maker's Bluetooth modem, the search that pairs a USB
// modem with its Bluetooth link) runs as steps on the event loop through the list's own probe
// port; the update bracket stays open until those steps are done.
#include "core/event_links.h"
#include "core/event_loop.h"
#include "link/comport_lnk330.h"
#include "link/line_kind.h"
#include "link/port_lock.h"
#include "ports/ftdi_chip_class.h"
#include "ports/port_list_modem_probe.h"
#include "ports/udev_serial_ports.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct TCommunicationPortListItem {
  std::string FCaption;
  std::string FComportNev;
  std::string FAliasName;
  bool FDisabled = false;
  bool FUsed = false;
  bool FOutUsed = false;
  bool FTorlendo = false;
  bool FNewAddItem = true;
  bool FUsbQorModem = false;
  bool FBTQorModem = false;
  std::string FSiblingComportNev;
  bool FDisabledDTRChanged = false;
  bool FHasMoreModemSettings = false;
  bool FEnabledMoreModemSettings = false;
  bool FBluetoothModem = false;
  int FTypeID = -1;
  int FSubTypeID = -1;
  std::string FDescriptionAndCaptionName;
  bool FVisible = true;
  bool FTestRefreshCompleted = false;
  bool FRealComport = false;
  std::string FShortCaption;
  bool FDemoLine = false;  // the simulated demo line
  std::string FModemName;  // the modem's short name ("LNK-330"), empty for a plain port

  bool IsQorCompatible() const { return FUsbQorModem || FBTQorModem; }
  bool IsFree() const { return !FUsed && !FOutUsed && !FDisabled && FVisible; }
  // "serial", "usb", "bluetooth" or "demo".
  std::string Kind() const;
  // What the line on this port is, for its default timing.
  TLineKind LineKind() const;
};

enum TCommUpdateProgressStates {
  prst_IDLE, prst_Wait, prst_END, prst_StartSearchPort, prst_SearchPortNext, prst_OKFoundPort,
  prst_OKFoundPortAndAdd, prst_OkPortIsHere, prst_TestPortUsedOther, prst_PortUsedOther, prst_PortOKFree,
  prst_PortDisappeared, prst_StartUpdateItem, prst_EndUpdateItem, prst_USBMODEMSearch, prst_USBMODEMUpdateSearch,
  prst_USBMODEMFound, prst_USBMODEMNotFound, prst_USBMODEMStartUpdateItem, prst_USBMODEMEndUpdateItem,
  prst_TestUSBModemIsMarlaxoModem, prst_MarlaxoModemFound, prst_MarlaxoModemNotFound, prst_USBMODEMFoundAndAddNewItem,
  prst_USBMODEMTestPortUsedOther, prst_USBMODEMPortUsedOther, prst_USBMODEMPortOKFree, prst_USBMODEMPortDisappeared,
  prst_SearchUSBAndBTPair, prst_SearchEndUSBAndBTPair, prst_TestUSBAndBTPairIsOk, prst_USBAndBTPairOkFound,
  prst_USBAndBTPairNotOkNotFound
};
const char* ProgressStepText(TCommUpdateProgressStates step);

struct TCommPortListEventLink {
  std::function<void()> OnBeforeDestroy;
  std::function<void()> OnStartUpdateCommList;
  std::function<void()> OnEndUpdateCommList;
  std::function<void(const std::string&, TCommUpdateProgressStates)> OnUpdateProgressCommList;
  std::function<void()> OnDevicesArrived;
  std::function<void()> OnDevicesRemoved;
  std::function<void(const std::string&)> OnDevicesPortArrived;
  std::function<void(const std::string&)> OnDevicesPortRemove;
};

// True when another program holds `port` (the check a port's opening refuses it by: a live
// owner in its lock file in `lockDirectory`, or a lock on the device), or when the port cannot
// be opened now (an exclusive tty of a program that takes no lock refuses the open). The port
// is opened without waiting and closed again at once.
bool IsPortHeldByAnotherProgram(const std::string& port, const std::string& lockDirectory = PortLock::SystemDirectory());

class TCommunicationPortList {
public:
  static constexpr const char* kDemoPortName = "demo";

  explicit TCommunicationPortList(EventLoop& loop);
  ~TCommunicationPortList();
  TCommunicationPortList(const TCommunicationPortList&) = delete;
  TCommunicationPortList& operator=(const TCommunicationPortList&) = delete;

  // Seams (tests replace them): where the ports come from, the held-by-another-program probe,
  // and the name of the Bluetooth device paired with a Bluetooth serial port ("" when unknown;
  // by default the name BlueZ stored for the port's device address).
  std::function<std::vector<TSerialPortInfo>()> PortSource = EnumerateSerialPorts;
  std::function<bool(const std::string&)> PortHeldProbe = [](const std::string& port) { return IsPortHeldByAnotherProgram(port); };
  std::function<std::string(const std::string&)> BluetoothPairingName = [this](const std::string& port) {
    return StoredPairingName(port);
  };

  // Makes the device of the list's own ports (DTR blinking); by default a termios device.
  SerialDeviceFactory DeviceFactory;

  // Probe the maker's Bluetooth modems for an answer and pair USB modems with their Bluetooth
  // links automatically (on by default).
  bool AutoBTPairSearchEnabled = true;

  // Blinks the lamp of the maker's USB modem on `aPortName` by flashing DTR every 150 ms, or
  // stops it. Only a modem that no network uses and no other program holds is blinked.
  void SetDTRBlinking(const std::string& aPortName, bool aBlinkDTROnOffState);
  bool DTRBlinking() const;

  // Full enumeration, then the USB modem pass; true when the list holds a port.
  bool CreateComportListAndRefreshUSBModemToList();
  // The same as one step on the event loop (the caller does not wait for it).
  void CreateComportListAndRefreshUSBModemToListWithThread();
  // Refresh, then the USB modem pass. Ignored while an update bracket is open.
  // `aRefreshPortSiblingsIfNeed` searches a Bluetooth link for every unpaired USB modem, not only
  // for new ones; `aRefreshBTInfoAndModemStates` probes the Bluetooth modems again.
  bool RefreshComportListAndUSBModemToList(bool aCheckUsedState, bool aNotListCreateList,
                                           bool aRefreshPortSiblingsIfNeed, bool aRefreshBTInfoAndModemStates);
  void RefreshComportListAndUSBModemToListWithThread(bool aCheckUsedState, bool aNotListCreateList,
                                                     bool aRefreshPortSiblingsIfNeed, bool aRefreshBTInfoAndModemStates);

  const std::vector<TCommunicationPortListItem>& ComportListItems() const { return FItems; }
  TCommunicationPortListItem* FoundItemByComportNev(const std::string& name);
  TCommunicationPortListItem* FoundItemBySiblingComportNev(const std::string& name);
  bool DelItemByComportNev(const std::string& name);

  void SetVisibleOnOnlyQorCompatible();
  void SetVisibleOnOnlyCompatible();
  void SetVisibleOnAll();

  const TCommunicationPortListItem* GetFirstUnUsedModemItem() const;
  const TCommunicationPortListItem* GetFirstUnUsedMarlaxoModemItem() const;
  const TCommunicationPortListItem* GetFirstUnUsedMarlaxoBTModemItem() const;
  const TCommunicationPortListItem* GetFirstUnUsedModemItemBySubTypeID(int aSubTypeID) const;
  std::string GetFirstUnUsedComportName() const;
  std::string GetFirstUnUsedMarlaxoModemComportName() const;
  std::string GetFirstUnUsedMarlaxoBTModemComportName() const;
  std::string GetFirstUnUsedComportNameBySubTypeID(int aSubTypeID) const;
  bool ComportNameIsUsed(const std::string& aComportName) const;
  bool SetComportNameUsedState(const std::string& aComportName, bool aUsedState);
  int GetSubTypeIDByComportName(const std::string& aComportName) const;

  void RegisterEventLink(TCommPortListEventLink* link) { FEventLinksList.Add(link); }
  void UnRegisterEventLink(TCommPortListEventLink* link) { FEventLinksList.Remove(link); }

  bool IsRefreshUpdateProgress() const { return FRefreshUpdateProgress; }
  TCommUpdateProgressStates ProgressState() const { return FProgressState; }
  const std::string& LastProgressMessage() const { return FLastProgressMessage; }
  bool ListCreateOk() const { return FListCreateOk; }
  // The pass that pairs USB modems with their Bluetooth links runs (its bracket is open).
  bool IsRefreshBTPortPairProgress() const { return FRefreshBTPortOsszerendelesProgress; }

  // Pairs every new maker USB modem with the Bluetooth link of the same modem, asking each
  // modem to find its module behind each unpaired maker Bluetooth port in turn. Runs after every
  // USB modem pass while AutoBTPairSearchEnabled; does nothing while a probe or a pairing runs.
  void RefreshBlueToothComportPairList();
  bool AutoSelectMarlaxoModem = true;
  std::string DefaultCommPortName;

  // Arrival checking (a udev monitor) is on by default.
  bool AutoCheckDeviceArriveOrRemove() const { return FDeviceNotifier != nullptr; }
  void SetAutoCheckDeviceArriveOrRemove(bool on);
  bool EventOnDeviceArriveOrRemove = true;
  bool AutoRefreshComportListDeviceArriveOrRemove = false;

  // A port came or went (the udev monitor reports them; tests call these directly).
  void PortArrived(const std::string& port);
  void PortRemoved(const std::string& port);

  // The list's own handlers (called after the links').
  std::function<void()> OnStartUpdateCommList;
  std::function<void()> OnEndUpdateCommList;
  std::function<void(const std::string&, TCommUpdateProgressStates)> OnUpdateProgressCommList;
  std::function<void()> OnDevicesArrived;
  std::function<void()> OnDevicesRemoved;
  std::function<void(const std::string&)> OnDevicesPortArrived;
  std::function<void(const std::string&)> OnDevicesPortRemoved;

private:
  void BeginUpdate();
  void EndUpdate();
  void Progress(TCommUpdateProgressStates step);
  TCommunicationPortListItem* AddNewItem(const TSerialPortInfo& port);
  void Probe(TCommunicationPortListItem& item, TCommUpdateProgressStates held, TCommUpdateProgressStates free);
  void ReadPorts(bool refresh, bool checkUsed);
  void UsbModemPass();
  // Gives the maker's Bluetooth modems their captions and probes those not probed yet, then
  // calls `then` (at once when there is nothing to probe).
  void BluetoothPass(std::function<void()> then);
  void ProbeNextBluetoothModem();
  void BluetoothModemProbed(const std::string& port, TPortListModemProbe::TOutcome outcome);
  // The end of a full enumeration or refresh: the Bluetooth pass, then sorting, the end of the
  // bracket and the USB modem pass.
  void EndEnumeration();
  bool HoldsPorts() const;
  void PairNextEntry();
  void TryNextPairCandidate();
  void PairCandidateTried(const std::string& candidate, TPortListModemProbe::TOutcome outcome);
  void EndPairingPass();
  void SetFromUsbRow(TCommunicationPortListItem& item, int row);
  void SortAndAddDemo();
  std::string StoredPairingName(const std::string& port) const;
  template <class F>
  void Notify(F&& call);
  template <class Pred>
  const TCommunicationPortListItem* FirstFree(Pred pred) const;

  EventLoop& FLoop;
  bool FDestroyProgress = false;
  EventLinkList<TCommPortListEventLink> FEventLinksList;
  TCommUpdateProgressStates FProgressState = prst_IDLE;
  std::string FLastProgressMessage;
  std::vector<TCommunicationPortListItem> FItems;
  std::vector<TSerialPortInfo> FLastPorts;
  std::set<std::string> FPresentPorts;  // ports known to be there (enumerated or announced)
  bool FListCreateOk = false;
  bool FRefreshUpdateProgress = false;
  int FUpdateCount = 0;
  TFTDIChipClass FFTDI_Chipek;
  std::unique_ptr<TUdevPortMonitor> FDeviceNotifier;
  EventLoop::Handle FPendingStep = 0;
  std::unique_ptr<TLNK330ComPort> FtempComportDTRBlink;
  // Bluetooth modem probe and USB-Bluetooth pairing.
  std::unique_ptr<TPortListModemProbe> FModemProbe;
  std::vector<std::string> FBluetoothProbeQueue;
  std::function<void()> FAfterBluetoothProbes;
  bool FRefreshBTPortOsszerendelesProgress = false;
  bool FKenyszeritettPortOsszerendelesBe = false;
  std::vector<TCommunicationPortListItem> FPairCandidates;  // copies of the Bluetooth modems
  std::vector<std::string> FPairQueue;                      // entries still to look at
  std::string FPairEntry;                                   // the USB modem being paired
  std::size_t FPairCandidateIndex = 0;
};
