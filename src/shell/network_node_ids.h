#pragma once
// The node numbers of the program's networks: at most ten networks; a new network takes the next
// number, numbers are not reused while other networks exist, and once the last network is gone
// the numbering starts again at 0.
class TNetworkNodeIDs {
public:
  static constexpr int kMaxNetworks = 10;

  int Count() const { return count_; }
  bool CanAdd() const { return count_ < kMaxNetworks; }
  // The number of the new network; -1 when ten exist.
  int Add() {
    if (!CanAdd()) return -1;
    ++count_;
    return next_++;
  }
  void Remove() {
    if (count_ > 0 && --count_ == 0) next_ = 0;
  }

private:
  int count_ = 0;
  int next_ = 0;
};
