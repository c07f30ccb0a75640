#pragma once
// The programming window of one HART instrument ("HART Generic Device"): a tree of pages on the
// left (identification, sensor information, output and PV, calibration), the page on the right,
// "Send" at the bottom and a status bar with the engine's messages and state, the instrument's
// status text, the automatic-update progress and the user security level. Every button prepares
// one command on the instrument object and hands it to the network; edits of the identification
// fields are marked and sent together by "Send". Answers come back through the descriptor
// (UpdateProgFields) and the network's command-run events.
//
// The window is application-modal without a nested event loop: the descriptor shows it and is
// told through OnUserClosed when it is done. A loop-current test or DAC trim that is running
// when the window is asked to close is ended first (command 40 with 0 mA), so the loop current
// is never left fixed by this window.
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/event.h"
#include "devices/dev_windows.h"
#include "network/hart_network_types.h"
#include "windows/prompt_service.h"
#include "windows/quit_closeable.h"
#include "windows/user_security_levels.h"

class DeviceWaitingForm;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDev_HartGeneric;
class THARTNetwork;
class THART_Generic;

class THARTGenericPrgWForm : public QWidget, public TQuitCloseable {
  Q_OBJECT
public:
  // Marks of unsent edits.
  enum TChangeMark { cm_PollingAddress, cm_FinalAssembly, cm_Tag, cm_Descriptor, cm_Date, cm_Message, cm_Count };
  static constexpr std::uint32_t kMaxFinalAssemblyNumber = 0xFFFFFF;  // a 24-bit field
  static constexpr double kMaxLoopCurrent = 22.0;                     // mA

  explicit THARTGenericPrgWForm(TDev_HartGeneric& descriptor, QWidget* parent = nullptr);
  ~THARTGenericPrgWForm() override;

  // Fills every field from the instrument, clears the marks and shows the window modally.
  void ShowDeviceProgWindow();
  // Stops listening to the network and engine (before the window goes).
  void Detach();

  // ---- field refreshers (after answers; see TDev_HartGeneric::UpdateDevProgWinFields) ----
  virtual void UpdateDeviceStatusPanelFromHART_ErrANDStat();
  virtual void UpdateAddressingFields();
  virtual void UpdateTagAndDateFields();
  virtual void UpdateMessageFields();
  virtual void UpdateSensorInfoFields();
  virtual void UpdateOutputAndPVFields();
  virtual void UpdateCalibrationFields();
  void UpdateDeviceAllFields();
  void UpdateProgFields(TProgWinFields group);

  // ---- state ----
  bool ChangeMark(TChangeMark mark) const { return FChangedDevSettingsArray[mark]; }
  bool IsChangeWhicheverDevSettings() const { return FIsChangeWhicheverDevSettings; }
  // Edits wait to be sent (the universal fields' marks; descendants add their own).
  virtual bool HasChangesToSend() const { return FIsChangeWhicheverDevSettings; }
  std::uint8_t UserSecurityLevel() const { return FUserSecurityLevel; }
  void SetUserSecurityLevel(std::uint8_t level);
  bool RootElemTabSheetOn() const { return FRootElemTabSheetOn; }
  void SetRootElemTabSheetOn(bool on);
  bool AblakTiltva() const { return FAblakTiltva; }
  void SetAblakTiltva(bool on);
  // A loop-current test or DAC trim may have fixed the loop current.
  bool LoopCurrentFixed() const { return FLoopCurrentFixed; }
  // The window has been closed (by the user, after any release).
  bool Closed() const { return FDone; }
  // Said when the loop current may have been left fixed.
  static QString LoopCurrentMayBeFixedText();
  int DeviceIndex() const { return FDeviceSAddressIndex; }

  // Asks to close as the window frame does: marks are asked about, a fixed loop current is
  // released, then the window goes.
  void RequestClose();
  // Called once the window is done (the descriptor frees it).
  std::function<void()> OnUserClosed;
  // The program ends: unsent marks are asked about (a "Yes" sends them first) and a fixed loop
  // current is released, as the window's own close does; "Cancel", or a send that did not go
  // through, keeps the window (and the program).
  void CloseForQuit(std::function<void(bool mayQuit)> done) override;

