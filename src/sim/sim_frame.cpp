/*
 * Recognises master requests in a byte stream and frames slave answers. SimRequestParser is a
 * state machine fed one byte at a time: it hunts for preambles and a delimiter and gathers the
 * rest into frame_. Finish then checks the XOR and passes a decoded SimRequest to OnRequest.
 * BuildSlaveAnswer frames one answer from the request it answers.
 */
#include "sim/sim_frame.h"

#include <algorithm>

namespace {
constexpr std::uint8_t kShortRequest = 0x02;
constexpr std::uint8_t kLongRequest = 0x82;
constexpr std::uint8_t kShortAnswer = 0x06;
constexpr std::uint8_t kLongAnswer = 0x86;
constexpr std::uint8_t kCommandEscape = 31;
}  // namespace

void SimRequestParser::Reset() {
  state_ = State::Hunt;
  preambles_ = 0;
  frame_.clear();
}

void SimRequestParser::Feed(const std::uint8_t* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) Take(data[i]);
}

void SimRequestParser::Take(std::uint8_t byte) {
  switch (state_) {
    case State::Hunt:
      if (byte == 0xFF) {
        ++preambles_;
      } else if (preambles_ >= 2 && (byte == kShortRequest || byte == kLongRequest)) {
        request_ = SimRequest{};
        request_.Long = byte == kLongRequest;
        request_.Preambles = preambles_;
        frame_.assign(1, byte);
        addressLeft_ = request_.Long ? 5 : 1;
        state_ = State::Address;
      } else {
        preambles_ = 0;
      }
      break;
    case State::Address:
      // addressLeft_ counts down, so the first address byte lands in Address[0].
      request_.Address[(request_.Long ? 5 : 1) - addressLeft_] = byte;
      frame_.push_back(byte);
      if (--addressLeft_ == 0) state_ = State::Command;
      break;
    case State::Command:
      request_.CommandByte = byte;
      frame_.push_back(byte);
      state_ = State::ByteCount;
      break;
    case State::ByteCount:
      frame_.push_back(byte);
      dataLeft_ = byte;
      state_ = dataLeft_ > 0 ? State::Data : State::Check;
      break;
    case State::Data:
      frame_.push_back(byte);
      if (--dataLeft_ == 0) state_ = State::Check;
      break;
    case State::Check:
      Finish(byte);
      break;
  }
}

void SimRequestParser::Finish(std::uint8_t check) {
  // The XOR runs from the delimiter to the last data byte; the preambles are not part of it.
  const bool valid = XorOf(frame_.data(), frame_.size()) == check;
  const std::size_t header = request_.Long ? 8 : 4;  // delimiter, address, command, byte count
  SimRequest request = request_;
  SimBytes frame;
  frame.swap(frame_);
  // The parser is reset before any callback runs, so a callback that feeds it finds it hunting.
  Reset();
  if (!valid) {
    if (OnCheckByteError) OnCheckByteError();
    return;
  }
  request.PrimaryMaster = (request.Address[0] & 0x80) != 0;
  request.Command = request.CommandByte;
  auto data = frame.begin() + static_cast<std::ptrdiff_t>(header);
  // Only a long frame with command 31 and two or more data bytes is escaped; those two bytes,
  // big-endian, become Command and are left out of Data.
  if (request.Long && request.CommandByte == kCommandEscape && frame.size() >= header + 2) {
    request.Extended = true;
    request.Command = GetU16(&*data);
    data += 2;
  }
  request.Data.assign(data, frame.end());
  if (OnRequest) OnRequest(request);
}

SimBytes BuildSlaveAnswer(const SimAnswerFrame& answer) {
  const SimRequest& request = *answer.Request;
  // start marks the delimiter, so the check byte leaves out the FFh bytes.
  SimBytes out(static_cast<std::size_t>(answer.Preambles > 0 ? answer.Preambles : 0), 0xFF);
  const std::size_t start = out.size();
  const std::uint8_t flags = static_cast<std::uint8_t>((request.PrimaryMaster ? 0x80 : 0) | (answer.Burst ? 0x40 : 0));
  out.push_back(request.Long ? kLongAnswer : kShortAnswer);
  // Bit 7 echoes the request's master bit and bit 6 is the burst flag.
  out.push_back(static_cast<std::uint8_t>((answer.OwnAddress[0] & 0x3F) | flags));
  if (request.Long) out.insert(out.end(), answer.OwnAddress.begin() + 1, answer.OwnAddress.end());
  out.push_back(request.CommandByte);
  // Two status bytes, plus the echoed escape number. For an escaped request the payload is cut to
  // 251 bytes, giving a byte count of 255.
  const std::size_t overhead = 2 + (request.Extended ? 2 : 0);
  // The byte count is one byte: a payload that does not fit is cut.
  const std::size_t payload = std::min<std::size_t>(answer.Payload ? answer.Payload->size() : 0, 255 - overhead);
  out.push_back(static_cast<std::uint8_t>(payload + overhead));
  if (request.Extended) PutU16(out, request.Command);
  out.push_back(answer.ResponseCode);
  out.push_back(answer.DeviceStatus);
  if (payload) out.insert(out.end(), answer.Payload->begin(), answer.Payload->begin() + static_cast<std::ptrdiff_t>(payload));
  out.push_back(XorOf(out.data() + start, out.size() - start));
  return out;
}
