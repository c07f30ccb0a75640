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
#include "trend/trend_prompt.h"

namespace {

constexpr long long kNoColour = 0x1FFFFFFF;

std::string& SettingsFile() {
  static std::string path = SettingsFilePath("hartdesk", "hartdesk.ini");
  return path;
}

QCPAxis* BottomAxis(TTrendChart* chart) { return chart->xAxis; }

}  // namespace

void SetDiagramSettingsFile(const std::string& path) { SettingsFile() = path; }
const std::string& DiagramSettingsFile() { return SettingsFile(); }

long long WindowsColourValue(const QColor& c) {
  return static_cast<long long>(c.red()) | (static_cast<long long>(c.green()) << 8) | (static_cast<long long>(c.blue()) << 16);
}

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
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
  FApply = buttons->button(QDialogButtonBox::Apply);
  FApply->setEnabled(false);
  layout->addWidget(buttons);
  connect(FApply, &QPushButton::clicked, this, &TGenDiagramSettingsForm::ApplyToChart);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (FSettingsChanged) ApplyToChart();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &TGenDiagramSettingsForm::Cancel);
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) FPages->setCurrentIndex(item->data(0, Qt::UserRole).toInt());
  });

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
  FBackEnd = ColourButton(Qt::white);
  backForm->addRow(tr("Start Colour"), FBackStart);
  backForm->addRow(tr("End Colour"), FBackEnd);
  AddPage(nullptr, tr("Background Settings"), tr("Diagram - Background  Settings"), background);
  auto* legend = new QWidget;
  auto* legendForm = new QFormLayout(legend);
  FLegendVisible = new QCheckBox(tr("Legend visible"));
  FLegendTransparent = new QCheckBox(tr("Transparens"));
  legendForm->addRow(FLegendVisible);
  legendForm->addRow(FLegendTransparent);
  AddPage(nullptr, tr("Legend Settings"), tr("Diagram - Legend Settings"), legend);
  auto* bottom = new QWidget;
  auto* bottomForm = new QFormLayout(bottom);
  FBottomColour = ColourButton(Qt::black);
  bottomForm->addRow(tr("Axis Colour:"), FBottomColour);
  AddPage(nullptr, tr("Horizontal Axis Settings"), tr("Diagram - Horizontal Axis Settings"), bottom);
  AddPage(nullptr, tr("Vertical Axis Settings"), tr("Diagram - Vertical Axis Settings"), new QWidget);
  FAxisRoot = FTree->topLevelItem(FTree->topLevelItemCount() - 1);
  AddPage(nullptr, tr("All Series Settings"), tr("Diagram - All Series Settings"), new QWidget);
  FSeriesRoot = FTree->topLevelItem(FTree->topLevelItemCount() - 1);

  connect(FTitleText, &QLineEdit::textEdited, this, &TGenDiagramSettingsForm::Changed);
  for (QCheckBox* box : {FTitleVisible, FLegendVisible, FLegendTransparent})
    connect(box, &QCheckBox::toggled, this, &TGenDiagramSettingsForm::Changed);
}

TGenDiagramSettingsForm::~TGenDiagramSettingsForm() = default;

const std::string& TGenDiagramSettingsForm::SaveLoadSettingsFileName() const {
  return FSaveLoadSettingsFileName.empty() ? DiagramSettingsFile() : FSaveLoadSettingsFileName;
}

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

QPushButton* TGenDiagramSettingsForm::ColourButton(const QColor& colour) {
  auto* button = new QPushButton;
  button->setFixedWidth(60);
  SetButtonColour(button, colour);
  connect(button, &QPushButton::clicked, this, [this, button] {
    auto* dialog = new QColorDialog(ButtonColour(button), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this, [this, button](const QColor& chosen) {
      SetButtonColour(button, chosen);
      Changed();
    });
    dialog->open();
  });
  return button;
}

void TGenDiagramSettingsForm::SetButtonColour(QPushButton* button, const QColor& colour) {
  button->setProperty("colour", colour);
  button->setStyleSheet(QString("background:%1").arg(colour.name()));
}

QColor TGenDiagramSettingsForm::ButtonColour(const QPushButton* button) { return button->property("colour").value<QColor>(); }

void TGenDiagramSettingsForm::Changed() {
  if (FFilling) return;
  FSettingsChanged = true;
  FApply->setEnabled(true);
}

std::string TGenDiagramSettingsForm::AxisSection(int id) const {
  if (id == 101) return FSaveLoadSettingsSectionName + ".Left_Axis";
  if (id == 102) return FSaveLoadSettingsSectionName + ".Right_Axis";
  return FSaveLoadSettingsSectionName + Format(".Axis_%0.2d", {id});
}

