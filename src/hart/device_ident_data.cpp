/*
 * Holds an instrument's identification and fills in the factory and type names from a name lookup.
 * The lookup is copied from a process-wide default when the object is built. Setters write through
 * Store, inside BeginUpdate and EndUpdate when one change touches several fields. OnChanged runs
 * when FUpdate.End() or FUpdate.Changed() reports true. Two flags make names follow the IDs, and
 * one flag makes the serial number follow the device ID.
 */
#include "hart/device_ident_data.h"

namespace {
TIdentNameLookup& DefaultLookup() {
  static TIdentNameLookup lookup;
  return lookup;
}
}  // namespace

// Affects only objects built afterwards, because each constructor copies the default lookup.
void SetDefaultIdentNameLookup(TIdentNameLookup lookup) { DefaultLookup() = std::move(lookup); }
const TIdentNameLookup& DefaultIdentNameLookup() { return DefaultLookup(); }

TDeviceIdentData::TDeviceIdentData() : TDeviceIdentData(DefaultIdentNameLookup()) {}

TDeviceIdentData::TDeviceIdentData(TIdentNameLookup lookup) : FLookup(std::move(lookup)) {
  // The initial names are derived from the default member IDs before any setter runs.
  FDeviceFactoryName = FLookup.GetFactoryName(FDeviceFactoryID, FDeviceTypeID);
  FDeviceSerialNumber = std::to_string(FDeviceDevID);
}

void TDeviceIdentData::EndUpdate() {
  if (FUpdate.End() && OnChanged) OnChanged(*this);
}

void TDeviceIdentData::IdentChanged() {
  // Marks the data valid and stamps the change time whenever a notice is due.
  FOkValid = true;
  FLastChangeTime = LocalNow();
  if (FUpdate.Changed() && OnChanged) OnChanged(*this);
}

void TDeviceIdentData::SetDeviceHARTRev(std::int32_t rev) {
  BeginUpdate();
  Store(FDeviceHARTRev, rev);
  // For example, revision 5 or lower gives a maximum of 15 and revision 6 or higher gives 63. A
  // stored short address of 40 is then lowered to 15.
  SetMaxPossibleDevShortAddress(rev > 5 ? 63 : 15);
  EndUpdate();
}

void TDeviceIdentData::SetMaxPossibleDevShortAddress(std::uint8_t address) {
  BeginUpdate();
  Store(FMaxPossibleDevShortAddress, address);
  if (FDeviceShortAddress > FMaxPossibleDevShortAddress) Store(FDeviceShortAddress, FMaxPossibleDevShortAddress);
  EndUpdate();
}

void TDeviceIdentData::SetShortAddress(std::uint8_t address) {
  // An address above the current maximum is dropped silently.
  if (address > FMaxPossibleDevShortAddress) return;
  Store(FDeviceShortAddress, address);
}

void TDeviceIdentData::CompleteFactoryName() {
  Store(FDeviceFactoryName, FLookup.GetFactoryName(FDeviceFactoryID, FDeviceTypeID));
}

void TDeviceIdentData::CompleteTypeName() {
  Store(FDeviceTypeName, FLookup.GetTypeName(FDeviceFactoryID, FDeviceTypeID));
}

void TDeviceIdentData::LookUpNames() {
  BeginUpdate();
  CompleteFactoryName();
  CompleteTypeName();
  EndUpdate();
}

void TDeviceIdentData::SetFactoryID(std::uint16_t id) {
  BeginUpdate();
  Store(FDeviceFactoryID, id);
  // The type name is refreshed as well, because its lookup takes both the factory ID and the type
  // ID.
  if (FAutoFindFactoryNameByFactID && id != 0) CompleteFactoryName();
  if (FAutoFindDeviceTypeNameByTypeID && FDeviceTypeID != 0) CompleteTypeName();
  EndUpdate();
}

void TDeviceIdentData::SetTypeID(std::uint16_t id) {
  BeginUpdate();
  Store(FDeviceTypeID, id);
  if (FAutoFindFactoryNameByFactID) CompleteFactoryName();
  if (FAutoFindDeviceTypeNameByTypeID) CompleteTypeName();
  EndUpdate();
}

void TDeviceIdentData::SetFactoryName(const std::string& name) {
  // While auto-completion is on and an ID is set, the name comes only from the lookup, so this
  // call is ignored.
  if (FAutoFindFactoryNameByFactID && FDeviceFactoryID != 0) return;
  BeginUpdate();
  Store(FDeviceFactoryName, name);
  // The reverse lookup overwrites the factory ID only when it finds a match.
  if (const auto id = FLookup.GetFactoryID(name, FDeviceTypeID)) Store(FDeviceFactoryID, *id);
  EndUpdate();
}

void TDeviceIdentData::SetTypeName(const std::string& name) {
  if (FAutoFindDeviceTypeNameByTypeID && FDeviceTypeID != 0) return;
  BeginUpdate();
  Store(FDeviceTypeName, name);
  if (const auto id = FLookup.GetTypeID(name, FDeviceFactoryID)) Store(FDeviceTypeID, *id);
  EndUpdate();
}

