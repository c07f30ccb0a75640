/*
 * Connects the trend layer to the program's services and runs the device list's four trend
 * actions. InstallTrendWindows registers the windows and gives the trend layer callbacks that
 * convert its prompt kinds and button bits to the prompt service's and back; RemoveTrendWindows
 * clears them again. Closing is asynchronous: CloseOne asks through the prompt service and carries
 * on in a callback, Free asks again when a recorder is busy, and CloseFrom chains the rows one
 * after another, carrying a Yes to All or No to All choice forward. closingAll_ marks a running
 * close-all chain, which keeps the close actions disabled and makes a second CloseAll do nothing.
 */
#include "app/node_trend_actions.h"

#include "app/node_list_form.h"
#include "record/trend_recorder.h"
#include "shell/program_settings.h"
#include "trend/diagram_settings_form.h"
#include "trend/gen_trend_window.h"
#include "trend/trend_prompt.h"
#include "windows/prompt_service.h"

#include <QAction>
#include <QPointer>
#include <QTableView>
#include <QToolBar>

namespace {

// Maps the trend layer's prompt kinds onto the prompt service's; any kind not listed here becomes
// Information.
PromptKind KindOf(TTrendPromptKind kind) {
  switch (kind) {
    case TTrendPromptKind::Warning:
      return PromptKind::Warning;
    case TTrendPromptKind::Error:
      return PromptKind::Error;
    case TTrendPromptKind::Confirmation:
      return PromptKind::Confirmation;
    default:
      return PromptKind::Information;
  }
}

// Pairs of trend-layer and prompt-service button bits. Both conversions below walk this table, so
// a button missing from it is dropped when asking and cannot come back as an answer.
constexpr std::pair<int, int> kButtons[] = {{tpb_OK, pb_OK}, {tpb_Yes, pb_Yes}, {tpb_No, pb_No}, {tpb_Cancel, pb_Cancel}};

// ORs in the prompt bit for each trend bit that is set, e.g. tpb_Yes|tpb_No gives pb_Yes|pb_No;
// unknown bits are ignored, and no bits at all give 0.
int ToPrompt(int trendButtons) {
  int buttons = 0;
  for (auto [trend, prompt] : kButtons)
    if (trendButtons & trend) buttons |= prompt;
  return buttons;
}

// Maps one answered button back; an answer that is not in the table, such as pb_YesToAll, is
// returned as tpb_Cancel.
int ToTrend(int promptButton) {
  for (auto [trend, prompt] : kButtons)
    if (promptButton == prompt) return trend;
  return tpb_Cancel;
}

}  // namespace

void InstallTrendWindows(TProgramSettings& settings) {
  RegisterTrendWindows();
  // Each trend question goes to the prompt service, and its answer is converted back before the
  // trend layer's callback runs.
  SetTrendPrompter([](QWidget* parent, TTrendPromptKind kind, const QString& text, int buttons,
                      std::function<void(int)> done) {
    PromptService::Instance().Ask(PromptRequest{KindOf(kind), text, ToPrompt(buttons), parent},
                                  [done](int answer) { done(ToTrend(answer)); });
  });
  SetTrendFileChooser([](QWidget* parent, const QString& startPath, std::function<void(const QString&)> done) {
    // A start path containing a slash is used as the dialog's starting location; a bare name is
    // passed in the request's last field instead, with the location left empty.
    const bool path = startPath.contains(QLatin1Char('/'));
    PromptService::Instance().AskFileName(FileDialogRequest{true, QObject::tr("Record file"),
                                                            QObject::tr("CSV file (*.csv);;All files (*)"),
                                                            path ? startPath : QString(), parent, path ? QString() : startPath},
                                          std::move(done));
  });
  // The diagram settings live in the program's copy of the settings file: what a dialog applies
  // is written at once, and the program's own writes keep it.
  SetDiagramSettingsIni(&settings.Ini(), [&settings] { return settings.Writable() && settings.Save(); });
}

// Clears all three hooks so the trend layer keeps no callback that captures the settings object
// once the main window goes.
void RemoveTrendWindows() {
  SetDiagramSettingsIni(nullptr, {});
  SetTrendPrompter({});
  SetTrendFileChooser({});
}

