/*
 * Builds the HL600's additional-status group: a read-only check list of sixteen items, an
 * error-code label and a Refresh button whose click is re-raised as RefreshRequested. SetHolder
 * first releases any earlier holder and keeps the new one only when it is the HL600 kind. It then
 * registers an event link, so Fill runs at the end of each update, on changes made outside an
 * update, and once more with no holder when the holder is destroyed. Fill reads the holder's two
 * bit bytes and its error codes, or shows zeros when there is no holder.
 */
#include "windows/hl600_additional_status_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "hart/base_status_and_error_holder.h"

namespace {
// Bits 0-7 of byte 0, then bits 0-7 of byte 1.
const char* const kItemTexts[HL600AdditionalStatusPanel::kItemCount] = {
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "All Factory data wrong (ErrorF0F1Fail)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "All User data wrong (ErrorU0U1Fail)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "Crc of F0 and F1 is ok but not equal (ErrorF0F1NotEq)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "Crc of U0 and U1 is ok but not equal (ErrorU0U1NotEq)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "Error data wrong (ErrorEfail)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "U0 recovered from F0 (ErrorF0toU0)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "U1 recovered from F0 (ErrorF0toU1)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "Memory Error"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "F0 data wrong - crc error (ErrorF0)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "F1 data wrong - crc error (ErrorF1)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "U0 data wrong - crc error (ErrorU0)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "U1 data wrong - crc error (ErrorU1)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "F1 recovered from F0 (ErrorF0toF1)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "F0 recovered from F1 (ErrorF1toF0)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "U1 recovered from U0 (ErrorU0toU1)"),
    QT_TRANSLATE_NOOP("HL600AdditionalStatusPanel", "U0 recovered from U0 (ErrorU1toU0)"),
};
}  // namespace

// The item texts are translated once, here; a later language change does not retranslate them.
HL600AdditionalStatusPanel::HL600AdditionalStatusPanel(QWidget* parent)
    : QGroupBox(tr("Transmitter additional status"), parent) {
  FItems = new QListWidget(this);
  // Items are added in kItemTexts' order, and Fill relies on this: item i shows bit i % 8 of byte
  // i / 8.
  for (const char* text : kItemTexts) {
    auto* item = new QListWidgetItem(tr(text), FItems);
    // The list shows the instrument's state; the user does not tick it.
    item->setFlags(Qt::ItemIsEnabled);
    // Setting any check state makes the item show a check box; from then on Fill only toggles it.
    item->setCheckState(Qt::Unchecked);
  }
  auto* codes = new QHBoxLayout;
  codes->addWidget(new QLabel(tr("Error codes:"), this));
  FErrorCodes = new QLabel(QStringLiteral("0"), this);
  codes->addWidget(FErrorCodes, 1);
  FRefresh = new QPushButton(tr("Refresh"), this);
  codes->addWidget(FRefresh);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FItems, 1);
  layout->addLayout(codes);
  // The button reads nothing itself; the owner of the panel connects RefreshRequested and does the
  // reading.
  connect(FRefresh, &QPushButton::clicked, this, &HL600AdditionalStatusPanel::RefreshRequested);
}

// The link is unregistered here, so the holder cannot call into a destroyed panel.
HL600AdditionalStatusPanel::~HL600AdditionalStatusPanel() { Release(); }

void HL600AdditionalStatusPanel::Release() {
  // Unregisters only when both exist. After OnBeforeDestroy FHolder is already null and the holder
  // drops the link itself, so the dying holder is not touched.
  if (FHolder && FLink) FHolder->UnRegisterLink(FLink.get());
  FHolder = nullptr;
  // The link is destroyed only after it has been unregistered.
  FLink.reset();
}

void HL600AdditionalStatusPanel::SetHolder(TBaseStatusAndErrorHolder* holder) {
  Release();
  // A null holder, or a holder of any other class, casts to null and leaves the panel showing
  // zeros.
  FHolder = dynamic_cast<TAdditionalTransmitterStatusAndErrorHL600*>(holder);
  if (FHolder) {
    FLink = std::make_unique<TAdditionalTransStatusErrorEventLink>();
    FLink->OnEndUpdate = [this](TBaseStatusAndErrorHolder&) { Fill(); };
    FLink->OnChanged = [this](TBaseStatusAndErrorHolder& sender) {
      // During an update the per-change fills are skipped; OnEndUpdate fills once at the end.
      if (!sender.IsUpdatingProgress()) Fill();
    };
    // The holder drops its links itself after this.
    FLink->OnBeforeDestroy = [this](TBaseStatusAndErrorHolder&) {
      // Clearing FHolder first makes Fill show zeros and keeps Release away from the holder being
      // destroyed.
      FHolder = nullptr;
      Fill();
    };
    FHolder->RegisterLink(FLink.get());
  }
  // Fills at once, so the panel shows the new holder, or is emptied, without waiting for an
  // update.
  Fill();
}

void HL600AdditionalStatusPanel::Fill() {
  // Without a holder both bytes are value-initialised, and the error codes below show 0.
  const TByteWithBits bytes[2] = {FHolder ? FHolder->GetByte00Bits() : TByteWithBits{},
                                  FHolder ? FHolder->GetByte01Bits() : TByteWithBits{}};
  // For example, item 10 reads bit 10 % 8 = 2 of byte 10 / 8 = 1; items 0-7 come from byte 0 and
  // items 8-15 from byte 1.
  for (int i = 0; i < kItemCount; ++i)
    FItems->item(i)->setCheckState(bytes[i / 8].Bits[i % 8] ? Qt::Checked : Qt::Unchecked);
  FErrorCodes->setText(QString::number(FHolder ? FHolder->GetErrorCodes() : 0));
}
