/*
 * Lets the user pick one Bluetooth port from a combo box. Each item shows an alias, carries the
 * port name as item data and carries its hint as a tooltip. Callers fill the box with ClearChoices
 * and AddChoice, may preselect with SetSelectedPort, and read SelectedPort after the dialog
 * closes. accept, reached from the Ok button or from Return in the box, refuses with a warning and
 * keeps the dialog open while the current item gives an empty port name.
 */
#include "windows/lnk330_selected_bt_port_form.h"

#include "windows/prompt_service.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TLNK330SelectedBTPortForm::TLNK330SelectedBTPortForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Selected Bluetooth Comport..."));
  auto* message = new QLabel(tr("Please select from the list of Bluetooth communications port which they subsequently want to use!"), this);
  message->setWordWrap(true);
  ports_ = new QComboBox(this);
  ports_->setMinimumContentsLength(30);
  // The filter lets Return or Enter pressed in the combo box accept the dialog; see eventFilter.
  ports_->installEventFilter(this);
  auto* form = new QFormLayout;
  form->addRow(tr("Selected Comport:"), ports_);
  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TLNK330SelectedBTPortForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TLNK330SelectedBTPortForm::reject);
}

void TLNK330SelectedBTPortForm::ClearChoices() { ports_->clear(); }

void TLNK330SelectedBTPortForm::AddChoice(const QString& text, const QString& hint, const std::string& portName) {
  ports_->addItem(text, QString::fromStdString(portName));
  ports_->setItemData(ports_->count() - 1, hint, Qt::ToolTipRole);
  // Every added item resets the current index to -1, so no port is preselected until
  // SetSelectedPort or showEvent picks one.
  ports_->setCurrentIndex(-1);
}

void TLNK330SelectedBTPortForm::SetSelectedPort(const std::string& portName) {
  // findData gives -1 when no item carries this name, which leaves the box with no current item.
  ports_->setCurrentIndex(ports_->findData(QString::fromStdString(portName)));
}

std::string TLNK330SelectedBTPortForm::SelectedPort() const {
  // currentData is the port name AddChoice stored with the item; with no current item the result
  // is an empty string.
  return ports_->currentIndex() < 0 ? std::string() : ports_->currentData().toString().toStdString();
}

void TLNK330SelectedBTPortForm::showEvent(QShowEvent* event) {
  // A lone choice is taken on showing unless one is already current; with two or more choices the
  // user must pick.
  if (ports_->count() == 1 && ports_->currentIndex() < 0) ports_->setCurrentIndex(0);
  ports_->setFocus();
  QDialog::showEvent(event);
}

bool TLNK330SelectedBTPortForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ports_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return with no current item falls through to the default handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ports_->currentIndex() >= 0) {
      accept();
      // Returning true consumes the key so the combo box does not act on it as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TLNK330SelectedBTPortForm::accept() {
  if (SelectedPort().empty()) {
    // The callback puts focus back on the box once the warning is answered; the QPointer skips
    // that if the dialog has already been destroyed.
    PromptService::Instance().Tell(PromptKind::Warning, tr("Please select Comport!"), this,
                                   [self = QPointer<TLNK330SelectedBTPortForm>(this)](int) {
                                     if (self) self->ports_->setFocus();
                                   });
    // Returning without QDialog::accept keeps the dialog open.
    return;
  }
  QDialog::accept();
}
