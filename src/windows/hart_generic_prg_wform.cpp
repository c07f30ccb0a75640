/*
 * A programming window for a single HART instrument. It shows a tree of pages on the left, the
 * stacked pages on the right, a Send button and a five-panel status bar, all reading from and
 * writing to the instrument object of the descriptor. Single Read/Write buttons prepare one
 * request in that object and hand it to the network. Edits instead set change marks, and Send puts
 * every marked setting into one batch. Attach wires the network's run events, which disable the
 * window during a run, drive the waiting form and clear marks as answers arrive. Closing runs in
 * steps: ask about unsent changes or stop a running run, release a fixed loop current, then
 * FinishClose. CloseForQuit routes a program quit through these same steps and reports the outcome
 * through QuitAnswer.
 */
#include "windows/hart_generic_prg_wform.h"

#include "core/clock.h"
#include "core/format.h"
#include "devices/dev_hart_generic.h"
#include "hart/hart_generic.h"
#include "link/com_engine.h"
#include "network/hart_network.h"
#include "windows/device_waiting_form.h"
#include "windows/engine_state_panel.h"
#include "windows/form_rows.h"
#include "windows/status_message.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <utility>

#include <algorithm>
#include <cmath>

using namespace FormRows;

namespace {

// Converts an instrument string to a QString. QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Text of a sensor value through the program's own Format with a "%f" pattern, used for the
// read-only sensor limits.
QString FloatText(double value) { return Q(Format("%f", {value})); }
// Fixed-decimal text, used with 3 decimals for the range, damping and current fields. FormatFixed
// is the program's own helper.
QString FixedText(double value, int decimals) { return Q(FormatFixed(value, decimals)); }

}  // namespace

// ---------------------------------------------------------------------------------------------

THARTGenericPrgWForm::THARTGenericPrgWForm(TDev_HartGeneric& descriptor, QWidget* parent)
    : QWidget(parent, Qt::Window),
      FDescriptor(descriptor),
      FNetwork(dynamic_cast<THARTNetwork*>(descriptor.GetOwnerNetwork())),
      FDeviceSAddressIndex(descriptor.GetMyDevID()) {
  setWindowTitle(tr("HART Generic Device"));
  // Not modal: the main window's menus and its close stay usable, so the program can always be
  // quit (the device list keeps its own commands off while this window is open).
  setAttribute(Qt::WA_DeleteOnClose, false);

  FTree = new QTreeWidget(this);
  FTree->setHeaderHidden(true);
  FTree->setMinimumWidth(190);
  FTree->setRootIsDecorated(true);
  // The header above the pages. It is bold and 1.15 times the base font size, drawn in the
  // palette's Mid and BrightText colours. ShowPageOf sets its text to the caption and hint of the
  // chosen page.
  FPageCaption = new QLabel(this);
  FPageCaption->setObjectName(QStringLiteral("PageCaption"));
  QFont bold = FPageCaption->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.15);
  FPageCaption->setFont(bold);
  FPageCaption->setMargin(6);
  FPageCaption->setAutoFillBackground(true);
  QPalette captionPalette = FPageCaption->palette();
  captionPalette.setColor(QPalette::Window, captionPalette.color(QPalette::Mid));
  captionPalette.setColor(QPalette::WindowText, captionPalette.color(QPalette::BrightText));
  FPageCaption->setPalette(captionPalette);
  FPageStack = new QStackedWidget(this);

  auto* right = new QWidget(this);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(4);
  rightLayout->addWidget(FPageCaption);
  rightLayout->addWidget(FPageStack, 1);
  auto* splitter = new QSplitter(this);
  splitter->addWidget(FTree);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  splitter->setChildrenCollapsible(false);
  // The starting split is 210 + 690 = 900 pixels, which matches the window width set by resize at
  // the end. Children cannot collapse, so the tree never disappears.
  splitter->setSizes({210, 690});

  FBottom = new QWidget(this);
  FSend = Button(tr("Send"), FBottom);
  FSend->setMinimumWidth(100);
  auto* bottomLayout = new QHBoxLayout(FBottom);
  bottomLayout->setContentsMargins(6, 4, 6, 4);
  bottomLayout->addStretch(1);
  bottomLayout->addWidget(FSend);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 0);
  layout->setSpacing(4);
  layout->addWidget(splitter, 1);
  layout->addWidget(FBottom);
  // Must run before the next line: the status bar is added to the layout through the parent widget
  // of panel 0, which is the bar itself.
  BuildStatusBar();
  layout->addWidget(FPanels[0]->parentWidget());

  // The pages must exist before WireButtons and WireEdits, which connect to the fields the pages
  // create.
  BuildPages();
  WireButtons();
  WireEdits();
  // This lambda runs only on user or later programmatic changes. BuildTree blocks the tree's
  // signals and calls ShowPageOf itself, so building the tree does not stop automatic repetition.
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // Choosing another page ends the network's automatic repetition.
    if (FNetwork && FNetwork->AutoRepeatTimerIsProgress()) FNetwork->StopAutoTimerRepeatMode();
    ShowPageOf(item);
  });
  // Index 1 selects the first child of the root, the page added after the overview.
  BuildTree(FPages, 1);

  FWaiting = new DeviceWaitingForm(this);
  // The abort button of the waiting form cancels the network's running single-device batch; the
  // run then ends through RunEnded.
  connect(FWaiting, &DeviceWaitingForm::AbortRequested, this, [this] {
    if (FNetwork) FNetwork->CancelSingleBatch();
  });
  // Send stays off until an edit sets a mark; RefreshSendEnabled keeps it in step with
  // HasChangesToSend.
  FSend->setEnabled(false);
  resize(900, 560);
}

// Detach disconnects every network link, so no network event reaches a destroyed window.
THARTGenericPrgWForm::~THARTGenericPrgWForm() { Detach(); }

THART_Generic& THARTGenericPrgWForm::Device() { return FDescriptor.GetDeviceHARTEngine(); }

// The name used in prompts and status messages: the trimmed tag, or the short address when the tag
// is blank.
QString THARTGenericPrgWForm::InstrumentName() {
  const QString tag = Q(Device().GetTag()).trimmed();
  if (!tag.isEmpty()) return tag;
  return tr("the instrument at address %1").arg(Device().GetDeviceIdentData().GetShortAddress());
}

// Five panels, going by their use in this file. Panel 0 holds port and engine messages, panel 1
// the engine state, panel 2 the device status text, panel 3 automatic-repeat progress and panel 4
// the security level. Only panel 2 takes a stretch factor, so it takes up spare width.
void THARTGenericPrgWForm::BuildStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setSizeGripEnabled(false);
  const int widths[5] = {110, 60, 380, 210, 50};
  for (int i = 0; i < 5; ++i) {
    FPanels[i] = new QLabel(bar);
    FPanels[i]->setMinimumWidth(widths[i]);
    FPanels[i]->setAutoFillBackground(true);
    bar->addWidget(FPanels[i], i == 2 ? 1 : 0);
  }
  FPanels[1]->setAlignment(Qt::AlignCenter);
  FPanels[4]->setAlignment(Qt::AlignCenter);
}

// ---- pages and tree ----

QWidget* THARTGenericPrgWForm::AddPage(const QString& caption, const QString& hint, int tag) {
  // The page is parented to the stack and recorded in FPages. BuildTree turns that order into tree
  // items, so the first page added becomes the root.
  auto* page = new QWidget(FPageStack);
  FPageStack->addWidget(page);
  FPages.push_back(TPage{page, caption, hint, tag});
  return page;
}

// The order of the calls fixes the order of the pages in the tree. The overview comes first and so
// becomes the root, with the other four pages as its children.
void THARTGenericPrgWForm::BuildPages() {
  QWidget* overview = AddPage(tr("Device (HART Generic)"));
  auto* overviewLayout = new QVBoxLayout(overview);
  FOverview = new QGroupBox(tr("Device"), overview);
  overviewLayout->addWidget(FOverview);
  overviewLayout->addStretch(1);
  BuildOverview();
  BuildIdentificationPage();
  BuildSensorPage();
  BuildOutputPage();
  BuildCalibrationPage();
}

