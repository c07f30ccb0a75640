#pragma once
// What a descriptor needs of the network that holds it. The network layer sits above this one, so
// it implements this interface; a descriptor outside a network (the parameter-file viewer) has no
// owner.
#include <functional>

// Listener record a descriptor registers at its network (owned by the descriptor).
struct TDevNetworkEventLink {
  // The network's system status changed; `Idle` is true when no activity runs on the line.
  std::function<void(bool Idle)> OnSystemStatusChanged;
};

class TDevOwnerNetwork {
public:
  virtual ~TDevOwnerNetwork() = default;
  virtual bool IsSystemIdle() const = 0;
  virtual void RegisterDevLink(TDevNetworkEventLink* link) = 0;
  virtual void UnRegisterDevLink(TDevNetworkEventLink* link) = 0;
  // Runs the batch prepared in the instrument at `DevID` once, as a device-status read (the
  // network's status for reading device status). False when the run did not start.
  virtual bool RunDeviceStatusBatch(int NodeID, int DevID) = 0;
};
