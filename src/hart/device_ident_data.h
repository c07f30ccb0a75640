#pragma once
// Identity record of one instrument: who it is (manufacturer, type, device ID, revision,
// addresses) and its identity texts (tag, long tag, descriptor, message, date).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/update_counter.h"

// Name look-ups of manufacturers and device types. The instrument-type registry installs its
// tables here; until it does, every look-up finds nothing.
struct TIdentNameLookup {
  // Manufacturer name of (manufacturer ID, device type).
  std::function<std::string(std::uint16_t factoryID, std::uint16_t typeID)> FactoryName;
  // Device-type name of (manufacturer ID, device type).
  std::function<std::string(std::uint16_t factoryID, std::uint16_t typeID)> TypeName;
  // Manufacturer ID of a name (the device type may change the answer).
  std::function<std::optional<std::uint16_t>(const std::string& name, std::uint16_t typeID)> FactoryIDByName;
  // Device type of a name for a manufacturer.
  std::function<std::optional<std::uint16_t>(const std::string& name, std::uint16_t factoryID)> TypeIDByName;

  std::string GetFactoryName(std::uint16_t f, std::uint16_t t) const { return FactoryName ? FactoryName(f, t) : ""; }
  std::string GetTypeName(std::uint16_t f, std::uint16_t t) const { return TypeName ? TypeName(f, t) : ""; }
  std::optional<std::uint16_t> GetFactoryID(const std::string& n, std::uint16_t t) const {
    return FactoryIDByName ? FactoryIDByName(n, t) : std::nullopt;
  }
  std::optional<std::uint16_t> GetTypeID(const std::string& n, std::uint16_t f) const {
    return TypeIDByName ? TypeIDByName(n, f) : std::nullopt;
  }
};

// The look-up given to identity records created from now on.
void SetDefaultIdentNameLookup(TIdentNameLookup lookup);
const TIdentNameLookup& DefaultIdentNameLookup();

class TDeviceIdentData {
public:
  static constexpr std::uint16_t kOwnFactoryID = 151;

  TDeviceIdentData();
  explicit TDeviceIdentData(TIdentNameLookup lookup);

  // Raised after every change (once per outermost update bracket).
  std::function<void(TDeviceIdentData& Sender)> OnChanged;

  void BeginUpdate() { FUpdate.Begin(); }
  void EndUpdate();
  bool IsUpdatingProgress() const { return FUpdate.IsUpdating(); }

  void SetNameLookup(TIdentNameLookup lookup) { FLookup = std::move(lookup); }
  const TIdentNameLookup& GetNameLookup() const { return FLookup; }

  // Setters store only a different value and then signal the change.
  void SetDeviceHARTRev(std::int32_t rev);
  void SetFactoryID(std::uint16_t id);
  void SetFactoryName(const std::string& name);
  void SetTypeID(std::uint16_t id);
  void SetTypeName(const std::string& name);
  void SetDevID(std::uint32_t id);
  void SetSerialNumber(const std::string& text);
  void SetDevSerialNumberEQDevID(bool on);
  void SetTag(const std::string& text);
  void SetLongTag(const std::string& text);
  void SetDescriptor(const std::string& text);
  void SetMessages(const std::string& text);
  void SetDate(const TDateTimeParts& date);
  void SetShortAddress(std::uint8_t address);
  void SetFinalAssemblyNumber(std::uint32_t number);
  void SetSubTypeID(std::uint16_t id);
  void SetSubTypeName(const std::string& name);
  void SetMaxPossibleDevShortAddress(std::uint8_t address);
  void SetPrivateLabelDistributorCode(std::uint16_t code);
  void SetFactoryNameAutoComplementByFactoryID(bool on);
  void SetDeviceTypeNameAutoComplementByDeviceTypeID(bool on);
  // Stores both names as the look-up gives them for the current IDs, whatever the automatic
  // flags say (used when an identity is restored or read from an instrument).
  void LookUpNames();

