#pragma once
// An event with several listeners. The producer's own handler is assigned as before
// (`net.OnEndOfDetect = ...`, one slot, the last assignment wins); any number of further
// listeners connect with Connect and stay connected while the returned EventConnection lives.
// Raising the event calls the connected listeners in connection order, then the own handler.
//
// Safe to act on from inside: a listener may disconnect itself or others (a listener
// disconnected during the walk is not called any more), connect new ones (called from the next
// raise on), reassign the own handler, or destroy the producer together with the event; the
// walk then ends without touching what was freed. Whether the producer itself survived is the
// producer's business (see LifeToken).
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace event_detail {

struct SlotBase {
  bool Connected = true;
};

struct CoreBase {
  virtual ~CoreBase() = default;
  virtual void Purge() = 0;
  int Raising = 0;  // nesting depth of walks in progress; the list is only compacted at 0
};

}  // namespace event_detail

// Keeps one listener connected; destroying or resetting it disconnects. Move-only.
class EventConnection {
public:
  EventConnection() = default;
  EventConnection(std::weak_ptr<event_detail::CoreBase> core, std::weak_ptr<event_detail::SlotBase> slot)
      : core_(std::move(core)), slot_(std::move(slot)) {}
  ~EventConnection() { Disconnect(); }
  EventConnection(EventConnection&& other) noexcept = default;
  EventConnection& operator=(EventConnection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      core_ = std::move(other.core_);
      slot_ = std::move(other.slot_);
    }
    return *this;
  }
  EventConnection(const EventConnection&) = delete;
  EventConnection& operator=(const EventConnection&) = delete;

  void Disconnect() {
    if (auto slot = slot_.lock()) slot->Connected = false;
    if (auto core = core_.lock(); core && core->Raising == 0) core->Purge();
    core_.reset();
    slot_.reset();
  }
  // False once disconnected, or once the event is gone.
  bool Connected() const {
    auto slot = slot_.lock();
    return slot && slot->Connected;
  }

private:
  std::weak_ptr<event_detail::CoreBase> core_;
  std::weak_ptr<event_detail::SlotBase> slot_;
};

// The connections of one listener (a window watching several events): all of them end when it
// goes.
class EventConnections {
public:
  EventConnections& operator+=(EventConnection&& connection) {
    connections_.push_back(std::move(connection));
    return *this;
  }
  void DisconnectAll() { connections_.clear(); }
  std::size_t Count() const { return connections_.size(); }

private:
  std::vector<EventConnection> connections_;
};

template <class Signature>
class Event;

template <class... Args>
class Event<void(Args...)> {
public:
  using Handler = std::function<void(Args...)>;

  Event() : core_(std::make_shared<Core>()) {}
  ~Event() {
    // Connections report "not connected" from now on; a walk in progress stops calling.
    for (auto& slot : core_->Slots) slot->Connected = false;
    if (core_->Own) core_->Own->Connected = false;
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // The producer's own handler (nullptr clears it).
  Event& operator=(std::nullptr_t) {
    core_->Own.reset();
    return *this;
  }
  template <class F, class = std::enable_if_t<std::is_constructible_v<Handler, F>>>
  Event& operator=(F&& handler) {
    Handler h(std::forward<F>(handler));
    if (h)
      core_->Own = std::make_shared<Slot>(std::move(h));
    else
      core_->Own.reset();
    return *this;
  }

  // A further listener, connected while the returned connection lives.
  [[nodiscard]] EventConnection Connect(Handler handler) {
    if (core_->Raising == 0) core_->Purge();
    auto slot = std::make_shared<Slot>(std::move(handler));
    core_->Slots.push_back(slot);
    return EventConnection(core_, slot);
  }

  // True when anybody listens.
  explicit operator bool() const {
    if (core_->Own) return true;
    for (const auto& slot : core_->Slots)
      if (slot->Connected) return true;
    return false;
  }
  std::size_t ListenerCount() const {
    std::size_t n = 0;
    for (const auto& slot : core_->Slots) n += slot->Connected ? 1 : 0;
    return n;
  }

  // Connected listeners in connection order, then the own handler. Listeners connected during
  // the walk wait for the next raise.
  void operator()(Args... args) const {
    const std::shared_ptr<Core> core = core_;  // outlives the event if a listener destroys it
    ++core->Raising;
    const std::size_t count = core->Slots.size();
    for (std::size_t i = 0; i < count; ++i) {
      const std::shared_ptr<Slot> slot = core->Slots[i];
      if (slot->Connected && slot->Call) slot->Call(args...);
    }
    if (const std::shared_ptr<Slot> own = core->Own; own && own->Connected && own->Call) own->Call(args...);
    --core->Raising;
    if (core->Raising == 0) core->Purge();
  }

private:
  struct Slot : event_detail::SlotBase {
    explicit Slot(Handler h) : Call(std::move(h)) {}
    Handler Call;
  };
  struct Core : event_detail::CoreBase {
    std::vector<std::shared_ptr<Slot>> Slots;
    std::shared_ptr<Slot> Own;
    void Purge() override {
      std::erase_if(Slots, [](const std::shared_ptr<Slot>& s) { return !s->Connected; });
    }
  };
  std::shared_ptr<Core> core_;
};
