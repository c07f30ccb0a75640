#pragma once
// The modem settings window ("Modem additional settings..."): reads and changes the LNK-330
// modem's loop power and RS line, its Bluetooth module, name and pairing PIN, and runs the
// special commands (reset, switch the serial link to Bluetooth and back, sleep). It works
// through a port it is given (a running network's) or a private one it makes for a port name,
// follows the port's modem command channel through an event link, and is disabled while a
// modem command runs. Every question and message goes through the prompt service; nothing waits
// in a nested loop: the window is opened with open() and `finished` tells the result.
#include <QDialog>

#include "link/comport_lnk330.h"
#include "ports/comm_port_list.h"
#include "ports/lnk330_command_channel.h"
#include "ports/lnk330_config_settings.h"
#include "windows/quit_closeable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TBTModulSetPINCodeForm;
class TLNK330SelectedBTPortForm;

class TLNK330AdditionalModemSettingsForm : public QDialog, public TQuitCloseable {
  Q_OBJECT
public:
  enum TLogMsgOnType { TLogMsg_Off, TLogMsg_OnOriginal, TLogMsg_OnInnerLog };

  // `loop` and `factory` make the window's private port when it is given a port name.
  TLNK330AdditionalModemSettingsForm(EventLoop& loop, SerialDeviceFactory factory, QWidget* parent = nullptr);
  ~TLNK330AdditionalModemSettingsForm() override;

  // Works with `port` (a network's; null lets the current one go). The port gets a modem command
  // channel when it has none.
  void SetComPortLNK330(TCustomComportLNK330* port);
  // Works with a private port on `name` unless a port is taken already.
  void SetComPortName(const std::string& name);
  std::string GetComPortName() const;
  // The port list (not owned) gives the modem's variant and its Bluetooth ports.
  void SetCommunicationPortList(TCommunicationPortList* list) { FCommunicationPortList = list; }
  void SetEnabledAutoCheckAndSetDevSubTypeID(bool on) { FEnabledAutoCheckAndSetDevSubTypeID = on; }
  void SetLogMsgOnMode(TLogMsgOnType mode) { FLogMsgOn = mode; }
  TLogMsgOnType LogMsgOnMode() const { return FLogMsgOn; }
  std::function<void(const std::string&, const std::string&, int)> OnLogEvent;
  // After a switch back to USB: the USB port to use from now on.
  const std::string& GetSwitchedToUsbSerialPortName() const { return FSwitchToUsbSerialPortName; }
  // After a switch to Bluetooth: the Bluetooth port that carries the link now.
  const std::string& GetSwitchedToBTSerialPortName() const { return FSwitchToBTSerialPortName; }
  // Closes with Cancel, asking nothing and sending nothing.
  void CloseFormCancelNotDoAnything();

  TCustomComportLNK330* ComPort() const { return FLNK330ComPort; }
  TLNK330CommandChannel* Channel() const { return FChannel; }
  bool Busy() const;