// Each action is parented to the form and added to its table, so it appears in the table's context
// menu; the two single-row actions also go on the first tool bar found in the form, when there is
// one.
NodeTrendActions::NodeTrendActions(NodeListForm& form) : QObject(&form), form_(form) {
  auto make = [this](bool onToolbar) {
    auto* action = new QAction(&form_);
    form_.Table()->addAction(action);
    if (onToolbar)
      if (auto* toolbar = form_.findChild<QToolBar*>()) toolbar->addAction(action);
    return action;
  };
  on_ = make(true);
  close_ = make(true);
  allOn_ = make(false);
  allClose_ = make(false);
  // The single-row actions act on the table's current row, which may be -1; OpenTrendWindow
  // rejects such a row through Usable.
  connect(on_, &QAction::triggered, this, [this] { OpenTrendWindow(form_.Table()->currentIndex().row()); });
  connect(close_, &QAction::triggered, this, [this] { CloseTrendWindow(form_.Table()->currentIndex().row()); });
  connect(allOn_, &QAction::triggered, this, &NodeTrendActions::OpenAll);
  connect(allClose_, &QAction::triggered, this, &NodeTrendActions::CloseAll);
  Retranslate();
}

void NodeTrendActions::Retranslate() {
  on_->setText(tr("Trend Window On"));
  close_->setText(tr("Trend Window Close"));
  allOn_->setText(tr("All Trend Window On"));
  allClose_->setText(tr("Close All Trend Window"));
}

// The open actions need at least one row and the close actions at least one trend window in the
// network; both close actions stay off while a close-all chain runs.
void NodeTrendActions::Refresh(bool enabled) {
  const bool any = form_.Network().TrendWindowNumbers() > 0;
  on_->setEnabled(enabled && form_.Rows().Count() > 0);
  close_->setEnabled(enabled && any && !closingAll_);
  allOn_->setEnabled(enabled && form_.Rows().Count() > 0);
  allClose_->setEnabled(enabled && any && !closingAll_);
}

// A row is usable when it is in range, its list state counts as usable and the network has a
// device slot for it.
bool NodeTrendActions::Usable(int row) const {
  return row >= 0 && row < form_.Rows().Count() && TDeviceListRows::IsUsable(form_.Rows().Row(row).State) &&
         form_.Network().GetDevice_(row);
}

TGenTrendWindow* NodeTrendActions::Window(int row) const {
  const TDev_HartGeneric* slot = form_.Network().GetDevice_(row);
  return slot ? TrendWindowOf(slot->GetTrendWindow()) : nullptr;
}

// Scans every device slot of the network, not only the list's rows, for a window that is recording
// or still saving.
bool NodeTrendActions::AnyArchiveBusy() const {
  for (int i = 0; i < form_.Network().DeviceCount(); ++i)
    if (TGenTrendWindow* window = Window(i))
      if (window->Recorder().RecordingOn() || window->Recorder().SavingInProgress()) return true;
  return false;
}

void NodeTrendActions::OpenTrendWindow(int row) {
  if (!Usable(row)) return;
  form_.Network().ShowDeviceTrendAblak(row);
  emit WindowsChanged();
}

void NodeTrendActions::OpenAll() {
  for (int i = 0; i < form_.Rows().Count(); ++i)
    if (Usable(i)) form_.Network().ShowDeviceTrendAblak(i);
  emit WindowsChanged();
}

// With no window there is nothing to ask. Otherwise one question is asked without the to-all
// buttons, and WindowsChanged follows whatever the answer, Cancel included.
void NodeTrendActions::CloseTrendWindow(int row) {
  if (!Window(row)) return;
  CloseOne(row, cc_Ask, false, [this](bool, TCloseChoice) { emit WindowsChanged(); });
}

