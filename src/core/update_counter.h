#pragma once
// BeginUpdate/EndUpdate bookkeeping of the data holders: changes inside a bracket are signalled
// once, when the outermost bracket closes.
class UpdateCounter {
public:
  void Begin() {
    if (count_++ == 0) changed_ = false;
  }
  // True when this End closes the outermost bracket and something changed inside it.
  bool End() {
    if (count_ == 0) return false;
    if (--count_ > 0 || !changed_) return false;
    changed_ = false;
    return true;
  }
  bool IsUpdating() const { return count_ > 0; }
  // Records a change; true when it should be signalled at once (no bracket open).
  bool Changed() {
    if (count_ > 0) {
      changed_ = true;
      return false;
    }
    return true;
  }

private:
  int count_ = 0;
  bool changed_ = false;
};