  // ---- what tests and the screenshots reach ----
  struct TFields {
    QLineEdit *DeviceID, *FinalAssembly, *PollingAddress, *Tag, *Descriptor, *Message, *LongTag;
    QDateEdit* Date;
    QGroupBox* LongTagGroup;
    QPushButton *FinalAssemblyRead, *FinalAssemblyWrite, *PollingAddressWrite, *TagRead, *TagWrite, *MessageRead,
        *MessageWrite, *LongTagRead, *LongTagWrite;
    QLineEdit *SensorSerial, *SensorUnit, *SensorUpper, *SensorLower, *SensorMinSpan;
    QPushButton* SensorRead;
    QLineEdit *UpperRange, *LowerRange, *AlarmSelect, *TransferFunction, *PVUnit, *WriteProtect, *PrivateLabel,
        *Damping;
    QLabel *UpperRangeUnit, *LowerRangeUnit;
    QPushButton *RangeWrite, *SetSpan, *SetZero, *OutputRead, *DampingWrite;
    QLineEdit *FixCurrent, *TrimZero, *TrimSpan;
    QPushButton *FixCurrentWrite, *FixCurrentClear, *TrimZeroWrite, *TrimSpanWrite;
  };
  const TFields& Fields() const { return F; }
  QPushButton* SendButton() const { return FSend; }
  QTreeWidget* Tree() const { return FTree; }
  QStackedWidget* PageStack() const { return FPageStack; }
  QLabel* PageCaption() const { return FPageCaption; }
  QLabel* StatusPanel(int index) const { return FPanels[index]; }
  // How messages name the instrument: its tag, or its polling address when it has no tag.
  QString InstrumentName();
  // The user stopped the running command run to close the window (or quit): what it left undone
  // is not to be asked about.
  bool StoppingToClose() const { return FStopThenClose; }
  DeviceWaitingForm* WaitingWindow() const { return FWaiting; }
  int PageCount() const { return static_cast<int>(FPages.size()); }
  // Selects the tree node of page `index` (of the pages in the tree).
  void SelectPage(int index);

protected:
  struct TPage {
    QWidget* Widget;
    QString Caption, Hint;
    int Tag;
  };
  // A new page of the window's page stack (the tree shows pages with a tag of 0 or more).
  QWidget* AddPage(const QString& caption, const QString& hint = {}, int tag = 0);
  // Rebuilds the tree from `pages`: the first is the root, the others (tag >= 0) its children.
  void BuildTree(const std::vector<TPage>& pages, int selectIndex);
  const std::vector<TPage>& Pages() const { return FPages; }
  QWidget* BottomPanel() const { return FBottom; }
  // A node of the tree was chosen (descendants remember it per view).
  virtual void TreeNodeSelected(int /*index*/) {}
  // The network's automatic repetition ran out (descendants read again).
  virtual void AutoRepeatElapsed() {}
  // A disabled page shows greyed in the tree and cannot be used.
  void SetPageEnabled(QWidget* page, bool on);
  // The user security level changed (descendants pass it to their pages).
  virtual void SecurityLevelChanged(std::uint8_t /*level*/) {}
  // The caption of the root page (the overview).
  void SetRootCaption(const QString& caption);
  // The window lets go of its instrument (Detach): descendants drop what they hold of it, since
  // the instrument may go before the window does.
  virtual void Detached() {}
  // The window was shown and listens to the network (descendants start their reading here).
  virtual void WindowShown() {}
  // An answer of this instrument was accepted (true) or refused, inside a run of this window.
  virtual void DeviceAnswer(THART_Generic& /*device*/, bool /*accepted*/) {}
  // A run of this window ended: with an error, cancelled, and which run (by its network state).
  virtual void BatchEnded(bool /*withError*/, bool /*cancelled*/, TSystemStatus /*status*/) {}
  // "Send" runs this first; false stops it before anything is asked or sent.
  virtual bool CheckBeforeSend() { return true; }
  // Adds the descendant's items to the prepared batch of "Send" (after the universal ones) and
  // calls `done` once: true sends the batch, false abandons it.
  virtual void ExtendSendBatch(const std::function<void(bool go)>& done) { done(true); }
  // "Send" is enabled exactly when HasChangesToSend().
  void RefreshSendEnabled();
  // Clears the marks of the universal fields.
  void ClearAllMarks();
  // Ends the window at once (no question about unsent edits).
  void CloseWithoutAsking() { ReleaseLoopCurrentThenClose(); }
  // The network state of the run on the line (or of the last one).
  TSystemStatus RunStatus() const { return FRunStatus; }
  // While set, edits of the fields do not count as changes.
  void SetFilling(bool on) { FDevSettingsChangedDisabled = on; }
  bool Filling() const { return FDevSettingsChangedDisabled; }
  // Shows `page` wherever it sits (a page of a nested page stack raises its holders too).
  void RaisePage(QWidget* page);
  // The overview page's group (the instrument's identity), for descendants to fill otherwise.
  QGroupBox* OverviewGroup() const { return FOverview; }

