#pragma once
// One command run of one instrument, as a window starts and follows it: the run events of the
// network are listened to only while the window's own run is on the line, and only for its
// instrument. Without Qt; the windows turn its reports into progress and questions.
#include <functional>
#include <string>

#include "core/event.h"
#include "network/hart_network.h"

class TDeviceRun {
public:
  TDeviceRun(THARTNetwork& network, int deviceIndex) : FNetwork(network), FIndex(deviceIndex) {}
  ~TDeviceRun() { Stop(); }
  TDeviceRun(const TDeviceRun&) = delete;
  TDeviceRun& operator=(const TDeviceRun&) = delete;

  THARTNetwork& Network() const { return FNetwork; }
  int DeviceIndex() const { return FIndex; }
  THART_Generic* Device() const { return FNetwork.GetDevice(FIndex); }
  bool Running() const { return FRunning; }

  // Runs the batch list the instrument holds, once or every `repeatSeconds` (0: once). False when
  // the network did not start it (another activity owns the line).
  bool Start(TSystemStatus status, unsigned repeatSeconds = 0);
  // Asks the network to cancel the run (and stops the repetition).
  void Cancel();
  // Stops listening (and a repetition) without waiting for the run to end.
  void Stop();

  // An answer of the instrument was accepted (true) or refused.
  std::function<void(THART_Generic& device, bool accepted)> OnAnswer;
  // An answer arrived: the step and the command's name.
  std::function<void(int step, int total, const std::string& command)> OnProgress;
  // An error in the run: the handler sets the decision, or calls Network().DecideLater() and
  // answers later with Network().Decide().
  std::function<void(const std::string& message, TRetryErrorMode& mode)> OnError;
  // The run ended (with error or cancelled: true). With repetition, after each pass.
  std::function<void(bool withError)> OnEnd;

private:
  void Connect();
  void Ended(bool withError);

  THARTNetwork& FNetwork;
  int FIndex;
  bool FRunning = false;
  bool FRepeating = false;
  EventConnections FConnections;
};
