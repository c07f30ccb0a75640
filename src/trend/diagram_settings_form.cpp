/*
 * Builds the diagram settings dialog for a trend chart. A tree on the left picks a page on the
 * right. The fixed pages cover title, background, legend, horizontal axis and all series, and
 * SetChart adds one page per vertical axis and per series under the axis and series nodes. Values
 * flow from chart to controls in RefreshControlsFromChart, from controls to chart in ApplyToChart,
 * and between chart and ini file in WriteDiagramSettings and ReadDiagramSettings. Any user edit
 * goes through Changed, which sets FSettingsChanged and enables Apply, while Cancel only clears
 * that flag. The ini file is either the dialog's own or a program-wide IniFile with a save
 * callback, given through SetDiagramSettingsIni and held in a function-local static.
 */
#include "trend/diagram_settings_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/config_path.h"
#include "core/format.h"
#include "core/ini_file.h"
#include "trend/trend_chart.h"
#include "trend/trend_series.h"
#include "trend/trend_prompt.h"

namespace {

// Written in place of a middle colour that is off (an invalid QColor) and turned back into an
// invalid QColor on reading. It lies above the 24-bit range WindowsColourValue can return, so no
// packed colour equals it.
constexpr long long kNoColour = 0x1FFFFFFF;

// Function-local static, so the default path is computed on first use. SetDiagramSettingsFile
// replaces it for every dialog that has no file name of its own.
std::string& SettingsFile() {
  static std::string path = SettingsFilePath("hartdesk", "hartdesk.ini");
  return path;
}

QCPAxis* BottomAxis(TTrendChart* chart) { return chart->xAxis; }

// Program-wide ini object and the callback that saves it. A null Ini means there is none, and
// WriteDiagramSettings treats a null Save as success.
struct TSharedSettings {
  IniFile* Ini = nullptr;
  std::function<bool()> Save;
};
TSharedSettings& Shared() {
  static TSharedSettings shared;
  return shared;
}

}  // namespace

void SetDiagramSettingsFile(const std::string& path) { SettingsFile() = path; }
const std::string& DiagramSettingsFile() { return SettingsFile(); }
// Replaces both members together. Passing a null ini makes dialogs use their own file again.
void SetDiagramSettingsIni(IniFile* ini, std::function<bool()> save) { Shared() = {ini, std::move(save)}; }

// Packs red into the low byte, green into the next and blue into the third, and drops alpha. For
// example pure red (255,0,0) gives 255 and pure blue gives 0xFF0000, which is 16711680.
long long WindowsColourValue(const QColor& c) {
  return static_cast<long long>(c.red()) | (static_cast<long long>(c.green()) << 8) | (static_cast<long long>(c.blue()) << 16);
}

