/*
 * Holds additional-status bytes behind an update bracket that merges change notices. Every setter
 * calls Changed(), which notifies the listeners at once outside a bracket. Inside a bracket, it
 * only records the change, and the outermost EndUpdate sends one notice. Derived classes provide
 * the storage through DoSetValue and DoGetValue. The XML form writes the first FUsesByteNum bytes
 * as one hex string and reads them back through SetValueAndIncUsedByteNum.
 */
#include "hart/base_status_and_error_holder.h"

#include <stdexcept>
#include <string>

TBaseStatusAndErrorHolder::~TBaseStatusAndErrorHolder() { NotifyBeforeDestroy(); }

void TBaseStatusAndErrorHolder::NotifyBeforeDestroy() {
  // The flag makes a second call, such as the one from the destructor after an explicit call, do
  // nothing.
  if (FDestroyNotified) return;
  FDestroyNotified = true;
  FEventLinks.ForEach([this](TAdditionalTransStatusErrorEventLink& l) {
    if (l.OnBeforeDestroy) l.OnBeforeDestroy(*this);
  });
  FEventLinks.Clear();
}

void TBaseStatusAndErrorHolder::DoBeginUpdate() {
  FEventLinks.ForEach([this](TAdditionalTransStatusErrorEventLink& l) {
    if (l.OnBeginUpdate) l.OnBeginUpdate(*this);
  });
}

void TBaseStatusAndErrorHolder::DoEndUpdate() {
  FEventLinks.ForEach([this](TAdditionalTransStatusErrorEventLink& l) {
    if (l.OnEndUpdate) l.OnEndUpdate(*this);
  });
}

void TBaseStatusAndErrorHolder::DoChanged() {
  FEventLinks.ForEach([this](TAdditionalTransStatusErrorEventLink& l) {
    if (l.OnChanged) l.OnChanged(*this);
  });
}

void TBaseStatusAndErrorHolder::BeginUpdate() {
  // Only the outermost BeginUpdate clears the change flag and notifies the listeners.
  if (FUpdateCount++ == 0) {
    FChanged = false;
    DoBeginUpdate();
  }
}

void TBaseStatusAndErrorHolder::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes negative.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount > 0) return;
  DoEndUpdate();
  // For example, Begin, SetValidState(true), SetUsedOn(true), End produces one OnEndUpdate
  // followed by one OnChanged.
  if (FChanged) {
    FChanged = false;
    DoChanged();
  }
}

void TBaseStatusAndErrorHolder::Changed() {
  FChanged = true;
  if (FUpdateCount == 0) {
    FChanged = false;
    DoChanged();
  }
}

bool TBaseStatusAndErrorHolder::SetValueAndIncUsedByteNum(int index, std::uint8_t value) {
  BeginUpdate();
  const bool accepted = DoSetValue(index, value);
  // The count goes up by one per accepted byte; it is not set from the index. A refused index,
  // such as 25, leaves the count unchanged.
  if (accepted) SetUsedByteNum(static_cast<std::uint8_t>(FUsesByteNum + 1));
  EndUpdate();
  return accepted;
}

std::uint8_t TBaseStatusAndErrorHolder::GetByte(int index) const {
  std::uint8_t v = 0;
  return DoGetValue(index, v) ? v : 0;
}

void TBaseStatusAndErrorHolder::SetUsedByteNum(std::uint8_t count) {
  if (FUsesByteNum == count) return;
  FUsesByteNum = count;
  Changed();
}

void TBaseStatusAndErrorHolder::SetValidState(bool valid) {
  if (FValid == valid) return;
  FValid = valid;
  Changed();
}

void TBaseStatusAndErrorHolder::SetUsedOn(bool used) {
  if (FUsedOn == used) return;
  FUsedOn = used;
  Changed();
}

void TBaseStatusAndErrorHolder::InitValues() { SetUsedByteNum(0); }

void TBaseStatusAndErrorHolder::Assign(const TBaseStatusAndErrorHolder& source) {
  if (&source == this) return;
  BeginUpdate();
  SetUsedByteNum(source.FUsesByteNum);
  SetValidState(source.FValid);
  SetUsedOn(source.FUsedOn);
  // Bytes beyond the source count keep their current values. The change notices are merged into
  // one at the final EndUpdate.
  for (int i = 0; i < source.FUsesByteNum; ++i) DoSetValue(i, source.GetByte(i));
  EndUpdate();
}

