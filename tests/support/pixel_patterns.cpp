// Generated pictures and picture comparisons for tests.
#include "support/pixel_patterns.h"

#include <algorithm>

namespace tamberlo::test {

// Every byte comes from one linear congruential sequence, so the same seed gives the same image.
// If the allocation fails, the returned image is empty.
kit::KitImage NoiseImage(int32_t width, int32_t height, uint32_t seed) {
  kit::KitImage image;
  if (!image.Allocate(width, height, 24, 0)) return image;
  uint32_t state = seed;
  for (size_t i = 0; i < image.size_bytes(); ++i) {
    state = state * 1103515245u + 12345u;
    // Only the low eight bits of state >> 16 are kept, which are bits 16 to 23 of the state.
    image.pixels()[i] = static_cast<uint8_t>(state >> 16);
  }
  return image;
}

// Red rises across the picture and green rises down it. Blue runs along the diagonal, shifted by
// 40 per unit of seed. The noise is in -8..7, and a band of 17 x 23 blocks, every fifth block
// along the diagonal, adds hard edges to red and blue. Each channel is clamped to 0..255.
kit::KitImage PhotoImage(int32_t width, int32_t height, uint32_t seed) {
  kit::KitImage image;
  if (!image.Allocate(width, height, 24, 0)) return image;
  auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  uint32_t state = seed * 2654435761u + 12345u;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = image.row(y);
    for (int32_t x = 0; x < width; ++x, p += 3) {
      state = state * 1664525u + 1013904223u;
      const int noise = static_cast<int>((state >> 24) & 15) - 8;
      const int edge = ((x / 17 + y / 23) % 5 == 0) ? 60 : 0;
      p[0] = clamp((x * 255) / (width > 1 ? width - 1 : 1) + noise + edge);
      p[1] = clamp((y * 255) / (height > 1 ? height - 1 : 1) - noise);
      p[2] = clamp(((x + y + static_cast<int>(seed) * 40) % 256) + noise / 2 - edge);
    }
  }
  return image;
}

// Returns an empty image unless pixels holds exactly size_bytes() bytes for the allocated width,
// height and depth.
kit::KitImage ImageOf(int32_t width, int32_t height, int bpp, const Bytes& pixels) {
  kit::KitImage image;
  if (!image.Allocate(width, height, bpp, 0) || pixels.size() != image.size_bytes()) {
    return kit::KitImage();
  }
  std::copy(pixels.begin(), pixels.end(), image.pixels());
  return image;
}

Bytes PixelsOf(const kit::KitImage& image) {
  if (image.Empty()) return {};
  return Bytes(image.pixels(), image.pixels() + image.size_bytes());
}

// Images at 24 bpp are returned as they are. Any other depth is read as one byte per pixel: a
// palette index when there is a palette, otherwise a grey level repeated three times.
Bytes RgbOf(const kit::KitImage& image) {
  if (image.bpp() == 24) return PixelsOf(image);
  Bytes rgb;
  for (size_t i = 0; i < image.size_bytes(); ++i) {
    const uint8_t v = image.pixels()[i];
    if (image.palette_size() > 0) {
      rgb.insert(rgb.end(), {image.palette[v].r, image.palette[v].g, image.palette[v].b});
    } else {
      rgb.insert(rgb.end(), {v, v, v});
    }
  }
  return rgb;
}

// Two images match when their size, depth, palette colours and raw pixel bytes are all equal.
bool SameImage(const kit::KitImage& a, const kit::KitImage& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.bpp() != b.bpp() ||
      a.palette_size() != b.palette_size()) {
    return false;
  }
  for (int i = 0; i < a.palette_size(); ++i) {
    if (a.palette[i].r != b.palette[i].r || a.palette[i].g != b.palette[i].g ||
        a.palette[i].b != b.palette[i].b) {
      return false;
    }
  }
  return PixelsOf(a) == PixelsOf(b);
}

}  // namespace tamberlo::test
