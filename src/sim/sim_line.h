#pragma once
// Several simulated instruments on one line: every master request reaches all of them and the
// one addressed answers. When two instruments answer the same request their answers collide
// and the master receives garbage.
#include "sim/sim_answer.h"
#include "sim/sim_frame.h"
#include "sim/sim_instrument.h"

#include <memory>
#include <vector>

class SimLine {
public:
  SimLine();

  template <class T>
  T& Add(std::unique_ptr<T> instrument) {
    T& ref = *instrument;
    instruments_.push_back(std::move(instrument));
    return ref;
  }
  void Remove(const SimInstrument* instrument);
  const std::vector<std::unique_ptr<SimInstrument>>& Instruments() const { return instruments_; }
  SimInstrument* ByPollingAddress(int address) const;
  SimInstrument* ByDeviceID(std::uint32_t deviceId) const;

  // Bytes sent by the master at `nowMs`; returns the answers to the requests they complete.
  // A receiver that waited more than kResyncGapMs in the middle of a frame starts afresh.
  std::vector<SimAnswer> Receive(const std::uint8_t* data, std::size_t count, std::int64_t nowMs);
  void ResetReceiver() { parser_.Reset(); }

  int RequestCount() const { return requestCount_; }
  int CheckByteErrors() const { return checkByteErrors_; }

  static constexpr std::int64_t kResyncGapMs = 100;

private:
  void Dispatch(const SimRequest& request);

  std::vector<std::unique_ptr<SimInstrument>> instruments_;
  SimRequestParser parser_;
  std::vector<SimAnswer> pending_;
  std::int64_t now_ = 0;
  std::int64_t lastByteMs_ = -1;
  int requestCount_ = 0;
  int checkByteErrors_ = 0;
};