// Inverse of WindowsColourValue; bits above the third byte are ignored. Through this function
// kNoColour would come out as white, which is why the middle-colour reader tests for it first.
QColor ColourOfWindowsValue(long long v) {
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

TGenDiagramSettingsForm::TGenDiagramSettingsForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Diagram Settings"));
  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  FTree = new QTreeWidget;
  FTree->setHeaderHidden(true);
  FPages = new QStackedWidget;
  body->addWidget(FTree, 1);
  body->addWidget(FPages, 2);
  layout->addLayout(body, 1);
  // Apply starts disabled and only Changed enables it, so it is live only while some edit has not
  // been applied.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
  FApply = buttons->button(QDialogButtonBox::Apply);
  FApply->setEnabled(false);
  layout->addWidget(buttons);
  connect(FApply, &QPushButton::clicked, this, &TGenDiagramSettingsForm::ApplyToChart);
  // Ok applies only pending edits, so an untouched dialog leaves the chart and the ini file as
  // they are.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (FSettingsChanged) ApplyToChart();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &TGenDiagramSettingsForm::Cancel);
  // Each tree node holds the index of its page in the stacked widget under Qt::UserRole, as set by
  // AddPage.
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) FPages->setCurrentIndex(item->data(0, Qt::UserRole).toInt());
  });

  // Fixed pages have no parent node, so AddPage does not record them and DropItems never removes
  // them.
  AddPage(nullptr, tr("General Settings"), tr("Diagram - General Settings"), new QWidget);
  auto* title = new QWidget;
  auto* titleForm = new QFormLayout(title);
  FTitleText = new QLineEdit;
  FTitleVisible = new QCheckBox(tr("Title visible"));
  FTitleColour = ColourButton(Qt::black);
  titleForm->addRow(tr("Title:"), FTitleText);
  titleForm->addRow(FTitleVisible);
  titleForm->addRow(tr("Title Font Colour"), FTitleColour);
  AddPage(nullptr, tr("Title Settings"), tr("Diagram - Title Settings"), title);
  auto* background = new QWidget;
  auto* backForm = new QFormLayout(background);
  FBackStart = ColourButton(Qt::white);
  FBackMiddle = ColourButton(Qt::white);
  FBackEnd = ColourButton(Qt::white);
  FBackNoMiddle = new QCheckBox(tr("No Middle"));
  FSubColour = ColourButton(Qt::white);
  FSubVisible = new QCheckBox(tr("Visible Sub Gradient Colour"));
  backForm->addRow(tr("Start Colour"), FBackStart);
  backForm->addRow(tr("Middle Colour"), FBackMiddle);
  backForm->addRow(FBackNoMiddle);
  backForm->addRow(tr("End Colour"), FBackEnd);
  backForm->addRow(tr("Sub Gradient Colour"), FSubColour);
  backForm->addRow(FSubVisible);
  AddPage(nullptr, tr("Background Settings"), tr("Diagram - Background  Settings"), background);
  auto* legend = new QWidget;
  auto* legendForm = new QFormLayout(legend);
  FLegendVisible = new QCheckBox(tr("Legend visible"));
  FLegendTransparent = new QCheckBox(tr("Transparens"));
  FLegendStart = ColourButton(Qt::white);
  FLegendMiddle = ColourButton(Qt::white);
  FLegendEnd = ColourButton(Qt::white);
  FLegendNoMiddle = new QCheckBox(tr("No Middle"));
  legendForm->addRow(FLegendVisible);
  legendForm->addRow(FLegendTransparent);
  legendForm->addRow(tr("Start Colour"), FLegendStart);
  legendForm->addRow(tr("Middle Colour"), FLegendMiddle);
  legendForm->addRow(FLegendNoMiddle);
  legendForm->addRow(tr("End Colour"), FLegendEnd);
  AddPage(nullptr, tr("Legend Settings"), tr("Diagram - Legend Settings"), legend);
  auto* bottom = new QWidget;
  auto* bottomForm = new QFormLayout(bottom);
  FBottomColour = ColourButton(Qt::black);
  bottomForm->addRow(tr("Axis Colour:"), FBottomColour);
  AddPage(nullptr, tr("Horizontal Axis Settings"), tr("Diagram - Horizontal Axis Settings"), bottom);
  AddPage(nullptr, tr("Vertical Axis Settings"), tr("Diagram - Vertical Axis Settings"), new QWidget);
  // The top-level node just added becomes the parent of the per-axis pages that
  // BuildItemsFromChart adds.
  FAxisRoot = FTree->topLevelItem(FTree->topLevelItemCount() - 1);
  auto* allSeries = new QWidget;
  // Each edit in the all-series frame is copied onto every series frame through AllSeriesChanged.
  // Its controls are kept apart from FSeries, so ApplyToChart never reads them directly.
  FAllSeries = MakeSeriesFrame(new QFormLayout(allSeries), [this](int kind) { AllSeriesChanged(kind); });
  AddPage(nullptr, tr("All Series Settings"), tr("Diagram - All Series Settings"), allSeries);
  // Parent of the per-series pages, taken the same way as FAxisRoot.
  FSeriesRoot = FTree->topLevelItem(FTree->topLevelItemCount() - 1);

  connect(FTitleText, &QLineEdit::textEdited, this, &TGenDiagramSettingsForm::Changed);
  for (QCheckBox* box : {FTitleVisible, FLegendVisible, FLegendTransparent, FBackNoMiddle, FSubVisible, FLegendNoMiddle})
    connect(box, &QCheckBox::toggled, this, &TGenDiagramSettingsForm::Changed);
  // Checking No Middle only disables the middle button and the colour stays on it. ApplyToChart
  // replaces it with an invalid colour.
  connect(FBackNoMiddle, &QCheckBox::toggled, FBackMiddle, &QWidget::setDisabled);
  connect(FLegendNoMiddle, &QCheckBox::toggled, FLegendMiddle, &QWidget::setDisabled);
}

// Builds the five series controls on a form and wires them to the callback with a kind number: 0
// colour, 1 width, 2 marks, 3 points and point size. The returned struct carries only the widgets;
// callers fill Index and Graph.
TGenDiagramSettingsForm::TSeriesControls TGenDiagramSettingsForm::MakeSeriesFrame(QFormLayout* form,
                                                                                  std::function<void(int kind)> changed) {
  TSeriesControls c;
  // The colour button calls changed(0) straight from its colour dialog rather than through raise.
  // Filling is still quiet, because SetButtonColour emits no signal.
  c.Colour = ColourButton(Qt::red, [changed] { changed(0); });
  c.Width = new QSpinBox;
  // Width runs 1..15 and point size 4..25. RefreshControlsFromChart clamps point size with qBound,
  // and width only with qMax plus the spin box's own range.
  c.Width->setRange(1, 15);
  c.Marks = new QCheckBox(tr("Marks On"));
  c.Points = new QCheckBox(tr("Points Visible"));
  c.PointSize = new QSpinBox;
  c.PointSize->setRange(4, 25);
  form->addRow(tr("Series Colour:"), c.Colour);
  form->addRow(tr("Series Width:"), c.Width);
  form->addRow(c.Marks);
  form->addRow(c.Points);
  form->addRow(tr("Point Size:"), c.PointSize);
  // Values the program sets raise nothing.
  auto raise = [this, changed](int kind) {
    if (!FFilling) changed(kind);
  };
  connect(c.Width, &QSpinBox::valueChanged, this, [raise] { raise(1); });
  connect(c.Marks, &QCheckBox::toggled, this, [raise] { raise(2); });
  connect(c.Points, &QCheckBox::toggled, this, [raise] { raise(3); });
  connect(c.PointSize, &QSpinBox::valueChanged, this, [raise] { raise(3); });
  return c;
}

