/*
 * Edits one parameter list: either a connected instrument's (the network device at deviceIndex) or
 * the window's own. The list is loaded from files, checked, fixed through Apply, saved and
 * downloaded. RunLoad fills the target through FParameterSaveAndLoader, whose callbacks set
 * FAnyError and FNewParamHolderLoadedOk. Download asks for confirmation and a password, and
 * WriteChecked starts the TParameterTransfer run, whose OnProgress and OnEnd drive the status bar
 * and DownloadFinished. LoadFromFile chains these steps as a quick mode and reports once through
 * quickDone_, which each ending exchanges to null so it runs at most once. ParameterEditorViewer
 * has no instrument and picks a file descriptor either from the user's choice or from the loaded
 * file's type.
 */
#include "windows/parameter_editor_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/format.h"
#include "devices/dev_hart_generic.h"
#include "devices/dev_registry.h"
#include "devices/factory_name_and_id.h"
#include "devices/hart_qor_generic.h"
#include "network/hart_network.h"
#include "windows/device_password.h"
#include "windows/device_run_prompts.h"
#include "windows/file_name_prompt.h"
#include "windows/parameter_compare.h"
#include "windows/parameter_compare_window.h"
#include "windows/parameter_file_prompts.h"
#include "windows/parameter_list_frame.h"
#include "windows/parameter_rows.h"
#include "windows/parameter_transfer.h"
#include "windows/prompt_service.h"
#include "windows/status_message.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A type counts as known when either the plain or the labelled type table lists its factory and
// type IDs.
bool TypeListed(const TDeviceIdentData& ident) {
  return DeviceTypeIsListed(dnt_Plain, ident.GetFactoryID(), ident.GetTypeID()) ||
         DeviceTypeIsListed(dnt_Labelled, ident.GetFactoryID(), ident.GetTypeID());
}

std::string TypeNameOf(const TDeviceIdentData& ident) {
  // The labelled table's name is preferred; when it gives an empty string, the identity's own type
  // name is used.
  std::string name = GetDeviceTypeNameByID(dnt_Labelled, ident.GetFactoryID(), ident.GetTypeID());
  return name.empty() ? ident.GetTypeName() : name;
}

void Tell(QWidget* parent, PromptKind kind, const QString& text) { PromptService::Instance().Tell(kind, text, parent); }

}  // namespace

