/*
 * Passes the master's bytes through one request parser shared by all instruments on the line. Each
 * complete request goes to Dispatch, which asks every addressed instrument to answer and merges
 * answers that come at the same time into one. Receive clears pending_, feeds the bytes and hands
 * back only what Dispatch collected during that call, so each answer belongs to the bytes that
 * completed its request.
 */
#include "sim/sim_line.h"

#include <algorithm>

SimLine::SimLine() {
  parser_.OnRequest = [this](const SimRequest& request) { Dispatch(request); };
  parser_.OnCheckByteError = [this] { ++checkByteErrors_; };
}

void SimLine::Remove(const SimInstrument* instrument) {
  std::erase_if(instruments_, [&](const auto& each) { return each.get() == instrument; });
}

SimInstrument* SimLine::ByPollingAddress(int address) const {
  for (const auto& each : instruments_)
    if (each->Identity().PollingAddress == address) return each.get();
  return nullptr;
}

SimInstrument* SimLine::ByDeviceID(std::uint32_t deviceId) const {
  for (const auto& each : instruments_)
    if (each->Identity().DeviceID == deviceId) return each.get();
  return nullptr;
}

std::vector<SimAnswer> SimLine::Receive(const std::uint8_t* data, std::size_t count, std::int64_t nowMs) {
  if (count == 0) return {};
  // A pause of more than kResyncGapMs since the previous bytes drops any half-read frame. The
  // first call never resets, because lastByteMs_ starts at -1.
  if (lastByteMs_ >= 0 && nowMs - lastByteMs_ > kResyncGapMs) parser_.Reset();
  lastByteMs_ = nowMs;
  // Dispatch reads now_ while Feed runs, so it has to be set before Feed is called.
  now_ = nowMs;
  pending_.clear();
  parser_.Feed(data, count);
  std::vector<SimAnswer> answers;
  answers.swap(pending_);
  return answers;
}

void SimLine::Dispatch(const SimRequest& request) {
  ++requestCount_;
  std::vector<SimAnswer> answers;
  for (const auto& each : instruments_) {
    if (!each->IsAddressed(request)) continue;
    if (auto answer = each->Answer(request, now_)) answers.push_back(std::move(*answer));
  }
  if (answers.empty()) return;
  // Colliding answers: the carrier of both is on the line at once; model the result as the
  // bytes of all answers ANDed together from the earliest start, which spoils the frame.
  SimAnswer merged = answers.front();
  for (std::size_t i = 1; i < answers.size(); ++i) {
    const SimAnswer& other = answers[i];
    merged.DelayMs = std::min(merged.DelayMs, other.DelayMs);
    if (other.Bytes.size() > merged.Bytes.size()) merged.Bytes.resize(other.Bytes.size(), 0xFF);
    for (std::size_t k = 0; k < other.Bytes.size(); ++k) merged.Bytes[k] &= other.Bytes[k];
  }
  pending_.push_back(std::move(merged));
}