  TDev_HartGeneric& Descriptor() { return FDescriptor; }
  THART_Generic& Device();
  THARTNetwork* Network() const { return FNetwork; }
  // Hands the request `prepare` builds to the network; nothing is sent when it builds none.
  bool SendCommand(const std::function<bool(THART_Generic&)>& prepare);
  void Tell(PromptKind kind, const QString& text);

  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void BuildPages();
  void BuildOverview();
  void UpdateOverviewFields();
  QWidget* BuildIdentificationPage();
  QWidget* BuildSensorPage();
  QWidget* BuildOutputPage();
  QWidget* BuildCalibrationPage();
  void BuildStatusBar();
  void WireButtons();
  void WireEdits();
  void Attach();
  void ShowPageOf(QTreeWidgetItem* item);
  void SetMark(TChangeMark mark);
  void ClearMarks(std::initializer_list<TChangeMark> marks);

  // Reads a number of `field` between `min` and `max`; tells the user and gives false otherwise.
  bool ReadNumber(QLineEdit* field, const QString& name, double min, double max, double& value);
  // Address conflict check: `go` runs only when the address is free or the user keeps it.
  void CheckAddressThen(int address, std::function<void()> go);
  void WritePollingAddress();
  void WriteFinalAssembly();
  void WriteTagDescDate();
  void WriteMessage();
  void WriteLongTag();
  void WriteRange();
  void WriteDamping();
  void FixCurrent(bool clear);
  void TrimDac(bool zero);
  // Stores the marked edits in the instrument and runs them as one batch.
  void Send();
  void SendMarked();
  bool StoreIdentification(bool tagGroup, bool message);

  // Network events.
  void RunStarted(int count, TSystemStatus status);
  void RunProgress(const std::string& command, int step);
  void RunEnded(bool withError, bool cancelled);
  void RunError(THARTNetwork& net, const std::string& text, TRetryErrorMode& mode);
  void RunCancelAsked(THARTNetwork& net, bool& enabledCancel);
  void AnswerAccepted(int deviceIndex);
  void RepeatProgress(std::uint32_t remainingMs, int state);

  // Closing steps.
  void CloseAfterMarks();
  // Asks whether to stop the running run; yes stops it and closes once the instrument is safe.
  void AskStopRunThenClose();
  void ReleaseLoopCurrentThenClose();
  void FinishClose();
  // A close the program's end waits for ended: closed, or kept by the user.
  void QuitAnswer(bool mayQuit);
  // How many values the confirmed write command `command` wrote.
  int WrittenBy(int command) const;

  TDev_HartGeneric& FDescriptor;
  THARTNetwork* FNetwork;
  int FDeviceSAddressIndex;
  bool FHARTNetworkConnected = false;
  bool FOffLineModeAktiv = false;
  std::array<bool, cm_Count> FChangedDevSettingsArray{};
  bool FIsChangeWhicheverDevSettings = false;
  bool FDevSettingsChangedDisabled = false;
  std::uint8_t FUserSecurityLevel = usl_None;
  bool FRootElemTabSheetOn = false;
  bool FAblakTiltva = false;
  bool FLoopCurrentFixed = false;
  bool FClosing = false;          // a close runs its steps
  bool FCloseAfterRun = false;    // close once the running command run ends
  bool FReleaseRunning = false;   // the loop-current release is on the line
  bool FStopThenClose = false;    // the user stopped the running run to close the window
  bool FDone = false;
  std::function<void(bool)> FQuitAnswer;  // the program waits for this window's close
  int FWrittenInRun = 0;                   // values the running run wrote (confirmed)
  std::array<bool, cm_Count> FSentIdentification{};  // the marks the last Send sent
  TSystemStatus FRunStatus = sys_stat_IDLE;
  QString FDeviceStatusPanelStr;

  TFields F{};
  std::vector<TPage> FPages;
  QTreeWidget* FTree;
  QStackedWidget* FPageStack;
  QLabel* FPageCaption;
  QGroupBox* FOverview;
  std::array<QLineEdit*, 8> FOverviewValues{};
  QWidget* FBottom;
  QPushButton* FSend;
  std::array<QLabel*, 5> FPanels{};
  DeviceWaitingForm* FWaiting;
  EventConnections FLinks;
};

// The window behind a descriptor's TDevWindow made by the registered factory; none otherwise.
THARTGenericPrgWForm* ProgWindowOf(TDevWindow* window);

// The TDevWindow a descriptor holds for a programming window: it shows the window, passes the
// refreshes on and lets the window go when the descriptor frees it.
class TProgDevWindow : public TDevWindow {
public:
  explicit TProgDevWindow(THARTGenericPrgWForm* window);
  ~TProgDevWindow() override;
  void ShowWindow() override;
  void HideWindow() override;
  bool IsWindowVisible() const override;
  void UpdateStatusPanel(const THART_ResponsesCode_ErrorStatus& codes) override;
  void UpdateProgFields(TProgWinFields group) override;
  THARTGenericPrgWForm* Window() const { return FWindow; }

private:
  THARTGenericPrgWForm* FWindow;
};
