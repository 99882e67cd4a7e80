/*
 * Works out how a picture is resized and placed on a canvas, then streams the canvas rows from a
 * row source. ShapeOf turns the options into a ShapeGeometry. ShapedSource puts a RowResizer in
 * front of the reader only when the sizes differ, and fills each canvas row with the pad colour
 * before copying in the covered part of the resized row. Rows come strictly top to bottom, and
 * Finish consumes what was cropped away below.
 */
#include "export/shaped_source.h"

#include <algorithm>
#include <cstring>

namespace tamberlo::exporter {

namespace {

int32_t RoundUp(int32_t value, int32_t unit) {
  // Taken in 64 bits so value + unit cannot overflow; 250 with unit 100 gives 300.
  return static_cast<int32_t>((int64_t{value} + unit - 1) / unit * unit);
}

// The width of a picture resized to height, aspect kept: at least 1.
int32_t ScaledWidth(int32_t width, int32_t height, int32_t new_height) {
  // The height rule with the axes swapped gives the proportional width.
  return RowResizer::ScaledHeight(height, width, new_height);
}

}  // namespace

ShapeGeometry ShapeOf(const ShapeOptions& options, int32_t width, int32_t height) {
  ShapeGeometry g;
  g.scaled_width = width;
  g.scaled_height = height;
  // The height is applied first and the width cap after, so a cap can leave the picture shorter
  // than options.height.
  if (options.height > 0 && height != options.height) {
    g.scaled_width = ScaledWidth(width, height, options.height);
    g.scaled_height = options.height;
  }
  if (options.max_width > 0 && g.scaled_width > options.max_width) {
    g.scaled_height = RowResizer::ScaledHeight(g.scaled_width, g.scaled_height, options.max_width);
    g.scaled_width = options.max_width;
  }
  g.width = g.scaled_width;
  g.height = g.scaled_height;
  // A unit of 0 or less counts as 1, so the divisions below never divide by zero.
  const int32_t unit = std::max(options.unit, 1);
  if (options.canvas == Canvas::kPanels) {
    if (options.crop && g.scaled_width >= unit) {
      // Cropped to whole panels and centred: a width of 950 with panels of 300 gives 900, with
      // left at -25.
      g.width = g.scaled_width / unit * unit;
      g.left = -((g.scaled_width - g.width) / 2);
    } else if (options.crop) {
      g.width = unit;
      // A picture narrower than one panel gets one panel with the picture centred: 200 in 300
      // gives left 50.
      g.left = (unit - g.scaled_width) / 2;
    } else {
      // Padded up with left left at 0, so the picture stays left-aligned.
      g.width = RoundUp(g.scaled_width, unit);
    }
  } else if (options.canvas == Canvas::kSquare) {
    int32_t side = options.crop ? std::min(g.scaled_width, g.scaled_height)
                                : std::max(g.scaled_width, g.scaled_height);
    // left and top come out negative where cropping cuts into the picture and positive where
    // padding surrounds it.
    side = options.crop && side >= unit ? side / unit * unit : RoundUp(side, unit);
    g.width = g.height = side;
    g.left = (side - g.scaled_width) / 2;
    g.top = (side - g.scaled_height) / 2;
  }
  return g;
}

ShapedSource::ShapedSource(kit::RowSource& reader, const ShapeGeometry& geometry,
                           std::array<uint8_t, 3> pad)
    : reader_(reader),
      geometry_(geometry),
      pad_(pad),
      scaled_row_(static_cast<size_t>(geometry.scaled_width) * 3) {
  if (reader.width() != geometry.scaled_width || reader.height() != geometry.scaled_height) {
    resizer_ = std::make_unique<RowResizer>(
        reader.width(), reader.height(), geometry.scaled_width, geometry.scaled_height,
        [this](uint8_t* const* rows, int32_t count) { return reader_.ReadRows(rows, count); });
  }
}

ShapedSource::~ShapedSource() = default;

bool ShapedSource::ReadScaled(uint8_t* row) {
  uint8_t* rows[1] = {row};
  if (!(resizer_ ? resizer_->ReadRows(rows, 1) : reader_.ReadRows(rows, 1))) return false;
  ++scaled_read_;
  return true;
}

bool ShapedSource::ReadRows(uint8_t* const* rows, int32_t count) {
  const ShapeGeometry& g = geometry_;
  // The columns of the canvas the picture covers, and where they start in it.
  const int32_t x0 = std::max(0, g.left);
  // x0 to x1 is the canvas span that the resized row covers; it can be empty.
  const int32_t x1 = std::min(g.width, g.left + g.scaled_width);
  for (int32_t i = 0; i < count; ++i, ++next_row_) {
    if (next_row_ >= g.height) return false;
    // A negative top shifts canvas rows down into the resized picture, so canvas row 0 may start
    // deep inside it.
    const int32_t source_row = next_row_ - g.top;
    const bool inside = source_row >= 0 && source_row < g.scaled_height;
    if (inside) {
      while (scaled_read_ < source_row)  // rows cropped away above
        if (!ReadScaled(nullptr)) return false;
      // A dropped canvas row still consumes its resized row, keeping scaled_read_ in step.
      if (!ReadScaled(rows[i] == nullptr ? nullptr : scaled_row_.data())) return false;
    }
    uint8_t* out = rows[i];
    if (out == nullptr) continue;
    // Every pixel gets the pad first. The picture then overwrites the covered span, read from
    // offset x0 - left within the resized row.
    for (int32_t x = 0; x < g.width; ++x) std::memcpy(out + x * 3, pad_.data(), 3);
    if (inside && x1 > x0)
      std::memcpy(out + static_cast<size_t>(x0) * 3,
                  scaled_row_.data() + static_cast<size_t>(x0 - g.left) * 3,
                  static_cast<size_t>(x1 - x0) * 3);
  }
  return true;
}

bool ShapedSource::Finish() {
  while (scaled_read_ < geometry_.scaled_height)  // rows cropped away below
    if (!ReadScaled(nullptr)) return false;
  // The resizer's remaining input is drained before the reader is asked to finish.
  if (resizer_ && !resizer_->DrainInput()) return false;
  return reader_.Finish();
}

}  // namespace tamberlo::exporter
