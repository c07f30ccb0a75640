/*
 * Programs a QorGeneric HART instrument on top of the profile window. It adds a device information
 * box, a parameters page, a linearisation table (VMT) page, a Special page for the password and
 * restarts, and a basic-view page mirroring the identification fields. Each user action fills the
 * instrument object's batch list and starts it on the network through StartBatch. DeviceAnswer
 * records each parameter answer in FNotRead, FParamsWritten and FRefusals, and BatchEnded uses
 * these records, with the run's status and outcome, to accept, clear or report values.
 * FParameterItemChanged and FVMT_ItemSettingsChanged feed HasChangesToSend. Asynchronous callbacks
 * hold a QPointer to the window and do nothing once it is gone.
 */
#include "windows/hart_qor_generic_prg_wform.h"

#include "core/format.h"
#include "data/parameters/parameter_holder.h"
#include "devices/dev_hart_generic.h"
#include "devices/hart_qor_generic.h"
#include "network/hart_network.h"
#include "windows/device_password.h"
#include "windows/form_rows.h"
#include "windows/parameter_editor_window.h"
#include "windows/parameters_frame.h"
#include "windows/parameter_transfer.h"
#include "windows/vmt_list_frame.h"
#include "windows/vmt_table_check.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

using namespace FormRows;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Compared with GetCmdReceived in DeviceAnswer to pick out the answers to parameter reads and
// writes.
constexpr std::uint16_t kCmdReadParam = 131, kCmdWriteParam = 132;

// Parameters the windows read and write: used, and of the normal or information group.
bool Transferable(const TParameterItem& item) {
  // The number range matches the one SelectMarkedInInstrument checks, so every transferable item
  // can also be put into the instrument's table.
  return item.Used() && (item.ParamGroup() == pt_Normal || item.ParamGroup() == pt_Info) && item.ParameterNumberID() >= 0 &&
         item.ParameterNumberID() < THART_QorGeneric::kParamCount;
}

}  // namespace

THARTQorGenericPrgWForm::THARTQorGenericPrgWForm(TDev_HartGeneric& descriptor, QWidget* parent)
    : THARTGenericProfilePrgWForm(descriptor, parent) {
  SetBaseCaption(tr("HART QorGeneric Device"));
  SetRootCaption(tr("Device (HART QorGeneric)"));
  SetRootElemTabSheetOn(true);
  SetEnabledUserSecurityLevelChange(true);
  BuildInfoBox();
  BuildParametersPage();
  BuildTablePage();
  BuildSpecialPage();
  BuildIdentificationMirror();
  // Runs after all pages exist, so the basic tree includes the mirror page.
  RebuildViews();

  // Needs FParameters and FTable, so it comes after the pages are built.
  AttachInstrument();
}

void THARTQorGenericPrgWForm::AttachInstrument() {
  // The guard lets WindowShown call this again without registering the link twice.
  if (FParamLinks) return;
  // Every value change of a parameter reaches the views bound to it.
  FParamLinks = std::make_unique<TParameterHolderEventLinks>();
  // Changes to items without a parameter number are ignored.
  FParamLinks->OnItemChanged = [this](TParameterItems&, int, TParameterItem& item) {
    if (item.ParameterNumberID() >= 0) ParameterDisplay(item.ParameterNumberID());
  };
  Items().RegisterLink(FParamLinks.get());
  FParameters->SetParameterHolder(&Parameters());
  FParameters->SetDeviceInfo(&Maker().GetDeviceIdentData());
  FTable->SetVMTHolder(&Maker().GetVMTTable());
  FTable->SetDeviceInfo(&Maker().GetDeviceIdentData());
}

// Unregisters the link, so the holder no longer calls into this window once it is destroyed.
THARTQorGenericPrgWForm::~THARTQorGenericPrgWForm() { Detached(); }

void THARTQorGenericPrgWForm::Detached() {
  // Already detached: nothing to undo.
  if (!FParamLinks) return;
  Items().UnRegisterLink(FParamLinks.get());
  FParamLinks.reset();
  FTable->SetVMTHolder(nullptr);
  FTable->SetDeviceInfo(nullptr);
  FParameters->SetParameterHolder(nullptr);
  FParameters->SetDeviceInfo(nullptr);
}

THART_QorGeneric& THARTQorGenericPrgWForm::Maker() { return static_cast<THART_QorGeneric&>(Device()); }
TParameterHolder& THARTQorGenericPrgWForm::Parameters() { return Descriptor().GetDeviceParametersData(); }
TParameterItems& THARTQorGenericPrgWForm::Items() { return Parameters().Parameters(); }

// ---- pages ----

