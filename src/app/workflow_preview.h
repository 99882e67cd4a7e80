// What the preview keeps for the slice options: the options, their
// window, the stitched strip being read or shown, and the smart row cuts
// last planned on the working image. Drawn by workflow_preview.cpp, kept
// up to date by slice_options.cpp.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/slice_options_window.h"
#include "app/stitched_strip.h"
#include "bitmap/dib.h"
#include "export/geometry.h"
#include "export/smart_cuts.h"

namespace tamberlo::app {

class PreviewCanvas;

// The row slices of a picture as the smart cut planner gives them, with
// the grid of a fixed run (pixel mode: the count from the picture's own
// height). measure(r) is asked of the picture's full-size row r: the
// export's rule, a quiet row first, else the least active one in reach.
std::vector<exporter::Span> PlanRows(exporter::CutMode mode, int32_t count, int32_t row_height,
                                     int32_t height, const exporter::SmartCutSettings& smart,
                                     const std::function<exporter::RowMeasure(int32_t)>& measure);

// The rows of a bitmap object as smart cuts weigh them (read as the export
// reads its 24-bit rows; other depths through their pixel colours). The
// image must outlive the function.
std::function<exporter::RowMeasure(int32_t)> ImageRowMeasure(
    DIB& image, const exporter::SmartCutSettings& smart);

// PlanRows on the rows of a bitmap object (ImageRowMeasure).
std::vector<exporter::Span> PlanRowsOfImage(DIB& image, exporter::CutMode mode, int32_t count,
                                            int32_t row_height,
                                            const exporter::SmartCutSettings& smart);

// Cut lines at `at` (canvas pixels from the picture's top or left edge,
// distinct, ascending, inside the picture) across or along the picture;
// lines closer than 3 device pixels (`step` logical pixels apart on
// average) would merge, so a hatched band with their count stands for them.
void DrawCutLines(PreviewCanvas& canvas, const QRect& picture, const std::vector<int32_t>& at,
                  int64_t count, double step, bool across);

// A reason from the core in the window's words: the command line's advice
// for stitched pictures of different widths becomes the slice options'
// common width.
QString InWindowWords(const QString& reason);

// `text` broken into lines at most `room` pixels wide in `font`: between
// words (or between CJK characters), inside a word only when it alone is
// wider.
QStringList WrappedLines(const QString& text, const QFont& font, int room);

struct WorkflowPreview {
  SliceOptions options;
  QPointer<SliceOptionsWindow> window;
  StripBuilder* builder = nullptr;
  std::optional<StripRequest> request;   // the strip asked for last
  std::shared_ptr<StitchedStrip> strip;  // its result, once read
  QSize stitched_size;                   // while stitching: the joined picture's size
  QString failure;                       // why the files cannot be stitched

  // The smart rows of the working image, planned again only when the image
  // or a setting they follow changes.
  struct SmartRows {
    const uint8_t* block = nullptr;
    exporter::CutMode mode = exporter::CutMode::kCount;
    int32_t count = 0;
    int32_t row_height = 0;
    int32_t height = 0;
    exporter::SmartCutSettings smart;
    std::vector<exporter::Span> spans;
  };
  std::optional<SmartRows> smart_rows;
};

}  // namespace tamberlo::app
