#pragma once
// The programming window with profiles, the base of the maker's programming windows: a basic view
// made of simplified pages beside the advanced (full) one, loading and saving the settings through
// files, a "Refresh" that reads the settings again, and the user security levels, raised with
// Ctrl+Shift+F10 through the unlock dialog. This class keeps the views, buttons and levels; what
// the pages hold, what the files contain and what is read is the descendants' work.
#include "windows/hart_generic_prg_wform.h"

class QShortcut;
class QStackedWidget;
class TUserSecurityLevelUnlockForm;

class THARTGenericProfilePrgWForm : public THARTGenericPrgWForm {
  Q_OBJECT
public:
  explicit THARTGenericProfilePrgWForm(TDev_HartGeneric& descriptor, QWidget* parent = nullptr);

  // ---- views ----
  bool ProfileModeOn() const { return FProfileModeOn; }
  // Off: the basic view ends and the window shows the advanced one.
  void SetProfileModeOn(bool on);
  bool ProfileModeSwitchEnabled() const { return FProfileModeSwitchEnabled; }
  void SetProfileModeSwitchEnabled(bool on);
  bool ProfileModeSwitchVisible() const { return FProfileModeSwitchVisible; }
  void SetProfileModeSwitchVisible(bool on);
  // False: the advanced view.
  bool BasicAdvancedMode() const { return FBasicMode; }
  void SetBasicAdvancedMode(bool basic);
  // Metric (true) or US imperial units.
  bool SystemCalculationMode() const { return FMetric; }
  void SetSystemCalculationMode(bool metric) { FMetric = metric; }
  bool ShowProfileModeStateInCaption() const { return FShowModeInCaption; }
  void SetShowProfileModeStateInCaption(bool on);
  void SetDownloadDeviceSettingsButtonOn(bool on);
  void SetDownloadDeviceSettingsButtonEnabled(bool on);

  // ---- user security levels ----
  bool EnabledUserSecurityLevelChange() const { return FEnabledUserSecurityLevelChange; }
  void SetEnabledUserSecurityLevelChange(bool on) { FEnabledUserSecurityLevelChange = on; }
  const TUserSecurityPossible& SecurityLevelsPossible() const { return FPossible; }
  void SetSecurityLevelsPossible(const TUserSecurityPossible& possible) { FPossible = possible; }
  // Ctrl+Shift+F10: the unlock dialog, when level changes are enabled and the view is advanced.
  void OpenUnlockDialog();
  TUserSecurityLevelUnlockForm* UnlockDialog() const { return FUnlock; }

  QPushButton* ModeSwitchButton() const { return FSwitch; }
  QPushButton* LoadButton() const { return FLoad; }
  QPushButton* SaveButton() const { return FSave; }
  QPushButton* RefreshButton() const { return FRefresh; }

protected:
  // A page of the basic view (the tree shows those with a tag of 0 or more).
  QWidget* AddBasicPage(const QString& caption, const QString& hint = {}, int tag = 0);
  // The window's caption (the view's name follows it when shown in the caption).
  void SetBaseCaption(const QString& caption);
  // The tree again, after pages were added or hidden.
  void RebuildViews() { ApplyView(); }
  // A hidden basic page leaves the tree; a disabled one shows but cannot be used.
  void SetBasicPageVisible(QWidget* page, bool on);
  void SetBasicPageEnabled(QWidget* page, bool on);
  bool BasicPageVisible(QWidget* page) const;
  // The views are entered.
  virtual void EnteringBasicMode() {}
  virtual void EnteringAdvancedMode() {}
  // The work of the buttons.
  virtual void LoadSettingsFromFile() {}
  virtual void SaveSettingsToFile() {}
  virtual void DownloadDeviceSettings() {}

  void TreeNodeSelected(int index) override;

private:
  void ApplyView();
  void UpdateCaption();

  bool FProfileModeOn = false;
  bool FProfileModeSwitchEnabled = true;
  bool FProfileModeSwitchVisible = true;
  bool FBasicMode = false;
  bool FMetric = true;
  bool FShowModeInCaption = false;
  int FLastBasicNode = 1;
  int FLastAdvancedNode = 1;
  bool FRebuilding = false;
  bool FEnabledUserSecurityLevelChange = false;
  TUserSecurityPossible FPossible;
  QString FBaseCaption;
  QWidget* FProfilePage;
  QStackedWidget* FBasicStack;
  std::vector<TPage> FBasicPages;
  std::vector<QWidget*> FHiddenBasicPages;
  QPushButton *FSwitch, *FLoad, *FSave, *FRefresh;
  QShortcut* FUnlockKey;
  TUserSecurityLevelUnlockForm* FUnlock = nullptr;
};