void THARTQorGenericPrgWForm::BuildInfoBox() {
  // The box goes at the top of the root page, whose layout is used as a vertical one.
  QWidget* overview = Pages().front().Widget;
  auto* group = new QGroupBox(tr("Device information"), overview);
  auto* layout = new QHBoxLayout(group);
  FInfo.Picture = new QLabel(group);
  FInfo.Picture->setFixedSize(96, 96);
  FInfo.Picture->setAlignment(Qt::AlignCenter);
  FInfo.Picture->setFrameShape(QFrame::StyledPanel);
  auto* fields = new QGroupBox(group);
  fields->setFlat(true);
  TRows rows(fields);
  FInfo.Name = new QLabel(fields);
  QFont bold = FInfo.Name->font();
  bold.setBold(true);
  // The device name is bold and 1.2 times the default point size.
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  FInfo.Name->setFont(bold);
  FInfo.Maker = new QLabel(fields);
  FInfo.Serial = ReadOnlyField(fields);
  FInfo.Date = ReadOnlyField(fields);
  FInfo.Software = ReadOnlyField(fields);
  FInfo.Hardware = ReadOnlyField(fields);
  rows.Add(tr("Device:"), FInfo.Name);
  rows.Add(tr("Manufacturer:"), FInfo.Maker);
  rows.Add(tr("Serial number:"), FInfo.Serial);
  rows.Add(tr("Date:"), FInfo.Date);
  rows.Add(tr("Software version:"), FInfo.Software);
  rows.Add(tr("Hardware version:"), FInfo.Hardware);
  layout->addWidget(FInfo.Picture, 0, Qt::AlignTop);
  layout->addWidget(fields, 1);
  static_cast<QVBoxLayout*>(overview->layout())->insertWidget(0, group);
  AlignLabelColumns(fields);
}

