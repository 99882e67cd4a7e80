// Small pictures of the slices an export will write from the working image:
// each cut from the full image where the export cuts it, reduced, then
// mirrored, rotated and greyed by the export's own processing, with the
// file name the export gives it.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap/dib.h"
#include "export/export_run.h"

namespace tamberlo::app {

struct SliceThumbnail {
  QImage image;  // at most `side` pixels on either side before processing
  QString name;  // base_row_col.EXT
  QSize size;    // of the slice as written
  int64_t row = 0;
  int64_t column = 0;
};

struct SliceThumbnails {
  std::vector<SliceThumbnail> slices;  // row by row, at most `limit` of them
  int64_t total = 0;                   // slices with pixels the export writes
};

// `source` is the working image's file (it gives the base name); `cuts`,
// when not empty, the hand-placed row cuts that replace the row grid.
SliceThumbnails MakeSliceThumbnails(DIB& image, const std::string& source,
                                    exporter::ExportSettings& settings, int limit, int side,
                                    const std::vector<int32_t>& cuts = {});

}  // namespace tamberlo::app