std::string TGenDiagramSettingsForm::SeriesSection(int index) const {
  return FSaveLoadSettingsSectionName + Format(".Series_%0.2d", {index});
}

// ---- binding ----

void TGenDiagramSettingsForm::SetChart(TTrendChart* chart) {
  if (chart != FMyChart) {
    DropItems();
    FMyChart = chart;
    if (FMyChart) BuildItemsFromChart();
  } else if (FMyChart) {
    RefreshFromChart();
  }
  if (FSaveLoadSettingsEnabled) RefreshFromFile();
}

void TGenDiagramSettingsForm::RefreshFromChart() {
  setEnabled(false);
  BuildItemsFromChart();
  setEnabled(true);
}

void TGenDiagramSettingsForm::RefreshFromFile() {
  if (FMyChart && FSaveLoadSettingsEnabled) ReadDiagramSettings();
  FSettingsChanged = false;
  FApply->setEnabled(false);
}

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
    AddPage(FAxisRoot, name + " " + tr("Axis"), tr("Diagram - %1 Axis Settings").arg(name), page);
    QCheckBox *automatic = c.Automatic, *autoMin = c.AutoMin, *autoMax = c.AutoMax;
    QDoubleSpinBox *minimum = c.Minimum, *maximum = c.Maximum;
    connect(automatic, &QCheckBox::toggled, this, [=, this](bool on) {
      if (on) {
        autoMin->setChecked(true);
        autoMax->setChecked(true);
      }
      Changed();
    });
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
  for (int i = 0; i < FMyChart->SeriesCount(); ++i) {
    TSeriesControls c;
    c.Index = i;
    c.Graph = FMyChart->Series(i);
    const QString name = FMyChart->SeriesTitle(i);
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    c.Colour = ColourButton(Qt::red);
    c.Width = new QSpinBox;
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
    AddPage(FSeriesRoot, name + " " + tr("Series"), tr("Diagram - %1 Series Settings").arg(name), page);
    connect(c.Width, &QSpinBox::valueChanged, this, &TGenDiagramSettingsForm::Changed);
    connect(c.PointSize, &QSpinBox::valueChanged, this, &TGenDiagramSettingsForm::Changed);
    connect(c.Marks, &QCheckBox::toggled, this, &TGenDiagramSettingsForm::Changed);
    connect(c.Points, &QCheckBox::toggled, this, &TGenDiagramSettingsForm::Changed);
    FSeries.push_back(c);
  }
  RefreshControlsFromChart();
  FTree->expandAll();
}

void TGenDiagramSettingsForm::RefreshControlsFromChart() {
  if (!FMyChart) return;
  FFilling = true;
  FTitleText->setText(FMyChart->TitleElement()->text());
  FTitleVisible->setChecked(FMyChart->TitleElement()->visible());
  SetButtonColour(FTitleColour, FMyChart->TitleElement()->textColor());
  FLegendVisible->setChecked(FMyChart->legend->visible());
  FLegendTransparent->setChecked(FMyChart->legend->brush().style() == Qt::NoBrush);
  SetButtonColour(FBottomColour, BottomAxis(FMyChart)->labelColor());
  const QBrush back = FMyChart->axisRect()->backgroundBrush();
  const QGradient* gradient = back.gradient();
  SetButtonColour(FBackStart, gradient ? gradient->stops().first().second : (back.style() == Qt::NoBrush ? QColor(Qt::white) : back.color()));
  SetButtonColour(FBackEnd, gradient ? gradient->stops().last().second : ButtonColour(FBackStart));
  for (TAxisControls& c : FAxes) {
    const TTrendChart::TAxisScaling& s = FMyChart->Scaling(c.Axis);
    SetButtonColour(c.Colour, c.Axis->labelColor());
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
    c.Width->setValue(qMax(1, c.Graph->pen().width()));
    c.Marks->setChecked(c.Graph->property("marks").toBool());
    c.Points->setChecked(c.Graph->scatterStyle().shape() != QCPScatterStyle::ssNone);
    c.PointSize->setValue(qBound(4, static_cast<int>(c.Graph->scatterStyle().size()), 25));
  }
  FFilling = false;
  FSettingsChanged = false;
  FApply->setEnabled(false);
}

// ---- applying and keeping ----

