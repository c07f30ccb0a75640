#pragma once
// Lets an object find out whether it still exists after an outgoing call (an event whose listener
// may destroy it). Take a watch before the call; after it, a false watch means the object is
// gone and the caller must return without touching it.
//
//   const LifeWatch alive = FLife.Watch();
//   OnEndOfDetect(*this, count);
//   if (!alive) return;
#include <memory>

class LifeWatch {
public:
  explicit LifeWatch(std::weak_ptr<const char> token) : token_(std::move(token)) {}
  explicit operator bool() const { return !token_.expired(); }

private:
  std::weak_ptr<const char> token_;
};

class LifeToken {
public:
  LifeToken() = default;
  // A copy is another object with a life of its own.
  LifeToken(const LifeToken&) : LifeToken() {}
  LifeToken& operator=(const LifeToken&) { return *this; }

  LifeWatch Watch() const { return LifeWatch(token_); }

private:
  std::shared_ptr<const char> token_ = std::make_shared<const char>('\0');
};