// names holds eight captions, and the loop indexes it by FOverviewValues.size(), so the two must
// stay the same length.
void THARTGenericPrgWForm::BuildOverview() {
  TRows rows(FOverview);
  const QString names[] = {tr("Manufacturer:"), tr("Device type:"), tr("Device ID:"), tr("Tag:"),
                           tr("HART revision:"), tr("Device revision:"), tr("Software revision:"),
                           tr("Hardware revision:")};
  for (std::size_t i = 0; i < FOverviewValues.size(); ++i) {
    FOverviewValues[i] = ReadOnlyField(FOverview);
    FOverviewValues[i]->setFixedWidth(FieldWidth(FOverviewValues[i], 28));
    rows.Add(names[i], FOverviewValues[i]);
  }
  AlignLabelColumns(FOverview);
}

// Fills the overview from the identity data. When the identity carries no manufacturer or type
// name, it looks one up by manufacturer and type code.
void THARTGenericPrgWForm::UpdateOverviewFields() {
  const THART_Generic& device = Device();
  const TDeviceIdentData& ident = device.GetDeviceIdentData();
  const std::uint16_t factory = ident.GetFactoryID(), type = ident.GetTypeID();
  // An empty name shows only the code. Otherwise the name is followed by the code in brackets, so
  // a name "X" with code 17 shows as "X (17)".
  auto named = [](std::string name, int id) {
    return name.empty() ? QString::number(id) : Q(name) + QStringLiteral(" (%1)").arg(id);
  };
  std::string factoryName = ident.GetFactoryName(), typeName = ident.GetTypeName();
  if (factoryName.empty()) factoryName = ident.GetNameLookup().GetFactoryName(factory, type);
  if (typeName.empty()) typeName = ident.GetNameLookup().GetTypeName(factory, type);
  const QString values[] = {named(factoryName, factory), named(typeName, type),
                            QString::number(ident.GetDevID()),
                            Q(ident.GetTag()),
                            QString::number(ident.GetDeviceHARTRev()),
                            QString::number(device.GetDevRevisionLevel()),
                            QString::number(device.GetDevSWRevisionLevel()),
                            QString::number(device.GetDevHWRevLevelOfElectronics())};
  for (std::size_t i = 0; i < FOverviewValues.size(); ++i) FOverviewValues[i]->setText(values[i]);
}

QWidget* THARTGenericPrgWForm::BuildIdentificationPage() {
  QWidget* page = AddPage(tr("Device Identification"));
  auto* layout = new QVBoxLayout(page);

  auto* addressing = new QGroupBox(tr("Addressing"), page);
  TRows addressRows(addressing);
  F.DeviceID = ReadOnlyField(addressing);
  F.FinalAssembly = TextField(addressing, 8, 16);
  F.FinalAssemblyRead = Button(tr("Read"), addressing);
  F.FinalAssemblyWrite = Button(tr("Write"), addressing);
  F.PollingAddress = TextField(addressing, 2, 16);
  F.PollingAddressWrite = Button(tr("Write"), addressing);
  addressRows.Add(tr("Device ID:"), F.DeviceID);
  addressRows.Add(tr("Final assembly number:"), F.FinalAssembly, {}, {F.FinalAssemblyRead, F.FinalAssemblyWrite});
  addressRows.Add(tr("Polling Address:"), F.PollingAddress, {}, {F.PollingAddressWrite});
  layout->addWidget(addressing);

  auto* tagGroup = new QGroupBox(tr("Tag, Descriptor, Date"), page);
  TRows tagRows(tagGroup);
  F.Tag = TextField(tagGroup, 8, 16);
  F.Descriptor = TextField(tagGroup, 16, 24);
  F.Date = new QDateEdit(tagGroup);
  F.Date->setCalendarPopup(true);
  F.Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  F.Date->setDateRange(QDate(1900, 1, 1), QDate(2155, 12, 31));
  F.Date->setFixedWidth(FieldWidth(F.Date, 16));
  F.TagRead = Button(tr("Read"), tagGroup);
  F.TagWrite = Button(tr("Write"), tagGroup);
  tagRows.Add(tr("Tag:"), F.Tag);
  tagRows.Add(tr("Descriptor:"), F.Descriptor);
  tagRows.Add(tr("Date:"), F.Date, {}, {F.TagRead, F.TagWrite});
  layout->addWidget(tagGroup);

  auto* messageGroup = new QGroupBox(tr("Message"), page);
  TRows messageRows(messageGroup);
  F.Message = TextField(messageGroup, 32, 36);
  F.MessageRead = Button(tr("Read"), messageGroup);
  F.MessageWrite = Button(tr("Write"), messageGroup);
  messageRows.Add(tr("Message:"), F.Message, {}, {F.MessageRead, F.MessageWrite});
  layout->addWidget(messageGroup);

  // The group is kept as a field because UpdateTagAndDateFields shows it only for HART 7
  // instruments.
  F.LongTagGroup = new QGroupBox(tr("Long Tag"), page);
  TRows longRows(F.LongTagGroup);
  F.LongTag = TextField(F.LongTagGroup, 32, 36);
  F.LongTagRead = Button(tr("Read"), F.LongTagGroup);
  F.LongTagWrite = Button(tr("Write"), F.LongTagGroup);
  longRows.Add(tr("Long Tag:"), F.LongTag, {}, {F.LongTagRead, F.LongTagWrite});
  layout->addWidget(F.LongTagGroup);
  layout->addStretch(1);
  AlignLabelColumns(page);
  return page;
}

QWidget* THARTGenericPrgWForm::BuildSensorPage() {
  QWidget* page = AddPage(tr("Sensor Info"));
  auto* layout = new QVBoxLayout(page);
  auto* group = new QGroupBox(tr("PV sensor information"), page);
  TRows rows(group);
  F.SensorSerial = ReadOnlyField(group);
  F.SensorUnit = ReadOnlyField(group);
  F.SensorUpper = ReadOnlyField(group);
  F.SensorLower = ReadOnlyField(group);
  F.SensorMinSpan = ReadOnlyField(group);
  F.SensorRead = Button(tr("Read"), group);
  rows.Add(tr("Sensor Serial Number:"), F.SensorSerial);
  rows.Add(tr("Sensor Limits / Min. Span Units:"), F.SensorUnit);
  rows.Add(tr("Upper sensor limit:"), F.SensorUpper);
  rows.Add(tr("Lower sensor limit:"), F.SensorLower);
  rows.Add(tr("Minimum Span:"), F.SensorMinSpan, {}, {F.SensorRead});
  layout->addWidget(group);
  layout->addStretch(1);
  AlignLabelColumns(page);
  return page;
}

QWidget* THARTGenericPrgWForm::BuildOutputPage() {
  QWidget* page = AddPage(tr("Output and PV"));
  auto* layout = new QVBoxLayout(page);

  auto* range = new QGroupBox(tr("Range"), page);
  TRows rangeRows(range);
  F.UpperRange = TextField(range, 16);
  F.LowerRange = TextField(range, 16);
  F.UpperRangeUnit = new QLabel(range);
  F.LowerRangeUnit = new QLabel(range);
  // Reserves about four characters of width so the unit labels do not shift the buttons when the
  // unit text changes.
  for (QLabel* unit : {F.UpperRangeUnit, F.LowerRangeUnit}) unit->setMinimumWidth(FieldWidth(unit, 4));
  F.RangeWrite = Button(tr("Write"), range);
  F.SetSpan = Button(tr("Set span"), range);
  F.SetZero = Button(tr("Set zero"), range);
  rangeRows.Add(tr("Upper range value:"), F.UpperRange, {}, {F.RangeWrite, F.SetSpan});
  rangeRows.AddUnitLabel(F.UpperRangeUnit);
  rangeRows.Add(tr("Lower range value:"), F.LowerRange, {}, {F.SetZero});
  rangeRows.AddUnitLabel(F.LowerRangeUnit);
  layout->addWidget(range);

  auto* info = new QGroupBox(tr("Output info"), page);
  TRows infoRows(info);
  F.AlarmSelect = ReadOnlyField(info);
  F.TransferFunction = ReadOnlyField(info);
  F.PVUnit = ReadOnlyField(info);
  F.WriteProtect = ReadOnlyField(info);
  F.PrivateLabel = ReadOnlyField(info);
  F.OutputRead = Button(tr("Read"), info);
  infoRows.Add(tr("Alarm select code:"), F.AlarmSelect);
  infoRows.Add(tr("Transfer function code:"), F.TransferFunction);
  infoRows.Add(tr("PV range Unit:"), F.PVUnit);
  infoRows.Add(tr("Write protect code:"), F.WriteProtect);
  infoRows.Add(tr("Private label code:"), F.PrivateLabel, {}, {F.OutputRead});
  layout->addWidget(info);

  auto* damping = new QGroupBox(tr("Damping"), page);
  TRows dampingRows(damping);
  F.Damping = TextField(damping, 12, 16);
  F.DampingWrite = Button(tr("Write"), damping);
  dampingRows.Add(tr("Damping time:"), F.Damping, tr("sec"), {F.DampingWrite});
  layout->addWidget(damping);
  layout->addStretch(1);
  AlignLabelColumns(page);
  return page;
}

