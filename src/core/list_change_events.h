#pragma once
// The announcements of a list model (log lines, slot list, table items): each change of its rows
// is announced before it happens and again after it, with the rows concerned, so a view (a Qt
// item model) can report exact insertions, removals and moves instead of resetting. Rows are
// 0-based and inclusive (first..last). Between "before" and "after" the model is in flux:
// listeners of these announcements only read the model, they never change it.
#include "core/event.h"

struct ListChangeEvents {
  Event<void(int first, int last)> OnBeforeInsert;
  Event<void(int first, int last)> OnAfterInsert;
  Event<void(int first, int last)> OnBeforeRemove;
  Event<void(int first, int last)> OnAfterRemove;
  // One row moves from `from` to `to` (its index after the move).
  Event<void(int from, int to)> OnBeforeMove;
  Event<void(int from, int to)> OnAfterMove;
  // Everything may have changed (a cleared log).
  Event<void()> OnBeforeReset;
  Event<void()> OnAfterReset;

  // Brackets `change` with the announcements.
  template <class F>
  void Insert(int first, int last, F&& change) {
    OnBeforeInsert(first, last);
    change();
    OnAfterInsert(first, last);
  }
  template <class F>
  void Remove(int first, int last, F&& change) {
    OnBeforeRemove(first, last);
    change();
    OnAfterRemove(first, last);
  }
  template <class F>
  void Move(int from, int to, F&& change) {
    OnBeforeMove(from, to);
    change();
    OnAfterMove(from, to);
  }
  template <class F>
  void Reset(F&& change) {
    OnBeforeReset();
    change();
    OnAfterReset();
  }
};
