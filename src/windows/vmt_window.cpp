/*
 * Shows one instrument's linearisation table in a frame with buttons, and reads or writes it
 * through a device run. The frame edits the instrument's own table directly. Get and Send each
 * prepare a read or write batch on the instrument and then start the run with a system status. The
 * window stays disabled until the run's end callback enables it again, sets the state label and
 * emits RunEnded. Both do nothing when there is no instrument or a run is already going.
 */
#include "windows/vmt_window.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include "devices/hart_qor_generic.h"
#include "windows/device_run_prompts.h"
#include "windows/prompt_service.h"
#include "windows/vmt_list_frame.h"

VMTWindow::VMTWindow(THARTNetwork& network, int deviceIndex, QWidget* parent)
    : QWidget(parent, Qt::Window), run_(network, deviceIndex) {
  setAttribute(Qt::WA_DeleteOnClose);
  frame_ = new VMTListFrame(VMTListFrame::vmt_WithButtons, this);
  state_ = new QLabel(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame_, 1);
  layout->addWidget(state_);
  layout->addWidget(new QStatusBar(this));  // what a save did
  // Instrument() casts the run's device; if the device is not the maker's generic type it returns
  // null, so the frame gets no table and the title shows no tag.
  THART_QorGeneric* maker = Instrument();
  QString tag;
  if (maker) {
    frame_->SetVMTHolder(&maker->GetVMTTable());
    frame_->SetDeviceInfo(&maker->GetDeviceIdentData());
    tag = QString::fromStdString(maker->GetDeviceIdentData().GetTag());
  }
  setWindowTitle(tr("Linearisation table") + (tag.isEmpty() ? QString() : " - " + tag));
  connect(frame_, &VMTListFrame::GetRequested, this, &VMTWindow::Get);
  connect(frame_, &VMTListFrame::SendRequested, this, &VMTWindow::Send);
  AskRunErrorsThroughPrompts(run_, this);
  run_.OnEnd = [this](bool withError) {
    setEnabled(true);
    state_->setText(withError ? tr("FAILED") : tr("Ready"));
    emit RunEnded(!withError);
  };
  resize(620, 420);
}

VMTWindow::~VMTWindow() {
  // The frame points into the instrument's table, so it is detached before the run is stopped and
  // the window goes.
  frame_->SetVMTHolder(nullptr);
  run_.Stop();
}

THART_QorGeneric* VMTWindow::Instrument() const { return dynamic_cast<THART_QorGeneric*>(run_.Device()); }

void VMTWindow::Start(TSystemStatus status, const QString& what) {
  // When the run cannot start, the window stays enabled and the state label keeps its old text.
  if (!run_.Start(status)) {
    PromptService::Instance().Tell(PromptKind::Warning,
                                   tr("The network is busy!\r\nWait until the running process ends and try again!"), this);
    return;
  }
  setEnabled(false);
  state_->setText(what);
}

void VMTWindow::Get() {
  THART_QorGeneric* maker = Instrument();
  if (!maker || run_.Running()) return;
  maker->PrepareVMTReadBatch();
  Start(sys_stat_GETVMT, tr("Reading the linearisation table..."));
}

void VMTWindow::Send() {
  THART_QorGeneric* maker = Instrument();
  if (!maker || run_.Running()) return;
  const TVMTCheck check = frame_->Check();
  if (!check.Ok) {
    const std::string message = VMTCheckMessage(check);
    if (!message.empty()) PromptService::Instance().Tell(PromptKind::Warning, QString::fromStdString(message), this);
    // ErrorHely is the 1-based row of the offending pair, or -1 when there is none (for example,
    // no filled pair).
    frame_->SelectVMTItem(check.ErrorHely);
    return;
  }
  if (maker->DeviceIsLocked()) {
    PromptService::Instance().Tell(PromptKind::Error,
                                   tr("The device is write protected!\r\nRemove the write protection and try again!"), this);
    return;
  }
  // The batch is prepared only after the check and the lock test pass, so a refused table never
  // reaches the instrument.
  maker->PrepareVMTWriteBatch();
  Start(sys_stat_SendVMT, tr("Writing the linearisation table..."));
}
