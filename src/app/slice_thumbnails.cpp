/*
 * Builds preview pictures of the slices an export writes. It reads the fixed plan from the
 * settings and walks the grid's columns and rows, or takes the rows between hand-placed cuts. It
 * counts every row and column pair with pixels into total. It then cuts each row strip and each
 * slice, reduces the slice, processes it, and records its written size and file name. It stops at
 * `limit` slices or at the first cut or copy that fails, and returns what it has so far.
 */
#include "app/slice_thumbnails.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

#include "app/image_loader.h"
#include "export/geometry.h"
#include "export/grid_walk.h"
#include "export/process.h"
#include "export/run_settings.h"
#include "preview/canvas_surface.h"

namespace tamberlo::app {

SliceThumbnails MakeSliceThumbnails(DIB& image, const std::string& source,
                                    exporter::ExportSettings& settings, int limit, int side,
                                    const std::vector<int32_t>& cuts) {
  SliceThumbnails out;
  if (image.Empty()) return out;
  const exporter::FixedPlan plan = exporter::ReadFixedPlan(settings);
  const int32_t width = image.GetWidth(), height = image.GetHeight();
  const exporter::SourceGrid grid = exporter::GridOf(plan, width, height);
  const exporter::PieceWalk column_walk(plan.column_mode, width, grid.columns, grid.column_pixels);
  // The rows: the grid's, or one from each cut to the next.
  std::vector<exporter::PieceStep> row_steps;
  if (cuts.empty()) {
    const exporter::PieceWalk row_walk(plan.row_mode, height, grid.rows, grid.row_pixels);
    for (const exporter::PieceStep& row : row_walk) row_steps.push_back(row);
  } else {
    int32_t top = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
      // Each cut is clamped between the previous bottom and the height. With cuts {300, 200} at
      // height 1000, the rows are 0–300, an empty 300–300 that is skipped, and 300–1000.
      const int32_t bottom = i < cuts.size() ? std::clamp(cuts[i], top, height) : height;
      row_steps.push_back({static_cast<int64_t>(i) + 1, 1, {top, bottom - top}});
      top = bottom;
    }
  }
  int64_t rows_with_pixels = 0, columns_with_pixels = 0;
  for (const exporter::PieceStep& row : row_steps) rows_with_pixels += row.empty() ? 0 : 1;
  for (const exporter::PieceStep& column : column_walk)
    columns_with_pixels += column.empty() ? 0 : 1;
  // Counts every slice with pixels, including those past `limit`.
  out.total = rows_with_pixels * columns_with_pixels;

  for (const exporter::PieceStep& row : row_steps) {
    if (row.empty()) continue;
    const exporter::Span rows = row.span;
    const int64_t r = row.index;
    DIB strip;
    if (!exporter::CutRowStrip(image, rows, strip)) return out;
    for (const exporter::PieceStep& column : column_walk) {
      if (column.empty()) continue;
      // Checked before cutting, so no work is spent on slices beyond the limit.
      if (static_cast<int>(out.slices.size()) >= limit) return out;
      const exporter::Span columns = column.span;
      const int64_t c = column.index;
      DIB slice;
      if (!exporter::CutSlice(strip, columns, slice)) return out;
      // Reduced first: processing the small copy looks the same and costs little.
      const QImage plain = preview::PictureFromDib(slice.Block(), slice.BlockSize(), side).image;
      std::unique_ptr<DIB> small = ReducedCopy(plain, side);
      if (!small) return out;
      std::unique_ptr<DIB> done = exporter::ProcessSlice(*small, plan.processing);
      SliceThumbnail& t = out.slices.emplace_back();
      t.row = r;
      t.column = c;
      // The size comes from the full slice, swapped by the rotation when the processing rotates,
      // not from the reduced copy.
      const auto [w, h] = plan.processing.rotate
                              ? DIB::RotatedSize(columns.length, rows.length, plan.processing.angle)
                              : std::pair<int64_t, int64_t>{columns.length, rows.length};
      t.size = QSize(static_cast<int>(w), static_cast<int>(h));
      t.image = preview::PictureFromDib(done->Block(), done->BlockSize()).image;
      t.name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(
                             exporter::SliceFileName("", source, r, c, plan.extension))))
                   .fileName();
    }
  }
  return out;
}

}  // namespace tamberlo::app
