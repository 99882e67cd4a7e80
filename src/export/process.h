// Slice post-processing: mirror always, rotate when asked, grey when asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "bitmap/dib.h"

namespace tamberlo::exporter {

// The processing settings of one slice, read anew for every slice.
struct SliceProcessing {
  int32_t mirror_horizontal = 0;  // flags count as set only when exactly 1
  int32_t mirror_vertical = 0;
  bool rotate = false;
  float angle = 0.0f;  // degrees
  bool grey = false;
};

// The grey rule on a bitmap object, visited column by column with GetPixel
// and SetPixel: every pixel becomes the plain mean of its red, green and
// blue, rounded down ((255, 0, 0) -> 85, (10, 20, 31) -> 20).
void MakeGreyByRule(DIB& image);

// The grey rule on a row of packed three-byte pixels (in either byte order,
// the mean does not care): each pixel's three bytes become their mean.
void GreyPixels(uint8_t* pixels, size_t pixel_count);

// The grey rule on a row of the kit's A, R, G, B pixels: red, green and
// blue become their mean, alpha stays.
void GreyPixelsWithAlpha(uint8_t* pixels, size_t pixel_count);

// MakeGrey: the grey rule, through a byte loop over the pixel rows for
// 24-bit images (identical to the rule there) and by the rule otherwise.
void MakeGrey(DIB& image);

// ProcessSlice: Mirror (always, so both flags 0 give an exact copy), Rotate
// by the angle with fill 0 (black) when asked, MakeGrey when asked. The
// slice is not changed; the result is a new object (empty when the slice
// is).
std::unique_ptr<DIB> ProcessSlice(DIB& slice, const SliceProcessing& settings);

}  // namespace tamberlo::exporter