void NodeTrendActions::CloseOne(int row, TCloseChoice choice, bool withToAll,
                                std::function<void(bool, TCloseChoice)> next) {
  TGenTrendWindow* window = Window(row);
  if (!window) return next(true, choice);
  // HideAll hides without asking and without freeing. Ask on an empty trend frees straight away,
  // since no samples can be lost. FreeAll skips the close question, though Free may still ask
  // about a running recording.
  if (choice == cc_HideAll || (choice == cc_Ask && window->IsTrendEmpty())) {
    if (choice == cc_HideAll) {
      form_.Network().CloseDeviceTrendAblak(row, false);
      return next(true, choice);
    }
    return Free(row, [next, choice] { next(true, choice); });
  }
  if (choice == cc_FreeAll) return Free(row, [next, choice] { next(true, choice); });
  // The to-all buttons are offered only inside a close-all chain, where the choice they return is
  // carried on to the later rows.
  const int buttons = pb_Yes | pb_No | pb_Cancel | (withToAll ? pb_NoToAll | pb_YesToAll : 0);
  const QString text = tr(kCloseQuestion).arg(window->MyConnectedIDInStr());
  // The answer arrives later; the guard drops it when this object has been destroyed in the
  // meantime, and next is then never called.
  QPointer<NodeTrendActions> self(this);
  PromptService::Instance().Ask(PromptRequest{PromptKind::Warning, text, buttons, &form_}, [self, row, next](int answer) {
    if (!self) return;
    if (answer == pb_Cancel) return next(false, cc_Ask);
    // Yes to All turns the later rows into FreeAll and No to All turns them into HideAll; a plain
    // Yes or No leaves cc_Ask, so the next row asks again.
    const TCloseChoice after = answer == pb_YesToAll ? cc_FreeAll : answer == pb_NoToAll ? cc_HideAll : cc_Ask;
    // No hides the window (closed with false, as on the HideAll path); Yes and Yes to All fall
    // through to Free.
    if (answer == pb_No || answer == pb_NoToAll) {
      self->form_.Network().CloseDeviceTrendAblak(row, false);
      return next(true, after);
    }
    self->Free(row, [next, after] { next(true, after); });
  });
}

// Frees the window at once (close with true) when its recorder neither records nor saves;
// otherwise it asks first. In both cases next runs once the row has been handled.
void NodeTrendActions::Free(int row, std::function<void()> next) {
  TGenTrendWindow* window = Window(row);
  if (!window) return next();
  if (!window->Recorder().RecordingOn() && !window->Recorder().SavingInProgress()) {
    form_.Network().CloseDeviceTrendAblak(row, true);
    return next();
  }
  // The window's own question: a recording is cancelled only when the user says so.
  QPointer<NodeTrendActions> self(this);
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Warning, TGenTrendWindow::tr(TGenTrendWindow::kRecordingInProgress), pb_Yes | pb_No, &form_},
      [self, row, next](int answer) {
        if (!self) return;
        // Answering No keeps the window and its recording, but next still runs, so a close-all
        // chain moves on to the following row.
        if (answer == pb_Yes) self->form_.Network().CloseDeviceTrendAblak(row, true);
        next();
      });
}

// The chain is marked before Refresh, which disables both close actions until it ends. Polling
// pauses only when a trend window is visible, while CloseFrom resumes it when the chain ends or is
// cancelled.
void NodeTrendActions::CloseAll() {
  if (closingAll_) return;
  closingAll_ = true;
  Refresh(true);
  THARTNetwork& net = form_.Network();
  if (net.VisibleTrendWindowNumbers() > 0) net.DevicesPollingPause();
  CloseFrom(0, cc_Ask);
}

// Skips rows that have no window; past the last device the chain ends, clearing the flag, resuming
// polling and signalling once. E.g. with windows on rows 1 and 4, Cancel on row 1 ends the chain
// before row 4 is reached.
void NodeTrendActions::CloseFrom(int row, TCloseChoice choice) {
  THARTNetwork& net = form_.Network();
  while (row < net.DeviceCount() && !Window(row)) ++row;
  if (row >= net.DeviceCount()) {
    closingAll_ = false;
    net.DevicesPollingResume();
    emit WindowsChanged();
    return;
  }
  QPointer<NodeTrendActions> self(this);
  CloseOne(row, choice, true, [self, row](bool goOn, TCloseChoice next) {
    if (!self) return;
    // Each row continues with the choice returned for it, so one Yes to All frees every later
    // window without asking.
    if (goOn) return self->CloseFrom(row + 1, next);
    self->closingAll_ = false;
    self->form_.Network().DevicesPollingResume();
    emit self->WindowsChanged();
  });
}