void TGenDiagramSettingsForm::ApplyToChart() {
  if (!FSettingsChanged || !FMyChart) return;
  FMyChart->TitleElement()->setText(FTitleText->text());
  FMyChart->TitleElement()->setVisible(FTitleVisible->isChecked());
  FMyChart->TitleElement()->setTextColor(ButtonColour(FTitleColour));
  QLinearGradient gradient(0, 0, 0, 1);
  gradient.setCoordinateMode(QGradient::ObjectMode);
  gradient.setColorAt(0, ButtonColour(FBackStart));
  gradient.setColorAt(1, ButtonColour(FBackEnd));
  FMyChart->axisRect()->setBackground(QBrush(gradient));
  FMyChart->legend->setVisible(FLegendVisible->isChecked());
  if (FLegendVisible->isChecked()) FMyChart->legend->setBrush(FLegendTransparent->isChecked() ? Qt::NoBrush : QBrush(Qt::white));
  BottomAxis(FMyChart)->setLabelColor(ButtonColour(FBottomColour));
  for (TAxisControls& c : FAxes) {
    TTrendChart::TAxisScaling& s = FMyChart->Scaling(c.Axis);
    s.Automatic = c.Automatic->isChecked();
    c.Axis->setRangeReversed(c.Inverted->isChecked());
    QCPRange range = c.Axis->range();
    if (!c.AutoMin->isChecked() && c.Minimum->value() < range.upper) range.lower = c.Minimum->value();
    if (!c.AutoMax->isChecked() && c.Maximum->value() > range.lower) range.upper = c.Maximum->value();
    c.Axis->setRange(range);
    s.AutomaticMinimum = c.AutoMin->isChecked();
    s.AutomaticMaximum = c.AutoMax->isChecked();
    const QColor colour = ButtonColour(c.Colour);
    c.Axis->setLabelColor(colour);
    c.Axis->setBasePen(QPen(colour));
  }
  for (TSeriesControls& c : FSeries) {
    c.Graph->setPen(QPen(ButtonColour(c.Colour), c.Width->value()));
    c.Graph->setProperty("marks", c.Marks->isChecked());
    c.Graph->setScatterStyle(c.Points->isChecked() ? QCPScatterStyle(QCPScatterStyle::ssDiamond, c.PointSize->value())
                                                   : QCPScatterStyle(QCPScatterStyle::ssNone, c.PointSize->value()));
  }
  FMyChart->RequestReplot();
  FSettingsChanged = false;
  FApply->setEnabled(false);
  if (FSaveLoadSettingsEnabled) WriteDiagramSettings();
}

