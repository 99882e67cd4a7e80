// Shaping a picture before it is cut: resized to a largest width or to a
// height (aspect kept, with the streaming resizer), then padded or
// centre-cropped onto a canvas whose width is a whole number of panels or
// which is a square of whole cells. ShapeOf tells the sizes; ShapedSource
// reads the shaped rows top to bottom from an open row source, holding
// only the resizer's window and one row.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "convert/kit.h"
#include "export/row_resizer.h"

namespace tamberlo::exporter {

// The canvas a resized picture is put on.
enum class Canvas {
  kNone,    // the picture as resized
  kPanels,  // the width a whole number of panels (at least one), the height kept
  kSquare,  // a square whose side is a whole number of cells (at least one)
};

struct ShapeOptions {
  int32_t max_width = 0;  // wider pictures resized to this width; 0: none
  int32_t height = 0;     // every picture resized to this height; 0: none
  Canvas canvas = Canvas::kNone;
  int32_t unit = 0;  // kPanels: the panel width; kSquare: the cells on a side
  // Onto the canvas: padded with the colour (the picture left-aligned for
  // panels, centred on a square), or centre-cropped (a picture smaller than
  // one panel or cell is padded, centred).
  bool crop = false;
  std::array<uint8_t, 3> pad{255, 255, 255};  // red, green, blue

  bool Any() const { return max_width > 0 || height > 0 || canvas != Canvas::kNone; }
};

struct ShapeGeometry {
  int32_t scaled_width = 0, scaled_height = 0;  // the picture resized
  int32_t width = 0, height = 0;                // the canvas
  // Where the resized picture's top left pixel lies on the canvas
  // (negative where it is cropped).
  int32_t left = 0, top = 0;

  bool Unchanged(int32_t source_width, int32_t source_height) const {
    return scaled_width == source_width && scaled_height == source_height &&
           width == source_width && height == source_height;
  }
};

// The shape of a width x height picture under the options.
ShapeGeometry ShapeOf(const ShapeOptions& options, int32_t width, int32_t height);

class ShapedSource {
 public:
  // reader: open, handing out 24-bit rows; it must outlive this.
  ShapedSource(kit::RowSource& reader, const ShapeGeometry& geometry, std::array<uint8_t, 3> pad);
  ~ShapedSource();
  ShapedSource(const ShapedSource&) = delete;
  ShapedSource& operator=(const ShapedSource&) = delete;

  int32_t width() const { return geometry_.width; }
  int32_t height() const { return geometry_.height; }
  // The next count canvas rows, 24-bit RGB; a null entry drops its row.
  // False when the source fails.
  bool ReadRows(uint8_t* const* rows, int32_t count);
  // After the last row: the source read to its end and found sound.
  bool Finish();

 private:
  bool ReadScaled(uint8_t* row);  // the next resized row (null drops it)

  kit::RowSource& reader_;
  ShapeGeometry geometry_;
  std::array<uint8_t, 3> pad_;
  std::unique_ptr<RowResizer> resizer_;
  std::vector<uint8_t> scaled_row_;
  int32_t next_row_ = 0;     // the next canvas row
  int32_t scaled_read_ = 0;  // resized rows read so far
};

}  // namespace tamberlo::exporter
