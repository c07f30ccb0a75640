#pragma once
// The list of listener records ("event links") of a producer. Listeners are called in
// registration order over a snapshot, so a listener may unregister itself (or another) while
// being called; a record removed during the walk is not called any more.
#include <algorithm>
#include <vector>

template <class Link>
class EventLinkList {
public:
  void Add(Link* link) {
    if (link && std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
  }
  void Remove(Link* link) { links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end()); }
  bool Contains(const Link* link) const {
    return std::find(links_.begin(), links_.end(), link) != links_.end();
  }
  size_t Count() const { return links_.size(); }
  void Clear() { links_.clear(); }

  template <class F>
  void ForEach(F&& call) {
    const std::vector<Link*> snapshot = links_;
    for (Link* link : snapshot)
      if (Contains(link)) call(*link);
  }

  // As ForEach; `call` returns false to end the walk at once (when the producer is gone, the list
  // must not be touched any more).
  template <class F>
  void ForEachWhile(F&& call) {
    const std::vector<Link*> snapshot = links_;
    for (Link* link : snapshot) {
      if (!Contains(link)) continue;
      if (!call(*link)) return;
    }
  }

private:
  std::vector<Link*> links_;
};