bool TBaseStatusAndErrorHolder::GetAStatusAndErrorValuesInXmlNode(pugi::xml_node node) const {
  // Returns false and appends nothing when no byte is present.
  if (!node || FUsesByteNum == 0) return false;
  static const char kHex[] = "0123456789ABCDEF";
  std::string values;
  // Two uppercase hex digits per byte, high nibble first. For example, the bytes 0x1A and 0x05
  // become "1A05".
  for (int i = 0; i < FUsesByteNum; ++i) {
    const std::uint8_t b = GetByte(i);
    values.push_back(kHex[b >> 4]);
    values.push_back(kHex[b & 0xF]);
  }
  pugi::xml_node item = node.append_child("Item");
  return item && item.append_attribute("Values").set_value(values.c_str());
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

bool TBaseStatusAndErrorHolder::LoadAStatusAndErrorValuesFromXmlNode(pugi::xml_node node) {
  if (!node) return false;
  pugi::xml_node item = std::string(node.name()) == "Item" ? node : node.child("Item");
  if (!item) return false;
  // FValid is cleared directly, so no notice is sent here. SetValidState(true) below then sees a
  // real change on success.
  FValid = false;
  BeginUpdate();
  // Virtual call: for TStatusBytesHolder this also zeroes all 25 bytes, so failed input leaves a
  // cleared holder.
  InitValues();
  const std::string values = item.attribute("Values").as_string();
  // An empty or odd-length string is rejected. A bad digit stops parsing, but the bytes read
  // before it stay counted. For example, "1AZZ" leaves one byte and returns false.
  bool ok = !values.empty() && values.size() % 2 == 0;
  for (std::size_t i = 0; ok && i < values.size(); i += 2) {
    const int hi = HexDigit(values[i]), lo = HexDigit(values[i + 1]);
    if (hi < 0 || lo < 0) {
      ok = false;
      break;
    }
    SetValueAndIncUsedByteNum(FUsesByteNum, static_cast<std::uint8_t>(hi * 16 + lo));
  }
  if (ok) SetValidState(true);
  EndUpdate();
  return ok;
}

// ---------------------------------------------------------------------------------------------

void TStatusBytesHolder::InitValues() {
  BeginUpdate();
  TBaseStatusAndErrorHolder::InitValues();
  // Indices 0..24 are all accepted, and Changed fires only for a byte that was not already 0.
  for (int i = 0; i < kMaxStatusBytes; ++i) DoSetValue(i, 0);
  EndUpdate();
}

bool TStatusBytesHolder::DoSetValue(int index, std::uint8_t value) {
  if (index < 0 || index >= kMaxStatusBytes) return false;
  if (FBytes[static_cast<std::size_t>(index)] != value) {
    FBytes[static_cast<std::size_t>(index)] = value;
    Changed();
  }
  return true;
}

bool TStatusBytesHolder::DoGetValue(int index, std::uint8_t& value) const {
  if (index < 0 || index >= kMaxStatusBytes) return false;
  value = FBytes[static_cast<std::size_t>(index)];
  return true;
}

TByteWithBits TByteWithBits::Of(std::uint8_t b) {
  TByteWithBits r;
  r.Byte = b;
  // Bits[i] is bit i, starting from the least significant bit. For example, 0x05 sets Bits[0] and
  // Bits[2].
  for (int i = 0; i < 8; ++i) r.Bits[static_cast<std::size_t>(i)] = (b >> i) & 1;
  return r;
}

std::uint32_t TAdditionalTransmitterStatusAndError::Get24(int first) const {
  // Little-endian order: bytes 0x01, 0x02 and 0x03 give 0x030201. An index past 24 reads as 0.
  return static_cast<std::uint32_t>(GetByte(first)) | static_cast<std::uint32_t>(GetByte(first + 1)) << 8 |
         static_cast<std::uint32_t>(GetByte(first + 2)) << 16;
}

void TAdditionalTransmitterStatusAndError::Set24(int first, std::uint32_t v) {
  BeginUpdate();
  // The top 8 bits of v are dropped, and the three writes produce one change notice.
  for (int i = 0; i < 3; ++i) SetValue(first + i, static_cast<std::uint8_t>(v >> (8 * i)));
  EndUpdate();
}

TByteWithBits TAdditionalDevStatusAndErrorHV7::GetStandardizedStatus(int n) const {
  if (n < 0 || n > 3) throw std::out_of_range("\"ByteIndex\" out of range!");
  // The indices 0 and 1 map to bytes 8 and 9, while 2 and 3 map to bytes 11 and 12. Byte 10 is
  // skipped because it holds kAnalogChannelSaturated. A negative number also throws.
  return TByteWithBits::Of(GetByte(n < 2 ? 8 + n : 9 + n));
}