QWidget* THARTGenericPrgWForm::BuildCalibrationPage() {
  QWidget* page = AddPage(tr("Calibration"));
  auto* layout = new QVBoxLayout(page);
  auto* group = new QGroupBox(tr("Trim DAC"), page);
  TRows rows(group);
  F.FixCurrent = TextField(group, 10, 16);
  F.TrimZero = TextField(group, 10, 16);
  F.TrimSpan = TextField(group, 10, 16);
  F.FixCurrentWrite = Button(tr("Write"), group);
  F.FixCurrentClear = Button(tr("Clear"), group);
  F.TrimZeroWrite = Button(tr("Write"), group);
  F.TrimSpanWrite = Button(tr("Write"), group);
  const QString mA = tr("mA");
  rows.Add(tr("Fix output current:"), F.FixCurrent, mA, {F.FixCurrentWrite, F.FixCurrentClear});
  rows.Add(tr("Zero:"), F.TrimZero, mA, {F.TrimZeroWrite});
  rows.Add(tr("Span:"), F.TrimSpan, mA, {F.TrimSpanWrite});
  // The note is added to the form through TRows; FixCurrent and ReleaseLoopCurrentThenClose carry
  // out the release it mentions.
  auto* note = new QLabel(tr("Trimming needs a fixed output current. A fixed loop current is released when the window "
                             "closes."),
                          group);
  note->setWordWrap(true);
  rows.AddNote(note);
  layout->addWidget(group);
  layout->addStretch(1);
  AlignLabelColumns(page);
  return page;
}

// Signals are blocked, so clearing and reselecting items does not run the currentItemChanged
// handler; the chosen page is shown directly at the end. Pages with a negative tag or the caption
// "ProfileMode" get no item. The first kept page becomes the root and every later one its child.
// Each item stores its page pointer, its hint, and a running number among the shown pages that is
// passed to TreeNodeSelected.
void THARTGenericPrgWForm::BuildTree(const std::vector<TPage>& pages, int selectIndex) {
  const QSignalBlocker block(FTree);
  FTree->clear();
  QTreeWidgetItem* root = nullptr;
  int number = 0;
  for (const TPage& page : pages) {
    if (page.Tag < 0 || page.Caption == QLatin1String("ProfileMode")) continue;
    auto* item = root ? new QTreeWidgetItem(root) : new QTreeWidgetItem(FTree);
    item->setText(0, page.Caption);
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(page.Widget)));
    item->setData(0, Qt::UserRole + 1, page.Hint);
    item->setData(0, Qt::UserRole + 2, number++);
    // A page disabled within the stack is drawn in the disabled text colour, as SetPageEnabled
    // does later.
    if (!page.Widget->isEnabledTo(FPageStack)) item->setForeground(0, palette().color(QPalette::Disabled, QPalette::Text));
    if (!root) root = item;
  }
  FTree->expandAll();
  SelectPage(selectIndex);
  ShowPageOf(FTree->currentItem());
}

// Finds every item by the page pointer stored in Qt::UserRole and recolours it, so the tree stays
// in step with the page's enabled state.
void THARTGenericPrgWForm::SetPageEnabled(QWidget* page, bool on) {
  page->setEnabled(on);
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).value<void*>() == page)
      (*it)->setForeground(0, palette().color(on ? QPalette::Active : QPalette::Disabled, QPalette::Text));
}

// Needs at least one page in FPages. It updates the stored caption so a rebuilt tree keeps it, and
// it refreshes the header.
void THARTGenericPrgWForm::SetRootCaption(const QString& caption) {
  FPages.front().Caption = caption;
  if (QTreeWidgetItem* root = FTree->topLevelItem(0)) root->setText(0, caption);
  ShowPageOf(FTree->currentItem());
}

// Index 0 or below selects the root, and index n selects the root's child n-1. An index beyond the
// children makes child() return null, which falls back to the root. For example, with four
// children, index 7 selects the root.
void THARTGenericPrgWForm::SelectPage(int index) {
  QTreeWidgetItem* root = FTree->topLevelItem(0);
  if (!root) return;
  QTreeWidgetItem* item = index <= 0 ? root : root->child(index - 1);
  FTree->setCurrentItem(item ? item : root);
}

// A null item is ignored. The root keeps its own page only when FRootElemTabSheetOn is set;
// otherwise its first child's page and caption are shown. The header reads "caption - hint", or
// just the caption when the hint is empty.
void THARTGenericPrgWForm::ShowPageOf(QTreeWidgetItem* item) {
  if (!item) return;
  // The root shows the first child unless it has a page of its own.
  if (!item->parent() && !FRootElemTabSheetOn && item->childCount() > 0) item = item->child(0);
  if (auto* page = static_cast<QWidget*>(item->data(0, Qt::UserRole).value<void*>())) RaisePage(page);
  const QString hint = item->data(0, Qt::UserRole + 1).toString();
  FPageCaption->setText(hint.isEmpty() ? item->text(0) : item->text(0) + QStringLiteral(" - ") + hint);
  TreeNodeSelected(item->data(0, Qt::UserRole + 2).toInt());
}

// Walks from the page up to this window and makes each level the current widget of the stack that
// holds it, so a page nested inside stacks also comes to the front.
void THARTGenericPrgWForm::RaisePage(QWidget* page) {
  for (QWidget* w = page; w && w != this; w = w->parentWidget())
    if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget())) stack->setCurrentWidget(w);
}

// ---- wiring ----

void THARTGenericPrgWForm::WireButtons() {
  // The preparer runs at click time inside SendCommand, so it sees the instrument's state at that
  // moment.
  auto send = [this](QPushButton* button, std::function<bool(THART_Generic&)> prepare) {
    connect(button, &QPushButton::clicked, this, [this, prepare] { SendCommand(prepare); });
  };
  send(F.FinalAssemblyRead, [](THART_Generic& d) { return d.RdFinallAssNum(); });
  send(F.TagRead, [](THART_Generic& d) { return d.RdTagDescDate(); });
  send(F.MessageRead, [](THART_Generic& d) { return d.RdMessage(); });
  // On an instrument that is not HART 7 the preparer returns false, so the click sends nothing.
  send(F.LongTagRead, [](THART_Generic& d) { return d.IsHART7Device() && d.ReadLongTag(); });
  send(F.SensorRead, [](THART_Generic& d) { return d.RdPVSensorInfo(); });
  send(F.OutputRead, [](THART_Generic& d) { return d.RdPVOutputInfo(); });
  send(F.SetSpan, [](THART_Generic& d) { return d.SetupUpperRangeValue(); });
  send(F.SetZero, [](THART_Generic& d) { return d.SetupLowerRangeValue(); });
  connect(F.FinalAssemblyWrite, &QPushButton::clicked, this, &THARTGenericPrgWForm::WriteFinalAssembly);
  connect(F.PollingAddressWrite, &QPushButton::clicked, this, &THARTGenericPrgWForm::WritePollingAddress);
  connect(F.TagWrite, &QPushButton::clicked, this, &THARTGenericPrgWForm::WriteTagDescDate);
  connect(F.MessageWrite, &QPushButton::clicked, this, &THARTGenericPrgWForm::WriteMessage);
  connect(F.LongTagWrite, &QPushButton::clicked, this, &THARTGenericPrgWForm::WriteLongTag);
  connect(F.RangeWrite, &QPushButton::clicked, this, &THARTGenericPrgWForm::WriteRange);
  connect(F.DampingWrite, &QPushButton::clicked, this, &THARTGenericPrgWForm::WriteDamping);
  connect(F.FixCurrentWrite, &QPushButton::clicked, this, [this] { FixCurrent(false); });
  connect(F.FixCurrentClear, &QPushButton::clicked, this, [this] { FixCurrent(true); });
  connect(F.TrimZeroWrite, &QPushButton::clicked, this, [this] { TrimDac(true); });
  connect(F.TrimSpanWrite, &QPushButton::clicked, this, [this] { TrimDac(false); });
  connect(FSend, &QPushButton::clicked, this, &THARTGenericPrgWForm::Send);
}