// Pushes one changed property of the all-series frame onto each series frame, whose own signals
// then raise Changed. The final Changed is what marks a colour change, since SetButtonColour fires
// no signal.
void TGenDiagramSettingsForm::AllSeriesChanged(int kind) {
  // Copied to every series frame first (the pattern, kind 4, is not copied).
  for (TSeriesControls& c : FSeries) {
    if (kind == 0) SetButtonColour(c.Colour, ButtonColour(FAllSeries.Colour));
    if (kind == 1) c.Width->setValue(FAllSeries.Width->value());
    if (kind == 2) c.Marks->setChecked(FAllSeries.Marks->isChecked());
    if (kind == 3) {
      c.Points->setChecked(FAllSeries.Points->isChecked());
      c.PointSize->setValue(FAllSeries.PointSize->value());
    }
  }
  Changed();
}

TGenDiagramSettingsForm::~TGenDiagramSettingsForm() = default;

// An empty own name falls back to the program-wide path.
const std::string& TGenDiagramSettingsForm::SaveLoadSettingsFileName() const {
  return FSaveLoadSettingsFileName.empty() ? DiagramSettingsFile() : FSaveLoadSettingsFileName;
}

// Wraps the page in a holder with a bold caption and a bottom stretch, then adds it to the stack
// and adds a tree node pointing at its index. Only pages under a parent node go into FItemPages
// and FItemNodes for DropItems. Returns the holder, not the page.
QWidget* TGenDiagramSettingsForm::AddPage(QTreeWidgetItem* parent, const QString& tree, const QString& caption,
                                          QWidget* page) {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  auto* header = new QLabel(caption);
  QFont bold = header->font();
  bold.setBold(true);
  header->setFont(bold);
  layout->addWidget(header);
  layout->addWidget(page);
  layout->addStretch(1);
  const int index = FPages->addWidget(holder);
  auto* node = parent ? new QTreeWidgetItem(parent, {tree}) : new QTreeWidgetItem(FTree, {tree});
  node->setData(0, Qt::UserRole, index);
  if (parent) {
    FItemPages.push_back(holder);
    FItemNodes.push_back(node);
  }
  return holder;
}

// FColourChanged keeps the callback, so ChooseColour can raise the same notice as picking a colour
// in the dialog. The default callback is Changed.
QPushButton* TGenDiagramSettingsForm::ColourButton(const QColor& colour, std::function<void()> changed) {
  auto* button = new QPushButton;
  button->setFixedWidth(60);
  SetButtonColour(button, colour);
  if (!changed) changed = [this] { Changed(); };
  FColourChanged[button] = changed;
  connect(button, &QPushButton::clicked, this, [this, button, changed] {
    // The dialog is opened with open() and deleted on close. Button colour and callback change
    // only when a colour is chosen, not when the dialog is cancelled.
    auto* dialog = new QColorDialog(ButtonColour(button), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this, [button, changed](const QColor& chosen) {
      SetButtonColour(button, chosen);
      changed();
    });
    dialog->open();
  });
  return button;
}

// Sets a button's colour from code and runs its stored callback as if the user had chosen it. A
// button not made by ColourButton only changes colour.
void TGenDiagramSettingsForm::ChooseColour(QPushButton* button, const QColor& colour) {
  SetButtonColour(button, colour);
  if (auto found = FColourChanged.find(button); found != FColourChanged.end()) found->second();
}

// The colour is kept in a dynamic property so ButtonColour can read it back; the style sheet only
// displays it.
void TGenDiagramSettingsForm::SetButtonColour(QPushButton* button, const QColor& colour) {
  button->setProperty("colour", colour);
  button->setStyleSheet(QString("background:%1").arg(colour.name()));
}

// A button never given a colour yields an invalid QColor.
QColor TGenDiagramSettingsForm::ButtonColour(const QPushButton* button) { return button->property("colour").value<QColor>(); }

// Ignored while controls are filled from the chart, so only user edits mark the dialog dirty.
void TGenDiagramSettingsForm::Changed() {
  if (FFilling) return;
  FSettingsChanged = true;
  FApply->setEnabled(true);
}

// Ids 101 and 102 get named sections; any other id gets a numbered section built through Format
// under the main section name.
std::string TGenDiagramSettingsForm::AxisSection(int id) const {
  if (id == 101) return FSaveLoadSettingsSectionName + ".Left_Axis";
  if (id == 102) return FSaveLoadSettingsSectionName + ".Right_Axis";
  return FSaveLoadSettingsSectionName + Format(".Axis_%0.2d", {id});
}

std::string TGenDiagramSettingsForm::SeriesSection(int index) const {
  return FSaveLoadSettingsSectionName + Format(".Series_%0.2d", {index});
}

// Picks the ini object to use. It returns the shared one when the dialog has no file of its own,
// else own loaded from the file name. It returns null when no file name is known, or when reading
// and the file cannot be loaded. The result may be &own, so it is valid only while the caller's
// own lives.
IniFile* TGenDiagramSettingsForm::SettingsIni(IniFile& own, bool forWriting) const {
  // A file named for this dialog is its own; otherwise the program's shared copy, if there is one.
  if (FSaveLoadSettingsFileName.empty() && Shared().Ini) return Shared().Ini;
  const std::string& file = SaveLoadSettingsFileName();
  if (file.empty()) return nullptr;
  own.SetFileName(file);
  // Writing keeps what other parts of the program wrote there; reading needs the file.
  if (!own.Load() && !forWriting) return nullptr;
  return &own;
}

