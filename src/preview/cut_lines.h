// Where the preview draws its cut lines across the drawn picture: line i of
// a direction lies at trunc(step × i) from the picture's edge,
// i = 1 … trunc(n − 1.0), where n is the direction's count and the step is
//   count mode:  drawn length ÷ n
//   pixel mode:  (pixel size ÷ image length) × drawn length
// every quotient and product in double precision, left to right.
#pragma once

#include <cstdint>
#include <vector>

namespace tamberlo::preview {

struct CutLines {
  double step = 0;    // distance between two lines, in canvas pixels
  int64_t count = 0;  // number of lines, trunc(n - 1.0) or 0
};

CutLines CountModeLines(int32_t canvas_length, int32_t count);
CutLines PixelModeLines(int32_t pixels, int32_t image_length, int32_t canvas_length, int32_t count);

// The straightforward rule: trunc(step × i) for every line, in drawing order.
std::vector<double> CutLinePositions(const CutLines& lines);

// The distinct positions among CutLinePositions that lie in 0 … canvas_length,
// ascending, found without visiting every line (a count may be in the
// billions while a canvas has a few hundred pixel rows).
std::vector<int32_t> VisibleCutLinePositions(const CutLines& lines, int32_t canvas_length);

}  // namespace tamberlo::preview
