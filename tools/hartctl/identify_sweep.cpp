/*
 * Asks each polling address from first to last in turn, with one request at a time on the engine.
 * The engine's answer and error callbacks decide the outcome for the current address and then call
 * Next. Next posts the following send to the event loop. Finish clears running_, so OnFinished is
 * called once and later callbacks are ignored. The destructor unhooks the engine, because every
 * callback captures this.
 */
#include "identify_sweep.h"

IdentifySweep::IdentifySweep(EventLoop& loop, TComEngine& engine, int firstAddress, int lastAddress)
    : loop_(loop), engine_(engine), address_(firstAddress), last_(lastAddress) {
  // instrument_ decodes the answer for address_. A decoded answer goes to OnFound. Otherwise
  // OnMissed gets the frame error text and the protocol error text joined by " / ". Both cases
  // move on to the next address.
  engine_.OnReceived = [this](TComEngine*, const std::uint8_t* buffer, std::uint16_t& count) {
    if (!running_) return;
    const TComError result = instrument_.Process(buffer, count);
    if (result == cerr_OK)
      OnFound(address_, instrument_);
    else if (OnMissed)
      OnMissed(address_, instrument_.GetLastFrameErrorStr() + " / " + instrument_.GetHARTErrorStr());
    Next();
  };
  engine_.OnError = [this](TComEngine*, const std::string& message) {
    if (!running_) return;
    // If the engine is disconnected or has a terminated error, no further address can be reached,
    // so the sweep ends with this message instead of skipping ahead.
    if (!engine_.Connected() || engine_.TerminatedErrorOn()) return Finish(message);
    if (OnMissed) OnMissed(address_, message);
    Next();
  };
  engine_.OnErrorByDataSend = [this](TComEngine*, const std::string& message) {
    if (running_) Finish(message);
  };
  engine_.OnComEngineTerminatedError = [this](TComEngine*, const std::string&, int) {
    if (running_)
      Finish("The communication port disappeared or no longer exists!\r\nCheck the Modem and / or the communication port!");
  };
}

// The callbacks capture this; clearing them keeps an engine that outlives the sweep from calling
// into a destroyed object.
IdentifySweep::~IdentifySweep() {
  engine_.OnReceived = nullptr;
  engine_.OnError = nullptr;
  engine_.OnErrorByDataSend = nullptr;
  engine_.OnComEngineTerminatedError = nullptr;
}

void IdentifySweep::Start() {
  running_ = true;
  SendTo(address_);
}

void IdentifySweep::SendTo(int address) {
  // If the request frame cannot be built, the whole sweep stops instead of skipping this address.
  if (!instrument_.RdUniqueID(static_cast<std::uint8_t>(address))) return Finish("No request could be built.");
  const std::vector<std::uint8_t> frame = instrument_.GetOutgoingFrame();
  // A refused send reports itself through OnError / OnErrorByDataSend.
  engine_.Send(frame.data(), static_cast<int>(frame.size()), instrument_.GetOutgoingSecretMask());
}

void IdentifySweep::Next() {
  // Example: for the range 3..5, once address 5 is done, address_ equals last_ and the sweep
  // finishes with an empty error, meaning it completed normally.
  if (address_ >= last_) return Finish("");
  ++address_;
  // The next request leaves from the event loop, after the engine has finished this turn.
  loop_.Post([this] {
    if (running_) SendTo(address_);
  });
}

void IdentifySweep::Finish(const std::string& error) {
  // Several error paths may fire for one failure; only the first reaches OnFinished.
  if (!running_) return;
  running_ = false;
  if (OnFinished) OnFinished(error);
}
