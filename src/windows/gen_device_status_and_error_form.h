#pragma once
// The device status windows: the status an instrument reported last, bit by bit, and a "Refresh"
// that asks its descriptor for a fresh reading. TGenDeviceStatusANDErrorForm holds what both
// families share: the caption, the refresh request (once on the first show unless the opener
// says otherwise, and on the button; dropped while refresh is disabled) and the bottom bar whose
// "Collapse all" box rolls every section in or out and follows the sections' state.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;
class QVBoxLayout;
class TDev_HartGeneric;
class TRollOutPanel;

class TGenDeviceStatusANDErrorForm : public QWidget {
  Q_OBJECT
public:
  using TRefreshEvent = std::function<void(TGenDeviceStatusANDErrorForm& Sender, int MyNodeID, int MyDevID)>;

  // `descriptor` (may be null) names the instrument in the caption. Call AfterCreate once the
  // object is complete.
  TGenDeviceStatusANDErrorForm(TDev_HartGeneric* descriptor, int aNodeID, int aDeviceID);
  ~TGenDeviceStatusANDErrorForm() override;

  // Caption, refresh enabled, then the class's colour tables.
  void AfterCreate();

  bool RefreshEnabled() const { return FRefreshEnabled; }
  void SetRefreshEnabled(bool on);
  // The first show sends no refresh request.
  void SetFirstRefreshDisabled(bool on) { FFirstRefreshDisabled = on; }
  // Raises FOnRefreshEvent when it is bound and refresh is enabled.
  void RequestRefresh();

  void SetAllFieldsCollapsedState(bool collapsed);
  void ExpandAllFields() { SetAllFieldsCollapsedState(false); }
  void CollapseAllFields() { SetAllFieldsCollapsedState(true); }

  QPushButton* RefreshButton() const { return FRefreshButton; }
  QCheckBox* CollapseAllBox() const { return FCollapseAll; }

  TRefreshEvent FOnRefreshEvent;
  // Raised when the user closes the window (it is hidden then).
  std::function<void()> FOnClosedEvent;

protected:
  virtual void DoRefreshEnabledChanged();
  virtual void InitStateColors() {}
  virtual void DoSetAllFieldsCollapsedState(bool collapsed);
  virtual bool IsAllFieldsCollapsed() const;
  virtual bool IsAllFieldsExpanded() const;

  // Where the class puts its sections (above the bottom bar).
  QVBoxLayout* Body() const { return FBody; }
  // A section that "Collapse all" rolls and whose state the box follows.
  void AddTopRollOut(TRollOutPanel* panel);
  const std::vector<TRollOutPanel*>& TopRollOuts() const { return FTopRollOuts; }

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  bool FFirstStartFrissit = false;
  bool FRefreshEnabled = false;
  int FMyDeviceID;
  int FMyNodeID;
  bool FEventDisabled = false;

private:
  void RollOutToggled(bool collapsed);
  void SetCollapseBox(bool checked);

  TDev_HartGeneric* FDescriptor;
  bool FFirstRefreshDisabled = false;
  QVBoxLayout* FBody;
  QCheckBox* FCollapseAll;
  QPushButton* FRefreshButton;
  std::vector<TRollOutPanel*> FTopRollOuts;
};
