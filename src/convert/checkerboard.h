// Transparency as picture viewers show it: a picture with alpha composited
// over a checkerboard, for the desktop tool's working image (slices keep
// their alpha; only what is shown is composited).
#pragma once

#include <cstdint>

#include "convert/kit_image.h"

namespace tamberlo::kit {

// The checkerboard's squares, kCheckerSide pixels a side counted from the
// picture's top left corner: white first, then light grey.
inline constexpr int32_t kCheckerSide = 16;
inline constexpr uint8_t kCheckerLight = 255;
inline constexpr uint8_t kCheckerDark = 204;

// A 32-bit picture (A, R, G, B) becomes 24-bit R, G, B in place, each colour
// c over the square's grey g at alpha a as (c a + g (255 - a) + 127) / 255:
// opaque pixels keep their colours exactly, transparent ones show the
// square. Pictures of other depths are left as they are.
void OverCheckerboard(KitImage& image);

}  // namespace tamberlo::kit