// textEdited fires only for user typing, not for setText, so refilling the fields sets no mark.
// Both tag fields share cm_Tag.
void THARTGenericPrgWForm::WireEdits() {
  auto mark = [this](QLineEdit* field, TChangeMark m) {
    connect(field, &QLineEdit::textEdited, this, [this, m] { SetMark(m); });
  };
  mark(F.PollingAddress, cm_PollingAddress);
  mark(F.FinalAssembly, cm_FinalAssembly);
  mark(F.Tag, cm_Tag);
  mark(F.LongTag, cm_Tag);
  mark(F.Descriptor, cm_Descriptor);
  mark(F.Message, cm_Message);
  // dateChanged also fires on setDate. UpdateTagAndDateFields clears cm_Date after filling, and
  // SetMark ignores marks while FDevSettingsChangedDisabled is set.
  connect(F.Date, &QDateEdit::dateChanged, this, [this] { SetMark(cm_Date); });
}

// Connects at most once. It does nothing offline or without a network. Every connection is
// collected in FLinks so Detach can drop them together, and the instrument's batch list is emptied
// so no earlier batch is sent by mistake.
void THARTGenericPrgWForm::Attach() {
  if (FHARTNetworkConnected || FOffLineModeAktiv || !FNetwork) return;
  FHARTNetworkConnected = true;
  if (TComEngine* engine = FNetwork->ComEngine()) {
    // Engine events update panel 1 with the state and panel 0 with messages. An already-open port
    // is reported at once, because no message will come for it.
    FLinks += engine->OnStateChanged.Connect([this](TComEngine*, const std::string& s) { ShowEngineState(FPanels[1], s); });
    FLinks += engine->OnMessage.Connect([this](TComEngine*, const std::string& m) { FPanels[0]->setText(Q(m)); });
    if (engine->Connected()) FPanels[0]->setText(Q(engine->Port() + " Opened."));
  }
  THARTNetwork& net = *FNetwork;
  FLinks += net.OnOneDeviceCMDStart.Connect(
      [this](THARTNetwork&, int, int count, TSystemStatus status) { RunStarted(count, status); });
  FLinks += net.OnOneDeviceCMDProgress.Connect(
      [this](THARTNetwork&, bool, const std::string&, int command, int step, int, int) {
        // Progress shows the name of the command being sent instead of its number.
        RunProgress(Device().GetCommandNameStr(static_cast<std::uint16_t>(command)), step);
      });
  FLinks += net.OnOneDeviceCMDCancel.Connect(
      [this](THARTNetwork& n, int, bool& enabledCancel, int, int) { RunCancelAsked(n, enabledCancel); });
  // A normal end and a cancelled end both go to RunEnded. A cancel always counts as an end with
  // error.
  FLinks += net.OnOneDeviceCMDEnd.Connect([this](THARTNetwork&, bool withError) { RunEnded(withError, false); });
  FLinks += net.OnOndeDeviceCMDEndCancel.Connect([this](THARTNetwork&, int, int, int) { RunEnded(true, true); });
  FLinks += net.OnOneDeviceCMDError.Connect(
      [this](THARTNetwork& n, const std::string& text, TRetryErrorMode& mode, int) { RunError(n, text, mode); });
  FLinks += net.OnDeviceChangedPrgCalWF.Connect(
      [this](THARTNetwork&, int index, TRetryErrorMode&, TSystemStatus) { AnswerAccepted(index); });
  // Only errors for this window's instrument are shown; the answer display is told the exchange
  // failed.
  FLinks += net.OnDeviceErrorPrgCalWF.Connect([this](THARTNetwork&, int index, TRetryErrorMode&, TSystemStatus) {
    if (index == FDeviceSAddressIndex) DeviceAnswer(Device(), false);
  });
  FLinks += net.OnRepeatTimerProgress.Connect(
      [this](THARTNetwork&, std::uint32_t remaining, int state) { RepeatProgress(remaining, state); });
  Device().ClearBatchList();
}

// Automatic repetition is stopped only when this window was attached, so a detached window leaves
// another window's repetition running. Detached is the class's own hook.
void THARTGenericPrgWForm::Detach() {
  if (FNetwork && FHARTNetworkConnected && FNetwork->AutoRepeatTimerIsProgress()) FNetwork->StopAutoTimerRepeatMode();
  FLinks.DisconnectAll();
  FHARTNetworkConnected = false;
  Detached();
}

// ---- showing and the refreshers ----

void THARTGenericPrgWForm::ShowDeviceProgWindow() {
  // The fields are filled before the marks are cleared, so any mark set while filling is dropped
  // and Send starts off. Send is hidden in offline mode, where Attach also does nothing.
  UpdateDeviceAllFields();
  FChangedDevSettingsArray.fill(false);
  FIsChangeWhicheverDevSettings = false;
  RefreshSendEnabled();
  FSend->setVisible(!FOffLineModeAktiv);
  Attach();
  if (isMinimized())
    showNormal();
  else
    show();
  raise();
  activateWindow();
  WindowShown();
}

// Refreshes only the named field group; a group without a case here leaves the window unchanged.
void THARTGenericPrgWForm::UpdateProgFields(TProgWinFields group) {
  switch (group) {
    case pwf_Message: UpdateMessageFields(); break;
    case pwf_TagAndDate: UpdateTagAndDateFields(); break;
    case pwf_SensorInfo: UpdateSensorInfoFields(); break;
    case pwf_OutputAndPV: UpdateOutputAndPVFields(); break;
    case pwf_FixedCurrent: UpdateCalibrationFields(); break;
  }
}

// Every group in turn, starting with the status panel. The addressing and tag refreshes also
// rewrite the overview.
void THARTGenericPrgWForm::UpdateDeviceAllFields() {
  UpdateDeviceStatusPanelFromHART_ErrANDStat();
  UpdateAddressingFields();
  UpdateTagAndDateFields();
  UpdateMessageFields();
  UpdateSensorInfoFields();
  UpdateOutputAndPVFields();
  UpdateCalibrationFields();
}

// The text is kept in FDeviceStatusPanelStr as well as shown in panel 2.
void THARTGenericPrgWForm::UpdateDeviceStatusPanelFromHART_ErrANDStat() {
  FDeviceStatusPanelStr = Q(Device().GetHARTErrorStr());
  FPanels[2]->setText(FDeviceStatusPanelStr);
}

void THARTGenericPrgWForm::UpdateAddressingFields() {
  SetFilling(true);
  const TDeviceIdentData& ident = Device().GetDeviceIdentData();
  F.PollingAddress->setText(QString::number(ident.GetShortAddress()));
  // The tooltip gives the allowed range that WritePollingAddress and SendMarked enforce through
  // ReadNumber.
  F.PollingAddress->setToolTip(tr("0 to %1").arg(ident.GetMaxPossibleDevShortAddress()));
  F.DeviceID->setText(QString::number(ident.GetDevID()));
  F.FinalAssembly->setText(QString::number(ident.GetFinalAssemblyNumber()));
  SetFilling(false);
  UpdateOverviewFields();
}

