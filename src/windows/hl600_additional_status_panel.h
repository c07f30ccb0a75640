#pragma once
// "Transmitter additional status" of the HL600 programming window: the sixteen memory-state bits
// of the instrument's first two additional-status bytes as a check list, and its error codes
// (bytes 2 and 3). It follows the instrument's additional-status holder and refills at the end of
// each update; "Refresh" is raised for the window, which reads the status.
#include <QGroupBox>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class TAdditionalTransStatusErrorEventLink;
class TAdditionalTransmitterStatusAndErrorHL600;
class TBaseStatusAndErrorHolder;

class HL600AdditionalStatusPanel : public QGroupBox {
  Q_OBJECT
public:
  static constexpr int kItemCount = 16;

  explicit HL600AdditionalStatusPanel(QWidget* parent = nullptr);
  ~HL600AdditionalStatusPanel() override;

  // The holder followed (not owned; none, or a holder of another layout, empties the panel).
  void SetHolder(TBaseStatusAndErrorHolder* holder);
  // Shows the holder's bytes now.
  void Fill();

  QListWidget* Items() const { return FItems; }
  QLabel* ErrorCodes() const { return FErrorCodes; }
  QPushButton* RefreshButton() const { return FRefresh; }

signals:
  void RefreshRequested();

private:
  void Release();

  TAdditionalTransmitterStatusAndErrorHL600* FHolder = nullptr;
  std::unique_ptr<TAdditionalTransStatusErrorEventLink> FLink;
  QListWidget* FItems;
  QLabel* FErrorCodes;
  QPushButton* FRefresh;
};
