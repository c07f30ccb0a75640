/*
 * Adds a basic view beside the window's full page tree and switches between the two. The
 * constructor creates a page kept out of the tree that holds a stacked widget for the basic pages,
 * puts four buttons at the start of the bottom panel, and binds Ctrl+Shift+F10 to the unlock
 * dialog. Every state setter ends in ApplyView. ApplyView rebuilds the tree either from all pages,
 * or from the root page followed by the visible basic pages, and restores the node last chosen in
 * that view. The entering hooks run before the rebuild, so a descendant can refresh its pages
 * first.
 */
#include "windows/hart_generic_profile_prg_wform.h"

#include "devices/dev_hart_generic.h"
#include "windows/user_security_level_unlock_form.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

THARTGenericProfilePrgWForm::THARTGenericProfilePrgWForm(TDev_HartGeneric& descriptor, QWidget* parent)
    : THARTGenericPrgWForm(descriptor, parent) {
  // Kept without any view suffix, so UpdateCaption can always rebuild the title from it.
  FBaseCaption = windowTitle();
  // The basic pages live in a page of their own, never shown in the advanced tree.
  FProfilePage = AddPage(QStringLiteral("ProfileMode"), QString(), -1);
  FBasicStack = new QStackedWidget(FProfilePage);
  auto* profileLayout = new QVBoxLayout(FProfilePage);
  profileLayout->setContentsMargins(0, 0, 0, 0);
  profileLayout->addWidget(FBasicStack);

  FSwitch = new QPushButton(tr("Basic"), BottomPanel());
  FSwitch->setToolTip(tr("Switch between to the Advanced mode and the simplified mode settings (Basic)"));
  FLoad = new QPushButton(tr("Load from file..."), BottomPanel());
  FLoad->setToolTip(tr("Load Settings from file"));
  FSave = new QPushButton(tr("Save to file..."), BottomPanel());
  FSave->setToolTip(tr("Save Settings to file"));
  FRefresh = new QPushButton(tr("Refresh"), BottomPanel());
  FRefresh->setToolTip(tr("Download the current settings (parameter values) from the device"));
  auto* bottom = static_cast<QHBoxLayout*>(BottomPanel()->layout());
  // Inserting at a rising index places the buttons in the order Switch, Load, Save, Refresh, ahead
  // of whatever the panel already holds.
  int at = 0;
  for (QPushButton* b : {FSwitch, FLoad, FSave, FRefresh}) {
    // Without this, pressing Enter in an edit field could press one of these buttons.
    b->setAutoDefault(false);
    b->setMinimumWidth(100);
    bottom->insertWidget(at++, b);
  }
  // Load and Save appear only when the device supports settings files.
  const bool files = descriptor.IsDevicePossibleSaveANDLoadSettings();
  FLoad->setVisible(files);
  FSave->setVisible(files);
  // Refresh stays hidden and disabled until a descendant turns it on with the two
  // SetDownloadDeviceSettingsButton setters.
  FRefresh->setVisible(false);
  FRefresh->setEnabled(false);

  // Toggles the view; SetBasicAdvancedMode ignores a request for the basic view while profile mode
  // is off.
  connect(FSwitch, &QPushButton::clicked, this, [this] { SetBasicAdvancedMode(!FBasicMode); });
  connect(FLoad, &QPushButton::clicked, this, [this] { LoadSettingsFromFile(); });
  connect(FSave, &QPushButton::clicked, this, [this] { SaveSettingsToFile(); });
  connect(FRefresh, &QPushButton::clicked, this, [this] { DownloadDeviceSettings(); });
  FUnlockKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10), this);
  // The shortcut fires from any widget in this window, not only the focused one.
  FUnlockKey->setContext(Qt::WindowShortcut);
  connect(FUnlockKey, &QShortcut::activated, this, &THARTGenericProfilePrgWForm::OpenUnlockDialog);
  // FBasicMode starts false, so the first build is the advanced tree.
  ApplyView();
}

QWidget* THARTGenericProfilePrgWForm::AddBasicPage(const QString& caption, const QString& hint, int tag) {
  // The page is parented to the stack, and FBasicPages keeps the order of the calls, which is the
  // basic tree's order.
  auto* page = new QWidget(FBasicStack);
  FBasicStack->addWidget(page);
  FBasicPages.push_back(TPage{page, caption, hint, tag});
  return page;
}

void THARTGenericProfilePrgWForm::SetBaseCaption(const QString& caption) {
  FBaseCaption = caption;
  UpdateCaption();
}

void THARTGenericProfilePrgWForm::SetBasicPageVisible(QWidget* page, bool on) {
  // Returning when nothing changes keeps a page from entering the hidden list twice.
  if (BasicPageVisible(page) == on) return;
  if (on)
    std::erase(FHiddenBasicPages, page);
  else
    FHiddenBasicPages.push_back(page);
  // In the advanced view nothing is rebuilt now; the next ApplyView picks up the change.
  if (FBasicMode) ApplyView();
}