// ---- binding ----

void TGenDiagramSettingsForm::SetChart(TTrendChart* chart) {
  // A new chart, or null, drops the old per-item pages first. The same chart is rebuilt through
  // RefreshFromChart, so added or removed series and axes show up. With null only the fixed pages
  // remain.
  if (chart != FMyChart) {
    DropItems();
    FMyChart = chart;
    if (FMyChart) BuildItemsFromChart();
  } else if (FMyChart) {
    RefreshFromChart();
  }
  // Runs after the pages exist, because ReadDiagramSettings walks FAxes and FSeries.
  if (FSaveLoadSettingsEnabled) RefreshFromFile();
}

void TGenDiagramSettingsForm::RefreshFromChart() {
  setEnabled(false);
  BuildItemsFromChart();
  setEnabled(true);
}

// Reads the file onto the chart, which also refills the controls, and then clears the dirty flag
// even when nothing could be read.
void TGenDiagramSettingsForm::RefreshFromFile() {
  if (FMyChart && FSaveLoadSettingsEnabled) ReadDiagramSettings();
  FSettingsChanged = false;
  FApply->setEnabled(false);
}

// Deletes only the per-axis and per-series nodes and pages; the fixed pages and both root nodes
// stay. FAxes and FSeries are cleared too, because their widgets lived on those pages.
void TGenDiagramSettingsForm::DropItems() {
  for (QTreeWidgetItem* node : FItemNodes) delete node;
  for (QWidget* page : FItemPages) {
    FPages->removeWidget(page);
    delete page;
  }
  FItemNodes.clear();
  FItemPages.clear();
  FAxes.clear();
  FSeries.clear();
}

// Makes one page per vertical axis, except the one labelled NO_VISIBLE_AXES, and one per series,
// then fills them all from the chart. A label such as "Pressure [bar]" is cut at the first " [" to
// "Pressure".
void TGenDiagramSettingsForm::BuildItemsFromChart() {
  DropItems();
  if (!FMyChart) return;
  for (const auto& [id, axis] : FMyChart->VerticalAxes()) {
    QString name = axis->label();
    if (name == "NO_VISIBLE_AXES") continue;
    const int bracket = name.indexOf(" [");
    if (bracket >= 0) name = name.left(bracket);
    TAxisControls c;
    c.Id = id;
    c.Axis = axis;
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    c.Colour = ColourButton(Qt::black);
    c.Automatic = new QCheckBox(tr("Automatic"));
    c.AutoMin = new QCheckBox(tr("Auto"));
    c.AutoMax = new QCheckBox(tr("Auto"));
    c.Inverted = new QCheckBox(tr("Inverted"));
    c.Minimum = new QDoubleSpinBox;
    c.Maximum = new QDoubleSpinBox;
    for (QDoubleSpinBox* box : {c.Minimum, c.Maximum}) {
      box->setDecimals(3);
      box->setRange(-1e12, 1e12);
    }
    auto* minRow = new QHBoxLayout;
    minRow->addWidget(c.AutoMin);
    minRow->addWidget(c.Minimum);
    auto* maxRow = new QHBoxLayout;
    maxRow->addWidget(c.AutoMax);
    maxRow->addWidget(c.Maximum);
    form->addRow(tr("Axis Colour:"), c.Colour);
    form->addRow(c.Automatic);
    form->addRow(tr("Minimum"), minRow);
    form->addRow(tr("Maximum"), maxRow);
    form->addRow(c.Inverted);
    // FAxisNameAddAllMenuItem decides whether the tree entry gets the word Axis appended; the
    // caption always names the axis.
    AddPage(FAxisRoot, FAxisNameAddAllMenuItem ? name + " " + tr("Axis") : name, tr("Diagram - %1 Axis Settings").arg(name),
            page);
    // Pointers are copied out for the lambdas, since c is a local that is pushed into FAxes by
    // value.
    QCheckBox *automatic = c.Automatic, *autoMin = c.AutoMin, *autoMax = c.AutoMax;
    QDoubleSpinBox *minimum = c.Minimum, *maximum = c.Maximum;
    // Checking Automatic checks both Auto boxes; unchecking it leaves them as they are.
    connect(automatic, &QCheckBox::toggled, this, [=, this](bool on) {
      if (on) {
        autoMin->setChecked(true);
        autoMax->setChecked(true);
      }
      Changed();
    });
    // One handler serves minimum and maximum. An Auto box disables its spin box, checking it while
    // the other is checked turns Automatic on, and unchecking either turns Automatic off. For
    // example, with both checked, clearing minimum's Auto clears Automatic but leaves maximum's
    // Auto checked.
    for (auto [box, other, value] : {std::tuple{autoMin, autoMax, minimum}, std::tuple{autoMax, autoMin, maximum}}) {
      connect(box, &QCheckBox::toggled, this, [=, this](bool on) {
        value->setEnabled(!on);
        if (on && other->isChecked()) automatic->setChecked(true);
        if (!on) automatic->setChecked(false);
        Changed();
      });
    }
    connect(c.Inverted, &QCheckBox::toggled, this, &TGenDiagramSettingsForm::Changed);
    connect(minimum, &QDoubleSpinBox::valueChanged, this, &TGenDiagramSettingsForm::Changed);
    connect(maximum, &QDoubleSpinBox::valueChanged, this, &TGenDiagramSettingsForm::Changed);
    FAxes.push_back(c);
  }
  // Index is what names the series' ini section, and each frame's edits go straight to Changed.
  for (int i = 0; i < FMyChart->SeriesCount(); ++i) {
    TSeriesControls c;
    c.Index = i;
    c.Graph = FMyChart->Series(i);
    const QString name = FMyChart->SeriesTitle(i);
    auto* page = new QWidget;
    // Only the widgets are taken from the returned frame, because MakeSeriesFrame leaves Index and
    // Graph unset.
    const TSeriesControls frame = MakeSeriesFrame(new QFormLayout(page), [this](int) { Changed(); });
    c.Colour = frame.Colour;
    c.Width = frame.Width;
    c.Marks = frame.Marks;
    c.Points = frame.Points;
    c.PointSize = frame.PointSize;
    AddPage(FSeriesRoot, FSeriesNameAddAllMenutItem ? name + " " + tr("Series") : name,
            tr("Diagram - %1 Series Settings").arg(name), page);
    FSeries.push_back(c);
  }
  // Filling runs once every page exists, and it leaves the dialog clean.
  RefreshControlsFromChart();
  FTree->expandAll();
}

