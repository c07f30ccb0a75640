/*
 * Puts the echo map chart above the list frame in a splitter and attaches both to the holder of
 * the device that TDeviceRun reaches. It turns the frame's GetRequested into runs of that device,
 * started or stopped. When a run ends, OnEnd sets the state text, redraws the chart, unlocks the
 * frame once nothing runs and emits ReadEnded. The chart's look is read from the settings file on
 * construction and written back from the settings dialog.
 */
#include "windows/echo_map_window.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "devices/hart_qor_gen_with_echo_map.h"
#include "trend/diagram_settings_form.h"
#include "windows/device_run_prompts.h"
#include "windows/echo_map_chart.h"
#include "windows/echo_map_frame.h"
#include "windows/prompt_service.h"

EchoMapWindow::EchoMapWindow(THARTNetwork& network, int deviceIndex, QWidget* parent)
    : QWidget(parent, Qt::Window), run_(network, deviceIndex) {
  // The window deletes itself when closed, so the destructor is what stops the reading.
  setAttribute(Qt::WA_DeleteOnClose);
  frame_ = new EchoMapFrame(this);
  chart_ = new EchoMapChart(this);
  TEchoMapLook look;
  look.Read(DiagramSettingsFile());
  chart_->SetLook(look);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(chart_);
  split->addWidget(frame_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  split->setSizes({420, 240});
  state_ = new QLabel(this);
  auto* settings = new QPushButton(tr("Diagram settings"), this);
  connect(settings, &QPushButton::clicked, this, &EchoMapWindow::ShowDiagramSettings);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(state_, 1);
  bottom->addWidget(settings);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  layout->addLayout(bottom);
  layout->addWidget(new QStatusBar(this));  // what a save did
  QString tag;
  // When the device is not a THART_QorGenWithEchoMap, both views stay empty and Read does nothing.
  if (THART_QorGenWithEchoMap* maker = Instrument()) {
    frame_->SetEchoMapHolder(&maker->GetEchoMapHolder());
    frame_->SetDeviceInfo(&maker->GetDeviceIdentData());
    chart_->SetEchoMapHolder(&maker->GetEchoMapHolder());
    tag = QString::fromStdString(maker->GetDeviceIdentData().GetTag());
  }
  setWindowTitle(tr("Echo map") + (tag.isEmpty() ? QString() : " - " + tag));
  connect(frame_, &EchoMapFrame::GetRequested, this, &EchoMapWindow::Read);
  connect(frame_, &EchoMapFrame::ShowDiagram, this, [this] {
    chart_->show();
    chart_->setFocus();
  });
  AskRunErrorsThroughPrompts(run_, this);
  // Between repeated reads Running stays true, which shows "Waiting..." and keeps the frame
  // locked; once the run stops, the frame is unlocked.
  run_.OnEnd = [this](bool withError) {
    if (!run_.Running()) frame_->StopLekeres();
    state_->setText(withError ? tr("FAILED") : run_.Running() ? tr("Waiting for the next reading...") : tr("Ready"));
    chart_->Redraw();
    emit ReadEnded(!withError);
  };
  resize(760, 640);
}

EchoMapWindow::~EchoMapWindow() {
  // The run stops first, and then both views unregister their links from the holder while they
  // still exist.
  run_.Stop();
  chart_->SetEchoMapHolder(nullptr);
  frame_->SetEchoMapHolder(nullptr);
}

THART_QorGenWithEchoMap* EchoMapWindow::Instrument() const {
  return dynamic_cast<THART_QorGenWithEchoMap*>(run_.Device());
}

void EchoMapWindow::Read(int mode) {
  THART_QorGenWithEchoMap* maker = Instrument();
  if (!maker) return;
  // Mode 0 only stops the run, because the frame has already unlocked its own controls in
  // GetClicked.
  if (mode == 0) {
    run_.Stop();
    state_->setText(tr("Ready"));
    return;
  }
  // A request made while a run is going is ignored.
  if (run_.Running()) return;
  maker->PrepareEchomapReadBatch();
  // A single read passes 0 to Start; mode 2 passes the frame's refresh time, for example 10
  // seconds.
  const unsigned seconds = mode == 2 ? static_cast<unsigned>(frame_->RefreshEchoMapTime()) : 0;
  if (!run_.Start(sys_stat_ReadingDeviceData, seconds)) {
    // The frame locked its controls before asking, so they are unlocked again when the start
    // fails.
    frame_->StopLekeres();
    PromptService::Instance().Tell(PromptKind::Warning,
                                   tr("The network is busy!\r\nWait until the running process ends and try again!"), this);
    return;
  }
  state_->setText(tr("Reading the echo map..."));
}

void EchoMapWindow::ShowDiagramSettings() {
  // The chart's look, kept in the "EchoMapDiagram" section of the settings file.
  auto* dialog = new QDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(tr("Diagram settings"));
  // The dialog edits a copy, so the chart changes only on Ok. The shared_ptr keeps the copy alive
  // for the lambdas after this method returns.
  auto look = std::make_shared<TEchoMapLook>(chart_->Look());
  auto* title = new QLineEdit(look->Title, dialog);
  auto* curve = new QCheckBox(tr("Draw as a curve"), dialog);
  curve->setChecked(look->Curve);
  auto* noise = new QCheckBox(tr("Show the noise area"), dialog);
  noise->setChecked(look->ShowNoise);
  // Each colour button shows its colour as its background, and a colour chosen in its QColorDialog
  // is written into the copy and repainted.
  auto colourButton = [dialog](QColor* colour) {
    auto* button = new QPushButton(dialog);
    auto paint = [button, colour] { button->setStyleSheet(QStringLiteral("background:%1").arg(colour->name())); };
    paint();
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, colour, paint] {
      auto* chooser = new QColorDialog(*colour, dialog);
      chooser->setAttribute(Qt::WA_DeleteOnClose);
      QObject::connect(chooser, &QColorDialog::colorSelected, dialog, [colour, paint](const QColor& chosen) {
        *colour = chosen;
        paint();
      });
      chooser->open();
    });
    return button;
  };
  auto* form = new QFormLayout;
  form->addRow(tr("Title:"), title);
  form->addRow(tr("Echo colour:"), colourButton(&look->Echo));
  form->addRow(new QLabel(tr("Diagram - Selected Echo Settings"), dialog));
  form->addRow(tr("Colour:"), colourButton(&look->SelectedEcho));
  form->addRow(tr("Noise colour:"), colourButton(&look->Noise));
  form->addRow(curve);
  form->addRow(noise);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(dialog, &QDialog::accepted, this, [this, look, title, curve, noise] {
    look->Title = title->text();
    look->Curve = curve->isChecked();
    look->ShowNoise = noise->isChecked();
    // The chart takes the new look even when writing the settings file fails, and the error
    // message is shown afterwards.
    chart_->SetLook(*look);
    if (!look->Write(DiagramSettingsFile()))
      PromptService::Instance().Tell(PromptKind::Error,
                                     tr("The diagram settings could not be saved!\r\nCheck that the settings folder can be written."),
                                     this);
  });
  dialog->open();
}
