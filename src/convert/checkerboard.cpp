#include "convert/checkerboard.h"

#include <cstddef>

namespace tamberlo::kit {

void OverCheckerboard(KitImage& image) {
  if (image.bpp() != 32) return;
  const int32_t width = image.width();
  const int32_t height = image.height();
  // Rows lie one after another without padding, and a 24-bit pixel takes
  // less room than a 32-bit one: written from the front, every pixel lands
  // at or before the place it is read from, so one block serves both.
  const uint8_t* s = image.pixels();
  uint8_t* d = image.pixels();
  for (int32_t y = 0; y < height; ++y) {
    const bool odd_band = (y / kCheckerSide) % 2 != 0;
    for (int32_t x = 0; x < width; ++x, s += 4, d += 3) {
      const bool dark = ((x / kCheckerSide) % 2 != 0) != odd_band;
      const unsigned g = dark ? kCheckerDark : kCheckerLight;
      const unsigned a = s[0];
      const unsigned r = s[1], gr = s[2], b = s[3];
      d[0] = static_cast<uint8_t>((r * a + g * (255 - a) + 127) / 255);
      d[1] = static_cast<uint8_t>((gr * a + g * (255 - a) + 127) / 255);
      d[2] = static_cast<uint8_t>((b * a + g * (255 - a) + 127) / 255);
    }
  }
  image.Reshape(width, height, 24);  // the block is large enough: kept
}

}  // namespace tamberlo::kit
