#pragma once
// The device list's actions for an instrument's settings and tables: "Save Settings to file..."
// (the parameters are read first, then saved through the parameter editor), "Load Settings from
// file..." (the instrument's status is read first; one in its manual menu or write protected is
// refused, otherwise the editor loads, matches and downloads), "Linearisation table..." and "Echo map..."
// for the selected row, when the instrument is one of the maker's.
#include <QObject>

#include <memory>

class NodeListForm;
class QAction;
class QWidget;
class TDeviceRun;
class TParameterTransfer;

class NodeParameterActions : public QObject {
  Q_OBJECT
public:
  explicit NodeParameterActions(NodeListForm& form);
  ~NodeParameterActions() override;

  void Retranslate();
  // Enables the actions for the selected row; one that does not apply says why in its tooltip.
  void Refresh();
  QAction* SaveSettingsAction() const { return save_; }
  QAction* LoadSettingsAction() const { return load_; }
  QAction* TableAction() const { return table_; }
  QAction* EchoMapAction() const { return echo_; }

private:
  // The selected row's instrument, when it is one of the maker's and the line is free.
  int SelectedMakerRow() const;
  void SaveSettings();
  void LoadSettings();
  void LoadSettingsAfterStatus(int row);
  bool eventFilter(QObject* watched, QEvent* event) override;

  NodeListForm& form_;
  QAction *save_, *load_, *table_, *echo_;
  TParameterTransfer* reading_ = nullptr;
  std::unique_ptr<TDeviceRun> statusRead_;
};

// The Tools menu's "Show Parameter file Editor && Viewer": the editor without a network, at most
// one at a time.
void ShowParameterFileViewer(QWidget* mainWindow);
// Adds the Tools menu with that action before the main window's last menu (Help).
void AddParameterToolsMenu(class QMainWindow& mainWindow);
