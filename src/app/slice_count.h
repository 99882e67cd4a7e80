// The slices a grid gives before anything is written: how many an export
// will write, and the information line's warning when a count leaves
// slices without pixels or thinner than 2 pixels.
#pragma once

#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

#include "export/slice_request.h"

namespace tamberlo::app {

// The pieces of `length` an axis gives that hold pixels, and the thinnest
// of them (0 when none does).
struct AxisPieces {
  int64_t filled = 0;
  int64_t empty = 0;
  int32_t thinnest = 0;
};
AxisPieces PiecesAlong(int32_t length, const exporter::AxisRequest& axis);

// The slices the request writes: per picture, the filled row pieces times
// the filled column pieces. `sizes` holds each file's size in list order
// (an invalid size for a file that cannot be read, which writes nothing);
// `joined` the stitched picture's size when the files are stitched. A file
// whose size is not known counts its count-mode pieces whole.
int64_t PlannedSlices(const exporter::SliceRequest& request, const std::vector<QSize>& sizes,
                      QSize joined);

// The warning for a picture of `size` cut by `rows` and `columns`: slices
// without pixels (a count larger than the side), else slices under 2
// pixels; empty when neither.
QString CountWarning(QSize size, const exporter::AxisRequest& rows,
                     const exporter::AxisRequest& columns);

}  // namespace tamberlo::app