bool TGenDiagramSettingsForm::WriteDiagramSettings() {
  const std::string& file = SaveLoadSettingsFileName();
  if (file.empty() || FSaveLoadSettingsSectionName.empty() || !FMyChart) return false;
  IniFile ini(file);
  ini.Load();  // keeps what other parts of the program wrote there
  const std::string& s = FSaveLoadSettingsSectionName;
  QCPTextElement* title = FMyChart->TitleElement();
  ini.WriteString(s, "Title_Name", title->text().toStdString());
  ini.WriteBool(s, "Title_Visible", title->visible());
  ini.WriteInteger(s, "Title_Color", WindowsColourValue(title->textColor()));
  ini.WriteInteger(s, "Background_Start_Color", WindowsColourValue(ButtonColour(FBackStart)));
  ini.WriteInteger(s, "Background_End_Color", WindowsColourValue(ButtonColour(FBackEnd)));
  ini.WriteInteger(s, "Background_Middle_Color", kNoColour);
  ini.WriteBool(s, "Background_Sub_Visble", true);
  ini.WriteInteger(s, "Background_Sub_Color", WindowsColourValue(Qt::white));
  ini.WriteBool(s, "Legends_Visible", FMyChart->legend->visible());
  ini.WriteBool(s, "Legends_Transparant", FMyChart->legend->brush().style() == Qt::NoBrush);
  ini.WriteInteger(s, "Legends_Start_Color", WindowsColourValue(Qt::white));
  ini.WriteInteger(s, "Legends_End_Color", WindowsColourValue(Qt::white));
  ini.WriteInteger(s, "Legends_Middle_Color", kNoColour);
  ini.WriteInteger(s + ".Bottom_Axis", "Axis_Color", WindowsColourValue(BottomAxis(FMyChart)->labelColor()));
  for (const TAxisControls& c : FAxes) {
    const std::string section = AxisSection(c.Id);
    const TTrendChart::TAxisScaling& sc = FMyChart->Scaling(c.Axis);
    ini.WriteInteger(section, "Axis_Color", WindowsColourValue(c.Axis->labelColor()));
    ini.WriteBool(section, "Axis_Automatic", sc.Automatic);
    ini.WriteBool(section, "Axis_AutomaticMinimum", sc.AutomaticMinimum);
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
  for (const TSeriesControls& c : FSeries) {
    const std::string section = SeriesSection(c.Index);
    ini.WriteBool(section, "Series_Marks_Visible", c.Graph->property("marks").toBool());
    ini.WriteInteger(section, "Series_Color", WindowsColourValue(c.Graph->pen().color()));
    ini.WriteInteger(section, "Series_Width", c.Graph->pen().width());
    ini.WriteBool(section, "Series_Point_Visible", c.Graph->scatterStyle().shape() != QCPScatterStyle::ssNone);
    ini.WriteInteger(section, "Series_Point_Size", static_cast<long long>(c.Graph->scatterStyle().size()));
  }
  return ini.Save();
}

bool TGenDiagramSettingsForm::ReadDiagramSettings() {
  const std::string& file = SaveLoadSettingsFileName();
  if (file.empty() || FSaveLoadSettingsSectionName.empty() || !FMyChart) return false;
  IniFile ini(file);
  if (!ini.Load()) return false;
  const std::string& s = FSaveLoadSettingsSectionName;
  auto has = [&](const std::string& section, const char* key) { return ini.ValueExists(section, key); };
  QCPTextElement* title = FMyChart->TitleElement();
  if (has(s, "Title_Name")) title->setText(QString::fromStdString(ini.ReadString(s, "Title_Name")));
  if (has(s, "Title_Visible")) title->setVisible(ini.ReadBool(s, "Title_Visible", true));
  if (has(s, "Title_Color")) title->setTextColor(ColourOfWindowsValue(ini.ReadInteger(s, "Title_Color", 0)));
  if (has(s, "Background_Start_Color") || has(s, "Background_End_Color")) {
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, ColourOfWindowsValue(ini.ReadInteger(s, "Background_Start_Color", 0xFFFFFF)));
    gradient.setColorAt(1, ColourOfWindowsValue(ini.ReadInteger(s, "Background_End_Color", 0xFFFFFF)));
    FMyChart->axisRect()->setBackground(QBrush(gradient));
  }
  if (has(s, "Legends_Visible")) FMyChart->legend->setVisible(ini.ReadBool(s, "Legends_Visible", true));
  if (has(s, "Legends_Transparant"))
    FMyChart->legend->setBrush(ini.ReadBool(s, "Legends_Transparant", true) ? Qt::NoBrush : QBrush(Qt::white));
  if (has(s + ".Bottom_Axis", "Axis_Color"))
    BottomAxis(FMyChart)->setLabelColor(ColourOfWindowsValue(ini.ReadInteger(s + ".Bottom_Axis", "Axis_Color", 0)));
  for (const TAxisControls& c : FAxes) {
    const std::string section = AxisSection(c.Id);
    TTrendChart::TAxisScaling& sc = FMyChart->Scaling(c.Axis);
    if (has(section, "Axis_Color")) c.Axis->setLabelColor(ColourOfWindowsValue(ini.ReadInteger(section, "Axis_Color", 0)));
    if (has(section, "Axis_Automatic")) sc.Automatic = ini.ReadBool(section, "Axis_Automatic", true);
    const bool autoMin = ini.ReadBool(section, "Axis_AutomaticMinimum", false);
    const bool autoMax = ini.ReadBool(section, "Axis_AutomaticMaximum", false);
    const double minimum = ini.ReadFloat(section, "Axis_Minimum", 0.0);
    const double maximum = ini.ReadFloat(section, "Axis_Maximum", 0.0);
    QCPRange range = c.Axis->range();
    if (!autoMin && minimum < range.upper) range.lower = minimum;
    if (!autoMax && maximum > range.lower) range.upper = maximum;
    c.Axis->setRange(range);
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
    if (has(section, "Series_Marks_Visible")) c.Graph->setProperty("marks", ini.ReadBool(section, "Series_Marks_Visible", true));
    QCPScatterStyle points = c.Graph->scatterStyle();
    const bool pointsShown = has(section, "Series_Point_Visible") ? ini.ReadBool(section, "Series_Point_Visible", false)
                                                                   : points.shape() != QCPScatterStyle::ssNone;
    const double size = has(section, "Series_Point_Size") ? ini.ReadInteger(section, "Series_Point_Size", 4) : points.size();
    c.Graph->setScatterStyle(QCPScatterStyle(pointsShown ? QCPScatterStyle::ssDiamond : QCPScatterStyle::ssNone, size));
  }
  FMyChart->RequestReplot();
  RefreshControlsFromChart();
  return true;
}

// ---- showing and closing ----

void TGenDiagramSettingsForm::showEvent(QShowEvent* event) {
  RefreshControlsFromChart();
  QDialog::showEvent(event);
}

void TGenDiagramSettingsForm::Cancel() {
  FSettingsChanged = false;
  FApply->setEnabled(false);
  reject();
}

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
