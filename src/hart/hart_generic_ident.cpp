// Identity commands of the instrument object: command 0 (read unique identifier) and the
// decoding shared with commands 11 and 21.
#include "hart/hart_encoding.h"
#include "hart/hart_generic.h"

// Sends command 0 on the short polling address. The stored long address is cleared first, and
// Process_RDUNIQUEID rebuilds it from the answer.
bool THART_Generic::RdUniqueID(std::uint8_t pollingAddress) {
  FLaddress.Clear();
  BeginShortSlaveFrame(pollingAddress, 0);
  return EndShortSlaveFrame();
}

// Sends the same command 0 with the stored long address. It returns NoFrame when that address is
// not usable or when the long frame cannot be started.
bool THART_Generic::ReadUniqueIDWithLongAddress() {
  if (!LongAddressIsUsable()) return NoFrame();
  if (!BeginLongSlaveFrame(FLaddress, 0)) return NoFrame();
  return EndLongSlaveFrame();
}

bool THART_Generic::Process_RDUNIQUEID() {
  const int n = PayloadCount();
  // An answer shorter than 12 bytes is refused before any field or the identity record is touched.
  if (n < 12) return false;
  const std::uint8_t* p = Payload();
  TDeviceIdentData& ident = *FDeviceIdentData;
  // Every identity setter below runs inside one BeginUpdate/EndUpdate bracket of the record.
  ident.BeginUpdate();
  ident.SetDeviceHARTRev(p[4]);
  // The polling address the instrument answered on: a HART 7 instrument may use addresses the
  // record could not take before its revision was known.
  if (!FLongFrameReceived && FHasShortRequestAddress) ident.SetShortAddress(FLastShortRequestAddress);
  UpdateStatusHolderClass(p[4]);
  FDevNeedMinPreamblesNum = p[3];
  FDevRevisionLevel = p[5];
  FDevSWRevisionLevel = p[6];
  // Byte 7 holds two values: the upper five bits are the hardware revision and the lower three
  // bits are the signalling code. For example, 0x2B gives 5 and 3.
  FDevHWRevLevelOfElectronics = static_cast<std::uint8_t>(p[7] >> 3);
  FDevPhysicalSignalingCode = static_cast<std::uint8_t>(p[7] & 0x07);
  FDevFlags = p[8];
  // Bytes 9..11 form a big-endian 24-bit device ID. For example, 0x12 0x34 0x56 gives 0x123456.
  const std::uint32_t devID = GetBE24(p + 9);
  ident.SetDevID(devID);
  if (IsHART7Device()) {
    // The fields after byte 11 are read only when the answer holds them.
    const std::uint16_t type = GetBE16(p + 1);
    ident.SetTypeID(type);
    FDevMinPreamblesNumFromSlave = PayloadByte(12);
    FDevMaxVariablesNum = PayloadByte(13);
    // Each optional field reads 0 when the answer is too short to hold it. For example, with n =
    // 16 the counter is read, but the factory ID needs n >= 19.
    FDevConfigurationChangedCounter = n >= 16 ? GetBE16(p + 14) : 0;
    FDevExtendedFieldDeviceStatus = PayloadByte(16);
    ident.SetFactoryID(n >= 19 ? GetBE16(p + 17) : 0);
    ident.SetPrivateLabelDistributorCode(n >= 21 ? GetBE16(p + 19) : 0);
    FDevProfileCode = PayloadByte(21);
    FLaddress.SetExpandedDeviceTypeID(type);
  } else {
    ident.SetFactoryID(p[1]);
    ident.SetTypeID(p[2]);
    ident.SetPrivateLabelDistributorCode(0);
    FDevMinPreamblesNumFromSlave = 0;
    FDevMaxVariablesNum = 0;
    FDevConfigurationChangedCounter = 0;
    FDevExtendedFieldDeviceStatus = 0;
    FDevProfileCode = 0;
    FLaddress.LAddressBytes[0] = p[1];
    FLaddress.LAddressBytes[1] = p[2];
  }
  // Both branches finish the long address with the same device ID.
  FLaddress.SetDeviceID(devID);
  ident.LookUpNames();
  ident.EndUpdate();
  DoChange(FCmdReceived);
  return true;
}

// Copies the identity record and every decoded identity field from another instrument object, but
// not its long address. It then recomputes the status holder class from the copied revision. A
// null source returns false and changes nothing.
bool THART_Generic::CopyUniqueIDDataFromOther(const THART_Generic* other) {
  if (!other) return false;
  FDeviceIdentData->Assign(*other->FDeviceIdentData);
  FDevNeedMinPreamblesNum = other->FDevNeedMinPreamblesNum;
  FDevRevisionLevel = other->FDevRevisionLevel;
  FDevSWRevisionLevel = other->FDevSWRevisionLevel;
  FDevHWRevLevelOfElectronics = other->FDevHWRevLevelOfElectronics;
  FDevPhysicalSignalingCode = other->FDevPhysicalSignalingCode;
  FDevFlags = other->FDevFlags;
  FDevMinPreamblesNumFromSlave = other->FDevMinPreamblesNumFromSlave;
  FDevMaxVariablesNum = other->FDevMaxVariablesNum;
  FDevConfigurationChangedCounter = other->FDevConfigurationChangedCounter;
  FDevExtendedFieldDeviceStatus = other->FDevExtendedFieldDeviceStatus;
  FDevProfileCode = other->FDevProfileCode;
  UpdateStatusHolderClass(FDeviceIdentData->GetDeviceHARTRev());
  return true;
}