void THARTGenericPrgWForm::UpdateTagAndDateFields() {
  SetFilling(true);
  const TDeviceIdentData& ident = Device().GetDeviceIdentData();
  F.Tag->setText(Q(ident.GetTag()));
  F.Descriptor->setText(Q(ident.GetDescriptor()));
  const TDateTimeParts& d = ident.GetDate();
  // A stored date that QDate rejects, such as month 0, leaves the date edit showing its previous
  // value.
  const QDate date(d.Year, d.Month, d.Day);
  if (date.isValid()) F.Date->setDate(date);
  F.LongTag->setText(Q(ident.GetLongTag()));
  F.LongTagGroup->setVisible(Device().IsHART7Device());
  SetFilling(false);
  UpdateOverviewFields();
  // After a fresh read the shown values match the instrument, so their marks are dropped. The long
  // tag has no mark of its own and shares cm_Tag.
  ClearMarks({cm_Tag, cm_Descriptor, cm_Date});
}

void THARTGenericPrgWForm::UpdateMessageFields() {
  SetFilling(true);
  F.Message->setText(Q(Device().GetMessage()));
  SetFilling(false);
  ClearMarks({cm_Message});
}

// These fields are read-only and have no marks, so no SetFilling bracket is needed.
void THARTGenericPrgWForm::UpdateSensorInfoFields() {
  const TPASCAL_RdPVSensorInfo& info = Device().GetSensorInfo();
  F.SensorSerial->setText(QString::number(info.SerNum));
  F.SensorUnit->setText(Q(info.UnitLimitSpan));
  F.SensorUpper->setText(FloatText(info.UpperSensorLimit));
  F.SensorLower->setText(FloatText(info.LowerSensorLimit));
  F.SensorMinSpan->setText(FloatText(info.Minimumspan));
}

void THARTGenericPrgWForm::UpdateOutputAndPVFields() {
  SetFilling(true);
  const TPASCAL_RdPVOutputInfo& info = Device().GetOutputInfo();
  F.AlarmSelect->setText(QString::number(info.AlarmSelectCode));
  F.TransferFunction->setText(QString::number(info.TransferFuntionCode));
  F.PVUnit->setText(Q(info.PVrangeUnit));
  // The unit labels beside both range fields repeat the PV range unit from the last output read.
  F.UpperRangeUnit->setText(Q(info.PVrangeUnit));
  F.LowerRangeUnit->setText(Q(info.PVrangeUnit));
  F.UpperRange->setText(FixedText(info.UpperRangeValue, 3));
  F.LowerRange->setText(FixedText(info.LowerRangeValue, 3));
  F.Damping->setText(FixedText(info.Damping, 3));
  F.WriteProtect->setText(QString::number(info.WriteProtectCode));
  F.PrivateLabel->setText(QString::number(info.PrivateLabelCode));
  SetFilling(false);
}

void THARTGenericPrgWForm::UpdateCalibrationFields() {
  SetFilling(true);
  F.FixCurrent->setText(FixedText(Device().GetFixedCurrentValue(), 3));
  // The trim fields are reset to 0.000 on every refresh rather than read from the instrument.
  F.TrimZero->setText(FixedText(0.0, 3));
  F.TrimSpan->setText(FixedText(0.0, 3));
  SetFilling(false);
}

// ---- marks ----

void THARTGenericPrgWForm::SetMark(TChangeMark mark) {
  // Marks are ignored while FDevSettingsChangedDisabled is set. Otherwise the mark and the summary
  // flag are set and Send is re-enabled.
  if (FDevSettingsChangedDisabled) return;
  FChangedDevSettingsArray[mark] = true;
  FIsChangeWhicheverDevSettings = true;
  RefreshSendEnabled();
}

// The summary flag is recomputed from every mark, not only the cleared ones. For example, clearing
// cm_Message while cm_Tag is still set leaves it true.
void THARTGenericPrgWForm::ClearMarks(std::initializer_list<TChangeMark> marks) {
  for (TChangeMark m : marks) FChangedDevSettingsArray[m] = false;
  bool any = false;
  for (bool m : FChangedDevSettingsArray) any = any || m;
  if (!any) FIsChangeWhicheverDevSettings = false;
  RefreshSendEnabled();
}

void THARTGenericPrgWForm::ClearAllMarks() {
  FChangedDevSettingsArray.fill(false);
  FIsChangeWhicheverDevSettings = false;
  RefreshSendEnabled();
}

void THARTGenericPrgWForm::RefreshSendEnabled() { FSend->setEnabled(HasChangesToSend()); }

// ---- state ----

void THARTGenericPrgWForm::SetUserSecurityLevel(std::uint8_t level) {
  // The palette is copied from panel 0, so level usl_None gets panel 0's ordinary colours and any
  // higher level shows black on yellow. SecurityLevelChanged is the class's own hook.
  FUserSecurityLevel = level;
  QLabel* panel = FPanels[4];
  panel->setText(TUserSecurityLevels::PanelText(level));
  QPalette palette = FPanels[0]->palette();
  if (level > usl_None) {
    palette.setColor(QPalette::Window, Qt::yellow);
    palette.setColor(QPalette::WindowText, Qt::black);
  }
  panel->setPalette(palette);
  SecurityLevelChanged(level);
}

void THARTGenericPrgWForm::SetRootElemTabSheetOn(bool on) {
  FRootElemTabSheetOn = on;
  // Re-shows the current item, because this flag decides whether the root shows its own page or
  // its first child's.
  ShowPageOf(FTree->currentItem());
}

// During a run, the tree, the pages and the Send row are disabled, while the status bar stays
// live. The window is reactivated when the run ends.
void THARTGenericPrgWForm::SetAblakTiltva(bool on) {
  FAblakTiltva = on;
  for (QWidget* w : {static_cast<QWidget*>(FTree), static_cast<QWidget*>(FPageStack), FBottom}) w->setEnabled(!on);
  if (!on) activateWindow();
}

void THARTGenericPrgWForm::Tell(PromptKind kind, const QString& text) {
  PromptService::Instance().Tell(kind, text, this);
}

// ---- commands ----

bool THARTGenericPrgWForm::SendCommand(const std::function<bool(THART_Generic&)>& prepare) {
  // Refused with no network, offline, or while a run is going on. The preparer builds the request
  // inside the instrument object. True means only that SendOneCmd was called, not that the
  // instrument answered; callers such as FixCurrent and ReleaseLoopCurrentThenClose rely on this.
  if (!FNetwork || FOffLineModeAktiv || FAblakTiltva) return false;
  if (!prepare(Device())) return false;  // refused by the preparer: nothing is sent
  FNetwork->SendOneCmd(FDeviceSAddressIndex);
  return true;
}

// A decimal comma is accepted: " 4,5 " reads as 4.5. NaN, infinity and values outside min..max are
// refused with a warning that quotes the field's original text, and focus goes back to the field.
bool THARTGenericPrgWForm::ReadNumber(QLineEdit* field, const QString& name, double min, double max, double& value) {
  QString text = field->text().trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  value = text.toDouble(&ok);
  if (ok && std::isfinite(value) && value >= min && value <= max) return true;
  Tell(PromptKind::Warning, tr("The value \"%1\" of \"%2\" is not valid!\r\nEnter a number from %3 to %4.")
                                .arg(field->text(), name, QString::number(min, 'g', 10), QString::number(max, 'g', 10)));
  field->setFocus();
  return false;
}

void THARTGenericPrgWForm::CheckAddressThen(int address, std::function<void()> go) {
  // When the address is free, or there is no network, the continuation runs at once. Otherwise
  // only a Yes answer runs it, and only while the window still exists, which the QPointer checks;
  // No and Cancel both drop the write.
  if (!FNetwork || !FNetwork->DevicePollingAddressIsUsed(static_cast<std::uint8_t>(address), FDeviceSAddressIndex)) {
    go();
    return;
  }
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Warning,
                    tr("The polling address %1 is already used by another device on this network!\r\nKeep the new "
                       "address (Yes), change it (No) or cancel?")
                        .arg(address),
                    pb_Yes | pb_No | pb_Cancel, this},
      [self = QPointer<THARTGenericPrgWForm>(this), go](int answer) {
        if (self && answer == pb_Yes) go();
      });
}

