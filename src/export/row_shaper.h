// The row slices of a picture as a run reads them, one step at a time: the
// plain grid's row strips, or smart cuts, each grown by the overlap. The
// streaming run reads every source's rows through here, so a new way of
// cutting rows is one branch of Next.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "convert/status.h"
#include "export/geometry.h"
#include "export/grid_walk.h"
#include "export/smart_cuts.h"

namespace tamberlo::exporter {

// The steps, as PieceStep: a row slice (count 1; index its row number in
// the slice names; span its rows, overlap included), or a run of empty row
// strips (the plain grid only: smart cuts never make an empty slice).
//
// Worked numbers, on a picture 10 rows high cut in 3 (count mode):
// - plain: (0, 3), (3, 3), (6, 4), the strips of PieceSpan;
// - overlap 2: every slice but the last reaches 2 rows into the next,
//   (0, 5), (3, 5), (6, 4); the rows 3 and 4 are read for two slices;
// - smart cuts (2 pieces, range 2) where row 4 is quiet and row 5 is not:
//   the plain cut at 5 moves up to 4, giving (0, 4), (4, 6); to decide it
//   the shaper looks at rows 5 and 4 (LookAheadRow() is 5) before the first
//   slice is read.
// - explicit cuts {4, 7}: (0, 4), (4, 3), (7, 3), each grown by the
//   overlap like the grid's strips.
// A count larger than the height gives runs of empty strips between the
// slices as PieceWalk does: 3 rows in 5 give {1, 1 empty}, {2, (0, 1)},
// {3, 1 empty}, {4, (1, 1)}, {5, (2, 1)}.
class RowShaper {
 public:
  // count and row_pixels: the source's grid (GridOf); overlap of 0 or less
  // adds nothing. cuts, when not empty, are the rows the slices start at
  // after the first (CheckCuts: inside the picture, strictly increasing)
  // and replace the grid and smart cuts.
  RowShaper(CutMode mode, int32_t height, int64_t count, int32_t row_pixels,
            const std::optional<SmartCutSettings>& smart, int32_t overlap,
            std::vector<int32_t> cuts = {});

  // Whether every row strip has been given.
  bool Done() const;
  // The lowest row the next step looks at before its slice is known (smart
  // cuts look below the plain cut), so a reader must hold the rows up to it;
  // -1 when the next step looks at none.
  int32_t LookAheadRow() const;
  // Whether a row may be asked for again after later rows have been read:
  // shared by two slices (overlap), or looked at before the slice above it
  // is read (smart cuts). A reader then keeps the rows it has read ahead
  // (RowCarry); otherwise it may read each slice's rows straight into place.
  bool ReadsAhead() const;
  // The next step. quiet(r): whether row r (held by the reader, between the
  // slice's start and LookAheadRow()) is quiet; asked by smart cuts only.
  PieceStep Next(const std::function<bool(int32_t row)>& quiet);
  // The same with the rows' measures: with no quiet row in reach, smart
  // cuts take the least active one (SmartCuts).
  PieceStep Next(const std::function<RowMeasure(int32_t row)>& measure);

 private:
  // Where the cuts come from.
  enum class Cuts { kGrid, kSmart, kList };

  Cuts cuts_;
  CutMode mode_;
  int32_t height_;
  int64_t count_;
  int32_t row_pixels_;
  int32_t overlap_;
  int64_t next_ = 1;                // the grid: the next piece
  std::optional<SmartCuts> smart_;  // kSmart: the planner
  std::vector<int32_t> list_;       // kList: the cut rows
};

// Whether explicit cuts fit a picture `height` rows high: each strictly
// below the next, from row 1 to height - 1. The reason names the first cut
// that does not.
Status CheckCuts(const std::vector<int32_t>& cuts, int32_t height);

}  // namespace tamberlo::exporter
