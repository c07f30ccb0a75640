#pragma once
// "Archive settings...": where and how a trend window writes its record file, and the list of its
// data fields. Path, output kind and the header check boxes take effect at once; the formats and
// separators on "Ok", through the settings' validating setters.
#include <QDialog>

#include "record/archive_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTableWidget;

class TArchiveSettingsForm : public QDialog {
  Q_OBJECT
public:
  static inline const char* const kFormatError = "Format error! Please check the entered values and correct it!";

  TArchiveSettingsForm(TArchiveSettings& settings, QWidget* parent = nullptr);

  void AddNewMappingDataFieldItem(const QString& fieldName, const QString& fieldValue, bool active);
  bool UpdateMappingDataFieldItemMeasureUnitByFieldName(const QString& fieldName, const QString& unit);
  TArchiveSettings& FArchiveSettings;

  QLineEdit* PathEdit() const { return FPath; }
  // The name "Browse..." proposes while no path is set (the instrument's tag and the date); the
  // folder is the one last used for record files.
  void SetDefaultFileName(const QString& name) { FDefaultName = name; }
  QLineEdit* DateEdit() const { return FDate; }
  QLineEdit* TimeEdit() const { return FTime; }
  QLineEdit* DecimalEdit() const { return FDecimal; }
  QLineEdit* ListEdit() const { return FList; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FillFromSettings();
  bool CheckEntry(QLineEdit* edit);
  void Browse();
  void Accept();

  QComboBox* FSaveTo;
  QLineEdit* FPath;
  QString FDefaultName;
  QLineEdit* FDate;
  QLineEdit* FTime;
  QLineEdit* FDecimal;
  QLineEdit* FList;
  QTableWidget* FGrid;
  QCheckBox* FHeader;
  QCheckBox* FUnits;
};

// The data fields as a check list: checked while active. Bound to a mapping, it follows added,
// changed and deleted fields; its popup selects all, none, the inverse, or the visible series.
class TArchiveCheckListFrame : public QWidget {
  Q_OBJECT
public:
  explicit TArchiveCheckListFrame(QWidget* parent = nullptr);
  ~TArchiveCheckListFrame() override;

  void SetDataFieldsMapping(TDataFieldsMapping* mapping);
  // Titles and shown states of the chart's series, for "Select Visible Series".
  void SetSeriesList(std::function<std::vector<std::pair<std::string, bool>>()> series) { FSeries = std::move(series); }
  QListWidget* List() const { return FList; }
  void SelectVisibleSeries();

private:
  void Rebuild();
  int RowOf(int itemIndex) const;

  QListWidget* FList;
  TDataFieldsMapping* FMapping = nullptr;
  TDataFieldItemLinks FLinks;
  std::function<std::vector<std::pair<std::string, bool>>()> FSeries;
  bool FFilling = false;
};