// Copies the chart's state into every control with FFilling set, so the toggled and valueChanged
// signals this raises do not mark the dialog changed.
void TGenDiagramSettingsForm::RefreshControlsFromChart() {
  if (!FMyChart) return;
  FFilling = true;
  FTitleText->setText(FMyChart->TitleElement()->text());
  FTitleVisible->setChecked(FMyChart->TitleElement()->visible());
  SetButtonColour(FTitleColour, FMyChart->TitleElement()->textColor());
  const TTrendChart::TLook& look = FMyChart->Look();
  FLegendVisible->setChecked(FMyChart->legend->visible());
  FLegendTransparent->setChecked(look.LegendTransparent);
  SetButtonColour(FBottomColour, BottomAxis(FMyChart)->labelColor());
  SetButtonColour(FBackStart, look.BackStart);
  // An invalid middle colour means no middle. The box is checked and the button shows the start
  // colour, so it holds a valid colour if No Middle is later cleared.
  SetButtonColour(FBackMiddle, look.BackMiddle.isValid() ? look.BackMiddle : look.BackStart);
  FBackNoMiddle->setChecked(!look.BackMiddle.isValid());
  SetButtonColour(FBackEnd, look.BackEnd);
  SetButtonColour(FSubColour, look.SubColour);
  FSubVisible->setChecked(look.SubVisible);
  SetButtonColour(FLegendStart, look.LegendStart);
  SetButtonColour(FLegendMiddle, look.LegendMiddle.isValid() ? look.LegendMiddle : look.LegendStart);
  FLegendNoMiddle->setChecked(!look.LegendMiddle.isValid());
  SetButtonColour(FLegendEnd, look.LegendEnd);
  for (TAxisControls& c : FAxes) {
    const TTrendChart::TAxisScaling& s = FMyChart->Scaling(c.Axis);
    SetButtonColour(c.Colour, c.Axis->labelColor());
    // Automatic implies both Auto boxes. The spin boxes get the current range even when automatic,
    // and each is enabled only while its Auto box is clear.
    c.Automatic->setChecked(s.Automatic);
    c.AutoMin->setChecked(s.Automatic || s.AutomaticMinimum);
    c.AutoMax->setChecked(s.Automatic || s.AutomaticMaximum);
    c.Minimum->setValue(c.Axis->range().lower);
    c.Maximum->setValue(c.Axis->range().upper);
    c.Minimum->setEnabled(!c.AutoMin->isChecked());
    c.Maximum->setEnabled(!c.AutoMax->isChecked());
    c.Inverted->setChecked(c.Axis->rangeReversed());
  }
  for (TSeriesControls& c : FSeries) {
    SetButtonColour(c.Colour, c.Graph->pen().color());
    // A pen width of 0 shows as 1. Any scatter shape but ssNone counts as points visible.
    c.Width->setValue(qMax(1, c.Graph->pen().width()));
    c.Marks->setChecked(c.Graph->Marks());
    c.Points->setChecked(c.Graph->scatterStyle().shape() != QCPScatterStyle::ssNone);
    c.PointSize->setValue(qBound(4, static_cast<int>(c.Graph->scatterStyle().size()), 25));
  }
  // The all-series frame: its defaults, then what series 0 has.
  SetButtonColour(FAllSeries.Colour, Qt::red);
  FAllSeries.Width->setValue(1);
  FAllSeries.Marks->setChecked(false);
  FAllSeries.Points->setChecked(true);
  FAllSeries.PointSize->setValue(4);
  // With no series, the frame keeps the defaults set just above.
  if (!FSeries.empty()) {
    const TSeriesControls& first = FSeries.front();
    SetButtonColour(FAllSeries.Colour, ButtonColour(first.Colour));
    FAllSeries.Width->setValue(first.Width->value());
    FAllSeries.Marks->setChecked(first.Marks->isChecked());
    FAllSeries.Points->setChecked(first.Points->isChecked());
    FAllSeries.PointSize->setValue(first.PointSize->value());
  }
  FFilling = false;
  FSettingsChanged = false;
  FApply->setEnabled(false);
}

