/*
 * Makes the pictures of the parameter windows on a simulated demo line. It reads the level
 * instrument's parameters and saves them to a temporary file, then changes two simulated settings
 * and reads them again so the compare view has differences to show. Next it opens the editor, the
 * compare view, the table window and the echo map window in turn and saves a picture of each.
 * Every wait goes through DriveWithQt on the demo's loop with a time limit, and QuietPrompts
 * answers any question so nothing blocks. A failure before the pictures returns at once; a failed
 * picture only clears the result.
 */
#include "app/parameter_screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

#include "app/screenshot_support.h"
#include "sim/sim_maker_instrument.h"
#include "windows/echo_map_chart.h"
#include "windows/echo_map_frame.h"
#include "windows/echo_map_window.h"
#include "windows/parameter_compare_window.h"
#include "windows/parameter_editor_window.h"
#include "windows/parameter_list_frame.h"
#include "windows/parameter_transfer.h"
#include "windows/prompt_service.h"
#include "windows/vmt_list_frame.h"
#include "windows/vmt_window.h"

namespace {

bool Fail(const char* what) {
  std::fprintf(stderr, "hartdesk: the parameter window pictures were not made: %s\n", what);
  return false;
}

// Answers every question at once with its first button (nothing pops up over the pictures).
class QuietPrompts : public PromptService {
public:
  // Installed for the object's lifetime, so every question asked while the pictures are made comes
  // here; the destructor removes it.
  QuietPrompts() { Install(this); }
  ~QuietPrompts() override { Install(nullptr); }
  void Ask(const PromptRequest& request, Answer answer) override {
    // Yes when it is offered, otherwise OK; answers are queued to the event loop instead of being
    // given inside Ask, so the asker's callback runs only after Ask returns.
    const int button = request.Buttons & pb_Yes ? pb_Yes : pb_OK;
    if (answer) QMetaObject::invokeMethod(qApp, [answer, button] { answer(button); }, Qt::QueuedConnection);
  }
  void AskFileName(const FileDialogRequest&, FileAnswer answer) override {
    if (answer) QMetaObject::invokeMethod(qApp, [answer] { answer(QString()); }, Qt::QueuedConnection);
  }
};

}  // namespace

bool SaveParameterScreenshots(const QString& folder) {
  QuietPrompts prompts;
  PictureDemoLine demo;
  if (!demo.Scan(0, 1)) return Fail("the demo line was not scanned");
  THARTNetwork& net = *demo.Net;
  auto drive = [&demo](const std::function<bool()>& done, int limitMs = 300000) {
    return DriveWithQt(demo.Loop, done, limitMs);
  };
  net.GetTagsMessage();
  // Waits until the network is idle after the tag and message request before the parameters are
  // read.
  drive([&] { return net.IsSystemIdle(); });
  constexpr int kLevel = 0;  // the UE500 at address 0
  TParameterHolder& params = net.GetDevice_(kLevel)->GetDeviceParametersData();
  {
    TParameterTransfer read(net, kLevel, params);
    // The transfer lives only in this block; a false result from StartRead or from the drive ends
    // the run.
    if (!read.StartRead(false) || !drive([&] { return !read.Run().Running(); })) return Fail("the parameters were not read");
  }
  QTemporaryDir files;
  const QString saved = files.filePath("LT-101.par");
  bool ok = true;
  {
    ParameterEditorWindow editor(&net, kLevel);
    // SaveToFile must return a positive value; zero or a negative value counts as a failure.
    if (editor.SaveToFile(saved) <= 0) return Fail("the parameter file was not saved");
  }
  // Two settings changed on the instrument since the file was saved, for the compare view.
  auto& sim = dynamic_cast<SimMakerInstrument&>(*demo.Line->ByPollingAddress(0));
  // For parameters 20 and 26, one with a MaxCheck limit is set to its maximum and any other is
  // raised by one, so they can differ from the saved file.
  for (int number : {20, 26})
    if (SimMakerParam* p = sim.Param(number)) p->Value = p->MaxCheck ? p->Max : p->Value + 1;
  {
    TParameterTransfer read(net, kLevel, params);
    // The result of this second read is not checked; the pictures show whatever it reached.
    if (read.StartRead(false)) drive([&] { return !read.Run().Running(); });
  }

  auto* editor = new ParameterEditorWindow(&net, kLevel);
  editor->resize(820, 620);
  editor->show();
  editor->CompareWithFile(saved);
  if (ParameterCompareWindow* view = editor->CompareView()) {
    view->resize(820, 600);
    view->show();
    view->SetOnlyDifferences(false);
    // Selects the first differing parameter, if there is one, so the picture shows it selected.
    if (!view->DifferingNumbers().isEmpty()) view->SelectNumber(view->DifferingNumbers().first());
    ok &= SavePicture(view, folder, QStringLiteral("parameter-compare.png"));
    view->close();
  } else {
    ok = Fail("no compare view");
  }
  editor->LoadFile(saved);
  // A condition that is never true just runs the loop for the 200 ms limit so that the loaded file
  // is displayed.
  drive([] { return false; }, 200);
  editor->Frame()->SelectRow(3);
  ok &= SavePicture(editor, folder, QStringLiteral("parameter-editor.png"));

  editor->close();

  auto* table = new VMTWindow(net, kLevel);
  table->resize(720, 420);
  table->show();
  bool read = false;
  // RunEnded sets the flag the drive waits on; clicking the frame's button starts the table read.
  QObject::connect(table, &VMTWindow::RunEnded, table, [&read] { read = true; });
  table->Frame()->GetButton()->click();
  drive([&] { return read; });
  ok &= SavePicture(table, folder, QStringLiteral("table-window.png"));
  table->close();

  auto* echo = new EchoMapWindow(net, kLevel);
  echo->resize(1000, 720);
  echo->show();
  bool fetched = false;
  QObject::connect(echo, &EchoMapWindow::ReadEnded, echo, [&fetched] { fetched = true; });
  echo->Frame()->GetButton()->click();
  drive([&] { return fetched; });
  // Redraws at once so the chart shows the fetched map before it is grabbed.
  echo->Chart()->replot(QCustomPlot::rpImmediateRefresh);
  ok &= SavePicture(echo, folder, QStringLiteral("echo-map-window.png"));
  echo->close();
  // Lets the closes take effect before the demo line is destroyed on return.
  QCoreApplication::processEvents();
  return ok;
}
