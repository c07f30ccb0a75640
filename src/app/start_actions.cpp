/*
 * Runs the command line's start actions once the first device scan and the tag read after it have
 * finished. RunAfterScan creates an AfterScan parented to the device list form; it listens for the
 * end of detection and for the end of the devices' batch command, and queues Run after a batch
 * that followed a scan which found at least one device. Run opens the windows of usable rows,
 * turns polling on, starts the recordings and then removes the object.
 */
#include "app/start_actions.h"

#include "app/node_list_form.h"
#include "app/node_trend_actions.h"
#include "core/clock.h"
#include "shell/file_dialog_memory.h"
#include "trend/gen_trend_window.h"

#include <QDir>
#include <QObject>

namespace {

// Lives as a child of the device list until the actions ran.
class AfterScan : public QObject {
public:
  AfterScan(NodeListForm& form, bool poll, const QString& recordFolder)
      : QObject(&form), form_(form), poll_(poll), recordFolder_(recordFolder) {
    THARTNetwork& net = form_.Network();
    detectEnd_ = net.OnEndOfDetect.Connect([this](THARTNetwork&, int count) { found_ = count > 0; });
    // The tag read follows the scan as one batch of all instruments; its end is the moment.
    batchEnd_ = net.OnDevicesBatchCMDEnd.Connect([this](THARTNetwork&, bool) {
      // Only a batch that ends a scan which found devices counts; clearing found_ keeps a repeated
      // batch end from queueing Run a second time.
      if (!found_) return;
      found_ = false;
      // After the device list has taken the batch's end.
      QMetaObject::invokeMethod(this, [this] { Run(); }, Qt::QueuedConnection);
    });
  }

private:
  void Run() {
    detectEnd_.Disconnect();
    batchEnd_.Disconnect();
    const int rows = form_.Rows().Count();
    auto usable = [this](int row) { return TDeviceListRows::IsUsable(form_.Rows().Row(row).State); };
    if (poll_)
      for (int row = 0; row < rows; ++row)
        if (usable(row)) form_.MeasWindowOnOFF(row, true);
    if (!recordFolder_.isEmpty())
      for (int row = 0; row < rows; ++row)
        if (usable(row)) form_.TrendActions()->OpenTrendWindow(row);
    form_.PollingON();
    if (!recordFolder_.isEmpty()) {
      QDir().mkpath(recordFolder_);
      for (int row = 0; row < rows; ++row)
        if (TGenTrendWindow* window = form_.TrendActions()->Window(row)) {
          const std::string name = TagDateFileName(form_.Rows().Row(row).Tag, LocalNow(), ".csv");
          window->RecordTo(QDir(recordFolder_).filePath(QString::fromStdString(name)));
        }
    }
    deleteLater();
  }

  NodeListForm& form_;
  bool poll_;
  QString recordFolder_;
  bool found_ = false;
  EventConnection detectEnd_, batchEnd_;
};

}  // namespace

void RunAfterScan(NodeListForm& form, bool poll, const QString& recordFolder) {
  // With neither option nothing is created; the form, as parent, deletes the object if Run never
  // comes.
  if (poll || !recordFolder.isEmpty()) new AfterScan(form, poll, recordFolder);
}
