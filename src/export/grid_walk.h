// The walk over one direction of a slice grid (the row strips of a picture,
// or the slices of a strip): piece after piece in index order, each run of
// empty pieces passed in one step however long it is. Every run of the
// export and the desktop tool's slice pictures walk their grids here.
#pragma once

#include <cstdint>
#include <iterator>

#include "export/geometry.h"

namespace tamberlo::exporter {

// One step of a walk: a piece with pixels (count 1, its span as PieceSpan
// gives it), or a run of `count` empty pieces from `index` on (span empty).
struct PieceStep {
  int64_t index = 0;  // the piece, or the first piece of the run
  int64_t count = 0;
  Span span;
  bool empty() const { return span.Empty(); }
  // The first piece after the step.
  int64_t next() const { return index + count; }
};

// The step that begins at piece `from`: the piece itself when it has pixels,
// else the run of empty pieces from it up to the next piece with pixels (or
// to the count). Past the count (or before piece 1) the step is an empty run
// of no pieces. For a walk whose settings may change between steps (the
// desktop tool's live run reads them anew at every step).
PieceStep StepFrom(CutMode mode, int32_t length, int64_t count, int32_t pixels, int64_t from);

// The steps of a grid direction whose settings stay put, from piece 1 to
// the count: `for (const PieceStep& step : PieceWalk(...))`. Each step
// starts where the one before it ends, so they cover 1..count exactly once;
// a run and a piece alternate at most, and no run of empty pieces is ever
// split.
//
// Worked numbers. A picture 3 pixels high in 5 rows (count mode,
// 3 / 5 = 0.6): the pieces start at 0, 0, 1, 1, 2 and pieces 1 and 3 have
// no rows, so the walk gives
//   {1, 1 empty}, {2, (0, 1)}, {3, 1 empty}, {4, (1, 1)}, {5, (2, 1)}.
// 100 pixels in rows of 40 with a count of 5 (more pieces than
// ceil(100 / 40) = 3): (0, 40), (40, 40), (80, 20) cut at the end, then the
// last two have nothing: {1, (0, 40)}, {2, (40, 40)}, {3, (80, 20)},
// {4, 2 empty}. A pixel of 1 x 1 cut into 65536 columns is one run of
// 65535 empty pieces, then {65536, (0, 1)}: two steps, not 65536.
class PieceWalk {
 public:
  PieceWalk(CutMode mode, int32_t length, int64_t count, int32_t pixels)
      : mode_(mode), length_(length), count_(count), pixels_(pixels) {}

  class Iterator {
   public:
    using value_type = PieceStep;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    const PieceStep& operator*() const { return step_; }
    const PieceStep* operator->() const { return &step_; }
    Iterator& operator++() {
      Advance(step_.next());
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const Iterator& it, std::default_sentinel_t) { return it.done_; }

   private:
    friend class PieceWalk;
    explicit Iterator(const PieceWalk* walk) : walk_(walk) { Advance(1); }
    void Advance(int64_t from) {
      done_ = from > walk_->count_;
      if (!done_)
        step_ = StepFrom(walk_->mode_, walk_->length_, walk_->count_, walk_->pixels_, from);
    }
    const PieceWalk* walk_ = nullptr;
    PieceStep step_;
    bool done_ = true;
  };

  Iterator begin() const { return Iterator(this); }
  std::default_sentinel_t end() const { return std::default_sentinel; }

 private:
  CutMode mode_;
  int32_t length_;
  int64_t count_;
  int32_t pixels_;
};

}  // namespace tamberlo::exporter
