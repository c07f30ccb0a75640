#pragma once
// Additional device status (command 48): up to 25 bytes whose meaning depends on the HART
// revision. The holder stores the bytes, knows how many the last answer carried, notifies its
// listeners and has an XML form for the parameter files.
#include <array>
#include <cstdint>
#include <functional>

#include <pugixml.hpp>

#include "core/event_links.h"

class TBaseStatusAndErrorHolder;

// Listener record of a status holder (owned by the listener).
class TAdditionalTransStatusErrorEventLink {
public:
  using Notify = std::function<void(TBaseStatusAndErrorHolder& Sender)>;
  Notify OnBeginUpdate;
  Notify OnEndUpdate;
  Notify OnChanged;
  // The holder is about to be freed (replaced by one of another revision class, or its
  // instrument goes); the link is dropped by the holder afterwards.
  Notify OnBeforeDestroy;
};

class TBaseStatusAndErrorHolder {
public:
  static constexpr int kMaxStatusBytes = 25;

  TBaseStatusAndErrorHolder() = default;
  virtual ~TBaseStatusAndErrorHolder();
  TBaseStatusAndErrorHolder(const TBaseStatusAndErrorHolder&) = delete;
  TBaseStatusAndErrorHolder& operator=(const TBaseStatusAndErrorHolder&) = delete;

  void BeginUpdate();
  void EndUpdate();
  bool IsUpdatingProgress() const { return FUpdateCount > 0; }
  void RegisterLink(TAdditionalTransStatusErrorEventLink* link) { FEventLinks.Add(link); }
  void UnRegisterLink(TAdditionalTransStatusErrorEventLink* link) { FEventLinks.Remove(link); }
  // Tells every listener that the holder goes, once, and forgets them.
  void NotifyBeforeDestroy();

  bool SetValue(int index, std::uint8_t value) { return DoSetValue(index, value); }
  bool GetValue(int index, std::uint8_t& value) const { return DoGetValue(index, value); }
  bool GetUsedOnEnabledValue(int index) const { return IsValueUsed(index); }
  // Inside an update bracket: stores the byte and counts it when the index was accepted.
  bool SetValueAndIncUsedByteNum(int index, std::uint8_t value);
  // The stored byte, 0 for a refused index.
  std::uint8_t GetByte(int index) const;

  void SetUsedByteNum(std::uint8_t count);
  void SetValidState(bool valid);
  void SetUsedOn(bool used);
  std::uint8_t GetUsedByteNum() const { return FUsesByteNum; }
  bool GetValidState() const { return FValid; }
  bool GetUsedOn() const { return FUsedOn; }

  // Copies the count, the flags and the present bytes of `source` into this holder.
  void Assign(const TBaseStatusAndErrorHolder& source);

  // Sets the count to 0 (descendants also zero their bytes).
  virtual void InitValues();

  // Adds an "Item" element whose "Values" attribute holds the present bytes in hex.
  bool GetAStatusAndErrorValuesInXmlNode(pugi::xml_node node) const;
  // Reads the node itself when it is an "Item", else its "Item" child.
  bool LoadAStatusAndErrorValuesFromXmlNode(pugi::xml_node node);

protected:
  virtual void DoBeginUpdate();
  virtual void DoEndUpdate();
  virtual void DoChanged();
  virtual bool DoSetValue(int index, std::uint8_t value) = 0;
  virtual bool DoGetValue(int index, std::uint8_t& value) const = 0;
  virtual bool IsValueUsed(int index) const { return index >= 0 && index < FUsesByteNum; }
  // Records a change: signalled at once outside a bracket, else at the outermost EndUpdate.
  void Changed();

  bool FChanged = false;
  std::int32_t FUpdateCount = 0;
  EventLinkList<TAdditionalTransStatusErrorEventLink> FEventLinks;
  std::uint8_t FUsesByteNum = 0;
  bool FValid = false;
  bool FUsedOn = false;

private:
  bool FDestroyNotified = false;
};

// Common storage of the two layouts: 25 bytes in payload order.
class TStatusBytesHolder : public TBaseStatusAndErrorHolder {
public:
  void InitValues() override;

protected:
  bool DoSetValue(int index, std::uint8_t value) override;
  bool DoGetValue(int index, std::uint8_t& value) const override;
  std::array<std::uint8_t, kMaxStatusBytes> FBytes{};
};

// A byte and its eight bits.
struct TByteWithBits {
  std::uint8_t Byte = 0;
  std::array<bool, 8> Bits{};
  static TByteWithBits Of(std::uint8_t b);
};

// Layout of instruments below HART 7.
class TAdditionalTransmitterStatusAndError : public TStatusBytesHolder {
public:
  static constexpr int kOperatingMode1 = 6, kOperatingMode2 = 7, kAnalogOutputSaturated = 8,
                       kAnalogOutputFixed = 11;