void THARTGenericPrgWForm::WritePollingAddress() {
  double address = 0;
  const int max = Device().GetDeviceIdentData().GetMaxPossibleDevShortAddress();
  // A fractional value such as 3.5 passes ReadNumber but fails the floor test, so nothing is
  // stored or sent.
  if (!ReadNumber(F.PollingAddress, tr("Polling Address:"), 0, max, address) || address != std::floor(address)) return;
  CheckAddressThen(static_cast<int>(address), [this, address] {
    // The new address is stored in the identity data only after the clash check, just before the
    // write request is prepared.
    Device().GetDeviceIdentData().SetShortAddress(static_cast<std::uint8_t>(address));
    SendCommand([](THART_Generic& d) { return d.WrPollAddr(); });
  });
}

void THARTGenericPrgWForm::WriteFinalAssembly() {
  // A value that fails to parse stops the write before any request is prepared.
  if (!StoreIdentification(false, false)) return;
  SendCommand([](THART_Generic& d) { return d.WrFinallAssNum(); });
}

void THARTGenericPrgWForm::WriteTagDescDate() {
  if (!StoreIdentification(true, false)) return;
  SendCommand([](THART_Generic& d) { return d.WrTagDescDate(); });
}

void THARTGenericPrgWForm::WriteMessage() {
  Device().SetMessage(F.Message->text().toStdString());
  SendCommand([](THART_Generic& d) { return d.WrMessage(); });
}

void THARTGenericPrgWForm::WriteLongTag() {
  if (!Device().IsHART7Device()) return;
  Device().GetDeviceIdentData().SetLongTag(F.LongTag->text().toStdString());
  SendCommand([](THART_Generic& d) { return d.WriteLongTag(); });
}

// Stores the final assembly number (tagGroup false) or tag, descriptor, date and long tag.
bool THARTGenericPrgWForm::StoreIdentification(bool tagGroup, bool message) {
  if (!tagGroup && !message) {
    double number = 0;
    if (!ReadNumber(F.FinalAssembly, tr("Final assembly number:"), 0, kMaxFinalAssemblyNumber, number) ||
        number != std::floor(number))
      return false;
    Device().SetFinalAssNumber(static_cast<std::uint32_t>(number));
    return true;
  }
  if (tagGroup) {
    Device().SetTag(F.Tag->text().toStdString());
    Device().SetDescriptor(F.Descriptor->text().toStdString());
    const QDate date = F.Date->date();
    if (date.isValid()) {
      TDateTimeParts parts;
      parts.Year = date.year();
      parts.Month = date.month();
      parts.Day = date.day();
      Device().SetDate(parts);
    }
    Device().GetDeviceIdentData().SetLongTag(F.LongTag->text().toStdString());
  }
  if (message) Device().SetMessage(F.Message->text().toStdString());
  return true;
}

void THARTGenericPrgWForm::WriteRange() {
  double upper = 0, lower = 0;
  // Range values are sent as float, so the accepted range stops at the float limit of about 3.4e38
  // and the cast cannot overflow.
  const double limit = 3.4e38;  // single precision
  if (!ReadNumber(F.UpperRange, tr("Upper range value:"), -limit, limit, upper)) return;
  if (!ReadNumber(F.LowerRange, tr("Lower range value:"), -limit, limit, lower)) return;
  THART_RdWrPVRangeValue range;
  // The range is written in the unit code from the last output read, not a unit the user chooses.
  range.RangeUnitCode = Device().GetOutputInfo().PVrangeUnitCode;
  range.Upper = static_cast<float>(upper);
  range.Lower = static_cast<float>(lower);
  Device().SetPVRangeValue(range);
  SendCommand([](THART_Generic& d) { return d.WrPVRangeValue(); });
}

void THARTGenericPrgWForm::WriteDamping() {
  double damping = 0;
  if (!ReadNumber(F.Damping, tr("Damping time:"), 0, 3.4e38, damping)) return;
  Device().SetDamping(static_cast<float>(damping));
  SendCommand([](THART_Generic& d) { return d.WrDampingvalue(); });
}

// Clear sends 0 mA through the same request. FLoopCurrentFixed is set only when a non-zero current
// was handed to the network. It goes false again when a command 40 answer reports fixed-current
// mode off, or when a release run ends.
void THARTGenericPrgWForm::FixCurrent(bool clear) {
  double current = 0;
  if (!clear && !ReadNumber(F.FixCurrent, tr("Fix output current:"), 0, kMaxLoopCurrent, current)) return;
  const float mA = static_cast<float>(current);
  // From the moment the request may reach the instrument its loop current may be fixed.
  if (SendCommand([mA](THART_Generic& d) { return d.EnterExitFixCurrentMode(mA); }) && mA != 0.0f)
    FLoopCurrentFixed = true;
}

void THARTGenericPrgWForm::TrimDac(bool zero) {
  double measured = 0;
  QLineEdit* field = zero ? F.TrimZero : F.TrimSpan;
  // The measured current is limited to 0..kMaxLoopCurrent, the same limit as the fixed current.
  if (!ReadNumber(field, zero ? tr("Zero:") : tr("Span:"), 0, kMaxLoopCurrent, measured)) return;
  const float mA = static_cast<float>(measured);
  if (zero)
    SendCommand([mA](THART_Generic& d) { return d.TrimDACZero(mA); });
  else
    SendCommand([mA](THART_Generic& d) { return d.TrimDACGain(mA); });
}

// ---- Send ----

void THARTGenericPrgWForm::Send() {
  // Does nothing without marks, without a network, or during a run. CheckBeforeSend is the class's
  // own check. Settings go out only after the user confirms, and only if the window still exists.
  if (!HasChangesToSend() || !FNetwork || FAblakTiltva) return;
  if (!CheckBeforeSend()) return;
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Warning,
                    tr("Are you sure upload new settings (parameters) into the device?\r\nSettings will be overwritten!"),
                    pb_Yes | pb_No, this},
      [self = QPointer<THARTGenericPrgWForm>(this)](int answer) {
        if (self && answer == pb_Yes) self->SendMarked();
      });
}

// The values that can fail, the polling address and the final assembly number, are checked before
// anything is prepared or asked. build runs at once, or only after the address-clash check when
// the address is marked.
void THARTGenericPrgWForm::SendMarked() {
  THART_Generic& device = Device();
  const auto& marks = FChangedDevSettingsArray;
  // The values are checked before anything is put on the line.
  double address = 0;
  if (marks[cm_PollingAddress] &&
      (!ReadNumber(F.PollingAddress, tr("Polling Address:"), 0, device.GetDeviceIdentData().GetMaxPossibleDevShortAddress(),
                   address) ||
       address != std::floor(address)))
    return;
  if (marks[cm_FinalAssembly] && !StoreIdentification(false, false)) return;
  // The address is captured by value, because build may run later from the prompt's answer. The
  // marks are read again when it runs, and FSentIdentification keeps a copy of them so WrittenBy
  // can count what a command 18 answer confirms.
  auto build = [this, address] {
    THART_Generic& d = Device();
    const auto& m = FChangedDevSettingsArray;
    FSentIdentification = m;
    d.ClearBatchList();
    if (m[cm_PollingAddress]) {
      d.GetDeviceIdentData().SetShortAddress(static_cast<std::uint8_t>(address));
      d.PrepareWrSAddressBatch();
    }
    if (m[cm_FinalAssembly]) d.AddBatchTo_WrFinnalAssNBatch();
    if (m[cm_Tag] || m[cm_Descriptor] || m[cm_Date]) {
      StoreIdentification(true, false);
      d.AddBatchTo_WrTagDescDateBatch();
      d.AddBatchTo_IfNeedWrLongTagBatch();
    }
    if (m[cm_Message]) {
      StoreIdentification(false, true);
      d.AddBatchTo_WrMessageBatch();
    }
    // ExtendSendBatch is the class's own hook and reports whether to go on. Refusing, or losing
    // the network, ends any pending close-after-run with a refused quit.
    ExtendSendBatch([self = QPointer<THARTGenericPrgWForm>(this)](bool go) {
      if (!self || !go || !self->FNetwork) {
        if (self && std::exchange(self->FCloseAfterRun, false)) self->QuitAnswer(false);
        return;
      }
      // A busy network refuses the batch; the marks stay set, so Send can be pressed again.
      if (!self->FNetwork->StartSingleBatchCommandList(self->FDeviceSAddressIndex, sys_stat_SendSettings))
        self->Tell(PromptKind::Warning, tr("The settings could not be sent: the network is busy.\r\nWait until the "
                                           "running process ends and press \"Send\" again."));
    });
  };
  if (marks[cm_PollingAddress])
    CheckAddressThen(static_cast<int>(address), build);
  else
    build();
}

