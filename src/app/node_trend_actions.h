#pragma once
// hartdesk's trend windows: the trend layer's window classes registered for the descriptors,
// their questions and file choices routed through the prompt service, their diagram settings kept
// in the program's own copy of the settings file; and the device list's four trend actions.
#include <QObject>

#include <functional>

class NodeListForm;
class QAction;
class TGenTrendWindow;
class TProgramSettings;

// Once per main window (and undone when it goes): registers the trend windows and routes their
// questions, file choices and diagram settings through the program's services.
void InstallTrendWindows(TProgramSettings& settings);
void RemoveTrendWindows();

// "Trend Window On" / "Trend Window Close" for the selected row, "All Trend Window On" / "Close All
// Trend Window" for every usable row. Closing asks before samples are lost; closing all asks for
// each window (with "Yes to All" and "No to All") while polling pauses.
class NodeTrendActions : public QObject {
  Q_OBJECT
public:
  static inline const char* const kCloseQuestion =
      "Are you sure to close the window (%1)? Any unsaved data will be lost!\r\nIf you just want to hide the window, "
      "select \"No\"!";
  static inline const char* const kDetectWhileRecording =
      "A trend window of this network is recording or saving its trend.\r\nStop the recording (or wait for the save "
      "to end) before a new scan: a scan closes the trend windows.";

  // Adds the actions to the form's table menu and tool bar.
  explicit NodeTrendActions(NodeListForm& form);

  // The form's state changed: the actions follow (`enabled`: no scan runs and the port is usable).
  void Refresh(bool enabled);
  void Retranslate();
  // A trend window of the network records or saves.
  bool AnyArchiveBusy() const;
  TGenTrendWindow* Window(int row) const;

  void OpenTrendWindow(int row);
  // Frees the row's window (after asking when it holds samples; "No" hides it).
  void CloseTrendWindow(int row);
  void OpenAll();
  void CloseAll();

  QAction* TrendOnAction() const { return on_; }
  QAction* TrendCloseAction() const { return close_; }
  QAction* AllTrendOnAction() const { return allOn_; }
  QAction* AllTrendCloseAction() const { return allClose_; }

signals:
  // A trend window was opened or closed (polling may now start or have stopped).
  void WindowsChanged();

private:
  enum TCloseChoice { cc_Ask, cc_HideAll, cc_FreeAll };
  bool Usable(int row) const;
  // Closes row's window as `choice` says, asking when needed; `next(goOn)` follows (false: Cancel).
  void CloseOne(int row, TCloseChoice choice, bool withToAll, std::function<void(bool goOn, TCloseChoice)> next);
  void Free(int row, std::function<void()> next);
  void CloseFrom(int row, TCloseChoice choice);

  NodeListForm& form_;
  QAction* on_;
  QAction* close_;
  QAction* allOn_;
  QAction* allClose_;
  bool closingAll_ = false;
};