// ---- applying and keeping ----

void TGenDiagramSettingsForm::ApplyToChart() {
  // Returns at once when nothing is pending or no chart is bound, so Apply or Ok without edits
  // touches neither chart nor file.
  if (!FSettingsChanged || !FMyChart) return;
  FMyChart->TitleElement()->setText(FTitleText->text());
  FMyChart->TitleElement()->setVisible(FTitleVisible->isChecked());
  FMyChart->TitleElement()->setTextColor(ButtonColour(FTitleColour));
  // The look is copied, edited and set back as a whole through SetLook.
  TTrendChart::TLook look = FMyChart->Look();
  look.BackStart = ButtonColour(FBackStart);
  look.BackMiddle = FBackNoMiddle->isChecked() ? QColor() : ButtonColour(FBackMiddle);
  look.BackEnd = ButtonColour(FBackEnd);
  look.SubColour = ButtonColour(FSubColour);
  look.SubVisible = FSubVisible->isChecked();
  FMyChart->legend->setVisible(FLegendVisible->isChecked());
  // Legend colours and transparency are taken only while the legend is visible; with it hidden,
  // the chart keeps its previous legend look.
  if (FLegendVisible->isChecked()) {
    look.LegendTransparent = FLegendTransparent->isChecked();
    look.LegendStart = ButtonColour(FLegendStart);
    look.LegendMiddle = FLegendNoMiddle->isChecked() ? QColor() : ButtonColour(FLegendMiddle);
    look.LegendEnd = ButtonColour(FLegendEnd);
  }
  FMyChart->SetLook(look);
  BottomAxis(FMyChart)->setLabelColor(ButtonColour(FBottomColour));
  for (TAxisControls& c : FAxes) {
    TTrendChart::TAxisScaling& s = FMyChart->Scaling(c.Axis);
    s.Automatic = c.Automatic->isChecked();
    c.Axis->setRangeReversed(c.Inverted->isChecked());
    QCPRange range = c.Axis->range();
    // A typed bound is used only if it stays on its side of the current other bound. For example,
    // with range 0..100, Minimum 200 and Maximum 300, 200 is not below 100 so lower stays 0, then
    // 300 is above 0, giving 0..300.
    if (!c.AutoMin->isChecked() && c.Minimum->value() < range.upper) range.lower = c.Minimum->value();
    if (!c.AutoMax->isChecked() && c.Maximum->value() > range.lower) range.upper = c.Maximum->value();
    c.Axis->setRange(range);
    s.AutomaticMinimum = c.AutoMin->isChecked();
    s.AutomaticMaximum = c.AutoMax->isChecked();
    const QColor colour = ButtonColour(c.Colour);
    c.Axis->setLabelColor(colour);
    // The axis line takes the same colour as its labels.
    c.Axis->setBasePen(QPen(colour));
  }
  for (TSeriesControls& c : FSeries) {
    c.Graph->setPen(QPen(ButtonColour(c.Colour), c.Width->value()));
    c.Graph->SetMarks(c.Marks->isChecked());
    // Shown points are always diamonds, and hidden points keep their size in the scatter style,
    // which is also what gets saved.
    c.Graph->setScatterStyle(c.Points->isChecked() ? QCPScatterStyle(QCPScatterStyle::ssDiamond, c.PointSize->value())
                                                   : QCPScatterStyle(QCPScatterStyle::ssNone, c.PointSize->value()));
  }
  FMyChart->RequestReplot();
  FSettingsChanged = false;
  FApply->setEnabled(false);
  // Saving comes after applying and reads from the chart, not from the controls.
  if (FSaveLoadSettingsEnabled) WriteDiagramSettings();
}