// ---- network events ----

void THARTGenericPrgWForm::RunStarted(int count, TSystemStatus status) {
  // The title depends on the run's status; any status not listed gets an empty title. FRunStatus
  // is kept for RunEnded, and the window stays disabled until the run ends.
  QString title;
  if (status == sys_stat_GetDevSTATUS) title = tr("The device status query...");
  if (status == sys_stat_GETParams || status == sys_stat_ReadSettings) title = tr("Device parameters, settings reading...");
  if (status == sys_stat_SendParams || status == sys_stat_SendSettings) title = tr("Uploading the device settings...");
  FRunStatus = status;
  SetAblakTiltva(true);
  FWaiting->Start(windowTitle(), title, QString(), count, true);
}

void THARTGenericPrgWForm::RunProgress(const std::string& command, int step) {
  // The waiting form appears at the first progress event and only while this window is visible. It
  // is given step + 1, so step 0 shows as 1.
  if (!FWaiting->isVisible() && isVisible()) FWaiting->show();
  FWaiting->Update(Q(command), step + 1);
}

void THARTGenericPrgWForm::RunCancelAsked(THARTNetwork& net, bool& enabledCancel) {
  (void)enabledCancel;
  if (FStopThenClose) return;  // asked already: the run ends now
  // DecideLater holds the network's cancel decision open until the user answers; DecideCancel then
  // passes Yes or No back.
  net.DecideLater();
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Confirmation, tr("Are you sure abort the current process?"), pb_Yes | pb_No, this},
      [self = QPointer<THARTGenericPrgWForm>(this)](int answer) {
        if (self && self->FNetwork) self->FNetwork->DecideCancel(answer == pb_Yes);
      });
}

void THARTGenericPrgWForm::RunError(THARTNetwork& net, const std::string& text, TRetryErrorMode& mode) {
  // While releasing the loop current on close, every error ends the run without a question, and
  // RunEnded then warns.
  if (FReleaseRunning) {
    mode = rt_errMode_End;  // the close goes on and tells what happened
    return;
  }
  // Errors in these two modes end the run: the user is only told. A write-protect error gets its
  // own text, and the port-lost text is not shown.
  if (mode == rt_errMode_immediately_end_process || mode == rt_errMode_EndError) {
    if (text.find("INWRITE PROTECT!") != std::string::npos)
      Tell(PromptKind::Error, tr("The device is password protected!\r\nThe entered password is wrong, enter the correct "
                                 "password and try again!"));
    else if (text != THARTNetwork::kPortLostText)
      Tell(PromptKind::Error, tr("Error: ") + Q(text));
    return;
  }
  net.DecideLater();
  // Ignore, which moves on to the next item, is offered only in rt_errMode_Next. Retry maps to
  // rt_errMode_Retry, Ignore to rt_errMode_Next, and any other answer to rt_errMode_End.
  const bool mayIgnore = mode == rt_errMode_Next;
  QString question = tr("Error: ") + Q(text);
  if (mayIgnore) question += QStringLiteral("\r\n") + tr("Retry, Cancel, or jump to the next item (Ignore)?");
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Error, question, mayIgnore ? pb_Retry | pb_Cancel | pb_Ignore : pb_Retry | pb_Cancel, this},
      [self = QPointer<THARTGenericPrgWForm>(this)](int answer) {
        if (!self || !self->FNetwork) return;
        self->FNetwork->Decide(answer == pb_Retry ? rt_errMode_Retry : answer == pb_Ignore ? rt_errMode_Next : rt_errMode_End);
      });
}

// Only answers from this window's instrument count. The display is updated on every answer, but
// marks are cleared and writes counted only when both the frame and the HART status read OK.
void THARTGenericPrgWForm::AnswerAccepted(int deviceIndex) {
  if (deviceIndex != FDeviceSAddressIndex) return;
  THART_Generic& device = Device();
  DeviceAnswer(device, true);
  if (device.GetLastFrameErrorStr() != "OK" || device.GetHARTErrorStr() != "OK!") return;
  FWrittenInRun += WrittenBy(device.GetCmdReceived());
  switch (device.GetCmdReceived()) {
    case 6: ClearMarks({cm_PollingAddress}); break;
    case 16:
    case 19:
      // After command 16 or 19 the addressing fields are refilled from the instrument, and the
      // final assembly mark goes.
      UpdateAddressingFields();
      ClearMarks({cm_FinalAssembly});
      break;
    case 17: ClearMarks({cm_Message}); break;
    case 18: ClearMarks({cm_Tag, cm_Descriptor, cm_Date}); break;
    case 40:
      // The loop is marked free only when the instrument reports fixed-current mode off.
      if (device.GetFixedCurrentModeOff()) FLoopCurrentFixed = false;
      break;
    default: break;
  }
}

int THARTGenericPrgWForm::WrittenBy(int command) const {
  switch (command) {
    case 6:    // polling address
    case 17:   // message
    case 19:   // final assembly number
    case 22:   // long tag
    case 132:  // one of the maker's parameters
      return 1;
    case 18: {  // tag, descriptor and date: those that were sent
      // Counts only the parts Send put in the batch. If tag and date were sent but not the
      // descriptor, this gives 2.
      const auto& m = FSentIdentification;
      return int(m[cm_Tag]) + int(m[cm_Descriptor]) + int(m[cm_Date]);
    }
    default:
      return 0;
  }
}

// The window is re-enabled and the waiting form stopped first, in every case. A release run
// started by ReleaseLoopCurrentThenClose always finishes the close, after a single warning if the
// loop stayed fixed.
void THARTGenericPrgWForm::RunEnded(bool withError, bool cancelled) {
  SetAblakTiltva(false);
  FWaiting->Stop();
  if (FReleaseRunning) {
    FReleaseRunning = false;
    if (FLoopCurrentFixed) {
      FLoopCurrentFixed = false;  // told once; the window goes anyway
      Tell(PromptKind::Warning, tr("The device did not confirm the end of the loop current test: its loop current may "
                                   "still be fixed!\r\nCheck the loop current of the device before the loop goes back "
                                   "into service."));
    }
    FinishClose();
    return;
  }
  // The count is read and reset before BatchEnded, so every run starts from zero. BatchEnded is
  // the class's own hook and may close the window, which is why FDone is checked next.
  const int written = std::exchange(FWrittenInRun, 0);
  BatchEnded(withError, cancelled, FRunStatus);
  if (FDone) return;
  if (std::exchange(FStopThenClose, false)) {
    ReleaseLoopCurrentThenClose();
    return;
  }
  const bool send =
      FRunStatus == sys_stat_SendSettings || FRunStatus == sys_stat_SendParams || FRunStatus == sys_stat_SendVMT;
  if (send && !withError && !cancelled) {
    const QString tag = InstrumentName();
    // Reported only for send runs that ended without error or cancel: 0 gives "Settings written",
    // 1 the singular text, and 3 gives "3 parameters written".
    ShowStatusMessage(this, written == 1   ? tr("1 parameter written to %1").arg(tag)
                            : written > 1 ? tr("%1 parameters written to %2").arg(written).arg(tag)
                                          : tr("Settings written to %1").arg(tag));
  }
  if (FCloseAfterRun) {
    FCloseAfterRun = false;
    // The close started by RequestClose goes ahead only if the run had no error and no marks are
    // left; otherwise the quit is refused and the window stays open.
    if (!withError && !HasChangesToSend())
      ReleaseLoopCurrentThenClose();
    else
      QuitAnswer(false);  // what failed stays on the screen
  }
}

