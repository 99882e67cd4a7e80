// TIFF pictures of 16-bit grey or RGB samples, in strips or tiles, either
// planar configuration, with or without alpha, read by libtiff's decoded
// strips and tiles and brought to 8 bits per sample with rounding.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <optional>

#include "convert/kit_image.h"
#include "convert/status.h"

namespace tamberlo::kit::tiffio {

struct WideLayout {
  uint16_t samples = 0;  // per pixel, as stored
  uint16_t colours = 0;  // the first samples: 1 (grey) or 3 (R, G, B)
  // 0, EXTRASAMPLE_ASSOCALPHA or EXTRASAMPLE_UNASSALPHA: the sample after
  // the colours is alpha, its colours multiplied by it or not.
  uint16_t alpha = 0;
  bool white_is_zero = false;  // grey with 0 for white
  bool separate = false;       // one plane per sample
  bool tiled = false;
};

// The layout of a picture of 16-bit unsigned grey or RGB samples; nothing
// for any other picture.
std::optional<WideLayout> WideLayoutOf(TIFF* tif);

// The picture's stored pixels (rows in stored order, whatever its
// orientation) into `target`, which it allocates: 24-bit R, G, B, or 32-bit
// A, R, G, B with alpha, grey as three equal samples. `lost_data` is the
// count of lost-data warnings the handle's warning handler keeps. A
// refusal, with its reason, when the target cannot be allocated or a strip
// or tile cannot be read or decoded.
Status ReadWideSamples(TIFF* tif, const WideLayout& layout, uint32_t width, uint32_t height,
                       KitImage& target, const int& lost_data);

}  // namespace tamberlo::kit::tiffio
