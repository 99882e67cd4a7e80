// What every harness checks of a picture a reader decoded: a well-formed
// size, depth and palette within the pixel limit, every pixel byte readable
// (the sanitizers see a short block) and both depth conversions working.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/kit_image.h"
#include "fuzz_util.h"

namespace fuzz {

inline void CheckDecoded(const tamberlo::kit::KitImage& image) {
  using tamberlo::kit::KitImage;
  FUZZ_CHECK(!image.Empty());
  FUZZ_CHECK(image.width() >= 1 && image.height() >= 1);
  FUZZ_CHECK(image.bpp() == 8 || image.bpp() == 24 || image.bpp() == 32);
  FUZZ_CHECK(image.palette_size() >= 0 && image.palette_size() <= 256);
  FUZZ_CHECK(image.palette_size() == 0 || image.bpp() == 8);
  FUZZ_CHECK(image.size_bytes() <= tamberlo::kit::kMaxPixelBytes);
  if (image.size_bytes() > (size_t{256} << 20)) return;  // too slow to walk

  const uint8_t* px = image.pixels();
  uint32_t sum = 0;
  for (size_t i = 0; i < image.size_bytes(); i += 1) sum += px[i];
  volatile uint32_t sink = sum;
  (void)sink;

  for (int bpp : {24, 8}) {
    KitImage converted;
    FUZZ_CHECK(ConvertDepth(image, converted, bpp));
    FUZZ_CHECK(converted.width() == image.width() && converted.height() == image.height());
    FUZZ_CHECK(converted.bpp() == bpp && converted.palette_size() == 0);
  }
}

}  // namespace fuzz