void THARTQorGenericPrgWForm::BuildParametersPage() {
  QWidget* page = AddPage(tr("Parameters"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  FParameters = new TParameters_Frame(page);
  // Later level changes reach the frame through SecurityLevelChanged.
  FParameters->SetUserSecurityLevel(UserSecurityLevel());
  // The frame and the window share this set: the window fills and empties it, and the frame can
  // mark the parameters still unread.
  FParameters->SetNotRead(&FNotRead);
  layout->addWidget(FParameters, 1);
  connect(FParameters, &TParameters_Frame::GetParametersGomb, this, &THARTQorGenericPrgWForm::ReadMarkedParameters);
  connect(FParameters, &TParameters_Frame::SendParametersGomb, this, &THARTQorGenericPrgWForm::WriteMarkedParameters);
  connect(FParameters, &TParameters_Frame::DefaultParametersGomb, this, &THARTQorGenericPrgWForm::LoadDefaults);
  connect(FParameters, &TParameters_Frame::ParametersChange, this,
          [this](int number, float) { ParameterEditedInView(number); });
  connect(FParameters, &TParameters_Frame::ParametersLoaded, this, [this](int taken) {
    // A load that took nothing leaves the change flag alone.
    if (taken <= 0) return;
    FParameterItemChanged = true;
    RefreshSendEnabled();
  });
}

void THARTQorGenericPrgWForm::SecurityLevelChanged(std::uint8_t level) { FParameters->SetUserSecurityLevel(level); }

void THARTQorGenericPrgWForm::BuildTablePage() {
  QWidget* page = AddPage(tr("Linearisation table (VMT)"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  FTable = new VMTListFrame(VMTListFrame::vmt_WithButtons, page);
  layout->addWidget(FTable, 1);
  connect(FTable, &VMTListFrame::VMTChanged, this, &THARTQorGenericPrgWForm::TableEdited);
  connect(FTable, &VMTListFrame::GetRequested, this, &THARTQorGenericPrgWForm::GetTable);
  connect(FTable, &VMTListFrame::SendRequested, this, &THARTQorGenericPrgWForm::SendTable);
}

void THARTQorGenericPrgWForm::BuildSpecialPage() {
  // FSpecial is kept so AddSpecialGroup can add groups later.
  QWidget* page = FSpecial = AddPage(tr("Special"));
  auto* layout = new QVBoxLayout(page);
  auto* security = new QGroupBox(tr("Security"), page);
  auto* securityLayout = new QHBoxLayout(security);
  FChangePassword = Button(tr("Change password"), security);
  FClearPassword = Button(tr("Clear password"), security);
  securityLayout->addWidget(FChangePassword);
  securityLayout->addWidget(FClearPassword);
  securityLayout->addStretch(1);
  auto* restart = new QGroupBox(tr("Device Restart"), page);
  auto* restartLayout = new QHBoxLayout(restart);
  FRestart = Button(tr("Restart"), restart);
  restartLayout->addWidget(FRestart);
  restartLayout->addStretch(1);
  layout->addWidget(security);
  layout->addWidget(restart);
  layout->addStretch(1);
  // UpdateDeviceStatusPanelFromHART_ErrANDStat enables this only while the instrument reports
  // itself locked.
  FClearPassword->setEnabled(false);
  connect(FChangePassword, &QPushButton::clicked, this, &THARTQorGenericPrgWForm::ChangePassword);
  connect(FClearPassword, &QPushButton::clicked, this, &THARTQorGenericPrgWForm::ClearPassword);
  connect(FRestart, &QPushButton::clicked, this, &THARTQorGenericPrgWForm::Restart);
}

// The basic view's copy of the identification fields: edits go into the advanced page's fields
// (and count as their edits), "Refresh" presses their "Read".
void THARTQorGenericPrgWForm::AddSpecialGroup(QWidget* group) {
  // Inserting before the last item puts the group above the stretch that BuildSpecialPage adds
  // last, so BuildSpecialPage must run first.
  auto* layout = static_cast<QVBoxLayout*>(FSpecial->layout());
  layout->insertWidget(layout->count() - 1, group);  // above the closing stretch
}

void THARTQorGenericPrgWForm::BuildIdentificationMirror() {
  // A basic page, so this group shows only in the basic view.
  QWidget* page = AddBasicPage(tr("Device Identification"));
  auto* layout = new QVBoxLayout(page);
  auto* group = new QGroupBox(tr("Device Identification"), page);
  TRows rows(group);
  const TFields& f = Fields();
  // setText does not emit textEdited, so emitting it by hand makes the original's handlers treat
  // the mirrored text as a user edit.
  auto mirror = [this](QLineEdit* copy, QLineEdit* original) {
    copy->setMaxLength(original->maxLength());
    connect(copy, &QLineEdit::textEdited, this, [original](const QString& text) {
      original->setText(text);
      emit original->textEdited(text);
    });
  };
  FMirror.Address = TextField(group, 2, 16);
  FMirror.Tag = TextField(group, 8, 16);
  FMirror.Descriptor = TextField(group, 16, 24);
  FMirror.Message = TextField(group, 32, 36);
  FMirror.LongTag = TextField(group, 32, 36);
  FMirror.Date = new QDateEdit(group);
  FMirror.Date->setCalendarPopup(true);
  // The copy takes the original's format and date range, so it cannot accept a date the original
  // would refuse.
  FMirror.Date->setDisplayFormat(f.Date->displayFormat());
  FMirror.Date->setDateRange(f.Date->minimumDate(), f.Date->maximumDate());
  FMirror.Date->setFixedWidth(FieldWidth(FMirror.Date, 16));
  mirror(FMirror.Address, f.PollingAddress);
  mirror(FMirror.Tag, f.Tag);
  mirror(FMirror.Descriptor, f.Descriptor);
  mirror(FMirror.Message, f.Message);
  mirror(FMirror.LongTag, f.LongTag);
  // userDateChanged fires only for user edits, so dates set by code are not pushed back.
  connect(FMirror.Date, &QDateEdit::userDateChanged, this, [f](QDate date) { f.Date->setDate(date); });
  // Each Refresh button clicks the original page's read button. The Date row uses the tag read
  // button.
  auto refresh = [this, group](QPushButton* original) {
    QPushButton* b = Button(tr("Refresh"), group);
    connect(b, &QPushButton::clicked, original, &QPushButton::click);
    return b;
  };
  rows.Add(tr("Polling Address:"), FMirror.Address);
  rows.Add(tr("Tag:"), FMirror.Tag);
  rows.Add(tr("Descriptor:"), FMirror.Descriptor);
  rows.Add(tr("Date:"), FMirror.Date, {}, {refresh(f.TagRead)});
  rows.Add(tr("Message:"), FMirror.Message, {}, {refresh(f.MessageRead)});
  rows.Add(tr("Long Tag:"), FMirror.LongTag, {}, {refresh(f.LongTagRead)});
  layout->addWidget(group);
  layout->addStretch(1);
  AlignLabelColumns(page);
}

// ---- refreshers ----

void THARTQorGenericPrgWForm::UpdateAddressingFields() {
  // Each refresher calls the base first, so Fields() already holds the new values when they are
  // copied into the mirror.
  THARTGenericPrgWForm::UpdateAddressingFields();
  FMirror.Address->setText(Fields().PollingAddress->text());
  UpdateInfoBox();
}

void THARTQorGenericPrgWForm::UpdateTagAndDateFields() {
  THARTGenericPrgWForm::UpdateTagAndDateFields();
  const TFields& f = Fields();
  FMirror.Tag->setText(f.Tag->text());
  FMirror.Descriptor->setText(f.Descriptor->text());
  FMirror.LongTag->setText(f.LongTag->text());
  // Long Tag can be edited only on HART 7 devices.
  FMirror.LongTag->setEnabled(Device().IsHART7Device());
  // The mirror's signals stay silent while it takes the date.
  const QSignalBlocker quiet(FMirror.Date);
  FMirror.Date->setDate(f.Date->date());
  UpdateInfoBox();
}

void THARTQorGenericPrgWForm::UpdateMessageFields() {
  THARTGenericPrgWForm::UpdateMessageFields();
  FMirror.Message->setText(Fields().Message->text());
}

void THARTQorGenericPrgWForm::UpdateInfoBox() {
  const TDeviceIdentData& ident = Device().GetDeviceIdentData();
  FInfo.Name->setText(ModelName());
  FInfo.Maker->setText(MakerName());
  FInfo.Serial->setText(QString::number(ident.GetDevID()));
  FInfo.Date->setText(QLocale().toString(Fields().Date->date(), QLocale::ShortFormat));
  // When a version parameter cannot be read, its field is emptied.
  float value = 0;
  FInfo.Software->setText(Items().GetPValue(kSwVersionParameter, value) ? VersionText(kSwVersionParameter, value)
                                                                       : QString());
  FInfo.Hardware->setText(Items().GetPValue(kHwCodeParameter, value) ? VersionText(kHwCodeParameter, value) : QString());
}

QString THARTQorGenericPrgWForm::ModelName() const {
  const TDeviceIdentData& ident = const_cast<THARTQorGenericPrgWForm*>(this)->Device().GetDeviceIdentData();
  std::string name = ident.GetTypeName();
  // When the ident data carries no type name, it is looked up by factory and type ID; MakerName
  // does the same for the manufacturer.
  if (name.empty()) name = ident.GetNameLookup().GetTypeName(ident.GetFactoryID(), ident.GetTypeID());
  return Q(name);
}

QString THARTQorGenericPrgWForm::MakerName() const {
  const TDeviceIdentData& ident = const_cast<THARTQorGenericPrgWForm*>(this)->Device().GetDeviceIdentData();
  std::string name = ident.GetFactoryName();
  if (name.empty()) name = ident.GetNameLookup().GetFactoryName(ident.GetFactoryID(), ident.GetTypeID());
  return Q(name);
}

QString THARTQorGenericPrgWForm::VersionText(int, float value) const {
  // The value is truncated to an int before formatting; the parameter number is not used.
  return Q(Format("%0.4d", {static_cast<int>(value)}));
}

QString THARTQorGenericPrgWForm::MakerStatusText() const {
  auto& maker = const_cast<THARTQorGenericPrgWForm*>(this)->Maker();
  // Manual mode hides every other state in this text.
  if (maker.DeviceIsManualMode()) return tr("Remote mode locked by manual menu!");
  QString text;
  if (maker.DeviceIsLocked())
    text = (maker.UserPSWIsPresent() ? tr("User PSW present, ") : QString()) + tr("Device is locked");
  else
    text = tr("Device is unlocked");
  if (maker.SimulationIsActive()) text += QStringLiteral("\r\n") + tr("Simulation is active!");
  return text;
}

void THARTQorGenericPrgWForm::UpdateDeviceStatusPanelFromHART_ErrANDStat() {
  // The status panel shows a single line, so the line break is replaced by a space.
  StatusPanel(2)->setText(QString(MakerStatusText()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
  FClearPassword->setEnabled(Maker().DeviceIsLocked());
}

void THARTQorGenericPrgWForm::UpdateParameterItem(int index) {
  // Numbers outside the instrument's table are ignored.
  if (index < 0 || index >= THART_QorGeneric::kParamCount) return;
  ParameterDisplay(index);
}

void THARTQorGenericPrgWForm::ParameterDisplay(int number) {
  if (number == kSwVersionParameter || number == kHwCodeParameter) UpdateInfoBox();
  float value = 0;
  // Only the parameter numbered FHwCodeParameterIDNum, and only when its value can be read,
  // triggers HardwareCodeChanged.
  if (number == FHwCodeParameterIDNum && Items().GetPValue(number, value)) HardwareCodeChanged(value);
}

// ---- edits ----

void THARTQorGenericPrgWForm::ParameterChange(int number, float value, int digit) {
  // A digit of -1 is ignored.
  if (digit == -1) return;
  TParameterItem* item = Items().GetItemByPID(number);
  if (!item) return;
  const float before = item->Value();
  // A failed set, or a set that leaves the value as it was, does not count as an edit.
  if (!Items().SetPValueATDigit(number, digit, value) || item->Value() == before) return;
  ParameterEditedInView(number);
}

void THARTQorGenericPrgWForm::ParameterEditedInView(int number) {
  // FIgnoreEdits is set during the automatic first read, so values arriving then are not taken for
  // edits.
  if (FIgnoreEdits) return;
  FNotRead.erase(number);  // the user's value now
  Items().SetPDwlUplCheckedState(number, true);
  Items().SetPCheckedState(number, true);
  FParameterItemChanged = true;
  RefreshSendEnabled();
}

void THARTQorGenericPrgWForm::TableEdited() {
  // Table changes made while Filling() is true are not counted as edits.
  if (FIgnoreEdits || Filling()) return;
  FVMT_ItemSettingsChanged = true;
  RefreshSendEnabled();
}

bool THARTQorGenericPrgWForm::HasChangesToSend() const {
  return THARTGenericPrgWForm::HasChangesToSend() || FParameterItemChanged || FVMT_ItemSettingsChanged;
}

// ---- runs ----

bool THARTQorGenericPrgWForm::StartBatch(TSystemStatus status) {
  // Without a network this fails silently; a busy network gets a warning.
  if (!Network()) return false;
  if (Network()->StartSingleBatchCommandList(DeviceIndex(), status)) return true;
  Tell(PromptKind::Warning, tr("The network is busy!\r\nWait until the running process ends and try again!"));
  return false;
}

void THARTQorGenericPrgWForm::WithPassword(const std::function<void()>& go, const std::function<void()>& cancelled) {
  // The callback checks the window still exists. The cancel handler is optional.
  AskDevicePasswordIfLocked(Maker(), this, [self = QPointer<THARTQorGenericPrgWForm>(this), go, cancelled](bool ok) {
    if (!self) return;
    if (ok)
      go();
    else if (cancelled)
      cancelled();
  });
}

void THARTQorGenericPrgWForm::MarkReadableParameters() {
  // Clears all marks first, then marks every transferable parameter for the next run.
  Items().ClearAll_DownloadUploadCheckedState();
  for (int i = 0; i < Items().Count(); ++i)
    if (Transferable(Items()[i])) Items()[i].SetCheckedForDownloadUpload(true);
}

// Rebuilds the instrument's selection from the list's marks. With values, the list's values are
// copied for a write; a read only marks the parameters. A result of 0 means nothing was selected.
int THARTQorGenericPrgWForm::SelectMarkedInInstrument(bool withValues) {
  THART_QorGeneric& maker = Maker();
  maker.ClearParamTableChecked();
  int selected = 0;
  for (int i = 0; i < Items().Count(); ++i) {
    const TParameterItem& item = Items()[i];
    const int number = item.ParameterNumberID();
    if (!item.Used() || !item.CheckedForDownloadUpload() || number < 0 || number >= THART_QorGeneric::kParamCount) continue;
    if (withValues) maker.SetParam(number, item.Value());
    maker.SetParamChecked(number, true);
    ++selected;
  }
  return selected;
}

void THARTQorGenericPrgWForm::ClearTransferMarks() {
  Items().ClearAll_DownloadUploadCheckedState();
  Maker().ClearParamTableChecked();
}

void THARTQorGenericPrgWForm::WindowShown() {
  // Attaches again in case Detached ran while the window was hidden.
  AttachInstrument();
  UpdateDeviceStatusPanelFromHART_ErrANDStat();
  UpdateInfoBox();
  float code = 0;
  if (Items().GetPValue(FHwCodeParameterIDNum, code)) HardwareCodeChanged(code);
  THART_QorGeneric& maker = Maker();
  maker.ClearBatchList();
  // Every transferable number starts as not read; DeviceAnswer removes each one as it is read.
  FNotRead.clear();
  for (int i = 0; i < Items().Count(); ++i)
    if (Transferable(Items()[i])) FNotRead.insert(Items()[i].ParameterNumberID());
  const unsigned set = FAutoDownloadDeviceSettingsATFormShow;
  const bool status = set & t_dwnl_status, settings = set & t_dwnl_pr_settings;
  if (!status && !settings) return;
  FFirstAutoRead = true;
  // Status alone: only the status batch runs.
  if (status && !settings) {
    maker.PrepareGetDeviceStatusBatch();
    // A run that fails to start must not leave the flag set for a later run.
    if (!StartBatch(sys_stat_GetDevSTATUS)) FFirstAutoRead = false;
    return;
  }
  if (status)
    maker.PrepareGetDeviceStatusBatch();
  else
    maker.ClearBatchList();
  MarkReadableParameters();
  // The read batch is added only when at least one parameter was selected.
  if (SelectMarkedInInstrument(false) > 0) maker.AddBatchTo_ParamsRDBatch();
  FIgnoreEdits = true;
  if (!StartBatch(sys_stat_ReadSettings)) {
    FIgnoreEdits = false;
    FFirstAutoRead = false;
  }
}

void THARTQorGenericPrgWForm::DeviceAnswer(THART_Generic& device, bool accepted) {
  const std::uint16_t command = device.GetCmdReceived();
  // Any answer counts, so TellSendCutShort can tell a silent instrument from a refusing one.
  FAnsweredInRun = true;
  if (command == kCmdReadParam || command == kCmdWriteParam) {
    // A negative result means no parameter could be taken from the answer.
    const int number = TakeParameterAnswer(device, accepted, Items());
    if (number >= 0) FRefusals.Note(device, number, accepted);
    if (number >= 0 && accepted) {
      FNotRead.erase(number);  // read, or written: the instrument holds this value
      if (command == kCmdWriteParam) FParamsWritten.insert(number);
      UpdateParameterItem(number);
    }
  }
  UpdateDeviceStatusPanelFromHART_ErrANDStat();
}

void THARTQorGenericPrgWForm::AcceptTransferred() {
  Items().AllValuesChangedOKAndClearCheckedStateWhenDownloadUploadStateChecked();
  ClearTransferMarks();
}

void THARTQorGenericPrgWForm::AcceptAll() {
  Items().ValuesChangedOK();
  ClearTransferMarks();
  FParameterItemChanged = false;
  FVMT_ItemSettingsChanged = false;
  ClearAllMarks();
}

void THARTQorGenericPrgWForm::AfterParameterRead() {
  RefreshBasicView();
  ClearTransferMarks();
}

void THARTQorGenericPrgWForm::BatchEnded(bool withError, bool cancelled, TSystemStatus status) {
  // Each piece of per-run state is read and reset here, so the next run starts clean even on the
  // early returns below.
  if (std::exchange(FPasswordRun, false)) PasswordRunEnded(withError, cancelled);
  const bool cutShort = withError || cancelled;  // the run itself did not get through
  // Held locally, then put back into FParamsWritten only for TellSendCutShort.
  const std::set<int> written = std::exchange(FParamsWritten, {});
  const bool answered = std::exchange(FAnsweredInRun, false);
  const bool firstRead = std::exchange(FFirstAutoRead, false);
  FIgnoreEdits = false;
  THART_QorGeneric& maker = Maker();
  UpdateDeviceStatusPanelFromHART_ErrANDStat();
  const bool readStatus = status == sys_stat_GetDevSTATUS || status == sys_stat_ReadSettings;
  // The network goes on past a parameter the instrument refused: such a run did not do its work.
  const bool wrote = status == sys_stat_SendParams || status == sys_stat_SendSettings;
  // A write run that ends normally still counts as failed if any parameter was refused; a
  // cancelled run does not report refusals.
  if (wrote && FRefusals.Count() > 0 && !cancelled) {
    Tell(PromptKind::Error, Q(FRefusals.Message("send")));
    withError = true;
  }
  FRefusals.Clear();
  if (cancelled) {
    // A cancelled read still shows what arrived. A cancelled first read is accepted, so the window
    // reports no changes.
    if (status == sys_stat_GETParams) AfterParameterRead();
    if (firstRead) AcceptAll();
  } else if (withError) {
    // A failed read shows what arrived. A failed first read in manual mode closes the window.
    if (status == sys_stat_GETParams || status == sys_stat_ReadSettings) AfterParameterRead();
    if (firstRead && maker.DeviceIsManualMode()) {
      AcceptAll();
      CloseWithoutAsking();
      return;
    }
  } else {
    if (readStatus && maker.DeviceIsManualMode()) {
      // The instrument's own menu holds the instrument: nothing can be written remotely.
      if (firstRead) {
        AcceptAll();
        CloseWithoutAsking();
        return;
      }
      Tell(PromptKind::Warning, tr("Remote mode locked by manual menu!\r\nPlease exit from the device's manual menu\r\n"
                                   "and try again!"));
    }
    switch (status) {
      case sys_stat_GETParams:
        RefreshBasicView();
        AcceptTransferred();
        break;
      case sys_stat_SendParams:
        FParameterItemChanged = false;
        AcceptTransferred();
        break;
      case sys_stat_SendVMT:
        FVMT_ItemSettingsChanged = false;
        // After a table send, values are accepted only when no parameter is still checked in the
        // list.
        if (Items().GetParamCheckedNum() <= 0) Items().ValuesChangedOK();
        break;
      case sys_stat_SendSettings:
        FParameterItemChanged = false;
        FVMT_ItemSettingsChanged = false;
        AcceptTransferred();
        break;
      case sys_stat_ReadSettings:
        RefreshBasicView();
        AcceptAll();
        break;
      default: break;
    }
  }
  // A read that was cut short reports what was not read. Otherwise, once everything is read, the
  // panel's not-read message is cleared.
  if (cutShort && (status == sys_stat_GETParams || status == sys_stat_ReadSettings))
    TellNotRead();
  else if (FNotRead.empty() && StatusPanel(3)->text() == tr("Not all parameters read"))
    StatusPanel(3)->clear();
  if (cutShort && wrote) {
    FParamsWritten = written;
    TellSendCutShort(cancelled, answered);
    FParamsWritten.clear();
  }
  RefreshSendEnabled();
}

void THARTQorGenericPrgWForm::TellNotRead() {
  // No message when everything was read or when the window is closing.
  if (FNotRead.empty() || StoppingToClose()) return;
  for (int number : FNotRead) FParameters->UpdateParameterItemATError(number, tr("Not read"));
  int readable = 0;
  // The total for the message; for example, 3 unread of 40 transferable gives "3 of 40".
  for (int i = 0; i < Items().Count(); ++i) readable += Transferable(Items()[i]) ? 1 : 0;
  StatusPanel(3)->setText(tr("Not all parameters read"));
  Tell(PromptKind::Warning,
       tr("The reading of the parameters did not finish: %1 of %2 parameters were not read (%3).\r\nTheir values in "
          "this window are not the instrument's; a save leaves them out. Press \"Refresh\" to read them again.")
           .arg(FNotRead.size())
           .arg(readable)
           .arg(Q(ParameterNumbersText(FNotRead))));
}

void THARTQorGenericPrgWForm::TellSendCutShort(bool cancelled, bool answered) {
  std::set<int> notWritten;
  TParameterItems& items = Items();
  for (int i = 0; i < items.Count(); ++i) {
    TParameterItem& item = items[i];
    // Only items still marked for this send are checked.
    if (!item.Used() || !item.CheckedForDownloadUpload()) continue;
    const int number = item.ParameterNumberID();
    if (FParamsWritten.count(number)) {
      // Written items are accepted and unmarked, so the next Send skips them.
      item.ValueChangeOKAndClearCheckedState();  // the instrument has it: not sent again
      item.SetCheckedForDownloadUpload(false);
      FParameters->SetRowChecked(number, false);
    } else {
      notWritten.insert(number);
    }
  }
  // Returns without a message when no marked parameter took part.
  if (notWritten.empty() && FParamsWritten.empty()) return;  // the universal fields alone: the error said it
  if (StoppingToClose()) return;  // the user chose to go; the marks stay with the list
  const QString tag = InstrumentName();
  QString text = cancelled ? tr("The sending to %1 was stopped.").arg(tag) : tr("The sending to %1 did not finish.").arg(tag);
  if (!FParamsWritten.empty())
    text += QStringLiteral("\r\n") + tr("Written: %1.").arg(Q(ParameterNumbersText(FParamsWritten)));
  else if (!answered)
    text += QStringLiteral("\r\n") + tr("Nothing was written: the instrument did not answer.");
  else
    text += QStringLiteral("\r\n") + tr("No parameter was confirmed as written.");
  // The last write may have reached the instrument although its answer did not come back.
  if (!notWritten.empty())
    text += QStringLiteral("\r\n") + tr("Not confirmed: %1. They stay marked for the next \"Send\".")
                                           .arg(Q(ParameterNumbersText(notWritten)));
  // The remote-mode note is added when something was written or the instrument reports remote
  // mode.
  if (!FParamsWritten.empty() || Maker().DeviceIsRemoteMode())
    text += QStringLiteral("\r\n") + tr("The instrument may still be in remote programming mode: a \"Send\" that "
                                          "gets through ends it.");
  Tell(PromptKind::Warning, text);
}

// ---- "Send" ----

void THARTQorGenericPrgWForm::ExtendSendBatch(const std::function<void(bool go)>& done) {
  // The basic view stored its edits in the list: the parameter page shows them before they go.
  if (BasicAdvancedMode()) FParameters->RefreshAllParameterItemFromParametersHolder();
  QPointer<THARTQorGenericPrgWForm> self(this);
  auto parameters = [self, done] {
    if (!self) return;
    // The parameter step comes last. Done gets true only when the batch list is not empty.
    self->AddParameterWrites();
    done(self->Device().GetBatchCount() > 0);
  };
  // The order is password, then table, then parameters; cancelling the password ends with
  // done(false).
  WithPassword([self, parameters, done] {
    if (self) self->SendTableStep(parameters, done);
  }, [done] { done(false); });
}

void THARTQorGenericPrgWForm::SendTableStep(const std::function<void()>& next, const std::function<void(bool)>& done) {
  // With no table edits, the send goes straight on to the parameters.
  if (!FVMT_ItemSettingsChanged) {
    next();
    return;
  }
  THART_QorGeneric& maker = Maker();
  const TVMTCheck check = CheckVMTTable(&maker.GetVMTTable());
  QPointer<THARTQorGenericPrgWForm> self(this);
  auto dropEdits = [this] { FVMT_ItemSettingsChanged = false; };
  if (check.Ok) {
    // With linearisation on, a valid table goes without asking.
    if (FVMT_LinearizalasOn) {
      maker.AddBatchTo_VMTWRBatch();
      next();
      return;
    }
    PromptService::Instance().Ask(
        PromptRequest{PromptKind::Warning, tr("The VMT table has been modified, downloads the new values?"),
                      pb_Yes | pb_No | pb_Cancel, this},
        [self, next, done, dropEdits](int answer) {
          if (!self) return;
          if (answer == pb_Cancel) return done(false);
          if (answer == pb_Yes)
            self->Maker().AddBatchTo_VMTWRBatch();
          else
            dropEdits();
          next();
        });
    return;
  }
  // Error codes 255 and -255 are both taken to mean an empty table.
  const bool empty = check.ErrorCode == 255 || check.ErrorCode == -255;
  // With linearisation on, an empty or wrong table stops the send and selects the faulty row.
  if (FVMT_LinearizalasOn) {
    Tell(PromptKind::Error,
         empty ? tr("The linearization is on, but the level<=>volume conversion table is not filled! \r\n Check the table "
                    "values, and your settings!")
               : tr("The linearization is on, but the level<=>volume conversion table is not correct! \r\nCheck the "
                    "table values, and your settings!"));
    FTable->SelectVMTItem(check.ErrorHely);
    done(false);
    return;
  }
  // With linearisation off, an empty table's edits are dropped without asking.
  if (empty) {
    dropEdits();
    next();
    return;
  }
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Warning,
                    tr("The Linearisation Table (VMT) has been modified, but the filling is not correct!\r\nPlease fix it "
                       "and try again!\r\nOr is ignored and continue the process without downloading the table?\r\nIf "
                       "yes, then click the \"Ignore\" button. (The table values will be lost!)"),
                    pb_OK | pb_Ignore, this},
      [self, next, done, dropEdits](int answer) {
        if (!self) return;
        // Any answer other than Ignore stops the send; Ignore drops the table edits.
        if (answer != pb_Ignore) return done(false);
        dropEdits();
        next();
      });
}

void THARTQorGenericPrgWForm::AddParameterWrites() {
  TParameterItems& items = Items();
  THART_QorGeneric& maker = Maker();
  // In the advanced view, rows checked in the frame are also marked. The basic view relies on the
  // list's own marks.
  if (!BasicAdvancedMode())
    for (int i = 0; i < items.Count(); ++i) {
      QTreeWidgetItem* row = FParameters->RowOf(items[i].ParameterNumberID());
      if (items[i].Used() && row && row->checkState(0) == Qt::Checked) items[i].SetCheckedForDownloadUpload(true);
    }
  if (SelectMarkedInInstrument(true) > 0) maker.AddBatchTo_ParamsWRBatch();
}

// ---- buttons of the parameter and table pages ----

void THARTQorGenericPrgWForm::GetParameters() { FParameters->ParametersGetButtonClick(); }
void THARTQorGenericPrgWForm::SendParameters() { FParameters->ParametersSendButtonClick(); }

void THARTQorGenericPrgWForm::ReadMarkedParameters() {
  // Returns when AblakTiltva() is true or nothing is marked. Reads ask for no password.
  if (!Network() || AblakTiltva() || SelectMarkedInInstrument(false) == 0) return;
  Maker().PrepareParamReadBatch();
  StartBatch(sys_stat_GETParams);
}

void THARTQorGenericPrgWForm::WriteMarkedParameters() {
  if (!Network() || AblakTiltva()) return;
  WithPassword([self = QPointer<THARTQorGenericPrgWForm>(this)] {
    if (!self) return;
    self->Maker().ClearBatchList();
    self->AddParameterWrites();
    // The run starts only when the write step queued something.
    if (self->Device().GetBatchCount() > 0) self->StartBatch(sys_stat_SendParams);
  });
}

void THARTQorGenericPrgWForm::LoadDefaults() {
  if (!Network() || AblakTiltva()) return;
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Warning,
                    tr("The device is reset to the default values for the parameters! \r\n All current parameter "
                       "settings will be lost! \r\n Are you sure to continue? "),
                    pb_Yes | pb_No, this},
      [self = QPointer<THARTQorGenericPrgWForm>(this)](int answer) {
        if (!self || answer != pb_Yes) return;
        self->WithPassword([self] {
          if (!self) return;
          // After confirmation and the password, the defaults load runs as a settings send.
          self->Maker().PrepareLoadDefaultBatch(1);
          self->StartBatch(sys_stat_SendSettings);
        });
      });
}

void THARTQorGenericPrgWForm::GetTable() {
  if (!Network() || AblakTiltva()) return;
  WithPassword([self = QPointer<THARTQorGenericPrgWForm>(this)] {
    if (!self) return;
    self->Maker().PrepareVMTReadBatch();
    self->StartBatch(sys_stat_GETVMT);
  });
}

void THARTQorGenericPrgWForm::SendTable() {
  if (!Network() || AblakTiltva()) return;
  // A table that fails the check is never sent: a warning, if any, is shown and the faulty row is
  // selected.
  const TVMTCheck check = FTable->Check();
  if (!check.Ok) {
    const std::string message = VMTCheckMessage(check);
    if (!message.empty()) Tell(PromptKind::Warning, Q(message));
    FTable->SelectVMTItem(check.ErrorHely);
    return;
  }
  WithPassword([self = QPointer<THARTQorGenericPrgWForm>(this)] {
    if (!self) return;
    self->Maker().PrepareVMTWriteBatch();
    self->StartBatch(sys_stat_SendVMT);
  });
}

// ---- bottom buttons ----

void THARTQorGenericPrgWForm::DownloadDeviceSettings() {
  // The visible and enabled checks also stop calls made while the Refresh button is off.
  if (!RefreshButton()->isVisible() || !RefreshButton()->isEnabled() || !Network() || AblakTiltva()) return;
  // In the advanced view, checked rows are read through the frame; otherwise every transferable
  // parameter is read.
  if (!BasicAdvancedMode() && FParameters->GetParamCheckedNum() > 0) {
    GetParameters();
    return;
  }
  MarkReadableParameters();
  ReadMarkedParameters();
}

void THARTQorGenericPrgWForm::SaveSettingsToFile() {
  FParameters->ShowSaveDialogAndGetSaveFileName([self = QPointer<THARTQorGenericPrgWForm>(this)](const QString& name) {
    if (!self || name.isEmpty()) return;
    TParameterItems& items = self->Items();
    items.ClearAll_DownloadUploadCheckedState();
    // Marks every non-read-only parameter of the normal and information groups, then clears the
    // marks once the save ends.
    items.CheckAllDwnlUplNotReadOnlyByGroups(ParamGroupSet({pt_Normal, pt_Info}));
    self->FParameters->SaveMarkedToFile(name, [self] {
      if (self) self->Items().ClearAll_DownloadUploadCheckedState();
    });
  });
}

void THARTQorGenericPrgWForm::LoadSettingsFromFile() {
  if (!Network() || AblakTiltva()) return;
  auto* editor = new ParameterEditorWindow(Network(), DeviceIndex(), this);
  editor->SetUserSecurityLevel(UserSecurityLevel());
  QPointer<THARTQorGenericPrgWForm> self(this);
  QPointer<ParameterEditorWindow> guard(editor);
  editor->LoadFromFile(false, QString(), [self, guard](bool ok) {
    // The editor is deleted here only if it is not showing.
    if (guard && !guard->isVisible()) guard->deleteLater();
    if (!self || !ok) return;
    if (self->BasicAdvancedMode()) self->RefreshBasicView();
    TParameterItems& items = self->Items();
    for (int i = 0; i < items.Count(); ++i)
      if (items[i].Used() && items[i].Checked()) {
        items[i].SetCheckedForDownloadUpload(true);
        self->FNotRead.erase(items[i].ParameterNumberID());  // the file's value now
      }
    self->FParameterItemChanged = true;
    self->RefreshSendEnabled();
  });
}

// The basic pages are refreshed from the list each time the basic view is entered.
void THARTQorGenericPrgWForm::EnteringBasicMode() { RefreshBasicView(); }

// ---- "Special" ----

void THARTQorGenericPrgWForm::ChangePassword() {
  if (!Network() || AblakTiltva()) return;
  AskNewDevicePassword(Maker(), this, [self = QPointer<THARTQorGenericPrgWForm>(this)](bool go) {
    // The new password is written only when the user goes ahead.
    if (self && go) self->WritePassword();
  });
}

void THARTQorGenericPrgWForm::ClearPassword() {
  if (!Network() || AblakTiltva()) return;
  WithPassword([self = QPointer<THARTQorGenericPrgWForm>(this)] {
    if (!self) return;
    // Clearing writes a password of 0 through the same run as a change.
    self->Maker().SetNewPassword(0);
    self->WritePassword();
  });
}

void THARTQorGenericPrgWForm::WritePassword() {
  Maker().PreparePasswordWriteBatch();
  // FPasswordRun is set only when the run started, so BatchEnded calls PasswordRunEnded for runs
  // that really ran.
  FPasswordRun = StartBatch(sys_stat_SendSettings);
}

// The instrument answers a password write with the password it holds; a refused change leaves
// the old one in force, and the user must know which one that is.
void THARTQorGenericPrgWForm::PasswordRunEnded(bool withError, bool cancelled) {
  // No message when the run was cancelled or the instrument accepted the change.
  if (cancelled || Maker().PasswordChangeAccepted()) return;
  Tell(PromptKind::Warning, withError ? tr("The password was not changed!\r\nThe device's old password is still in force.")
                                      : tr("The device refused the new password!\r\nIts old password is still in force."));
}

void THARTQorGenericPrgWForm::Restart() {
  // The restart is a master reset sent through SendCommand.
  SendCommand([](THART_Generic& d) { return d.PerformMasterReset(); });
}
