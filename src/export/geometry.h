// Slice geometry: where each row strip lies in the image and each slice in
// its strip. The same rule serves both directions: a length (image height
// or strip width), a count, a pixel size and a 1-based index.
#pragma once

#include <cstdint>

#include "bitmap/dib.h"

namespace tamberlo::exporter {

enum class CutMode {
  kCount,   // an even split into count pieces
  kPixels,  // pixels per piece, the last piece takes the rest
};

// A run of pixel rows or columns: [offset, offset + length).
struct Span {
  int32_t offset = 0;
  int32_t length = 0;
  bool Empty() const { return length <= 0; }
  friend bool operator==(const Span&, const Span&) = default;
};

// Piece `index` (1-based) of a length cut into `count` pieces. Integer
// operands are taken as doubles, every product and quotient is rounded in
// double precision in the written order and truncated toward zero.
//
// Count mode covers every pixel: piece j starts at trunc((L / n) * (j - 1))
// and reaches the next piece's start; the last piece reaches the end. So
// 1000 in 3 gives (0, 333), (333, 333), (666, 334), and 1000 in 38 puts the
// 20th piece at 499 ((1000 / 38) * 19 is 499.99999999999994).
// Pixel mode: every piece but the last is `pixels` long and starts at
// trunc(pixels * (j - 1)); the last is trunc(L - pixels * (j - 1)) long.
//
// The result always lies inside [0, length]: a piece that would start at or
// past the end, or that has no pixels (a count larger than the length, a
// pixel-mode count larger than ceil(L / pixels), a pixel size of 0 or
// less, an index past the count), comes back empty; a pixel-mode piece that
// would reach past the end is cut at the end.
Span PieceSpan(CutMode mode, int32_t length, int64_t count, int32_t pixels, int64_t index);

// The first index from `index` on (up to count) whose piece is not empty,
// or count + 1 when there is none. Lets a run pass over any number of empty
// pieces in logarithmic time.
int64_t NextNonEmptyPiece(CutMode mode, int32_t length, int64_t count, int32_t pixels,
                          int64_t index);

// A row piece extended `overlap` pixels into the next piece, as far as the
// length reaches: every piece but the last (which ends at the length) grows
// by min(overlap, length - end). An overlap of 0 or less, or an empty piece,
// leaves it as it is.
Span WithOverlap(Span piece, int32_t overlap, int32_t length);

// CutRowStrip: strip := the full-width rows `rows` of image, at the image's
// depth. CutSlice: slice := the full-height columns `columns` of strip.
// Both Create their target and CopyRect into it; false when either fails.
bool CutRowStrip(DIB& image, Span rows, DIB& strip);
bool CutSlice(DIB& strip, Span columns, DIB& slice);

}  // namespace tamberlo::exporter
