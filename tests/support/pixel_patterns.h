// Pictures for tests: generated patterns, pictures of given bytes, and
// comparisons of what two pictures hold.
#pragma once

#include <cstdint>

#include "convert/kit_image.h"
#include "support/file_bytes.h"

namespace tamberlo::test {

// A 24-bit picture whose bytes follow a linear congruential sequence from
// seed: noise covering 0..255 in every channel.
kit::KitImage NoiseImage(int32_t width, int32_t height, uint32_t seed = 1);

// A photo-like 24-bit picture: smooth gradients with a little noise and a
// few hard edges, so lossy and run-length coders all have work to do.
kit::KitImage PhotoImage(int32_t width, int32_t height, uint32_t seed = 1);

// A picture of depth bpp (8, 24 or 32, no palette) holding exactly pixels;
// empty when pixels is not width * height * bpp / 8 bytes long.
kit::KitImage ImageOf(int32_t width, int32_t height, int bpp, const Bytes& pixels);

// The picture's pixel bytes, row after row.
Bytes PixelsOf(const kit::KitImage& image);

// Palette pictures expanded to R, G, B through their palette, grey ones to
// equal triples; 24-bit ones as they are.
Bytes RgbOf(const kit::KitImage& image);

// Same size, depth, palette and pixels.
bool SameImage(const kit::KitImage& a, const kit::KitImage& b);

}  // namespace tamberlo::test