void THARTGenericPrgWForm::RepeatProgress(std::uint32_t remainingMs, int state) {
  // State 3 shows the remaining time in whole seconds: 65000 ms gives 65, which RemainingTimeText
  // formats. State 0 clears the panel and calls the class's AutoRepeatElapsed hook.
  switch (state) {
    case 1:
    case 2:
    case 4: FPanels[3]->setText(tr("Auto update in progress... Reading data")); break;
    case 3:
      FPanels[3]->setText(tr("Auto update in progress... ( %1 )").arg(Q(THARTNetwork::RemainingTimeText(remainingMs / 1000))));
      break;
    case 0:
      FPanels[3]->clear();
      AutoRepeatElapsed();
      break;
    default: break;
  }
}

// ---- closing ----

void THARTGenericPrgWForm::keyPressEvent(QKeyEvent* event) {
  // Escape with no modifier runs the same close steps as the frame's close button.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    RequestClose();
    return;
  }
  QWidget::keyPressEvent(event);
}

void THARTGenericPrgWForm::closeEvent(QCloseEvent* event) {
  // Only FinishClose, which sets FDone, lets the close through. Any other close is refused and
  // turned into RequestClose, and FinishClose then hides the window instead of closing it.
  if (FDone) {
    event->accept();
    return;
  }
  event->ignore();
  RequestClose();
}

void THARTGenericPrgWForm::changeEvent(QEvent* event) {
  // Minimising the modal window minimises the whole program.
  if (event->type() == QEvent::WindowStateChange && isMinimized())
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<QMainWindow*>(top) && top->isVisible()) top->showMinimized();
  QWidget::changeEvent(event);
}

void THARTGenericPrgWForm::RequestClose() {
  // Only one close sequence runs at a time. During a run the user is asked whether to stop it.
  // Without changes the loop current is released and the window closes. With changes the user
  // chooses to send them, discard them, or cancel.
  if (FDone || FClosing || FStopThenClose || FReleaseRunning) return;
  if (FAblakTiltva) {
    AskStopRunThenClose();
    return;
  }
  if (!HasChangesToSend()) {
    ReleaseLoopCurrentThenClose();
    return;
  }
  FClosing = true;
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Confirmation,
                    tr("The settings changed!\r\nDownload the new settings (parameters) into the device?"),
                    pb_Yes | pb_No | pb_Cancel, this},
      [self = QPointer<THARTGenericPrgWForm>(this)](int answer) {
        if (!self) return;
        self->FClosing = false;
        if (answer == pb_No) {
          self->ReleaseLoopCurrentThenClose();
        } else if (answer == pb_Yes) {
          self->FCloseAfterRun = true;
          self->SendMarked();
          // If SendMarked started no run, the close-after-run request is dropped and the quit
          // refused.
          if (!self->FAblakTiltva && std::exchange(self->FCloseAfterRun, false)) self->QuitAnswer(false);  // nothing started
        } else {
          self->QuitAnswer(false);
        }
      });
}

void THARTGenericPrgWForm::AskStopRunThenClose() {
  FClosing = true;
  PromptService::Instance().Ask(
      PromptRequest{PromptKind::Confirmation,
                    tr("A command run with %1 is going on.\r\nStop it and close the window? The instrument is left in "
                       "a safe state first (remote programming mode ended, a fixed loop current released).")
                        .arg(InstrumentName()),
                    pb_Yes | pb_No, this},
      [self = QPointer<THARTGenericPrgWForm>(this)](int answer) {
        if (!self) return;
        self->FClosing = false;
        if (answer != pb_Yes) {
          self->QuitAnswer(false);
          return;
        }
        // The run may have ended while the question was open; then the close goes on directly.
        if (!self->FAblakTiltva || !self->FNetwork) {  // it ended meanwhile
          self->ReleaseLoopCurrentThenClose();
          return;
        }
        // FStopThenClose makes RunEnded release the loop current and close, and makes
        // RunCancelAsked skip its own question.
        self->FStopThenClose = true;
        self->FCloseAfterRun = false;
        self->FNetwork->CancelSingleBatch();  // ends in RunEnded, after the network's exit from remote mode
      });
}

void THARTGenericPrgWForm::ReleaseLoopCurrentThenClose() {
  // A release is needed only when a current was fixed and the window is online. Only when the exit
  // request was handed over and a run is going on does the close wait for RunEnded; otherwise it
  // warns, if the loop is still marked fixed, and closes now.
  if (FLoopCurrentFixed && FNetwork && !FOffLineModeAktiv) {
    FReleaseRunning = true;
    if (SendCommand([](THART_Generic& d) { return d.ExitFixCurrentMode(); }) && FAblakTiltva) return;  // ends in RunEnded
    FReleaseRunning = false;
    if (FLoopCurrentFixed)
      Tell(PromptKind::Warning, LoopCurrentMayBeFixedText());
  }
  FinishClose();
}

// Static, so TProgDevWindow can show the same warning without the window.
QString THARTGenericPrgWForm::LoopCurrentMayBeFixedText() {
  return tr("The loop current of the device could not be released: it may still be fixed!\r\n"
            "Check the loop current of the device before the loop goes back into service.");
}

// Runs at most once. It disconnects from the network, hides the waiting form and the window,
// answers a pending quit with yes, and then raises OnUserClosed.
void THARTGenericPrgWForm::FinishClose() {
  if (FDone) return;
  FDone = true;
  Detach();
  FWaiting->Stop();
  hide();
  QuitAnswer(true);
  if (OnUserClosed) OnUserClosed();
}

void THARTGenericPrgWForm::CloseForQuit(std::function<void(bool)> done) {
  // Answers yes at once when there is no run, no change and no fixed current. Otherwise the
  // callback is stored, and QuitAnswer answers it later: yes from FinishClose, no where a step is
  // refused or fails.
  if (FDone || (!FAblakTiltva && !HasChangesToSend() && !FLoopCurrentFixed)) {
    done(true);  // nothing to ask or to undo: the window goes with its network
    return;
  }
  FQuitAnswer = std::move(done);
  // A close step already under way will answer through the stored callback, so none is started
  // twice.
  if (FClosing || FReleaseRunning || FStopThenClose) return;  // its question, stop or release is under way
  RequestClose();  // a running run: whether to stop it; changes: whether to send them
}

void THARTGenericPrgWForm::QuitAnswer(bool mayQuit) {
  // std::exchange empties the stored callback before calling it, so each quit request is answered
  // once even if answering starts another close.
  if (auto answer = std::exchange(FQuitAnswer, nullptr)) answer(mayQuit);
}

// ---------------------------------------------------------------------------------------------

TProgDevWindow::TProgDevWindow(THARTGenericPrgWForm* window) : FWindow(window) {
  // The window's close is passed on as this handle's OnClosed.
  FWindow->OnUserClosed = [this] {
    if (OnClosed) OnClosed();
  };
}

TProgDevWindow::~TProgDevWindow() {
  // Freed with the instrument (its network is going) while a test fixed the loop current: no
  // release can be sent any more, so the user is told to check the loop.
  if (FWindow->LoopCurrentFixed() && !FWindow->Closed())
    PromptService::Instance().Tell(PromptKind::Warning, THARTGenericPrgWForm::LoopCurrentMayBeFixedText());
  // The callback is cleared first, so hiding and detaching here do not raise OnClosed for a handle
  // that is being destroyed.
  FWindow->OnUserClosed = nullptr;
  FWindow->Detach();
  FWindow->hide();
  FWindow->deleteLater();  // the descriptor may free this object from inside one of the window's own calls
}

void TProgDevWindow::ShowWindow() { FWindow->ShowDeviceProgWindow(); }
void TProgDevWindow::HideWindow() { FWindow->hide(); }
bool TProgDevWindow::IsWindowVisible() const { return FWindow->isVisible(); }
// The answer passed in is ignored; the panel reads the status text again from the instrument.
void TProgDevWindow::UpdateStatusPanel(const THART_ResponsesCode_ErrorStatus&) {
  FWindow->UpdateDeviceStatusPanelFromHART_ErrANDStat();
}
void TProgDevWindow::UpdateProgFields(TProgWinFields group) { FWindow->UpdateProgFields(group); }

// Gives null for a null window and for any window that is not a programming-window handle.
THARTGenericPrgWForm* ProgWindowOf(TDevWindow* window) {
  auto* handle = dynamic_cast<TProgDevWindow*>(window);
  return handle ? handle->Window() : nullptr;
}
