#include "export/geometry.h"

#include <algorithm>
#include <cmath>

namespace tamberlo::exporter {

namespace {

// Start and end of a piece as the arithmetic gives them, before clamping.
struct Raw {
  double start;
  double end;
  bool valid;
};

Raw RawPiece(CutMode mode, int32_t length, int64_t count, int32_t pixels, int64_t index) {
  const double L = length;
  if (index < 1) return {0, 0, false};
  if (mode == CutMode::kCount) {
    if (count < 1 || index > count) return {0, 0, false};
    const double q = L / static_cast<double>(count);
    const double start = std::trunc(q * static_cast<double>(index - 1));
    const double end = index == count ? L : std::trunc(q * static_cast<double>(index));
    return {start, end, true};
  }
  const double start = std::trunc(static_cast<double>(pixels) * static_cast<double>(index - 1));
  const double size =
      index == count ? std::trunc(L - static_cast<double>(pixels) * static_cast<double>(index - 1))
                     : static_cast<double>(pixels);
  return {start, start + size, true};
}

}  // namespace

Span PieceSpan(CutMode mode, int32_t length, int64_t count, int32_t pixels, int64_t index) {
  if (length <= 0) return {};
  const Raw raw = RawPiece(mode, length, count, pixels, index);
  if (!raw.valid) return {};
  const double L = length;
  const double start = std::clamp(raw.start, 0.0, L);
  const double end = std::clamp(raw.end, 0.0, L);
  if (!(end > start)) return {static_cast<int32_t>(start), 0};
  return {static_cast<int32_t>(start), static_cast<int32_t>(end - start)};
}

int64_t NextNonEmptyPiece(CutMode mode, int32_t length, int64_t count, int32_t pixels,
                          int64_t index) {
  if (index < 1) index = 1;
  if (index > count || length <= 0) return count + 1;
  if (!PieceSpan(mode, length, count, pixels, index).Empty()) return index;
  if (mode == CutMode::kPixels) {
    // Non-last pieces are empty only for pixel sizes of 0 or less, or past
    // the end; in both cases all later non-last pieces are empty too.
    if (index < count && !PieceSpan(mode, length, count, pixels, count).Empty()) return count;
    return count + 1;
  }
  // Count mode: starts never decrease with the index, and piece j is empty
  // exactly when piece j + 1 starts where it starts. Find the last index
  // that starts where this one does: every piece before it is empty, and it
  // is not (unless it is the last piece, sitting at the end).
  const double q = static_cast<double>(length) / static_cast<double>(count);
  auto start_of = [&](int64_t j) { return std::trunc(q * static_cast<double>(j - 1)); };
  const double start = start_of(index);
  int64_t lo = index;  // starts at `start`
  int64_t hi = count;  // search in [lo, hi]
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo + 1) / 2;
    if (start_of(mid) <= start)
      lo = mid;
    else
      hi = mid - 1;
  }
  return PieceSpan(mode, length, count, pixels, lo).Empty() ? count + 1 : lo;
}

Span WithOverlap(Span piece, int32_t overlap, int32_t length) {
  if (overlap <= 0 || piece.Empty()) return piece;
  const int64_t end = int64_t{piece.offset} + piece.length;
  const int64_t grown = std::min<int64_t>(end + overlap, std::max<int64_t>(end, length));
  return {piece.offset, static_cast<int32_t>(grown - piece.offset)};
}

bool CutRowStrip(DIB& image, Span rows, DIB& strip) {
  const int32_t width = image.GetWidth();
  const int16_t depth = image.GetBitDepth();
  if (!strip.Create(width, rows.length, depth)) return false;
  return image.CopyRect(0, rows.offset, width, rows.length, &strip, 0, 0);
}

bool CutSlice(DIB& strip, Span columns, DIB& slice) {
  const int32_t height = strip.GetHeight();
  const int16_t depth = strip.GetBitDepth();
  if (!slice.Create(columns.length, height, depth)) return false;
  return strip.CopyRect(columns.offset, 0, columns.length, height, &slice, 0, 0);
}

}  // namespace tamberlo::exporter
