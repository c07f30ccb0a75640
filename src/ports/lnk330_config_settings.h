#pragma once
// The LNK-330 modem's configuration as the program mirrors it (operating mode, service-interface
// bit rate, loop power / RS line, Bluetooth module) and the Bluetooth module's own settings
// (additional name and PIN). Both are data holders with an update bracket: a setter stores a
// changed value and signals it at once, or once at the outermost EndUpdate.
#include "core/update_counter.h"

#include <cstdint>
#include <functional>
#include <string>

enum TLNK330ModemMode { lnkMMode_HART, lnkMMode_ServiceIntf };
enum TLNK330SerIntfBaud {
  lnkServIntfBaudRate38400,
  lnkServIntfBaudRate57600,
  lnkServIntfBaudRate115200,
  lnkServIntfBaudRate230400,
  lnkServIntfBaudRate460800,
  lnkServIntfBaudRate921600
};
enum TLNK330LPRSMode {
  lnkLPRSMode_RSOnlyOff,
  lnkLPRSMode_RSOnlyOn,
  lnkLPRSMode_LoopPowerOffRSOff,
  lnkLPRSMode_LoopPowerOnRSOn
};
enum TLNK330BluetoothModulMode { lnkBTMode_Off, lnkBTMode_On };

// Change notifications shared by both holders.
class TLNK330HolderEvents {
public:
  std::function<void()> OnChanged;
  std::function<void()> OnBeginUpdate;
  std::function<void()> OnEndUpdate;

  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return FUpdate.IsUpdating(); }
  bool IsChanged() const { return FChanged; }

protected:
  void Change();
  bool FChanged = false;

private:
  UpdateCounter FUpdate;
};

class TLNK330CmdEConfigSettings : public TLNK330HolderEvents {
public:
  TLNK330ModemMode OperatingMode() const { return FOperatingMode; }
  void SetOperatingMode(TLNK330ModemMode value);
  TLNK330SerIntfBaud ServiceInterfaceBaudSettings() const { return FSerIntfBaudSettings; }
  void SetServiceInterfaceBaudSettings(TLNK330SerIntfBaud value);
  TLNK330LPRSMode LPRSSettings() const { return FLPRSSettings; }
  void SetLPRSSettings(TLNK330LPRSMode value);
  TLNK330BluetoothModulMode BluetoothModuleMode() const { return FBluetoothModulMode; }
  void SetBluetoothModuleMode(TLNK330BluetoothModulMode value);

  bool IsEqual(const TLNK330CmdEConfigSettings& other) const;
  // Copies the four values (signalled once).
  void Assign(const TLNK330CmdEConfigSettings& source);

  // Called after every setter, changed or not (the command engine sends its configuration).
  std::function<void()> OnSetterCalled;

private:
  template <class T>
  void Set(T& field, T value);

  TLNK330ModemMode FOperatingMode = lnkMMode_HART;
  TLNK330SerIntfBaud FSerIntfBaudSettings = lnkServIntfBaudRate38400;
  TLNK330LPRSMode FLPRSSettings = lnkLPRSMode_RSOnlyOff;
  TLNK330BluetoothModulMode FBluetoothModulMode = lnkBTMode_Off;
};

// Longest additional name the Bluetooth module takes behind "LNK330-BT".
constexpr int kBTModulAdditionalNameMax = 10;
// The PIN the modem ships with, used until the user sets another one.
constexpr int kBTModulDefaultPIN = 1234;

// True for printable ASCII of at most kBTModulAdditionalNameMax characters (empty is allowed).
bool IsValidBTModulAdditionalName(const std::string& name);
// True for exactly four ASCII digits.
bool IsValidBTModulPIN(const std::string& pin);
// The user's message for a refused name or PIN.
extern const char kBTNameRefusedText[];
extern const char kBTPinRefusedText[];

class TLNK330BTModulAdditionalSettings : public TLNK330HolderEvents {
public:
  // `defaultPIN` is the program's PIN setting (0…9999).
  explicit TLNK330BTModulAdditionalSettings(int defaultPIN = kBTModulDefaultPIN);

  const std::string& BTModulAdditionalName() const { return FBluetoothModulAdditionalName; }
  // Refuses (false, nothing stored) a name that is not valid.
  bool SetBTModulAdditionalName(const std::string& value);
  // "LNK330-BT" followed by the additional name: the name the module is listed under.
  std::string BTModulName() const { return "LNK330-BT" + FBluetoothModulAdditionalName; }
  std::uint16_t PINCode() const { return FBluetoothModulPINPSW; }
  // Refuses values above 9999.
  bool SetPINCode(int value);
  void ClearChangedState() { FChanged = false; }

  bool IsEqual(const TLNK330BTModulAdditionalSettings& other) const;
  void Assign(const TLNK330BTModulAdditionalSettings& source);

private:
  std::string FBluetoothModulAdditionalName;
  std::uint16_t FBluetoothModulPINPSW;
};
