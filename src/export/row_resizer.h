// Streaming resize: rows of a picture scaled to a new size with pixman's
// separable-convolution filter (Lanczos-3), read top to bottom while only
// a window of input rows is held (the filter's reach plus one band). Every
// output row equals what one pixman composite of the whole picture gives.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tamberlo::exporter {

class RowResizer {
 public:
  // Reads the next count input rows (24-bit RGB, in_width * 3 bytes each)
  // into rows; false when the input fails.
  using InputRows = std::function<bool(uint8_t* const* rows, int32_t count)>;

  RowResizer(int32_t in_width, int32_t in_height, int32_t out_width, int32_t out_height,
             InputRows input);
  ~RowResizer();
  RowResizer(const RowResizer&) = delete;
  RowResizer& operator=(const RowResizer&) = delete;

  // The next count output rows (24-bit RGB, out_width * 3 bytes each); a
  // null entry drops its row. False when the input fails, memory runs out
  // or the rows run past the output height.
  bool ReadRows(uint8_t* const* rows, int32_t count);

  // Reads (and drops) the input rows no output row needed, so the input
  // can be checked to its end.
  bool DrainInput();

  // Input rows held at most (for tests of the memory bound).
  int32_t max_window_rows() const { return max_window_rows_; }

  // The output height of a picture resized to new_width with its aspect
  // kept: round(height * new_width / width), at least 1.
  static int32_t ScaledHeight(int32_t width, int32_t height, int32_t new_width);

 private:
  bool Fill(int32_t first, int32_t end);       // hold input rows [first, end)
  bool Produce(int32_t first, int32_t count);  // output rows into out_band_

  int32_t in_width_, in_height_, out_width_, out_height_;
  InputRows input_;
  double y_step_;                 // input rows per output row
  int32_t reach_;                 // input rows the filter reaches beyond a sample's centre
  std::vector<uint32_t> window_;  // input rows [window_top_, window_top_ + window_rows_)
  int32_t window_top_ = 0;
  int32_t window_rows_ = 0;
  int32_t input_read_ = 0;  // input rows read so far
  int32_t next_out_ = 0;
  int32_t max_window_rows_ = 0;
  std::vector<uint8_t> input_row_;
  std::vector<uint32_t> out_band_;  // output rows [band_first_, band_first_ + band_rows_)
  int32_t band_first_ = 0;
  int32_t band_rows_ = 0;
  struct Pixman;
  Pixman* pixman_ = nullptr;
};

}  // namespace tamberlo::exporter