// Writes the chart's current state into the main section and the sub-sections named from it.
// Returns false without a section name, chart or ini. Otherwise it returns the save result of its
// own file, or of the shared callback.
bool TGenDiagramSettingsForm::WriteDiagramSettings() {
  if (FSaveLoadSettingsSectionName.empty() || !FMyChart) return false;
  IniFile own;
  IniFile* target = SettingsIni(own, true);
  if (!target) return false;
  IniFile& ini = *target;
  const std::string& s = FSaveLoadSettingsSectionName;
  QCPTextElement* title = FMyChart->TitleElement();
  ini.WriteString(s, "Title_Name", title->text().toStdString());
  ini.WriteBool(s, "Title_Visible", title->visible());
  ini.WriteInteger(s, "Title_Color", WindowsColourValue(title->textColor()));
  const TTrendChart::TLook& look = FMyChart->Look();
  auto colourOrNone = [](const QColor& c) { return c.isValid() ? WindowsColourValue(c) : kNoColour; };
  ini.WriteInteger(s, "Background_Start_Color", WindowsColourValue(look.BackStart));
  ini.WriteInteger(s, "Background_End_Color", WindowsColourValue(look.BackEnd));
  ini.WriteInteger(s, "Background_Middle_Color", colourOrNone(look.BackMiddle));
  ini.WriteBool(s, "Background_Sub_Visble", look.SubVisible);
  ini.WriteInteger(s, "Background_Sub_Color", WindowsColourValue(look.SubColour));
  ini.WriteBool(s, "Legends_Visible", FMyChart->legend->visible());
  ini.WriteBool(s, "Legends_Transparant", look.LegendTransparent);
  ini.WriteInteger(s, "Legends_Start_Color", WindowsColourValue(look.LegendStart));
  ini.WriteInteger(s, "Legends_End_Color", WindowsColourValue(look.LegendEnd));
  ini.WriteInteger(s, "Legends_Middle_Color", colourOrNone(look.LegendMiddle));
  ini.WriteInteger(s + ".Bottom_Axis", "Axis_Color", WindowsColourValue(BottomAxis(FMyChart)->labelColor()));
  for (const TAxisControls& c : FAxes) {
    const std::string section = AxisSection(c.Id);
    const TTrendChart::TAxisScaling& sc = FMyChart->Scaling(c.Axis);
    ini.WriteInteger(section, "Axis_Color", WindowsColourValue(c.Axis->labelColor()));
    ini.WriteBool(section, "Axis_Automatic", sc.Automatic);
    ini.WriteBool(section, "Axis_AutomaticMinimum", sc.AutomaticMinimum);
    // With automatic minimum the stored value is removed. A later read then gets 0.0 for it, and
    // ignores that because the automatic flag is read as well.
    if (sc.AutomaticMinimum)
      ini.DeleteKey(section, "Axis_Minimum");
    else
      ini.WriteFloat(section, "Axis_Minimum", c.Axis->range().lower);
    ini.WriteBool(section, "Axis_AutomaticMaximum", sc.AutomaticMaximum);
    if (sc.AutomaticMaximum)
      ini.DeleteKey(section, "Axis_Maximum");
    else
      ini.WriteFloat(section, "Axis_Maximum", c.Axis->range().upper);
  }
  // Series sections are keyed by index, so a chart with its series in another order gets these
  // values on different series.
  for (const TSeriesControls& c : FSeries) {
    const std::string section = SeriesSection(c.Index);
    ini.WriteBool(section, "Series_Marks_Visible", c.Graph->Marks());
    ini.WriteInteger(section, "Series_Color", WindowsColourValue(c.Graph->pen().color()));
    ini.WriteInteger(section, "Series_Width", c.Graph->pen().width());
    ini.WriteBool(section, "Series_Point_Visible", c.Graph->scatterStyle().shape() != QCPScatterStyle::ssNone);
    ini.WriteInteger(section, "Series_Point_Size", static_cast<long long>(c.Graph->scatterStyle().size()));
  }
  // Written only while the selected-item option is on; ReadDiagramSettings takes it whenever
  // present.
  if (FSelectedItemOn) ini.WriteInteger(s + ".SelectedItemProperties", "Selected_Item_Color", WindowsColourValue(FSelectedItemColor));
  // A file of the dialog's own is saved here. The shared copy is saved through its callback, and
  // with no callback the write counts as done.
  return target == &own ? own.Save() : !Shared().Save || Shared().Save();
}

