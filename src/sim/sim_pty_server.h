#pragma once
// Serves a simulated line on a pseudo-terminal: a program opens the terminal's slave side as
// if it were a serial port. Requests are recognised by parsing the bytes the program writes;
// each answer is written after the instrument's turnaround, at once or paced like a real line.
#include "core/event_loop.h"
#include "sim/sim_line.h"
#include "sim/sim_modem.h"

#include <functional>
#include <set>
#include <string>

class SimPtyServer {
public:
  SimPtyServer(EventLoop& loop, SimLine& line);
  ~SimPtyServer();
  SimPtyServer(const SimPtyServer&) = delete;
  SimPtyServer& operator=(const SimPtyServer&) = delete;

  // Creates the pseudo-terminal (slave in raw mode) and starts serving it.
  bool Open(std::string& error);
  void Close();
  const std::string& SlavePath() const { return slavePath_; }

  // The line sits behind a simulated modem, which takes the written bytes first (none: direct).
  void SetModem(SimModem* modem) { modem_ = modem; }

  bool Paced = false;
  // Receives a line of text for every request and answer (for a verbose mode).
  std::function<void(const std::string&)> OnLog;

private:
  void OnReadable();
  void Send(const SimAnswer& answer);
  void Log(const std::string& text);
  // The line settings the program has set on the terminal.
  SerialLineSettings SlaveSettings() const;

  EventLoop& loop_;
  SimLine& line_;
  SimModem* modem_ = nullptr;
  int master_ = -1;
  int slave_ = -1;  // kept open so the master never sees a hang-up between clients
  EventLoop::Handle watch_ = 0;
  std::set<EventLoop::Handle> timers_;
  std::string slavePath_;
};