bool THARTGenericProfilePrgWForm::BasicPageVisible(QWidget* page) const {
  // A page counts as visible unless it is in the hidden list, so any page never hidden is visible.
  return std::find(FHiddenBasicPages.begin(), FHiddenBasicPages.end(), page) == FHiddenBasicPages.end();
}

void THARTGenericProfilePrgWForm::SetBasicPageEnabled(QWidget* page, bool on) { SetPageEnabled(page, on); }

void THARTGenericProfilePrgWForm::SetProfileModeOn(bool on) {
  FProfileModeOn = on;
  // Turning profile mode off while the basic view shows forces the advanced view and runs its hook
  // before the rebuild.
  if (!on && FBasicMode) {
    FBasicMode = false;
    EnteringAdvancedMode();
  }
  ApplyView();
}

void THARTGenericProfilePrgWForm::SetProfileModeSwitchEnabled(bool on) {
  FProfileModeSwitchEnabled = on;
  ApplyView();
}

void THARTGenericProfilePrgWForm::SetProfileModeSwitchVisible(bool on) {
  FProfileModeSwitchVisible = on;
  ApplyView();
}

void THARTGenericProfilePrgWForm::SetBasicAdvancedMode(bool basic) {
  // Only the basic view is refused, and only while profile mode is off. The hook still runs when
  // the view does not change.
  if (basic && !FProfileModeOn) return;
  FBasicMode = basic;
  if (basic)
    EnteringBasicMode();
  else
    EnteringAdvancedMode();
  ApplyView();
}

void THARTGenericProfilePrgWForm::SetShowProfileModeStateInCaption(bool on) {
  FShowModeInCaption = on;
  UpdateCaption();
}

void THARTGenericProfilePrgWForm::SetDownloadDeviceSettingsButtonOn(bool on) { FRefresh->setVisible(on); }
void THARTGenericProfilePrgWForm::SetDownloadDeviceSettingsButtonEnabled(bool on) { FRefresh->setEnabled(on); }

void THARTGenericProfilePrgWForm::ApplyView() {
  // The button names the view it would switch to, not the current one.
  FSwitch->setText(FBasicMode ? tr("Advanced") : tr("Basic"));
  FSwitch->setVisible(FProfileModeOn && FProfileModeSwitchVisible);
  FSwitch->setEnabled(FProfileModeSwitchEnabled);
  // BuildTree can report selections while it rebuilds; the flag stops TreeNodeSelected from
  // overwriting the remembered node with them.
  FRebuilding = true;
  if (FBasicMode) {
    // The root is the window's first page, then the basic pages.
    std::vector<TPage> pages{Pages().front()};
    // For example, with basic pages A, B and C and B hidden, the tree gets the root, A and C.
    for (const TPage& page : FBasicPages)
      if (BasicPageVisible(page.Widget)) pages.push_back(page);
    // Each view keeps its own remembered node. Both start at 1.
    BuildTree(pages, FLastBasicNode);
  } else {
    BuildTree(Pages(), FLastAdvancedNode);
  }
  FRebuilding = false;
  UpdateCaption();
}

void THARTGenericProfilePrgWForm::TreeNodeSelected(int index) {
  if (FRebuilding) return;
  (FBasicMode ? FLastBasicNode : FLastAdvancedNode) = index;
}

void THARTGenericProfilePrgWForm::UpdateCaption() {
  if (!FShowModeInCaption) {
    setWindowTitle(FBaseCaption);
    return;
  }
  // For example, a base caption "Device" gives "Device [Basic Mode]".
  setWindowTitle(FBaseCaption + QStringLiteral(" [") + (FBasicMode ? tr("Basic") : tr("Advanced")) + QStringLiteral(" ") +
                 tr("Mode") + QStringLiteral("]"));
}

void THARTGenericProfilePrgWForm::OpenUnlockDialog() {
  // At most one dialog exists. It opens only in the advanced view, and only when level changes are
  // enabled.
  if (!FEnabledUserSecurityLevelChange || FBasicMode || FUnlock) return;
  FUnlock = new TUserSecurityLevelUnlockForm(FPossible, this);
  // The dialog deletes itself on close; the finished handler clears FUnlock so the next shortcut
  // can open a new one.
  FUnlock->setAttribute(Qt::WA_DeleteOnClose);
  connect(FUnlock, &QDialog::finished, this, [this](int result) {
    if (result == QDialog::Accepted) SetUserSecurityLevel(FUnlock->Level());
    FUnlock = nullptr;
  });
  // open() shows the dialog window-modal and returns at once; the result arrives through finished.
  FUnlock->open();
}
