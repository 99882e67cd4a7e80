// The walk over one direction of a slice grid, a step at a time.
#include "export/grid_walk.h"

namespace tamberlo::exporter {

PieceStep StepFrom(CutMode mode, int32_t length, int64_t count, int32_t pixels, int64_t from) {
  if (from < 1 || from > count) return {from, 0, {}};
  const Span span = PieceSpan(mode, length, count, pixels, from);
  if (!span.Empty()) return {from, 1, span};
  return {from, NextNonEmptyPiece(mode, length, count, pixels, from) - from, {}};
}

}  // namespace tamberlo::exporter
