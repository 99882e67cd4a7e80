// The conversion kit's own picture: 8, 24 or 32 bits per pixel, rows top row
// first without padding. 24 bits: R, G, B. 32 bits: A, R, G, B. 8 bits: grey
// levels, or palette indexes when the palette size is not 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamberlo::kit {

struct PaletteEntry {
  uint8_t r = 0, g = 0, b = 0;
};

// Pixel blocks larger than this are refused before anything is allocated.
inline constexpr uint64_t kMaxPixelBytes = uint64_t{4} << 30;

class KitImage {
 public:
  KitImage() = default;
  ~KitImage();
  KitImage(const KitImage&) = delete;
  KitImage& operator=(const KitImage&) = delete;
  KitImage(KitImage&& other) noexcept;
  KitImage& operator=(KitImage&& other) noexcept;

  // Releases the previous contents first. Width and height at least 1, bpp
  // 8, 24 or 32, palette size 0..256 (8 bits only). The new pixels are zero.
  // Fails on bad arguments, a block over kMaxPixelBytes or no memory.
  bool Allocate(int32_t width, int32_t height, int bpp, int palette_size);
  // Like Allocate without a palette, but keeps the present block when it is
  // large enough; the pixels are then left as they were (not zeroed). For
  // buffers that are filled anew each time, so that their memory stays
  // mapped in from one use to the next.
  bool Reshape(int32_t width, int32_t height, int bpp);
  void Clear();

  bool Empty() const { return bpp_ == 0; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int bpp() const { return bpp_; }
  int palette_size() const { return palette_size_; }
  size_t stride() const { return static_cast<size_t>(width_) * static_cast<size_t>(bpp_ / 8); }
  size_t size_bytes() const { return stride() * static_cast<size_t>(height_); }

  uint8_t* pixels() { return pixels_; }
  const uint8_t* pixels() const { return pixels_; }
  uint8_t* row(int32_t r) { return pixels_ + stride() * static_cast<size_t>(r); }
  const uint8_t* row(int32_t r) const { return pixels_ + stride() * static_cast<size_t>(r); }

  PaletteEntry palette[256];

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  int bpp_ = 0;
  int palette_size_ = 0;
  uint8_t* pixels_ = nullptr;
  size_t mapped_bytes_ = 0;
  size_t capacity_ = 0;  // bytes of the block
};

// Converts to 24-bit RGB or 8-bit grey (no palette). Grey formula:
// (306 R + 601 G + 117 B) >> 10.
bool ConvertDepth(const KitImage& source, KitImage& target, int bpp);

// One row of ConvertDepth(source, target, 24): width pixels of an 8-bit row
// (grey, or indexes into the 256 entries of palette when palette_size is not
// 0), a 24-bit or a 32-bit row into 24-bit RGB.
void RowToRgb(const uint8_t* source, uint8_t* target, int32_t width, int bpp,
              const PaletteEntry* palette, int palette_size);

}  // namespace tamberlo::kit
