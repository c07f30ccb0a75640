#pragma once
// "Diagram Settings": edits the look of a chart (title, background, legend, the horizontal axis
// colour, every vertical axis and every series), applies the edits and keeps them in the
// program's settings file under the owner's section ("TrendDiagram" for trend windows), so every
// chart of that kind shares one look. Settings are read back when a chart is bound.
#include <QColor>
#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IniFile;
class QCheckBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QCPAxis;
class TTrendSeries;
class TTrendChart;

// The settings file the diagram settings use when their owner names none (set once at start-up).
void SetDiagramSettingsFile(const std::string& path);
const std::string& DiagramSettingsFile();
// The program's own copy of its settings file, shared with every diagram settings dialog: they
// read it and write their sections into it, and `save` writes it out. Without it (null), each
// dialog reads and writes the file itself. The program keeps one copy so that nothing written
// by a dialog is lost when the program writes the file, and nothing the program keeps is lost
// when a dialog writes it.
void SetDiagramSettingsIni(IniFile* ini, std::function<bool()> save);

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
  // Tree entries of axes and series get the word "Axis" / "Series" appended (on by default).
  void SetAxisCaptionAddAllMenuItem(bool on) { FAxisNameAddAllMenuItem = on; }
  void SetSeriesCaptionAddAllMenuItem(bool on) { FSeriesNameAddAllMenutItem = on; }
  // The selected-item colour is written only while it is on.
  void SetSelectedItemColor(const QColor& colour, bool on) {
    FSelectedItemColor = colour;
    FSelectedItemOn = on;
  }
  const QColor& SelectedItemColor() const { return FSelectedItemColor; }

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
    TTrendSeries* Graph = nullptr;
    QPushButton* Colour = nullptr;
    QSpinBox* Width = nullptr;
    QCheckBox *Marks = nullptr, *Points = nullptr;
    QSpinBox* PointSize = nullptr;
  };
  const std::vector<TAxisControls>& Axes() const { return FAxes; }
  const std::vector<TSeriesControls>& Series() const { return FSeries; }
  const TSeriesControls& AllSeries() const { return FAllSeries; }
  QLineEdit* TitleEdit() const { return FTitleText; }
  QCheckBox* LegendVisible() const { return FLegendVisible; }
  QCheckBox* BackgroundNoMiddle() const { return FBackNoMiddle; }
  // Sets a colour button's colour as the user's choice does (the change is raised).
  void ChooseColour(QPushButton* button, const QColor& colour);
  QPushButton* BackgroundMiddleColour() const { return FBackMiddle; }
  QPushButton* LegendStartColour() const { return FLegendStart; }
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
  QPushButton* ColourButton(const QColor& colour, std::function<void()> changed = {});
  // The controls of a series frame; `changed(kind)`: 0 colour, 1 width, 2 marks, 3 points.
  TSeriesControls MakeSeriesFrame(QFormLayout* form, std::function<void(int kind)> changed);
  void AllSeriesChanged(int kind);
  static void SetButtonColour(QPushButton* button, const QColor& colour);
  static QColor ButtonColour(const QPushButton* button);
  // The settings to read or write: the program's shared copy, or `own` loaded from the file.
  IniFile* SettingsIni(IniFile& own, bool forWriting) const;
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
  QPushButton *FBackStart, *FBackMiddle, *FBackEnd, *FSubColour;
  QCheckBox *FBackNoMiddle, *FSubVisible;
  QCheckBox *FLegendVisible, *FLegendTransparent;
  QPushButton *FLegendStart, *FLegendMiddle, *FLegendEnd;
  QCheckBox* FLegendNoMiddle;
  TSeriesControls FAllSeries;
  bool FAxisNameAddAllMenuItem = true;
  bool FSeriesNameAddAllMenutItem = true;
  bool FSelectedItemOn = false;
  QColor FSelectedItemColor = QColor(255, 0, 0);
  std::map<QPushButton*, std::function<void()>> FColourChanged;
  QPushButton* FBottomColour;
  QPushButton* FApply;
  std::vector<TAxisControls> FAxes;
  std::vector<TSeriesControls> FSeries;
  std::vector<QWidget*> FItemPages;
  std::vector<QTreeWidgetItem*> FItemNodes;
};
