// The slices a grid gives (see slice_count.h).
#include "app/slice_count.h"

#include <QCoreApplication>
#include <algorithm>

#include "export/geometry.h"

namespace tamberlo::app {

AxisPieces PiecesAlong(int32_t length, const exporter::AxisRequest& axis) {
  AxisPieces pieces;
  if (length <= 0) return pieces;
  if (axis.mode == exporter::CutMode::kPixels) {
    if (axis.pixels <= 0) return pieces;
    // A ceiling division done in 64 bits, so length + pixels - 1 cannot overflow. Pixel mode never
    // leaves empty pieces. Example: 1000 cut by 300 gives 4 filled, a last piece of 100, and 100
    // as the thinnest.
    pieces.filled = (static_cast<int64_t>(length) + axis.pixels - 1) / axis.pixels;
    const int32_t last = length - static_cast<int32_t>((pieces.filled - 1) * axis.pixels);
    pieces.thinnest = std::min(axis.pixels, last);
    return pieces;
  }
  // A count below 1 is treated as 1.
  const int64_t count = std::max<int64_t>(1, axis.count);
  // Every filled piece is visited once: at most `length` of them.
  for (int64_t index = exporter::NextNonEmptyPiece(axis.mode, length, count, 0, 1); index <= count;
       index = exporter::NextNonEmptyPiece(axis.mode, length, count, 0, index + 1)) {
    const int32_t piece = exporter::PieceSpan(axis.mode, length, count, 0, index).length;
    pieces.thinnest = pieces.filled == 0 ? piece : std::min(pieces.thinnest, piece);
    ++pieces.filled;
  }
  // The count's pieces that NextNonEmptyPiece skipped hold no pixels.
  pieces.empty = count - pieces.filled;
  return pieces;
}

int64_t PlannedSlices(const exporter::SliceRequest& request, const std::vector<QSize>& sizes,
                      QSize joined) {
  exporter::AxisRequest rows = request.rows;
  // Explicit cuts replace the row setting: n cuts make n + 1 count-mode rows.
  if (!request.cuts.empty()) {
    rows.mode = exporter::CutMode::kCount;
    rows.count = static_cast<int32_t>(request.cuts.size()) + 1;
  }
  auto of_size = [&](QSize size) -> int64_t {
    if (!size.isValid()) return 0;
    return PiecesAlong(size.height(), rows).filled *
           PiecesAlong(size.width(), request.columns).filled;
  };
  // Stitched files are counted once, as the single joined picture.
  if (request.stitch && request.files.size() >= 2) return of_size(joined);
  int64_t total = 0;
  for (size_t i = 0; i < request.files.size(); ++i) {
    if (i < sizes.size()) {
      total += of_size(sizes[i]);
    } else if (rows.mode == exporter::CutMode::kCount &&
               request.columns.mode == exporter::CutMode::kCount) {
      total += static_cast<int64_t>(std::max(1, rows.count)) * std::max(1, request.columns.count);
    }
  }
  return total;
}

QString CountWarning(QSize size, const exporter::AxisRequest& rows,
                     const exporter::AxisRequest& columns) {
  if (!size.isValid() || size.isEmpty()) return {};
  const AxisPieces r = PiecesAlong(size.height(), rows);
  const AxisPieces c = PiecesAlong(size.width(), columns);
  // All grid cells minus the filled ones. Example: rows 2 filled + 1 empty, columns 2 filled: 3*2
  // - 2*2 = 2 empty slices.
  const int64_t empty = (r.filled + r.empty) * (c.filled + c.empty) - r.filled * c.filled;
  if (empty > 0) {
    return QCoreApplication::translate("Tamberlo", "注意：%1 个切片没有像素（切片数多于像素）")
        .arg(empty);
  }
  // The thinnest size is checked only on an axis with filled pieces, since it is 0 otherwise.
  if ((r.filled > 0 && r.thinnest < 2) || (c.filled > 0 && c.thinnest < 2))
    return QCoreApplication::translate("Tamberlo", "注意：有切片不足 2 像素");
  return {};
}

}  // namespace tamberlo::app