  void SetOperatingMode1(std::uint8_t v) { SetValue(kOperatingMode1, v); }
  void SetOperatingMode2(std::uint8_t v) { SetValue(kOperatingMode2, v); }
  std::uint8_t GetOperatingMode1() const { return GetByte(kOperatingMode1); }
  std::uint8_t GetOperatingMode2() const { return GetByte(kOperatingMode2); }
  bool GetUseEnabledOperatingMode1() const { return GetUsedOnEnabledValue(kOperatingMode1); }
  bool GetUseEnabledOperatingMode2() const { return GetUsedOnEnabledValue(kOperatingMode2); }
  // Bytes 8..10 (11..13) with byte 8 (11) as the lowest byte.
  std::uint32_t GetAnalogOutputSaturated() const { return Get24(kAnalogOutputSaturated); }
  void SetAnalogOutputSaturated(std::uint32_t v) { Set24(kAnalogOutputSaturated, v); }
  std::uint32_t GetAnalogOutputFixed() const { return Get24(kAnalogOutputFixed); }
  void SetAnalogOutputFixed(std::uint32_t v) { Set24(kAnalogOutputFixed, v); }
  bool GetUseEnabledAnalogOutputSaturated() const { return GetUsedOnEnabledValue(kAnalogOutputSaturated); }
  bool GetUseEnabledAnalogOutputFixed() const { return GetUsedOnEnabledValue(kAnalogOutputFixed); }
  // Device-specific bytes 0..5 and 14..24.
  std::uint8_t GetTransmitterStatusBytesHigh(int i) const { return i >= 0 && i < 6 ? GetByte(i) : 0; }
  std::uint8_t GetTransmitterStatusBytesLow(int i) const { return i >= 0 && i < 11 ? GetByte(14 + i) : 0; }

private:
  std::uint32_t Get24(int first) const;
  void Set24(int first, std::uint32_t v);
};

// The maker's HL600 reads its first four bytes as bit fields and an error code.
class TAdditionalTransmitterStatusAndErrorHL600 : public TAdditionalTransmitterStatusAndError {
public:
  TByteWithBits GetByte00Bits() const { return TByteWithBits::Of(GetByte(0)); }
  TByteWithBits GetByte01Bits() const { return TByteWithBits::Of(GetByte(1)); }
  std::uint16_t GetErrorCodes() const { return static_cast<std::uint16_t>(GetByte(2) * 256 + GetByte(3)); }
};

// Layout of HART 7 instruments.
class TAdditionalDevStatusAndErrorHV7 : public TStatusBytesHolder {
public:
  static constexpr int kExtendedDeviceStatus = 6, kDevOperatingMode = 7, kAnalogChannelSaturated = 10,
                       kAnalogChannelFixed = 13;

  void SetDeviceExtendedStatus(std::uint8_t v) { SetValue(kExtendedDeviceStatus, v); }
  void SetDeviceOperatingMode(std::uint8_t v) { SetValue(kDevOperatingMode, v); }
  void SetDeviceAnalogChannelSaturated(std::uint8_t v) { SetValue(kAnalogChannelSaturated, v); }
  void SetDeviceAnalogChannelFixed(std::uint8_t v) { SetValue(kAnalogChannelFixed, v); }
  bool GetUseEnabledDeviceExtendedStatus() const { return GetUsedOnEnabledValue(kExtendedDeviceStatus); }
  bool GetUseEnabledDeviceOperatingMode() const { return GetUsedOnEnabledValue(kDevOperatingMode); }
  bool GetUseEnabledDeviceAnalogChannelSaturated() const { return GetUsedOnEnabledValue(kAnalogChannelSaturated); }
  bool GetUseEnabledDeviceAnalogChannelFixed() const { return GetUsedOnEnabledValue(kAnalogChannelFixed); }
  std::uint8_t GetDeviceOperatingMode() const { return GetByte(kDevOperatingMode); }
  TByteWithBits GetExtendedStatus() const { return TByteWithBits::Of(GetByte(kExtendedDeviceStatus)); }
  TByteWithBits GetAnalogChannelSaturated() const { return TByteWithBits::Of(GetByte(kAnalogChannelSaturated)); }
  TByteWithBits GetAnalogChannelFixed() const { return TByteWithBits::Of(GetByte(kAnalogChannelFixed)); }
  // Standardized status 0..3 (bytes 8, 9, 11, 12); a number above 3 throws std::out_of_range
  // with the text "\"ByteIndex\" out of range!" (a programming error).
  TByteWithBits GetStandardizedStatus(int n) const;
  TByteWithBits GetStandardizedStatus0() const { return GetStandardizedStatus(0); }
  TByteWithBits GetStandardizedStatus1() const { return GetStandardizedStatus(1); }
  TByteWithBits GetStandardizedStatus2() const { return GetStandardizedStatus(2); }
  TByteWithBits GetStandardizedStatus3() const { return GetStandardizedStatus(3); }
  std::uint8_t GetDeviceSpecStatusBytesHigh(int i) const { return i >= 0 && i < 6 ? GetByte(i) : 0; }
  std::uint8_t GetDeviceSpecStatusBytesLow(int i) const { return i >= 0 && i < 11 ? GetByte(14 + i) : 0; }
};