  // ---- controls (tests drive them as a user would) ----
  QLabel* VersionLabel() const { return version_; }
  QLabel* CommModeLabel() const { return commMode_; }
  QLabel* BTModuleLabel() const { return btModule_; }
  QComboBox* LoopPowerBox() const { return lprs_; }
  QComboBox* BTModuleBox() const { return btOnOff_; }
  QLineEdit* BTNameEdit() const { return btName_; }
  QPushButton* SetNameButton() const { return setName_; }
  QPushButton* ChangePINButton() const { return changePin_; }
  QPushButton* RefreshButton() const { return refresh_; }
  QPushButton* ResetButton() const { return reset_; }
  QPushButton* SwitchToBTButton() const { return toBT_; }
  QPushButton* SwitchToUSBButton() const { return toUSB_; }
  QPushButton* SleepButton() const { return sleep_; }
  QCheckBox* SendImmediatelyBox() const { return immediately_; }
  QCheckBox* RevertBox() const { return revert_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* ApplyButton() const { return apply_; }
  QTabWidget* Pages() const { return pages_; }
  QLabel* StatusPanel(int index) const { return panels_[index]; }
  TBTModulSetPINCodeForm* PINDialog() const { return pinForm_; }
  TLNK330SelectedBTPortForm* BTPortDialog() const { return btPortForm_; }

  // Texts of the channel's states and command results, as the status bar shows them.
  static QString StateText(TCommandEngineState state);
  static QString ResultText(TCommandSendError error);

  // The program ends: changed settings not applied yet are asked about ("Yes" leaves them,
  // "Cancel" keeps the window and the program); a running modem command is given up.
  void CloseForQuit(std::function<void(bool mayQuit)> done) override;

public slots:
  void accept() override;  // "Ok"
  void reject() override;  // "Cancel", Esc
  void Apply();
  void Refresh();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void BuildControls();
  void TakePort(TCustomComportLNK330* port);
  void LetPortGo();
  void StartFirstRead();
  void RefreshControls();
  void SetBusyLook(bool busy);
  void Finish(int result);
  // The window's copy of the choices: what the user picked, else what the modem reported.
  TLNK330LPRSMode ChosenLPRS() const;
  TLNK330BluetoothModulMode ChosenBTMode() const;
  std::optional<std::string> ChangedName() const;
  bool CheckName(const std::string& name);
  void ChoiceChanged();
  void SetName();
  void ChangePIN();
  void ResetSettings();
  void SwitchToBT();
  void SwitchToUSB();
  void SwitchToSleep();
  void CancelSteps();
  void ShowError(const QString& text);
  // Port events.
  void StateChanged(TCommandEngineState state);
  void CommandError(TCommandSendError error);
  void CommandSuccessful(std::uint16_t cmd);
  void ListEnded(bool ok);
  void SerialCommModeChanged(bool switched, const std::string& port);
  void SwitchedBackToUSB();

  EventLoop& loop_;
  SerialDeviceFactory factory_;
  TCustomComportLNK330* FLNK330ComPort = nullptr;
  TLNK330CommandChannel* FChannel = nullptr;
  std::unique_ptr<TLNK330ComPort> FPrivatePort;
  TLNK330EventLink FLink;
  bool FDisableEvent = false;
  bool FCommPortConnected = false;
  bool FLNK330ComPortIsConnectedWhenIConnect = false;
  TCommandSendSettings FSavedSendSettings = 0;
  std::string FSwitchToUsbSerialPortName;
  std::string FSwitchToBTSerialPortName;
  TCommunicationPortList* FCommunicationPortList = nullptr;
  bool FRefreshingProgress = false;
  bool FApplySettingsAndExit = false;
  bool FCancelSettingsAndExit = false;
  bool FAnySettingsChanged = false;
  bool FEnabledAutoCheckAndSetDevSubTypeID = true;
  TLogMsgOnType FLogMsgOn = TLogMsg_Off;
  TLNK330CmdEConfigSettings FOrigAdditionalConfigSettings;
  bool FOrigACSActive = false;
  bool FFirstReadSettings = false;
  bool FErrorShown = false;  // a message was shown during the running command or list
  bool FClosing = false;
  std::optional<TLNK330LPRSMode> FChosenLPRS;
  std::optional<TLNK330BluetoothModulMode> FChosenBT;
  bool FNameEdited = false;

  QLabel* version_;
  QLabel* commMode_;
  QLabel* btModule_;
  QTabWidget* pages_;
  QWidget* modemPage_;
  QWidget* btPage_;
  QWidget* specialPage_;
  QComboBox* lprs_;
  QPushButton* refresh_;
  QPushButton* reset_;
  QComboBox* btOnOff_;
  QLineEdit* btName_;
  QPushButton* setName_;
  QPushButton* changePin_;
  QPushButton* toBT_;
  QPushButton* toUSB_;
  QPushButton* sleep_;
  QCheckBox* immediately_;
  QCheckBox* revert_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* apply_;
  QWidget* content_;
  QLabel* progressText_;
  QProgressBar* progress_;
  QLabel* panels_[4];
  TBTModulSetPINCodeForm* pinForm_;
  TLNK330SelectedBTPortForm* btPortForm_;
};
