/*
 * Adds four row actions to a network's device table: saving and loading an instrument's
 * parameters, its linearisation table window and its echo map window. It also puts a Tools menu
 * into the main window that opens a single parameter file viewer. The actions work only on rows
 * whose device is a THART_QorGeneric. Refresh re-checks them each time the row menu is about to
 * open. Saving and loading start device runs (reading_ and statusRead_) that finish through queued
 * calls guarded by QPointer; while either run is held, SelectedMakerRow returns -1, so only one
 * run goes at a time.
 */
#include "app/node_parameter_actions.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>

#include "app/node_list_form.h"
#include "devices/hart_qor_gen_with_echo_map.h"
#include "windows/echo_map_window.h"
#include "windows/device_run.h"
#include "windows/file_name_prompt.h"
#include "windows/parameter_editor_window.h"
#include "windows/parameter_transfer.h"
#include "windows/prompt_service.h"
#include "windows/vmt_window.h"

// The parent is the form, so this object and its actions go when the form goes; each action is
// also added to the form's table.
NodeParameterActions::NodeParameterActions(NodeListForm& form) : QObject(&form), form_(form) {
  auto make = [this] {
    auto* action = new QAction(this);
    form_.Table()->addAction(action);
    return action;
  };
  save_ = make();
  load_ = make();
  table_ = make();
  echo_ = make();
  connect(save_, &QAction::triggered, this, &NodeParameterActions::SaveSettings);
  connect(load_, &QAction::triggered, this, &NodeParameterActions::LoadSettings);
  connect(table_, &QAction::triggered, this, [this] {
    const int row = SelectedMakerRow();
    // The window is parented to the form and only opens when SelectedMakerRow accepts the current
    // row.
    if (row >= 0) (new VMTWindow(form_.Network(), row, &form_))->show();
  });
  connect(echo_, &QAction::triggered, this, [this] {
    const int row = SelectedMakerRow();
    if (row >= 0 && dynamic_cast<THART_QorGenWithEchoMap*>(form_.Network().GetDevice(row)))
      (new EchoMapWindow(form_.Network(), row, &form_))->show();
  });
  // The form's LanguageChange events are watched so the action texts follow a language switch.
  form_.installEventFilter(this);
  connect(&form_, &NodeListForm::RowMenuAboutToShow, this, &NodeParameterActions::Refresh);
  Retranslate();
}

void NodeParameterActions::Refresh() {
  const int row = form_.Table()->currentIndex().row();
  THARTNetwork& net = form_.Network();
  const THART_Generic* device = row >= 0 ? net.GetDevice(row) : nullptr;
  QString whyNot;
  // A device that is not a THART_QorGeneric disables all four actions, and its tooltip says why;
  // an empty tag shows the row number instead, so row 2 reads "#3".
  if (device && !dynamic_cast<const THART_QorGeneric*>(device)) {
    const TDeviceListRow& shown = form_.Rows().Row(row);
    whyNot = tr("%1 is an instrument of %2: its own parameters, tables and echo maps are not known to this "
                "program. \"Device Settings\" opens its universal settings.")
                 .arg(QString::fromStdString(shown.Tag.empty() ? "#" + std::to_string(row + 1) : shown.Tag),
                      QString::fromStdString(shown.Factory));
  }
  // With no current row or no device, whyNot stays empty and the actions stay enabled; triggering
  // them then does nothing, since SelectedMakerRow returns -1.
  for (QAction* action : {save_, load_, table_, echo_}) {
    action->setEnabled(whyNot.isEmpty());
    action->setToolTip(whyNot.isEmpty() ? action->text() : whyNot);
  }
  // A QorGeneric instrument without an echo map keeps the other three actions and loses only the
  // echo map.
  if (whyNot.isEmpty() && device && !dynamic_cast<const THART_QorGenWithEchoMap*>(device)) {
    echo_->setEnabled(false);
    echo_->setToolTip(tr("This instrument records no echo map."));
  }
}

// reading_ is a raw pointer owned here, while statusRead_ frees itself.
NodeParameterActions::~NodeParameterActions() { delete reading_; }

void NodeParameterActions::Retranslate() {
  save_->setText(tr("Save Settings to file..."));
  load_->setText(tr("Load Settings from file..."));
  table_->setText(tr("Linearisation table..."));
  echo_->setText(tr("Echo map..."));
}

bool NodeParameterActions::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &form_ && event->type() == QEvent::LanguageChange) Retranslate();
  // The event is always passed on and never consumed.
  return QObject::eventFilter(watched, event);
}

int NodeParameterActions::SelectedMakerRow() const {
  const int row = form_.Table()->currentIndex().row();
  THARTNetwork& net = form_.Network();
  // Gives -1 when there is no row, the device is not a THART_QorGeneric, the network is busy, or a
  // save or load of this object is still running.
  if (row < 0 || !dynamic_cast<THART_QorGeneric*>(net.GetDevice(row)) || !net.IsSystemIdle() || reading_ || statusRead_)
    return -1;
  return row;
}