  std::int32_t GetDeviceHARTRev() const { return FDeviceHARTRev; }
  std::uint16_t GetFactoryID() const { return FDeviceFactoryID; }
  const std::string& GetFactoryName() const { return FDeviceFactoryName; }
  std::uint16_t GetTypeID() const { return FDeviceTypeID; }
  const std::string& GetTypeName() const { return FDeviceTypeName; }
  std::uint32_t GetDevID() const { return FDeviceDevID; }
  std::string GetSerialNumber() const;
  bool GetDevSerialNumberEQDevID() const { return FDeviceSerNumEQDevID; }
  std::uint32_t GetFinalAssemblyNumber() const { return FDeviceFinalAssemblyNumber; }
  const std::string& GetTag() const { return FDeviceTag; }
  const std::string& GetLongTag() const { return FDeviceLongTag; }
  const std::string& GetDescriptor() const { return FDeviceDescriptor; }
  const std::string& GetMessages() const { return FDeviceMessages; }
  const TDateTimeParts& GetDate() const { return FDeviceDate; }
  int GetDateYear() const { return FDeviceDate.Year; }
  int GetDateMonth() const { return FDeviceDate.Month; }
  int GetDateDay() const { return FDeviceDate.Day; }
  std::uint8_t GetShortAddress() const { return FDeviceShortAddress; }
  std::uint8_t GetMaxPossibleDevShortAddress() const { return FMaxPossibleDevShortAddress; }
  std::uint16_t GetSubTypeID() const { return FDeviceSubTypeID; }
  const std::string& GetSubTypeName() const { return FDeviceSubTypeName; }
  std::uint16_t GetPrivateLabelDistributorCode() const { return FPrivateLabelDistributorCode; }
  bool GetOkValid() const { return FOkValid; }
  bool GetFactoryNameAutoComplementByFactoryID() const { return FAutoFindFactoryNameByFactID; }
  bool GetDeviceTypeNameAutoComplementByDeviceTypeID() const { return FAutoFindDeviceTypeNameByTypeID; }
  // Local time of the last change.
  const TDateTimeParts& GetLastChangeTime() const { return FLastChangeTime; }

  // With both automatic-name flags off, clears IDs, names, serial number, texts, date and short
  // address; always clears the valid flag.
  void ClearInit();
  // Copies every field except the automatic-name flags, the look-up and the event.
  void Assign(const TDeviceIdentData& other);

private:
  void IdentChanged();
  template <class T>
  void Store(T& field, const T& value) {
    if (field == value) return;
    field = value;
    IdentChanged();
  }
  void CompleteFactoryName();
  void CompleteTypeName();

  std::int32_t FDeviceHARTRev = 5;
  std::uint16_t FDeviceFactoryID = kOwnFactoryID;
  std::string FDeviceFactoryName;
  std::uint16_t FDeviceTypeID = 0;
  std::string FDeviceTypeName;
  std::uint32_t FDeviceDevID = 0;
  std::string FDeviceSerialNumber;
  bool FDeviceSerNumEQDevID = true;
  std::uint32_t FDeviceFinalAssemblyNumber = 0;
  std::string FDeviceTag;
  std::string FDeviceLongTag;
  std::string FDeviceDescriptor;
  std::string FDeviceMessages;
  TDateTimeParts FDeviceDate;
  std::uint8_t FDeviceShortAddress = 0;
  std::uint8_t FMaxPossibleDevShortAddress = 63;
  std::uint16_t FDeviceSubTypeID = 0;
  std::string FDeviceSubTypeName;
  std::uint16_t FPrivateLabelDistributorCode = 0;
  bool FOkValid = false;
  bool FAutoFindFactoryNameByFactID = true;
  bool FAutoFindDeviceTypeNameByTypeID = true;
  TDateTimeParts FLastChangeTime;
  UpdateCounter FUpdate;
  TIdentNameLookup FLookup;
};
