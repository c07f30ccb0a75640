#pragma once
// Which bytes of a frame are secret (passwords travel as BCD inside requests). The bytes on the
// wire are never changed; only what is shown or written to a log is masked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class SecretMask {
public:
  void Clear() {
    ranges_.clear();
    answerRanges_.clear();
  }
  bool Empty() const { return ranges_.empty() && answerRanges_.empty(); }
  void Mark(int offset, int count) {
    if (count > 0) ranges_.emplace_back(offset, count);
  }
  // The check byte at `index` of a frame that carries a secret is secret too: it is a sum or an
  // XOR over the secret bytes and would narrow them down. A frame without a secret shows it.
  void MarkCheckByte(int index) {
    if (!ranges_.empty()) Mark(index, 1);
  }
  // Moves every range by `by` bytes (preambles put in front of a built frame).
  void Shift(int by) {
    for (auto& r : ranges_) r.first += by;
  }
  bool IsSecret(int index) const {
    for (const auto& [offset, count] : ranges_)
      if (index >= offset && index < offset + count) return true;
    return false;
  }

  // Bytes of the answer to this request that echo a secret, counted from the first payload
  // byte after the two status bytes.
  void MarkAnswerPayload(int offset, int count) {
    if (count > 0) answerRanges_.emplace_back(offset, count);
  }
  bool IsAnswerPayloadSecret(int index) const {
    for (const auto& [offset, count] : answerRanges_)
      if (index >= offset && index < offset + count) return true;
    return false;
  }
  bool HasAnswerSecrets() const { return !answerRanges_.empty(); }

private:
  std::vector<std::pair<int, int>> ranges_;
  std::vector<std::pair<int, int>> answerRanges_;
};

// HexDump with every secret byte shown as "**".
std::string HexDumpMasked(const std::uint8_t* bytes, std::size_t count, const SecretMask& mask);
