// The in-memory slice path: slices cut straight out of the decoded kit
// image and handed to the kit's writers, with the same pixels that the
// bitmap-object path (convert to BMP, load, CopyRect, ProcessSlice, BMP temp
// file, convert) gives.
#pragma once

#include <cstdint>
#include <vector>

#include "bitmap/dib.h"
#include "convert/kit_image.h"
#include "export/geometry.h"
#include "export/process.h"

namespace tamberlo::exporter {

// out := the rectangle (columns x rows) of a 24-bit kit image (or a 32-bit
// one, alpha moving with its pixel; out then has 32 bits too), mirrored
// left-right when mirror_horizontal is exactly 1 and top-bottom when
// mirror_vertical is. False when the rectangle is empty or lies outside.
// When out already holds a block large enough, that memory is reused.
bool CutMirrored(const kit::KitImage& source, Span columns, Span rows, int32_t mirror_horizontal,
                 int32_t mirror_vertical, kit::KitImage& out);

// The complete 24-bit BMP file bytes of a 24-bit kit image (rows bottom-up,
// padded to 4 bytes with zeros; the header as the kit's BMP writer gives it).
std::vector<uint8_t> KitToBmpData(const kit::KitImage& image);

// A bitmap object holding the kit image (24 bits), and back. DibToKit reads
// the pixel rows directly for 24-bit images and through GetPixel otherwise.
bool KitToDib(const kit::KitImage& image, DIB& out);
bool DibToKit(DIB& image, kit::KitImage& out);

// The whole post-processing of one slice in memory: cut with the mirror
// applied, rotated through a bitmap object when asked, greyed in place.
// out has the pixels ProcessSlice gives for the same slice cut as a bitmap
// object; passing the same out for slice after slice reuses its memory. A
// 32-bit (A, R, G, B) source gives a 32-bit slice whose colours are those of
// the same source at 24 bits and whose alpha moves with them; what a
// rotation fills gets alpha 0. False when the result has
// no pixels (for example a 1 x 1 slice rotated by 1 degree) or memory runs out.
bool ProcessSliceInMemory(const kit::KitImage& source, Span columns, Span rows,
                          const SliceProcessing& settings, kit::KitImage& out);

}  // namespace tamberlo::exporter
