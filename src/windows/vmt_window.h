#pragma once
// The linearisation table of one of the maker's instruments: the table frame over the
// instrument's own table, with "Get" reading it and "Send" (after the table check) writing it.
#include <QWidget>

#include <memory>

#include "windows/device_run.h"

class QLabel;
class THART_QorGeneric;
class VMTListFrame;

class VMTWindow : public QWidget {
  Q_OBJECT
public:
  VMTWindow(THARTNetwork& network, int deviceIndex, QWidget* parent = nullptr);
  ~VMTWindow() override;

  VMTListFrame* Frame() const { return frame_; }
  bool Busy() const { return run_.Running(); }
  // Reads the table from the instrument.
  void Get();
  // Checks the table and writes it (a table that fails the check is refused with its message).
  void Send();

signals:
  void RunEnded(bool ok);

private:
  THART_QorGeneric* Instrument() const;
  void Start(TSystemStatus status, const QString& what);

  TDeviceRun run_;
  VMTListFrame* frame_ = nullptr;
  QLabel* state_ = nullptr;
};
