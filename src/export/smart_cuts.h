// Smart cuts: the horizontal cut lines of a picture moved up onto quiet
// rows, so that a cut does not run through text or a drawing. Planned one
// cut at a time from the top, so a streamed picture needs only a window of
// rows below the last cut (at most the search range plus one row) to
// decide the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "export/geometry.h"

namespace tamberlo::exporter {

struct SmartCutSettings {
  int sensitivity = 90;  // S, 0..100; 0 makes every row quiet (plain cuts)
  int32_t range = -1;    // rows searched above a plain cut; < 0: a quarter of the row height
  int32_t margin = 0;    // pixels at each side of a row that the quiet test ignores
};

// A row of 24-bit pixels is quiet when no two horizontally neighbouring
// pixels, outside `margin` pixels at each side, differ in grey value (the
// plain mean of red, green and blue, rounded down) by more than
// (100 - sensitivity) % of 255. A row with fewer than two pixels left
// between the margins is quiet.
bool IsQuietRow(const uint8_t* rgb, int32_t width, int sensitivity, int32_t margin);

// A row as smart cuts weigh it: quiet (IsQuietRow), and its activity, the
// sum of the grey differences between horizontally neighbouring pixels
// outside the margins. Busy art has no quiet row; there the row of least
// activity is the one least likely to run through text or a line drawing.
struct RowMeasure {
  bool quiet = false;
  int64_t activity = 0;
};

RowMeasure MeasureRow(const uint8_t* rgb, int32_t width, int sensitivity, int32_t margin);

// The planner's choice of row for one cut: searching from `target` up to
// `lowest` (lowest <= target), the first quiet row, else the row of least
// activity (of equals, the one nearest `target`). The cut lies just above
// the row chosen. measure(r) is asked from `target` upwards, and no further
// than the first quiet row.
int32_t BestRowInReach(int32_t target, int32_t lowest,
                       const std::function<RowMeasure(int32_t row)>& measure);

// The cut planner. Plain cuts come from the mode: in count mode the even
// split's starts (PieceSpan), in pixel mode the previous cut plus the row
// height. Each cut moves up to the nearest quiet row r within `range` rows
// (the cut then lies just above row r, which begins the next slice), never
// to or above the previous cut. With no quiet row in reach, a planner that
// is given the rows' measures moves the cut to the row of least activity in
// reach (of equals, the one nearest the plain cut, so on rows alike the cut
// stays); one told only which rows are quiet leaves it where it is. So no
// slice is empty, every row belongs to exactly one slice, and in pixel mode
// no slice is taller than the row height (there may be one slice more than
// plain cuts give). In count mode a plain cut at or above the previous cut
// (more pieces than rows) is dropped, so there may be fewer slices.
class SmartCuts {
 public:
  // count: the count-mode piece count; row_height: the pixel-mode height.
  SmartCuts(CutMode mode, int32_t height, int64_t count, int32_t row_height,
            const SmartCutSettings& settings);

  // Whether every row has been given to a slice.
  bool Done() const { return start_ >= height_; }
  // The lowest row the next decision may look at: rows up to it must be
  // readable when Next is called. The picture's last row when the next
  // slice is the last.
  int32_t LookAheadRow() const;
  // The next slice's rows. quiet(r) is asked only for rows from the
  // slice's start + 1 to LookAheadRow(), from the bottom up.
  Span Next(const std::function<bool(int32_t row)>& quiet);
  // The same, with the least active row in reach when none is quiet.
  // measure(r) is asked for the same rows, in the same order.
  Span Next(const std::function<RowMeasure(int32_t row)>& measure);
  // The search range in rows as it is applied.
  int32_t range() const { return range_; }

 private:
  int32_t Target() const;  // the plain cut below start_, or height_ for the last slice

  CutMode mode_;
  int32_t height_;
  int64_t count_;
  int32_t row_height_;
  int32_t range_;
  int32_t start_ = 0;
  int32_t plain_ = 0;  // count mode: the last plain cut sought
};

// Every slice of a picture at once.
std::vector<Span> PlanSmartRows(CutMode mode, int32_t height, int64_t count, int32_t row_height,
                                const SmartCutSettings& settings,
                                const std::function<bool(int32_t row)>& quiet);
std::vector<Span> PlanSmartRows(CutMode mode, int32_t height, int64_t count, int32_t row_height,
                                const SmartCutSettings& settings,
                                const std::function<RowMeasure(int32_t row)>& measure);

}  // namespace tamberlo::exporter
