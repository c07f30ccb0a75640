#pragma once
// "Diagram Settings": edits the look of a chart (title, background, legend, the horizontal axis
// colour, every vertical axis and every series), applies the edits and keeps them in the
// program's settings file under the owner's section ("TrendDiagram" for trend windows), so every
// chart of that kind shares one look. Settings are read back when a chart is bound.
#include <QColor>
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class IniFile;
class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QCPAxis;
class QCPGraph;
class TTrendChart;

// The settings file the diagram settings use (the program's; set once at start-up).
void SetDiagramSettingsFile(const std::string& path);
const std::string& DiagramSettingsFile();

// A Windows colour value ($00BBGGRR, signed as the file keeps it) and back.
long long WindowsColourValue(const QColor& colour);
QColor ColourOfWindowsValue(long long value);

class TGenDiagramSettingsForm : public QDialog {
  Q_OBJECT
public:
  static inline const char* const kSettingsChanged = "The settings changed!\r\nSave the new settings?";

  explicit TGenDiagramSettingsForm(QWidget* parent = nullptr);
  ~TGenDiagramSettingsForm() override;

  void SetSaveLoadSettingsFileName(const std::string& name) { FSaveLoadSettingsFileName = name; }
  const std::string& SaveLoadSettingsFileName() const;
  void SetSaveLoadSettingsSectionName(const std::string& name) { FSaveLoadSettingsSectionName = name; }
  void SetSaveLoadSettingsEnabled(bool on) { FSaveLoadSettingsEnabled = on; }

  void SetChart(TTrendChart* chart);
  void RefreshFromChart();
  void RefreshFromFile();
  bool SettingsChanged() const { return FSettingsChanged; }

  void ApplyToChart();
  bool WriteDiagramSettings();
  bool ReadDiagramSettings();

  // ---- the pages' controls, by what they edit (also for tests) ----
  struct TAxisControls {
    int Id = -1;
    QCPAxis* Axis = nullptr;
    QPushButton* Colour = nullptr;
    QCheckBox *Automatic = nullptr, *AutoMin = nullptr, *AutoMax = nullptr, *Inverted = nullptr;
    QDoubleSpinBox *Minimum = nullptr, *Maximum = nullptr;
  };
  struct TSeriesControls {
    int Index = -1;
    QCPGraph* Graph = nullptr;
    QPushButton* Colour = nullptr;
    QSpinBox* Width = nullptr;
    QCheckBox *Marks = nullptr, *Points = nullptr;
    QSpinBox* PointSize = nullptr;
  };
  const std::vector<TAxisControls>& Axes() const { return FAxes; }
  const std::vector<TSeriesControls>& Series() const { return FSeries; }
  QLineEdit* TitleEdit() const { return FTitleText; }
  QCheckBox* LegendVisible() const { return FLegendVisible; }
  QPushButton* ApplyButton() const { return FApply; }
  void Cancel();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildItemsFromChart();
  void RefreshControlsFromChart();
  void DropItems();
  void Changed();
  QWidget* AddPage(QTreeWidgetItem* parent, const QString& tree, const QString& caption, QWidget* page);
  QPushButton* ColourButton(const QColor& colour);
  static void SetButtonColour(QPushButton* button, const QColor& colour);
  static QColor ButtonColour(const QPushButton* button);
  std::string AxisSection(int id) const;
  std::string SeriesSection(int index) const;

  TTrendChart* FMyChart = nullptr;
  bool FSettingsChanged = false;
  bool FFilling = false;
  std::string FSaveLoadSettingsFileName;
  std::string FSaveLoadSettingsSectionName;
  bool FSaveLoadSettingsEnabled = true;

  QTreeWidget* FTree;
  QStackedWidget* FPages;
  QTreeWidgetItem *FAxisRoot = nullptr, *FSeriesRoot = nullptr;
  QLineEdit* FTitleText;
  QCheckBox* FTitleVisible;
  QPushButton* FTitleColour;
  QPushButton *FBackStart, *FBackEnd;
  QCheckBox *FLegendVisible, *FLegendTransparent;
  QPushButton* FBottomColour;
  QPushButton* FApply;
  std::vector<TAxisControls> FAxes;
  std::vector<TSeriesControls> FSeries;
  std::vector<QWidget*> FItemPages;
  std::vector<QTreeWidgetItem*> FItemNodes;
};
