/*
 * Keeps a TScanProgress and redraws the label, bar and map from it after Start and after each
 * Progress call. The abort button, Esc and the close button all only emit AbortRequested; whoever
 * runs the scan stops it and may call ShowAborting, which disables the button.
 */
#include "app/scanning_network_form.h"

#include <QFontDatabase>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ScanningNetworkForm::ScanningNetworkForm(QWidget* parent) : QDialog(parent) {
  // Only a title bar is asked for, without the usual window buttons; the dialog stays above other
  // windows and, being modeless, leaves them usable.
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  setModal(false);
  wait_ = new QLabel(this);
  label_ = new QLabel(this);
  bar_ = new QProgressBar(this);
  map_ = new QLabel(this);
  map_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  map_->setWordWrap(true);
  // The map is display only, so it takes no mouse or keyboard selection.
  map_->setTextInteractionFlags(Qt::NoTextInteraction);
  abort_ = new QPushButton(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(wait_);
  layout->addWidget(bar_);
  layout->addWidget(label_);
  layout->addWidget(map_);
  layout->addWidget(abort_, 0, Qt::AlignHCenter);
  connect(abort_, &QPushButton::clicked, this, &ScanningNetworkForm::AbortRequested);
}

void ScanningNetworkForm::Start(const QString& caption, int maxAddress) {
  setWindowTitle(caption);
  wait_->setText(tr("Please wait..."));
  abort_->setText(tr("Abort"));
  abort_->setEnabled(true);
  progress_.Init(maxAddress);
  bar_->setRange(0, maxAddress);
  // Sixteen cells a line, so the map keeps its shape whatever the range.
  map_->setMinimumWidth(map_->fontMetrics().horizontalAdvance(QStringLiteral("xx ")) * 16 + 8);
  Show();
}

void ScanningNetworkForm::Progress(int address, TFoundTypes kind) {
  progress_.Progress(address, kind);
  Show();
}

void ScanningNetworkForm::ShowAborting() {
  abort_->setText(tr("The aborting in progress..."));
  abort_->setEnabled(false);
}

void ScanningNetworkForm::Show() {
  QString label = tr("Detecting...  Short address: ") + QString::number(progress_.Position());
  // Any other kind leaves the label with the address alone.
  switch (progress_.LastKind()) {
    case f_found: label += QStringLiteral(", ") + tr("Device found"); break;
    case f_notfound: label += QStringLiteral(", ") + tr("Device Not found"); break;
    case f_notfound_searching_next: label += QStringLiteral(", ") + tr("not found, go to next"); break;
    case f_found_searching_next: label += QStringLiteral(", ") + tr("found, go to next"); break;
    case f_found_but_not_supported: label += QStringLiteral(", ") + tr("Device found, not supported"); break;
    default: break;
  }
  label_->setText(label);
  bar_->setValue(progress_.Position());
  QStringList lines;
  const auto& cells = progress_.Cells();
  // Cells are grouped sixteen to a line and joined by spaces; for example, 40 cells give lines of
  // 16, 16 and 8 cells.
  for (size_t i = 0; i < cells.size(); i += 16) {
    QStringList line;
    for (size_t j = i; j < cells.size() && j < i + 16; ++j) line << QString::fromStdString(cells[j]);
    lines << line.join(QLatin1Char(' '));
  }
  map_->setText(lines.join(QLatin1Char('\n')));
}