void TDeviceIdentData::SetFactoryNameAutoComplementByFactoryID(bool on) {
  BeginUpdate();
  Store(FAutoFindFactoryNameByFactID, on);
  if (on) CompleteFactoryName();
  EndUpdate();
}

void TDeviceIdentData::SetDeviceTypeNameAutoComplementByDeviceTypeID(bool on) {
  BeginUpdate();
  Store(FAutoFindDeviceTypeNameByTypeID, on);
  if (on) CompleteTypeName();
  EndUpdate();
}

void TDeviceIdentData::SetDevID(std::uint32_t id) {
  BeginUpdate();
  Store(FDeviceDevID, id);
  // While the serial number mirrors the device ID, it follows every new device ID.
  if (FDeviceSerNumEQDevID) Store(FDeviceSerialNumber, std::to_string(FDeviceDevID));
  EndUpdate();
}

void TDeviceIdentData::SetSerialNumber(const std::string& text) { Store(FDeviceSerialNumber, text); }

void TDeviceIdentData::SetDevSerialNumberEQDevID(bool on) {
  BeginUpdate();
  Store(FDeviceSerNumEQDevID, on);
  if (on) Store(FDeviceSerialNumber, std::to_string(FDeviceDevID));
  EndUpdate();
}

std::string TDeviceIdentData::GetSerialNumber() const {
  // The flag takes precedence: the stored text is ignored while the serial number mirrors the
  // device ID.
  return FDeviceSerNumEQDevID ? std::to_string(FDeviceDevID) : FDeviceSerialNumber;
}

void TDeviceIdentData::SetTag(const std::string& text) { Store(FDeviceTag, text); }
void TDeviceIdentData::SetLongTag(const std::string& text) { Store(FDeviceLongTag, text); }
void TDeviceIdentData::SetDescriptor(const std::string& text) { Store(FDeviceDescriptor, text); }
void TDeviceIdentData::SetMessages(const std::string& text) { Store(FDeviceMessages, text); }
void TDeviceIdentData::SetDate(const TDateTimeParts& date) { Store(FDeviceDate, date); }
void TDeviceIdentData::SetFinalAssemblyNumber(std::uint32_t number) { Store(FDeviceFinalAssemblyNumber, number); }
void TDeviceIdentData::SetSubTypeID(std::uint16_t id) { Store(FDeviceSubTypeID, id); }
void TDeviceIdentData::SetSubTypeName(const std::string& name) { Store(FDeviceSubTypeName, name); }
void TDeviceIdentData::SetPrivateLabelDistributorCode(std::uint16_t code) {
  Store(FPrivateLabelDistributorCode, code);
}

void TDeviceIdentData::ClearInit() {
  BeginUpdate();
  // Nothing is cleared while either auto-completion flag is on. The HART revision, the maximum
  // address, the subtype, the final assembly number and the distributor code are never cleared
  // here.
  if (!FAutoFindFactoryNameByFactID && !FAutoFindDeviceTypeNameByTypeID) {
    Store(FDeviceFactoryID, std::uint16_t{0});
    Store(FDeviceFactoryName, std::string());
    Store(FDeviceTypeID, std::uint16_t{0});
    Store(FDeviceTypeName, std::string());
    Store(FDeviceDevID, std::uint32_t{0});
    Store(FDeviceSerialNumber, std::string());
    Store(FDeviceTag, std::string());
    Store(FDeviceLongTag, std::string());
    Store(FDeviceDescriptor, std::string());
    Store(FDeviceMessages, std::string());
    Store(FDeviceDate, TDateTimeParts{});
    Store(FDeviceShortAddress, std::uint8_t{0});
  }
  // Invalidated in every case, even when no field was cleared.
  FOkValid = false;
  EndUpdate();
}

void TDeviceIdentData::Assign(const TDeviceIdentData& o) {
  BeginUpdate();
  // Fields are copied directly, without the clamping and lookups of the setters. The lookup and
  // both auto-completion flags stay as they were.
  FDeviceHARTRev = o.FDeviceHARTRev;
  FDeviceFactoryID = o.FDeviceFactoryID;
  FDeviceFactoryName = o.FDeviceFactoryName;
  FDeviceTypeID = o.FDeviceTypeID;
  FDeviceTypeName = o.FDeviceTypeName;
  FDeviceDevID = o.FDeviceDevID;
  FDeviceSerialNumber = o.FDeviceSerialNumber;
  FDeviceSerNumEQDevID = o.FDeviceSerNumEQDevID;
  FDeviceFinalAssemblyNumber = o.FDeviceFinalAssemblyNumber;
  FDeviceTag = o.FDeviceTag;
  FDeviceLongTag = o.FDeviceLongTag;
  FDeviceDescriptor = o.FDeviceDescriptor;
  FDeviceMessages = o.FDeviceMessages;
  FDeviceDate = o.FDeviceDate;
  FDeviceShortAddress = o.FDeviceShortAddress;
  FMaxPossibleDevShortAddress = o.FMaxPossibleDevShortAddress;
  FDeviceSubTypeID = o.FDeviceSubTypeID;
  FDeviceSubTypeName = o.FDeviceSubTypeName;
  FPrivateLabelDistributorCode = o.FPrivateLabelDistributorCode;
  IdentChanged();
  EndUpdate();
}
