#pragma once
// Serves a simulated line over HART-IP on the loopback interface, UDP and TCP on one port: a
// client opens a session as primary master and sends token-passing PDUs; each request frame is
// put on the line with preambles, as a gateway does, and the addressed instrument's answer goes
// back without them after its turnaround. Faults let tests meet what real servers do: silence,
// error and NAK messages, a late answer, a closed connection, a refused session.
#include "core/event_loop.h"
#include "link/hart_ip_message.h"
#include "sim/sim_line.h"

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class SimHartIpServer {
public:
  SimHartIpServer(EventLoop& loop, SimLine& line);
  ~SimHartIpServer();
  SimHartIpServer(const SimHartIpServer&) = delete;
  SimHartIpServer& operator=(const SimHartIpServer&) = delete;

  // Serves UDP and TCP on 127.0.0.1:`port` (0: a free port, the same for both).
  bool Open(int port, std::string& error);
  void Close();
  int Port() const { return port_; }

  struct TFaults {
    bool Silent = false;             // nothing is answered any more: sessions go quiet
    int ErrorAnswers = 0;            // so many token-passing requests get an error message
    int NakAnswers = 0;              // so many get a NAK
    bool HoldNextAnswer = false;     // the next answer comes late: just before the following one
    bool CloseOnNextRequest = false; // the next token-passing request ends the connection (UDP:
                                     // the server sends a session close)
    std::uint8_t RefuseSessions = 0; // not 0: session initiates are refused with this status
  };
  TFaults Faults;

  int SessionsOpened() const { return sessionsOpened_; }
  int SessionsClosed() const { return sessionsClosed_; }
  int KeepAlives() const { return keepAlives_; }
  int PduRequests() const { return pduRequests_; }
  int Connections() const { return static_cast<int>(peers_.size()); }

  // Receives a line of text for every message (for a verbose mode).
  std::function<void(const std::string&)> OnLog;

private:
  struct TPeer {
    bool Tcp = false;
    int Fd = -1;  // the TCP connection
    EventLoop::Handle Watch = 0;
    sockaddr_in Address{};  // the UDP client
    bool Session = false;
    HartIp::TStreamReader Reader;
    std::vector<std::uint8_t> Held;  // a late answer
  };

  void AcceptConnections();
  void ReadDatagrams();
  void ReadConnection(std::uint64_t id);
  void DropPeer(std::uint64_t id);
  void Serve(std::uint64_t id, const HartIp::TMessage& request);
  void ServePdu(std::uint64_t id, const HartIp::TMessage& request);
  void Reply(std::uint64_t id, const HartIp::TMessage& request, std::uint8_t type, std::uint8_t status,
             std::vector<std::uint8_t> body = {});
  void SendBytes(std::uint64_t id, const std::vector<std::uint8_t>& bytes);
  std::uint64_t UdpPeer(const sockaddr_in& address);
  void Log(const std::string& text);

  EventLoop& loop_;
  SimLine& line_;
  int udp_ = -1;
  int listener_ = -1;
  int port_ = 0;
  EventLoop::Handle udpWatch_ = 0;
  EventLoop::Handle listenWatch_ = 0;
  std::map<std::uint64_t, TPeer> peers_;
  std::uint64_t nextPeer_ = 1;
  std::set<EventLoop::Handle> timers_;
  int sessionsOpened_ = 0;
  int sessionsClosed_ = 0;
  int keepAlives_ = 0;
  int pduRequests_ = 0;
};
