#pragma once
// The HART 7 additional-status window: the 25 bytes of the command-48 answer, one section per
// byte with the byte in hex and, where the byte has a meaning of its own, its bits. The frame
// shows an instrument's status holder and redraws at the end of every update of it.
#include <QScrollArea>

#include "hart/base_status_and_error_holder.h"
#include "windows/gen_device_status_and_error_form.h"

class QLabel;
class QListWidget;

class TH7DevAStatusErrorFrame : public QScrollArea {
  Q_OBJECT
public:
  explicit TH7DevAStatusErrorFrame(QWidget* parent = nullptr);
  ~TH7DevAStatusErrorFrame() override;

  // The holder shown (not owned; forgotten when it goes); null shows nothing.
  TBaseStatusAndErrorHolder* DeviceErrorAndStatus() const { return FAdditionalStatusErrorHolder; }
  void SetDeviceErrorAndStatus(TBaseStatusAndErrorHolder* holder);

  // The section of command-48 byte `index` (its value label and bit list).
  TRollOutPanel* RollOutOfByte(int index) const;
  QLabel* ValueLabelOfByte(int index) const;
  QListWidget* BitListOfByte(int index) const;
  const std::vector<TRollOutPanel*>& RollOuts() const { return FRollOuts; }

private:
  void Display();
  void ResetDisplay();

  TBaseStatusAndErrorHolder* FAdditionalStatusErrorHolder = nullptr;
  TAdditionalTransStatusErrorEventLink FAStatusErrorHolderEventLink;
  std::vector<TRollOutPanel*> FRollOuts;
};

class TH7GenAStatusForm : public TGenDeviceStatusANDErrorForm {
  Q_OBJECT
public:
  TH7GenAStatusForm(TDev_HartGeneric* descriptor, int aNodeID, int aDeviceID);

  TBaseStatusAndErrorHolder* AdditionalStatusHolder() const { return FFrame->DeviceErrorAndStatus(); }
  void SetAdditionalStatusHolder(TBaseStatusAndErrorHolder* holder) { FFrame->SetDeviceErrorAndStatus(holder); }
  TH7DevAStatusErrorFrame* Frame() const { return FFrame; }
  TRollOutPanel* OuterRollOut() const { return FOuter; }

private:
  TRollOutPanel* FOuter;
  TH7DevAStatusErrorFrame* FFrame;
};