ParameterEditorWindow::ParameterEditorWindow(THARTNetwork* network, int deviceIndex, QWidget* parent)
    : QWidget(parent, Qt::Window), FNetwork(network), FDeviceIndex(deviceIndex),
      FUserSecurityLevel(ParamRows::kDefaultUserLevel) {
  setWindowTitle(tr("Device parameter Editor"));
  setAttribute(Qt::WA_DeleteOnClose);
  FParameterSaveAndLoader.SaveAndLoadSettings().SetSavedModeSettings(SL_Checked_param);

  auto* top = new QGroupBox(this);
  auto* topLayout = new QHBoxLayout(top);
  topLayout->addWidget(new QLabel(tr("Selected Device Type:"), top));
  typeBox_ = new QComboBox(top);
  typeBox_->setEnabled(false);
  typeBox_->setMinimumWidth(220);
  topLayout->addWidget(typeBox_);
  topLayout->addSpacing(20);
  topLayout->addWidget(new QLabel(tr("Loaded Device Type:"), top));
  loadedType_ = new QLabel(QStringLiteral("-"), top);
  loadedType_->setAutoFillBackground(true);
  loadedType_->setMinimumWidth(200);
  topLayout->addWidget(loadedType_);
  topLayout->addStretch(1);

  FParameterList_Frm = new ParameterListFrame(this);
  FParameterList_Frm->SetShowStatesImages(true);
  connect(FParameterList_Frm, &ParameterListFrame::CheckedChanged, this, &ParameterEditorWindow::UpdateButtons);
  connect(FParameterList_Frm->SaveToFileAction(), &QAction::triggered, this, [this] { SaveFile(); });
  connect(FParameterList_Frm->LoadFromFileAction(), &QAction::triggered, this, [this] { LoadFile(); });

  auto* bottom = new QGroupBox(this);
  auto* buttons = new QHBoxLayout(bottom);
  apply_ = new QPushButton(tr("Apply"), bottom);
  load_ = new QPushButton(tr("Load from file..."), bottom);
  save_ = new QPushButton(tr("Save to file..."), bottom);
  download_ = new QPushButton(tr("Download"), bottom);
  compare_ = new QPushButton(tr("Compare with file..."), bottom);
  buttons->addWidget(apply_);
  buttons->addWidget(compare_);
  buttons->addStretch(1);
  buttons->addWidget(load_);
  buttons->addWidget(save_);
  buttons->addWidget(download_);
  connect(apply_, &QPushButton::clicked, this, &ParameterEditorWindow::Apply);
  connect(load_, &QPushButton::clicked, this, [this] { LoadFile(); });
  connect(save_, &QPushButton::clicked, this, [this] { SaveFile(); });
  connect(download_, &QPushButton::clicked, this, &ParameterEditorWindow::Download);
  connect(compare_, &QPushButton::clicked, this, [this] { CompareWithFile(); });

  status_ = new QStatusBar(this);
  // Minimum widths of the four status panels. Panel 2 is centred because SetPanel paints the
  // transfer state (TX, RX, FAILED) into it.
  const int widths[] = {80, 110, 60, 50};
  for (int i = 0; i < 4; ++i) {
    panels_[i] = new QLabel(status_);
    panels_[i]->setMinimumWidth(widths[i]);
    panels_[i]->setAlignment(i == 2 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    status_->addWidget(panels_[i]);
  }
  progress_ = new QProgressBar(status_);
  progress_->setVisible(false);
  status_->addPermanentWidget(progress_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(top);
  layout->addWidget(FParameterList_Frm, 1);
  layout->addWidget(bottom);
  layout->addWidget(status_);
  resize(720, 560);

  // A descriptor exists only with a network and a non-negative index. Otherwise the window works
  // on its own holder and hides Download.
  TDev_HartGeneric* descriptor = network && deviceIndex >= 0 ? network->GetDevice_(deviceIndex) : nullptr;
  if (descriptor) {
    AttachTarget(&descriptor->GetDeviceParametersData(), &descriptor->GetDeviceHARTEngine().GetDeviceIdentData());
    // The transfer is built after AttachTarget, so it binds to the instrument's parameter list
    // rather than to the window's own holder.
    transfer_ = std::make_unique<TParameterTransfer>(*network, deviceIndex, *FParameterHolder);
    TDeviceRun& run = transfer_->Run();
    run.OnProgress = [this](int step, int total, const std::string& command) {
      // The maximum is at least step, so the bar never gets a value above its range when a run
      // reports more steps than its total.
      progress_->setMaximum(std::max(total, step));
      progress_->setValue(step);
      progress_->setFormat(Q(command));
      SetPanel(2, QStringLiteral("RX"));
    };
    AskRunErrorsThroughPrompts(run, this);
    // The prompt-based handler installed just above is wrapped. While answersErrors_ is false,
    // errors reach no prompt and mode is left as the run passed it.
    const auto ask = run.OnError;
    run.OnError = [this, ask](const std::string& message, TRetryErrorMode& mode) {
      if (answersErrors_) ask(message, mode);
    };
    run.OnEnd = [this](bool withError) { DownloadFinished(withError); };
    SetPanel(0, tr("Connected"));
    if (TComEngine* engine = network->ComEngine())
      SetPanel(1, Q(engine->Port()) + (engine->Connected() ? tr(" Opened.") : tr(" Closed.")));
  } else {
    // Null arguments make AttachTarget fall back to FOwnHolder and FOwnIdentity.
    AttachTarget(nullptr, nullptr);
    FDownloadModeEnabled = false;
    download_->setVisible(false);
    SetPanel(0, tr("Not Connected"));
  }
  ShowList(*FParameterHolder);
  UpdateButtons();
}

ParameterEditorWindow::~ParameterEditorWindow() {
  // The frame is detached before the holder it shows may go away. A running transfer is stopped
  // because its callbacks capture this window.
  FParameterList_Frm->SetParameterHolder(nullptr);
  if (transfer_) transfer_->Run().Stop();
}

void ParameterEditorWindow::closeEvent(QCloseEvent* event) {
  // The window refuses to close during a download; it becomes closable again once the run is no
  // longer running.
  if (Downloading()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

bool ParameterEditorWindow::Downloading() const { return transfer_ && transfer_->Run().Running(); }

// Every attach clears the download/upload marks of the new target, so marks from an earlier list
// never reach a download.
void ParameterEditorWindow::AttachTarget(TParameterHolder* holder, TDeviceIdentData* identity) {
  FParameterHolder = holder ? holder : FOwnHolder.get();
  FDeviceInfo = identity ? identity : &FOwnIdentity;
  FParameterSaveAndLoader.SetSaveLoadParameterHolder(FParameterHolder);
  FParameterHolder->Parameters().ClearAll_DownloadUploadCheckedState();
  FParameterSaveAndLoader.SetDeviceInfo(FDeviceInfo);
  ShowTargetType();
}

void ParameterEditorWindow::ShowTargetType() {
  typeBox_->clear();
  // A factory ID and type ID of zero mean no identity, so the box stays empty.
  if (FDeviceInfo->GetTypeID() != 0 || FDeviceInfo->GetFactoryID() != 0) typeBox_->addItem(Q(TypeNameOf(*FDeviceInfo)));
}

void ParameterEditorWindow::SetUserSecurityLevel(std::uint8_t level) {
  FUserSecurityLevel = level;
  FParameterList_Frm->SetUserSecurityLevel(level);
}

// Only panel 2 is coloured: yellow for WAIT or TX, green for RX, red for FAILED, and the button
// colour for any other text. Its font is bold whenever a state colour is used.
void ParameterEditorWindow::SetPanel(int panel, const QString& text) {
  panels_[panel]->setText(text);
  if (panel != 2) return;
  QPalette palette = panels_[2]->palette();
  QColor back = palette.color(QPalette::Button);
  if (text == "WAIT" || text == "TX") back = Qt::yellow;
  if (text == "RX") back = Qt::green;
  if (text == "FAILED") back = Qt::red;
  palette.setColor(QPalette::Window, back);
  panels_[2]->setAutoFillBackground(true);
  panels_[2]->setPalette(palette);
  QFont font = panels_[2]->font();
  font.setBold(back != palette.color(QPalette::Button));
  panels_[2]->setFont(font);
}

void ParameterEditorWindow::ShowList(TParameterHolder& holder) {
  shown_ = &holder;
  FParameterList_Frm->SetParameterHolder(&holder);
  UpdateButtons();
}

void ParameterEditorWindow::UpdateButtons() {
  // Save needs any checked or download-marked item in the shown list. Download also needs download
  // mode, the target being the list on show, no matching error, a successful load, and no run in
  // progress.
  const bool checked = shown_ && shown_->Parameters().GetParamCheckedNum() > 0;
  save_->setEnabled(checked || (shown_ && shown_->Parameters().GetDownloadUploadCheckedNum() > 0));
  download_->setEnabled(FDownloadModeEnabled && checked && shown_ == FParameterHolder && !FAnyError &&
                        FNewParamHolderLoadedOk && !Downloading());
}

// ---- loading ----

void ParameterEditorWindow::LoadFile(const QString& fileName) {
  // A given name loads at once. Otherwise a file dialog is opened, and the QPointer drops the
  // answer if the window was deleted meanwhile.
  if (!fileName.isEmpty()) return RunLoad(fileName, false);
  QPointer<ParameterEditorWindow> self(this);
  AskLoadFileName(this, tr("Load parameters from file..."), tr(kParameterLoadFilter), [self](const QString& name) {
    if (!self) return;
    if (!name.isEmpty()) return self->RunLoad(name, false);
    // No file: a quick load ends here, so its caller can let the window go.
    if (self->quickDone_) std::exchange(self->quickDone_, nullptr)(false);
  });
}

void ParameterEditorWindow::LoadedIdentity(const TDeviceIdentData& loaded) {
  // Zero IDs show "-". A listed type shows its name. Anything else shows "Unknown (name, TypID=n)"
  // on yellow.
  if (loaded.GetFactoryID() == 0 && loaded.GetTypeID() == 0)
    SetLoadedTypeText(QStringLiteral("-"), true);
  else if (TypeListed(loaded))
    SetLoadedTypeText(Q(TypeNameOf(loaded)), true);
  else
    SetLoadedTypeText(Q(Format("Unknown (%s, TypID=%d)", {loaded.GetTypeName(), int(loaded.GetTypeID())})), false);
}

void ParameterEditorWindow::SetLoadedTypeText(const QString& text, bool known) {
  QPalette palette = loadedType_->palette();
  palette.setColor(QPalette::Window, known ? palette.color(QPalette::Button) : QColor(Qt::yellow));
  loadedType_->setText(text);
  loadedType_->setPalette(palette);
}

bool ParameterEditorWindow::LoadedTypeMatchesTarget() const { return !FOtherTypeLoaded; }

// Every load starts from a clean state: earlier values are settled, checks and error flags are
// cleared, and Apply and Download stay off until this load decides.
void ParameterEditorWindow::RunLoad(const QString& fileName, bool acceptOtherType) {
  loadedName_ = fileName;
  FParameterHolder->Parameters().AllValuesChangedOKAndClearCheckedState();
  FNewParamHolderLoadedOk = false;
  FAnyError = false;
  FOtherTypeLoaded = false;
  apply_->setEnabled(false);
  download_->setEnabled(false);
  ShowList(Loaded());

  bool mismatch = false;
  QString mismatchText;
  TParameterSaveAndLoader& saver = FParameterSaveAndLoader;
  // The callbacks are set before LoadFromFile calls them. This one captures only the window, so it
  // may stay set after the call.
  saver.OnLoadedDeviceInfo = [this](TSaveAndLoader&, const TDeviceIdentData& loaded) { LoadedIdentity(loaded); };
  // This handler captures the local mismatch and mismatchText by reference, which is why it is
  // reset to nullptr right after LoadFromFile returns.
  saver.OnLoadedDeviceInfoMismatch = [&](TSaveAndLoader&, const TDeviceIdentData& own, const TDeviceIdentData& loaded,
                                         bool& continueLoading) {
    FOtherTypeLoaded = true;
    QPalette palette = loadedType_->palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    loadedType_->setPalette(palette);
    // On the first pass acceptOtherType is false: loading stops and the question is asked after
    // the load returns. A Yes reruns RunLoad with true. FOtherTypeLoaded stays set either way, so
    // Download still refuses that file.
    continueLoading = acceptOtherType;
    if (acceptOtherType) return;
    mismatch = true;
    if (TypeListed(loaded))
      mismatchText = Q(Format("Error when checking the device type!\r\nDoes not equal to the selected type (%s) and the loaded (%s)!",
                              {TypeNameOf(own), TypeNameOf(loaded)})) +
                     "\r\n" + tr("Are you sure you want to continue loading the data from the file?");
    else
      mismatchText = Q(Format("Error when checking the device type!\r\nUnknown type! (%s, TypID=%d)",
                              {loaded.GetTypeName(), int(loaded.GetTypeID())})) +
                     "\r\n" + tr("Are you sure you want to continue loading the data from the file? May result in malfunction!");
  };
  // Every parameter that fails matching is answered with mCancelParameter without asking; the user
  // settles those rows later and confirms with Apply.
  saver.OnParameterMatchingError = [](TParameterSaveAndLoader&, TParameterHolder&, TApplyParameters& answer,
                                      TParameterHolder&) { answer = mCancelParameter; };
  saver.OnEndCheckParametersMatching = [this](TParameterSaveAndLoader&, bool ok) { MatchingEnded(ok); };

  // taken is the number of parameters the loader reports as taken; zero means nothing reached the
  // target.
  const int taken = saver.LoadFromFile(fileName.toStdString());
  saver.OnLoadedDeviceInfoMismatch = nullptr;
  const int code = saver.LastErrorCodeATLoad();

  if (mismatch) {
    QPointer<ParameterEditorWindow> self(this);
    PromptService::Instance().Ask(PromptRequest{PromptKind::Warning, mismatchText, pb_Yes | pb_No, this},
                                  [self, fileName](int answer) {
                                    if (!self) return;
                                    // Yes repeats the whole load, now continuing past the type
                                    // difference. No puts the target list back on show and ends a
                                    // quick load as failed.
                                    if (answer == pb_Yes) return self->RunLoad(fileName, true);
                                    self->ShowList(*self->FParameterHolder);
                                    if (self->quickDone_) std::exchange(self->quickDone_, nullptr)(false);
                                  });
    return;
  }
  // The target may have changed while loading (the viewer picks it by the file's type).
  TParameterItems& target = FParameterHolder->Parameters();
  // Only items whose status is pstValidated are marked for download. When nothing was taken but
  // rows failed matching, Apply is offered instead.
  if (taken > 0) {
    FNewParamHolderLoadedOk = true;
    // The values taken over count as loaded: they are the ones a download writes.
    for (int i = 0; i < target.Count(); ++i)
      if (target[i].StatusIndex() == pstValidated) target[i].SetCheckedForDownloadUpload(true);
  } else if (FParameterList_Frm->RowCount() > 0 && FAnyError) {
    apply_->setEnabled(true);
  }
  // Unknown format and bad header are always reported. Other codes are reported only when nothing
  // was taken and no matching error is pending; Ok and DeviceMismatch stay silent.
  if (code == FileResult::UnknownKind)
    Tell(this, PromptKind::Error, tr("The file format is unknown!\r\nCould not load data!"));
  else if (code == FileResult::InvalidHeader)
    Tell(this, PromptKind::Error, Q(Format("File load error (%d)!", {code})));
  else if (taken == 0 && !FAnyError && code != FileResult::Ok && code != FileResult::DeviceMismatch)
    Tell(this, PromptKind::Error, Q(Format("File load error (%d)!", {code})) + "\r\n" + Q(saver.LoadErrorText()));
  UpdateButtons();

  // What follows only continues a quick load. With matching errors the quick flow becomes an
  // interactive, application-modal window; otherwise it downloads or reports the result.
  if (!quickDone_) return;
  if (FAnyError) {
    // The user decides: the window shows, and what follows is interactive.
    FQuickMode = false;
    setWindowModality(Qt::ApplicationModal);
    show();
    FParameterList_Frm->SetFocusParameterListView();
    return;
  }
  if (taken > 0 && quickDownload_) return Download();
  std::exchange(quickDone_, nullptr)(taken > 0);
}

void ParameterEditorWindow::MatchingEnded(bool ok) {
  // Success means matching left nothing to settle: the target list is shown again and Apply is
  // switched off. Failure keeps Download off until Apply succeeds.
  if (ok) {
    FNewParamHolderLoadedOk = true;
    FAnyError = false;
    if (!FQuickMode)
      Tell(this, PromptKind::Information,
           tr("The checking parameters are completed successfully!\r\nThe new parameter values to download the device, "
              "please click the \"Download\" button!"));
    ShowList(*FParameterHolder);
    apply_->setEnabled(false);
  } else {
    FAnyError = true;
    Tell(this, PromptKind::Warning,
         tr("Error checking of the parameters!\r\nPlease check it out and choose the right from the table and click on the "
            "\"Apply\" button!"));
    apply_->setEnabled(true);
    download_->setEnabled(false);
  }
}

void ParameterEditorWindow::Apply() {
  // ApplyParameter returns how many parameters were taken; fewer than one leaves the error state
  // and buttons as they were.
  const int taken = FParameterSaveAndLoader.ApplyParameter();
  if (taken < 1) {
    Tell(this, PromptKind::Warning,
         tr("The selected one or more parameters are not applicable or not relevant value!\r\nPlease correct their value, "
            "or choose the correct parameters, and click the \"Apply\" button to continue!"));
    return;
  }
  TParameterItems& target = FParameterHolder->Parameters();
  for (int i = 0; i < target.Count(); ++i)
    if (target[i].StatusIndex() == pstValidated) target[i].SetCheckedForDownloadUpload(true);
  FAnyError = false;
  FNewParamHolderLoadedOk = true;
  ShowList(*FParameterHolder);
  apply_->setEnabled(false);
  UpdateButtons();
  // In quick mode a successful Apply either goes straight to Download or reports success, ends the
  // quick flow and closes the window.
  if (quickDone_) {
    if (quickDownload_) return Download();
    Tell(this, PromptKind::Information, tr("The selected parameters are successfully loaded!"));
    std::exchange(quickDone_, nullptr)(true);
    close();
  }
}

// ---- saving ----

void ParameterEditorWindow::SaveFile(const QString& fileName) {
  // The list on show is saved, which is not always the target. The saver is pointed at it only for
  // this write and then set back to FParameterHolder, which later loads use.
  TParameterHolder* holder = shown_;
  if (!holder || (holder->Parameters().GetParamCheckedNum() <= 0 && holder->Parameters().GetDownloadUploadCheckedNum() <= 0))
    return;
  auto save = [this, holder](const QString& name) {
    if (name.isEmpty()) return;
    TParameterSaveAndLoader& saver = FParameterSaveAndLoader;
    saver.SetSaveLoadParameterHolder(holder);
    const int written = saver.SaveToFile(name.toStdString(), true);
    saver.SetSaveLoadParameterHolder(FParameterHolder);
    TellParameterSaveResult(this, written, saver.LastErrorCodeATSave());
    if (written > 0 && saver.LastErrorCodeATSave() == 0) ShowStatusMessage(this, tr("Saved %1").arg(QFileInfo(name).fileName()));
  };
  if (!fileName.isEmpty()) return save(fileName);
  QPointer<ParameterEditorWindow> self(this);
  AskSaveFileName(this, tr("Save parameters to file..."), tr(kParameterSaveFilter), QStringLiteral(".par"), [self, save](const QString& name) {
    if (self) save(name);
  }, DefaultFileName(FDeviceInfo->GetTag(), QStringLiteral(".par")));
}

int ParameterEditorWindow::SaveToFile(const QString& fileName) {
  TParameterItems& items = FParameterHolder->Parameters();
  // The settings the user sees: the usual and the info parameters, never a secret.
  items.BeginUpdate();
  for (int i = 0; i < items.Count(); ++i) {
    TParameterItem& item = items[i];
    const bool group = item.ParamGroup() == pt_Normal || item.ParamGroup() == pt_Info;
    // Any earlier selection is overwritten: an item is checked only in the normal or info group,
    // when it is writable and MayQuickSave allows it at the user's level.
    item.SetChecked(group && !item.ReadOnlyParameter() && ParamRows::MayQuickSave(item, FUserSecurityLevel));
  }
  items.EndUpdate();
  TParameterSaveAndLoader& saver = FParameterSaveAndLoader;
  saver.SetSaveLoadParameterHolder(FParameterHolder);
  const int written = saver.SaveToFile(fileName.toStdString(), true);
  // The quick save's window goes at once: the window that asked for it says how it went.
  QWidget* owner = parentWidget() ? parentWidget() : this;
  // Success is a status message; a failure or a partial result goes to TellParameterSaveResult.
  if (written > 0 && saver.LastErrorCodeATSave() == 0)
    ShowStatusMessage(owner, tr("Saved %1").arg(QFileInfo(fileName).fileName()));
  else
    TellParameterSaveResult(owner, written, saver.LastErrorCodeATSave());
  return written;
}

// ---- writing to the instrument ----

void ParameterEditorWindow::LoadFromFile(bool download, const QString& fileName, std::function<void(bool ok)> done) {
  FQuickMode = true;
  // quickDownload_ also needs download mode, so a viewer without an instrument never downloads. A
  // load without download hides Download for the rest of the window's life.
  quickDownload_ = download && FDownloadModeEnabled;
  if (!download) {
    FDownloadModeEnabled = false;
    download_->setVisible(false);
  }
  // quickDone_ is never left empty here: a non-null quickDone_ is what marks the quick flow for
  // the later steps.
  quickDone_ = done ? std::move(done) : [](bool) {};
  LoadFile(fileName);
}

void ParameterEditorWindow::Download() {
  if (!FDownloadModeEnabled || !transfer_) return;
  // A file from another device type can be viewed and saved, but its values never go to this
  // instrument.
  if (FOtherTypeLoaded) {
    Tell(this, PromptKind::Error,
         tr("The file was saved from another type of device!\r\nIts parameters can not be downloaded into this device."));
    if (quickDone_) std::exchange(quickDone_, nullptr)(false);
    return;
  }
  if (FParameterHolder->Parameters().GetParamCheckedNum() <= 0) return;
  QString text = tr("Are you sure download new settings (parameters) into the device?\r\nOverwrite the old settings!");
  if (FQuickMode) text = tr("The checking parameters are completed succesfully!") + "\r\n" + text;
  QPointer<ParameterEditorWindow> self(this);
  PromptService::Instance().Ask(PromptRequest{PromptKind::Confirmation, text, pb_Yes | pb_Cancel, this}, [self](int answer) {
    if (!self) return;
    if (answer == pb_Yes) return self->StartDownload();
    if (self->quickDone_) std::exchange(self->quickDone_, nullptr)(false);
  });
}

void ParameterEditorWindow::StartDownload() {
  // Without an instrument the password step is skipped. Otherwise the instrument is fetched again
  // through the lambda once the password answer arrives.
  if (!transfer_->Instrument()) return WriteChecked();
  QPointer<ParameterEditorWindow> self(this);
  // The instrument belongs to the network: it is looked up again after the answer.
  AskDevicePasswordIfLocked([self] { return self ? self->transfer_->Instrument() : nullptr; }, this, [self](bool go) {
    if (!self) return;
    if (go) return self->WriteChecked();
    if (self->quickDone_) std::exchange(self->quickDone_, nullptr)(false);
  });
}

void ParameterEditorWindow::WriteChecked() {
  if (Downloading()) return;
  // StartWrite returns how many checked parameters the user's level allows to write; zero means no
  // run was started.
  if (transfer_->StartWrite(FUserSecurityLevel) == 0) {
    Tell(this, PromptKind::Warning,
         tr("None of the checked parameters can be downloaded at your eligibility level!\r\nCheck the selection and your "
            "eligibility level!"));
    if (quickDone_) std::exchange(quickDone_, nullptr)(false);
    UpdateButtons();
    return;
  }
  // The window stays disabled until DownloadFinished. The bar runs from 0 to the number of marked
  // parameters, and OnProgress then takes over its range.
  setEnabled(false);
  progress_->setVisible(true);
  progress_->setRange(0, transfer_->Marked());
  progress_->setValue(0);
  SetPanel(2, QStringLiteral("TX"));
  SetPanel(3, tr("Downloading the device settings..."));
}

void ParameterEditorWindow::DownloadFinished(bool runError) {
  // Items the instrument refused end the download with error too, though the run went on past them.
  const int refused = transfer_->Refusals().Count();
  // A run that ended without error but with two refused items still gives FAILED, an error prompt
  // and DownloadEnded(false).
  const bool withError = runError || refused > 0;
  if (refused > 0) Tell(this, PromptKind::Error, Q(transfer_->Refusals().Message("download")));
  setEnabled(true);
  progress_->setVisible(false);
  SetPanel(2, withError ? QStringLiteral("FAILED") : QString());
  SetPanel(3, QString());
  UpdateButtons();
  emit DownloadEnded(!withError);
  if (!withError)
    ShowStatusMessage(quickDone_ && parentWidget() ? parentWidget() : this,
                      tr("%1 parameters written to %2 from %3")
                          .arg(transfer_->Marked() - refused)
                          .arg(Q(FDeviceInfo->GetTag()), QFileInfo(loadedName_).fileName()));
  if (quickDone_) {
    std::exchange(quickDone_, nullptr)(!withError);
    // Only a successful quick download closes the window; after a failure it stays open with
    // FAILED on show.
    if (!withError) close();
  }
}

// ---- comparing ----

void ParameterEditorWindow::CompareWithFile(const QString& fileName) {
  // The file is read as is into a new holder, whose ownership passes to the compare window through
  // Keep. The left side refers to the list on show, so that list must outlive the compare window,
  // which is a child of this window.
  auto open = [this](const QString& name) {
    if (name.isEmpty() || !shown_) return;
    auto file = std::make_unique<TParameterHolder>();
    int code = 0;
    if (LoadParameterFileAsIs(name.toStdString(), *file, code) <= 0) {
      Tell(this, PromptKind::Error, Q(Format("File load error (%d)!", {code})) + "\r\n" + Q(FileResultText(code)));
      return;
    }
    const QString leftTitle = FDeviceInfo->GetTag().empty() ? tr("Shown list") : Q(FDeviceInfo->GetTag());
    auto* view = new ParameterCompareWindow(*shown_, leftTitle, *file, QFileInfo(name).fileName(), this);
    view->Keep(std::move(file));
    connect(view, &ParameterCompareWindow::ValueTaken, this, [this] { UpdateButtons(); });
    compareView_ = view;
    view->show();
  };
  if (!fileName.isEmpty()) return open(fileName);
  QPointer<ParameterEditorWindow> self(this);
  AskLoadFileName(this, tr("Compare with parameter file..."), tr(kParameterLoadFilter), [self, open](const QString& name) {
    if (self) open(name);
  });
}

// ---- the viewer ----

ParameterEditorViewer::ParameterEditorViewer(QWidget* parent) : ParameterEditorWindow(nullptr, -1, parent) {
  // The base is built with no network, so the viewer starts on its own holder with Download
  // hidden. The type box is then refilled: an "Automatic" entry with data -1, then each maker type
  // with its ID as data.
  setWindowTitle(tr("Device parameter Editor and Viewer"));
  typeBox_->clear();
  typeBox_->addItem(tr("Automatic device model selection"), -1);
  for (const TFactoryNameAndID& type : DeviceTypeNameTable(dnt_Plain, kMakerFactoryID))
    typeBox_->addItem(Q(Format("%s=%d", {type.Name, int(type.ID)})), int(type.ID));
  // Apply is created after the base constructor has run; until then ShowTargetType returns early,
  // and it is called again at the end once the button exists.
  typeApply_ = new QPushButton(tr("Apply"), typeBox_->parentWidget());
  typeApply_->setVisible(false);
  typeApply_->setEnabled(false);
  auto* row = qobject_cast<QBoxLayout*>(typeBox_->parentWidget()->layout());
  row->insertWidget(row->indexOf(typeBox_) + 1, typeApply_);
  connect(typeApply_, &QPushButton::clicked, this, &ParameterEditorViewer::ApplyDeviceType);
  // Choosing an entry only enables Apply; the target changes in ApplyDeviceType.
  connect(typeBox_, &QComboBox::activated, this, [this] { typeApply_->setEnabled(FUserSelectDeviceTypeEnabled); });
  ShowTargetType();
}

// Releasing the descriptor detaches the frame and the target before FMyAktDevice is freed.
ParameterEditorViewer::~ParameterEditorViewer() { ReleaseDescriptor(); }

void ParameterEditorViewer::SetUserSelectDeviceTypeEnabled(bool on) {
  FUserSelectDeviceTypeEnabled = on;
  typeBox_->setEnabled(on);
  typeApply_->setVisible(on);
  // Turning user choice off while a fixed type is selected goes back to automatic selection.
  if (!on && !FAutomatikusKeszulekValasztas) {
    typeBox_->setCurrentIndex(0);
    ApplyDeviceType();
  }
  ShowTargetType();
}

void ParameterEditorViewer::ApplyDeviceType() {
  bool isNumber = false;
  // Entry data -1 means automatic: the descriptor is dropped and the window's own holder becomes
  // the target. Any other ID builds a descriptor for that maker type. If building fails, nothing
  // changes.
  const int type = typeBox_->currentData().toInt(&isNumber);
  if (!isNumber) return;
  if (type < 0) {
    FAutomatikusKeszulekValasztas = true;
    ReleaseDescriptor();
    SetLoadedTypeText(QStringLiteral("-"), true);
  } else {
    const QString caption = typeBox_->currentText();
    std::unique_ptr<TDev_HartGeneric> made = CreateFileDescriptor(kMakerFactoryID, static_cast<std::uint16_t>(type));
    if (!made) return;
    FAutomatikusKeszulekValasztas = false;
    AttachDescriptor(std::move(made));
    SetLoadedTypeText(caption, true);
  }
  ShowList(Target());
  typeApply_->setEnabled(false);
}

void ParameterEditorViewer::ReleaseDescriptor() {
  // The frame and the target are detached first, so nothing points into the descriptor when it is
  // freed.
  Frame()->SetParameterHolder(nullptr);
  AttachTarget(nullptr, nullptr);
  FMyAktDevice.reset();
}

void ParameterEditorViewer::AttachDescriptor(std::unique_ptr<TDev_HartGeneric> descriptor) {
  ReleaseDescriptor();
  FMyAktDevice = std::move(descriptor);
  AttachTarget(&FMyAktDevice->GetDeviceParametersData(), &FMyAktDevice->GetDeviceHARTEngine().GetDeviceIdentData());
}

void ParameterEditorViewer::LoadedIdentity(const TDeviceIdentData& loaded) {
  ParameterEditorWindow::LoadedIdentity(loaded);
  // A type the user chose stays the target whatever the file says.
  if (!FAutomatikusKeszulekValasztas) return;
  const TDev_HartGeneric* current = FMyAktDevice.get();
  const bool same = current && current->GetDeviceHARTEngine().GetDeviceIdentData().GetFactoryID() == loaded.GetFactoryID() &&
                    current->GetDeviceHARTEngine().GetDeviceIdentData().GetTypeID() == loaded.GetTypeID();
  if (!same) {
    std::unique_ptr<TDev_HartGeneric> made = CreateFileDescriptor(loaded.GetFactoryID(), loaded.GetTypeID());
    if (!made) return ReleaseDescriptor();
    AttachDescriptor(std::move(made));
  }
  // The file's identity is copied into the descriptor. The attach that follows makes it the target
  // during loading, which is why RunLoad looks up the target again afterwards.
  TDeviceIdentData& identity = FMyAktDevice->GetDeviceHARTEngine().GetDeviceIdentData();
  identity.BeginUpdate();
  identity.SetFactoryID(loaded.GetFactoryID());
  identity.SetTypeID(loaded.GetTypeID());
  identity.SetTypeName(loaded.GetTypeName());
  identity.SetTag(loaded.GetTag());
  identity.SetDescriptor(loaded.GetDescriptor());
  identity.EndUpdate();
  AttachTarget(&FMyAktDevice->GetDeviceParametersData(), &identity);
}

void ParameterEditorViewer::ShowTargetType() {
  if (!typeApply_) return;  // still building
  // Automatic mode always shows entry 0. Otherwise the entry with the descriptor's type ID is
  // selected for maker types, and no entry is selected for any other factory.
  if (FAutomatikusKeszulekValasztas) {
    typeBox_->setCurrentIndex(0);
    typeApply_->setEnabled(false);
    return;
  }
  const TDeviceIdentData* identity = FMyAktDevice ? &FMyAktDevice->GetDeviceHARTEngine().GetDeviceIdentData() : nullptr;
  typeBox_->setCurrentIndex(identity && identity->GetFactoryID() == kMakerFactoryID ? typeBox_->findData(int(identity->GetTypeID()))
                                                                                     : -1);
}
