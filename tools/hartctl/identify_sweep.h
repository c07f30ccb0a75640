#pragma once
// Sends command 0 to each polling address of a range, one transaction at a time through the
// engine, and reports every instrument that identifies itself.
#include "core/event_loop.h"
#include "hart/hart_generic.h"
#include "link/com_engine.h"

#include <functional>
#include <string>

class IdentifySweep {
public:
  IdentifySweep(EventLoop& loop, TComEngine& engine, int firstAddress, int lastAddress);
  ~IdentifySweep();

  void Start();
  bool Running() const { return running_; }

  // An instrument answered at `address`; its identity is in `instrument`.
  std::function<void(int address, const THART_Generic& instrument)> OnFound;
  // Nothing usable came back from `address` (no answer, or the answer failed its checks).
  std::function<void(int address, const std::string& reason)> OnMissed;
  // The sweep is over; `error` is empty unless it had to stop early (port lost, send refused).
  std::function<void(const std::string& error)> OnFinished;

private:
  void SendTo(int address);
  void Next();
  void Finish(const std::string& error);

  EventLoop& loop_;
  TComEngine& engine_;
  THART_Generic instrument_;
  int address_;
  int last_;
  bool running_ = false;
};
