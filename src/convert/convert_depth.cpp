// Depth conversion to 24-bit RGB or 8-bit grey.
//
//   target | 8 grey g   | 8 palette        | 24 bits      | 32 bits (A,R,G,B)
//   -------+------------+------------------+--------------+------------------
//   24     | g, g, g    | entry's R, G, B  | copy         | R, G, B (alpha dropped)
//   8 grey | copy       | grey of entry    | grey formula | grey of R, G, B
#include <cstring>
#include <utility>

#include "convert/kit_image.h"

namespace tamberlo::kit {

namespace {

// The weights add up to 1024, so after the shift white stays 255 and the result never leaves
// 0..255: (306 + 601 + 117) * 255 >> 10 = 255.
inline uint8_t Grey(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint8_t>((306 * r + 601 * g + 117 * b) >> 10);
}

void ToRgb(const KitImage& src, KitImage& dst) {
  // With no palette, RowToRgb reads an 8-bit source as grey.
  const PaletteEntry* palette = src.palette_size() != 0 ? src.palette : nullptr;
  for (int32_t y = 0; y < src.height(); ++y) {
    RowToRgb(src.row(y), dst.row(y), src.width(), src.bpp(), palette, src.palette_size());
  }
}

// dst must already be allocated as 8-bit at the source's size; each row is written at index x, one
// byte per pixel.
void ToGrey(const KitImage& src, KitImage& dst) {
  const size_t w = static_cast<size_t>(src.width());
  uint8_t entry_grey[256];
  // For a palette source, one Grey per entry replaces one per pixel.
  if (src.bpp() == 8) {
    for (int i = 0; i < 256; ++i) {
      const PaletteEntry& e = src.palette[i];
      entry_grey[i] = Grey(e.r, e.g, e.b);
    }
  }
  for (int32_t y = 0; y < src.height(); ++y) {
    const uint8_t* s = src.row(y);
    uint8_t* d = dst.row(y);
    switch (src.bpp()) {
      case 8:  // palette; plain grey is copied as a whole block
        for (size_t x = 0; x < w; ++x) d[x] = entry_grey[s[x]];
        break;
      case 24:
        for (size_t x = 0; x < w; ++x, s += 3) d[x] = Grey(s[0], s[1], s[2]);
        break;
      case 32:
        // Byte 0 is alpha and takes no part in the grey.
        for (size_t x = 0; x < w; ++x, s += 4) d[x] = Grey(s[1], s[2], s[3]);
        break;
    }
  }
}

}  // namespace

void RowToRgb(const uint8_t* s, uint8_t* d, int32_t width, int bpp, const PaletteEntry* palette,
              int palette_size) {
  // A negative width converts nothing.
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  switch (bpp) {
    case 8:
      // Plain grey becomes three equal bytes; otherwise each index is looked up as the entry's R,
      // G, B.
      if (palette_size == 0 || palette == nullptr) {
        for (size_t x = 0; x < w; ++x, d += 3) d[0] = d[1] = d[2] = s[x];
      } else {
        for (size_t x = 0; x < w; ++x, d += 3) {
          const PaletteEntry& e = palette[s[x]];
          d[0] = e.r;
          d[1] = e.g;
          d[2] = e.b;
        }
      }
      break;
    case 24:
      std::memcpy(d, s, w * 3);
      break;
    case 32:
      // Drops byte 0, the alpha, and keeps R, G, B in order.
      for (size_t x = 0; x < w; ++x, s += 4, d += 3) {
        d[0] = s[1];
        d[1] = s[2];
        d[2] = s[3];
      }
      break;
  }
}

bool ConvertDepth(const KitImage& source, KitImage& target, int bpp) {
  // Only 24-bit RGB and 8-bit grey are produced.
  if (bpp != 8 && bpp != 24) return false;
  if (source.Empty() || source.width() < 1 || source.height() < 1) return false;
  // When source and target are one object, the result is built in a separate image and then moved
  // in, so the pixels being read are not overwritten by the target's allocation.
  if (&source == &target) {
    KitImage converted;
    if (!ConvertDepth(source, converted, bpp)) return false;
    target = std::move(converted);
    return true;
  }
  if (!target.Allocate(source.width(), source.height(), bpp, 0)) return false;

  // A palette source never takes the block copy: its 8-bit indices would be copied as grey values.
  const bool same_layout = source.bpp() == bpp && source.palette_size() == 0;
  if (same_layout) {
    std::memcpy(target.pixels(), source.pixels(), source.size_bytes());
  } else if (bpp == 24) {
    ToRgb(source, target);
  } else {
    ToGrey(source, target);
  }
  return true;
}

}  // namespace tamberlo::kit
