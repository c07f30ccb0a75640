#pragma once
// A view that follows a list model only through its row announcements, as a Qt item model would:
// it checks at every "before" that the model still has the rows it knows, at every "after" that
// the model changed by exactly the rows announced, and keeps a copy of the row texts, which must
// equal the model's at any time.
#include "core/list_change_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class ListRowMirror {
public:
  ListRowMirror(ListChangeEvents& rows, std::function<int()> count, std::function<std::string(int)> text)
      : count_(std::move(count)), text_(std::move(text)) {
    Resync();
    links_ += rows.OnBeforeInsert.Connect([this](int first, int last) {
      EXPECT_EQ(Count(), count_()) << "insert announced after the fact";
      EXPECT_TRUE(first >= 0 && first <= Count() && last >= first);
    });
    links_ += rows.OnAfterInsert.Connect([this](int first, int last) {
      EXPECT_EQ(Count() + last - first + 1, count_());
      for (int row = first; row <= last; ++row) rows_.insert(rows_.begin() + row, text_(row));
    });
    links_ += rows.OnBeforeRemove.Connect([this](int first, int last) {
      EXPECT_EQ(Count(), count_()) << "removal announced after the fact";
      EXPECT_TRUE(first >= 0 && last < Count() && last >= first);
    });
    links_ += rows.OnAfterRemove.Connect([this](int first, int last) {
      EXPECT_EQ(Count() - (last - first + 1), count_());
      rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
    });
    links_ += rows.OnBeforeMove.Connect([this](int from, int to) {
      EXPECT_TRUE(from >= 0 && from < Count() && to >= 0 && to < Count());
    });
    links_ += rows.OnAfterMove.Connect([this](int from, int to) {
      std::string row = rows_[static_cast<std::size_t>(from)];
      rows_.erase(rows_.begin() + from);
      rows_.insert(rows_.begin() + to, row);
    });
    links_ += rows.OnAfterReset.Connect([this] { Resync(); ++resets; });
  }

  int Count() const { return static_cast<int>(rows_.size()); }
  // The model's rows now.
  std::vector<std::string> ModelRows() const {
    std::vector<std::string> out;
    for (int i = 0; i < count_(); ++i) out.push_back(text_(i));
    return out;
  }
  const std::vector<std::string>& Rows() const { return rows_; }
  int resets = 0;

private:
  void Resync() { rows_ = ModelRows(); }
  std::function<int()> count_;
  std::function<std::string(int)> text_;
  std::vector<std::string> rows_;
  EventConnections links_;
};