// Applies every key present to the chart and leaves the rest as they are, then replots and refills
// the controls. Returns false with no section name, chart or readable file.
bool TGenDiagramSettingsForm::ReadDiagramSettings() {
  if (FSaveLoadSettingsSectionName.empty() || !FMyChart) return false;
  IniFile own;
  const IniFile* source = SettingsIni(own, false);
  if (!source) return false;
  const IniFile& ini = *source;
  const std::string& s = FSaveLoadSettingsSectionName;
  auto has = [&](const std::string& section, const char* key) { return ini.ValueExists(section, key); };
  QCPTextElement* title = FMyChart->TitleElement();
  if (has(s, "Title_Name")) title->setText(QString::fromStdString(ini.ReadString(s, "Title_Name")));
  if (has(s, "Title_Visible")) title->setVisible(ini.ReadBool(s, "Title_Visible", true));
  if (has(s, "Title_Color")) title->setTextColor(ColourOfWindowsValue(ini.ReadInteger(s, "Title_Color", 0)));
  TTrendChart::TLook look = FMyChart->Look();
  const long long window = WindowsColourValue(palette().color(QPalette::Base));
  // noneAllowed is set only for the two middle colours; elsewhere kNoColour would turn into white.
  auto colour = [&](const char* key, QColor& target, bool noneAllowed) {
    if (!has(s, key)) return;
    const long long value = ini.ReadInteger(s, key, window);
    target = noneAllowed && value == kNoColour ? QColor() : ColourOfWindowsValue(value);
  };
  colour("Background_Start_Color", look.BackStart, false);
  colour("Background_End_Color", look.BackEnd, false);
  colour("Background_Middle_Color", look.BackMiddle, true);
  if (has(s, "Background_Sub_Visble")) look.SubVisible = ini.ReadBool(s, "Background_Sub_Visble", true);
  colour("Background_Sub_Color", look.SubColour, false);
  if (has(s, "Legends_Visible")) FMyChart->legend->setVisible(ini.ReadBool(s, "Legends_Visible", true));
  if (has(s, "Legends_Transparant")) look.LegendTransparent = ini.ReadBool(s, "Legends_Transparant", true);
  colour("Legends_Start_Color", look.LegendStart, false);
  colour("Legends_End_Color", look.LegendEnd, false);
  colour("Legends_Middle_Color", look.LegendMiddle, true);
  FMyChart->SetLook(look);
  if (has(s + ".Bottom_Axis", "Axis_Color"))
    BottomAxis(FMyChart)->setLabelColor(ColourOfWindowsValue(ini.ReadInteger(s + ".Bottom_Axis", "Axis_Color", 0)));
  for (const TAxisControls& c : FAxes) {
    const std::string section = AxisSection(c.Id);
    TTrendChart::TAxisScaling& sc = FMyChart->Scaling(c.Axis);
    if (has(section, "Axis_Color")) c.Axis->setLabelColor(ColourOfWindowsValue(ini.ReadInteger(section, "Axis_Color", 0)));
    if (has(section, "Axis_Automatic")) sc.Automatic = ini.ReadBool(section, "Axis_Automatic", true);
    // Unlike the other keys, these are read with defaults: absent Auto flags count as false and
    // absent bounds as 0.0. For example, with Axis_Maximum 50 and no Axis_Minimum on an axis at
    // 10..100, lower becomes 0 since 0 < 100, then upper becomes 50 since 50 > 0, giving 0..50.
    const bool autoMin = ini.ReadBool(section, "Axis_AutomaticMinimum", false);
    const bool autoMax = ini.ReadBool(section, "Axis_AutomaticMaximum", false);
    const double minimum = ini.ReadFloat(section, "Axis_Minimum", 0.0);
    const double maximum = ini.ReadFloat(section, "Axis_Maximum", 0.0);
    QCPRange range = c.Axis->range();
    if (!autoMin && minimum < range.upper) range.lower = minimum;
    if (!autoMax && maximum > range.lower) range.upper = maximum;
    c.Axis->setRange(range);
    // A saved Automatic forces both automatic flags on, whatever the separate keys say.
    sc.AutomaticMinimum = sc.Automatic || autoMin;
    sc.AutomaticMaximum = sc.Automatic || autoMax;
    if (has(section, "Axis_ScalesInverted")) c.Axis->setRangeReversed(ini.ReadBool(section, "Axis_ScalesInverted", true));
  }
  for (const TSeriesControls& c : FSeries) {
    const std::string section = SeriesSection(c.Index);
    QPen pen = c.Graph->pen();
    if (has(section, "Series_Color")) pen.setColor(ColourOfWindowsValue(ini.ReadInteger(section, "Series_Color", 0x0000FF)));
    if (has(section, "Series_Width")) pen.setWidth(static_cast<int>(ini.ReadInteger(section, "Series_Width", 1)));
    c.Graph->setPen(pen);
    if (has(section, "Series_Marks_Visible")) c.Graph->SetMarks(ini.ReadBool(section, "Series_Marks_Visible", true));
    QCPScatterStyle points = c.Graph->scatterStyle();
    // Missing point keys keep the series' current shown state and size.
    const bool pointsShown = has(section, "Series_Point_Visible") ? ini.ReadBool(section, "Series_Point_Visible", false)
                                                                   : points.shape() != QCPScatterStyle::ssNone;
    const double size = has(section, "Series_Point_Size") ? ini.ReadInteger(section, "Series_Point_Size", 4) : points.size();
    c.Graph->setScatterStyle(QCPScatterStyle(pointsShown ? QCPScatterStyle::ssDiamond : QCPScatterStyle::ssNone, size));
  }
  if (has(s + ".SelectedItemProperties", "Selected_Item_Color"))
    FSelectedItemColor = ColourOfWindowsValue(ini.ReadInteger(s + ".SelectedItemProperties", "Selected_Item_Color", 0x0000FF));
  FMyChart->RequestReplot();
  // The controls follow the chart, which also clears the dirty flag and disables Apply.
  RefreshControlsFromChart();
  return true;
}

// ---- showing and closing ----

void TGenDiagramSettingsForm::showEvent(QShowEvent* event) {
  // The controls are refilled from the chart at every showing, so edits left from an earlier
  // showing are dropped.
  RefreshControlsFromChart();
  QDialog::showEvent(event);
}

// Edits are not undone on the controls here; showEvent refills them the next time the dialog
// opens.
void TGenDiagramSettingsForm::Cancel() {
  FSettingsChanged = false;
  FApply->setEnabled(false);
  reject();
}

// With pending edits the close is held back and an asynchronous prompt decides. Yes applies and
// accepts, No discards like Cancel, and any other answer leaves the dialog open.
void TGenDiagramSettingsForm::closeEvent(QCloseEvent* event) {
  if (!FSettingsChanged) {
    QDialog::closeEvent(event);
    return;
  }
  event->ignore();
  TrendAsk(this, TTrendPromptKind::Confirmation, tr(kSettingsChanged), tpb_Yes | tpb_No | tpb_Cancel, [this](int answer) {
    if (answer == tpb_Yes) {
      ApplyToChart();
      accept();
    } else if (answer == tpb_No) {
      Cancel();
    }
  });
}
