// Rows read ahead of the slice being cut: smart cuts look at the rows below
// a plain cut before the cut is placed, and overlapping slices share rows.
// The carry holds a sliding run of consecutive rows [top, end) of one
// picture, reusing the memory of the rows it drops.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace tamberlo::exporter {

class RowCarry {
 public:
  // Reads the next count rows (width * bytes_per_pixel bytes each); false
  // on failure.
  using ReadRows = std::function<bool(uint8_t* const* rows, int32_t count)>;

  RowCarry(int32_t width, ReadRows read, int bytes_per_pixel = 3)
      : bytes_(static_cast<size_t>(width) * static_cast<size_t>(bytes_per_pixel)),
        read_(std::move(read)) {}

  int32_t top() const { return top_; }
  int32_t end() const { return top_ + static_cast<int32_t>(rows_.size()); }
  // Reads rows until row `last` is held; false when reading fails.
  bool ReadThrough(int32_t last);
  // Row r, for top() <= r < end().
  const uint8_t* Row(int32_t r) const { return rows_[static_cast<size_t>(r - top_)].data(); }
  // Drops the rows above `row`; rows not read yet are read and dropped.
  bool DropAbove(int32_t row);

 private:
  size_t bytes_;
  ReadRows read_;
  int32_t top_ = 0;
  std::deque<std::vector<uint8_t>> rows_;
  std::vector<std::vector<uint8_t>> spare_;
};

inline bool RowCarry::ReadThrough(int32_t last) {
  while (end() <= last) {
    std::vector<uint8_t> row;
    if (!spare_.empty()) {
      row = std::move(spare_.back());
      spare_.pop_back();
    }
    row.resize(bytes_);
    uint8_t* const target[1] = {row.data()};
    if (!read_(target, 1)) return false;
    rows_.push_back(std::move(row));
  }
  return true;
}

inline bool RowCarry::DropAbove(int32_t row) {
  while (top_ < row) {
    if (rows_.empty()) {
      uint8_t* const skip[1] = {nullptr};
      if (!read_(skip, 1)) return false;
    } else {
      spare_.push_back(std::move(rows_.front()));
      rows_.pop_front();
    }
    ++top_;
  }
  return true;
}

}  // namespace tamberlo::exporter