void NodeParameterActions::SaveSettings() {
  const int row = SelectedMakerRow();
  if (row < 0) return;
  // The file dialog answers later, when this object may already be gone.
  QPointer<NodeParameterActions> self(this);
  // The chosen filter decides the form (a bare name gets its extension).
  AskSaveFileName(&form_, tr("Save parameters to file..."),
                  tr("Parameters list file|*.par|Parameters text list file|*.txt|*.csv file|*.csv"), QStringLiteral(".par"),
                  [self, row](const QString& name) {
                    // The reading_ check keeps a second save from starting over a running
                    // transfer.
                    if (!self || name.isEmpty() || self->reading_) return;
                    THARTNetwork& net = self->form_.Network();
                    TDev_HartGeneric* slot = net.GetDevice_(row);
                    if (!slot) return;
                    // The parameters are read first, so the file holds what the instrument holds.
                    self->reading_ = new TParameterTransfer(net, row, slot->GetDeviceParametersData());
                    self->reading_->Run().OnEnd = [self, row, name](bool withError) {
                      if (!self) return;
                      // The end is posted to this object's thread, so the transfer is deleted
                      // there rather than inside its own OnEnd.
                      QMetaObject::invokeMethod(self, [self, row, name, withError] {
                        if (!self) return;
                        delete std::exchange(self->reading_, nullptr);
                        if (withError) return;
                        auto* editor = new ParameterEditorWindow(&self->form_.Network(), row, &self->form_);
                        editor->SaveToFile(name);  // the device list's window says how it went
                        editor->close();
                      }, Qt::QueuedConnection);
                    };
                    // When the read cannot start, the transfer is dropped at once, so the actions
                    // become usable again.
                    if (!self->reading_->StartRead(false)) delete std::exchange(self->reading_, nullptr);
                  },
                  DefaultFileName(form_.Rows().Row(row).Tag, QStringLiteral(".par")));
}

void NodeParameterActions::LoadSettings() {
  const int row = SelectedMakerRow();
  if (row < 0) return;
  // The instrument's status first: one in its manual menu or write protected takes no settings.
  THARTNetwork& net = form_.Network();
  // The status batch is prepared on the device before the run that sends it starts.
  net.GetDevice(row)->PrepareGetDeviceStatusBatch();
  statusRead_ = std::make_unique<TDeviceRun>(net, row);
  QPointer<NodeParameterActions> self(this);
  statusRead_->OnEnd = [self, row](bool withError) {
    if (!self) return;
    QMetaObject::invokeMethod(self, [self, row, withError] {
      if (!self) return;
      self->statusRead_.reset();
      if (!withError) self->LoadSettingsAfterStatus(row);
    }, Qt::QueuedConnection);
  };
  // A run that fails to start is released, so SelectedMakerRow stops blocking.
  if (!statusRead_->Start(sys_stat_GetDevSTATUS)) statusRead_.reset();
}

void NodeParameterActions::LoadSettingsAfterStatus(int row) {
  auto* maker = dynamic_cast<THART_QorGeneric*>(form_.Network().GetDevice(row));
  if (!maker) return;
  if (maker->DeviceIsManualMode()) {
    PromptService::Instance().Tell(
        PromptKind::Error, tr("Remote mode locked by manual menu!\r\nPlease exit from the device's manual menu\r\nand try again!"),
        &form_);
    return;
  }
  if (maker->DeviceIsLocked() || maker->DeviceIsUserLocked()) {
    PromptService::Instance().Tell(PromptKind::Error,
                                   tr("The device is write protected!\r\nRemove the write protection and try again!"), &form_);
    return;
  }
  auto* editor = new ParameterEditorWindow(&form_.Network(), row, &form_);
  // The device list answers the run's questions and shows its progress.
  editor->SetAnswersRunErrors(false);
  QPointer<ParameterEditorWindow> guard(editor);
  // The editor is never shown; once loading ends, it deletes itself unless it has become visible.
  editor->LoadFromFile(true, QString(), [guard](bool) {
    if (guard && !guard->isVisible()) guard->deleteLater();
  });
}

void ShowParameterFileViewer(QWidget* mainWindow) {
  // The static QPointer empties itself when the viewer closes, so only one viewer exists at a
  // time.
  static QPointer<ParameterEditorViewer> viewer;
  if (viewer) {
    viewer->raise();
    viewer->activateWindow();
    return;
  }
  viewer = new ParameterEditorViewer(mainWindow);
  viewer->setWindowModality(Qt::ApplicationModal);
  viewer->show();
}

void AddParameterToolsMenu(QMainWindow& mainWindow) {
  auto* tools = new QMenu(QObject::tr("Tools"), &mainWindow);
  tools->addAction(QObject::tr("Show Parameter file Editor && Viewer"), &mainWindow,
                   [window = &mainWindow] { ShowParameterFileViewer(window); });
  const QList<QAction*> menus = mainWindow.menuBar()->actions();
  // The menu goes before the last menu bar entry, so with File, Edit, Help it sits before Help; on
  // an empty bar it is appended.
  mainWindow.menuBar()->insertMenu(menus.isEmpty() ? nullptr : menus.last(), tools);
}
