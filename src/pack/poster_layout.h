// The arithmetic of poster pages: how large the picture is printed and
// which part of it each sheet shows. All lengths are in points (1/72 inch),
// the picture's measured from its top left corner.
//
// Each sheet keeps a margin of kPosterMarginMm on every side for its label
// and marks; the rest is its printable area. Neighbouring sheets repeat
// glue_margin of the picture, so the picture is
//   pages_across * printable_width - (pages_across - 1) * overlap
// wide. Worked numbers: A4 portrait (595.28 x 841.89 pt), margin 10 mm
// (28.35 pt), so printable 538.58 x 785.20 pt; 2 pages across with 10 mm
// of glue give a picture 2 * 538.58 - 28.35 = 1048.82 pt wide. A picture of
// 1000 x 3000 pixels is then drawn at 1.0488 pt a pixel, 3146.5 pt high,
// which needs 1 + ceil((3146.5 - 785.2) / (785.2 - 28.35)) = 5 rows.
#pragma once

#include <cstdint>
#include <string>

#include "convert/status.h"
#include "pack/pack.h"

namespace tamberlo::pack {

inline constexpr double kPosterMarginMm = 10;
inline constexpr double kPointsPerMm = 72.0 / 25.4;
// More sheets than this are refused, as a mistake in the settings.
inline constexpr int64_t kMaxPosterPages = 10000;

struct PosterLayout {
  double page_width = 0, page_height = 0;  // the sheet, turned when landscape
  double margin = 0;                       // on every side
  double printable_width = 0, printable_height = 0;
  double overlap = 0;  // the glue margin
  double scale = 0;    // points per picture pixel
  double picture_width = 0, picture_height = 0;
  int columns = 0, rows = 0;

  // Where the printable area of the sheet in a column or a row starts in
  // the picture.
  double Left(int column) const { return column * (printable_width - overlap); }
  double Top(int row) const { return row * (printable_height - overlap); }
};

// The paper's size in points, upright (portrait).
void PaperPoints(Paper paper, double* width, double* height);

// The layout of a picture of that many pixels. Fails when pages_across is
// under 1, the glue margin is negative or not under half the printable
// area's shorter side, or the sheets would be more than kMaxPosterPages.
Result<PosterLayout> LayoutPoster(int32_t picture_width, int32_t picture_height,
                                  const PosterSettings& settings);

// A sheet's position as it is printed in its margin: the row as letters
// (A-Z, then AA, AB, ...) and the column as a number, then both spelled out:
// row 1, column 2 (both 0-based here) is "B3 (row 2, column 3)".
std::string PageLabel(int row, int column);

}  // namespace tamberlo::pack
