#pragma once
// Per-variable slots filled by commands 9 and 33. The instrument-type registry provides the full
// slot list with its listeners (TDevSlotItemsHolder, derived from TCustomDevSlotItemsHolder);
// the instrument object only needs this interface. TBasicDevSlotItemsHolder is the plain
// storage used until the registry plugs in its own holder through AllocSlotItemsHolder.
#include <cstdint>
#include <string>
#include <vector>

struct TDevSlotValues {
  bool Enabled = false;
  std::uint8_t DevVariableCode = 0;
  std::uint8_t DevVariableClass = 0;
  std::uint8_t DevUnitCode = 0;
  std::string DevUnitStr;
  double DevVariableValue = 0;
  std::uint8_t DevVariableStatus = 0;
  std::uint32_t DevTimeStamp = 0;
  bool operator==(const TDevSlotValues&) const = default;
};

class TCustomDevSlotItemsHolder {
public:
  virtual ~TCustomDevSlotItemsHolder() = default;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void SetItemsSize(int count) = 0;
  virtual int GetItemsSize() const = 0;
  virtual void SetExtendedDeviceStatus(std::uint8_t status) = 0;
  virtual void SetSlotEnabled(int index, bool enabled) = 0;
  // Enables slot `index` and stores the values, inside the slot's own update bracket.
  virtual void FillSlot(int index, const TDevSlotValues& values) = 0;
};

class TBasicDevSlotItemsHolder : public TCustomDevSlotItemsHolder {
public:
  void BeginUpdate() override { ++FUpdateCount; }
  void EndUpdate() override {
    if (FUpdateCount > 0) --FUpdateCount;
  }
  bool IsUpdatingProgress() const { return FUpdateCount > 0; }
  void SetItemsSize(int count) override { FItems.resize(count < 0 ? 0 : static_cast<std::size_t>(count)); }
  int GetItemsSize() const override { return static_cast<int>(FItems.size()); }
  void SetExtendedDeviceStatus(std::uint8_t status) override { FExtendedDeviceStatus = status; }
  std::uint8_t GetExtendedDeviceStatus() const { return FExtendedDeviceStatus; }
  void SetSlotEnabled(int index, bool enabled) override {
    if (index >= 0 && index < GetItemsSize()) FItems[static_cast<std::size_t>(index)].Enabled = enabled;
  }
  void FillSlot(int index, const TDevSlotValues& values) override {
    if (index < 0 || index >= GetItemsSize()) return;
    FItems[static_cast<std::size_t>(index)] = values;
    FItems[static_cast<std::size_t>(index)].Enabled = true;
  }
  const TDevSlotValues& Item(int index) const { return FItems.at(static_cast<std::size_t>(index)); }

private:
  int FUpdateCount = 0;
  std::uint8_t FExtendedDeviceStatus = 0;
  std::vector<TDevSlotValues> FItems;
};
