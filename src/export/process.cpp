/*
 * Greys slices and runs the post-processing chain on a bitmap object. ProcessSlice mirrors into a
 * new object, then may rotate and grey it. MakeGrey greys 24-bit images by editing their BMP
 * bytes, and passes other depths, or data too short for its rows, to the per-pixel MakeGreyByRule.
 */
#include "export/process.h"

#include <cmath>
#include <vector>

namespace tamberlo::exporter {

void MakeGreyByRule(DIB& image) {
  const int32_t width = image.GetWidth();
  const double last_x = std::trunc(width - 1.0);
  for (int32_t x = 0; x <= last_x; ++x) {
    const int32_t height = image.GetHeight();
    const double last_y = std::trunc(height - 1.0);
    for (int32_t y = 0; y <= last_y; ++y) {
      const uint32_t c = image.GetPixel(x, y);
      const double s = static_cast<double>((c & 0xFF) + ((c >> 8) & 0xFF)) + ((c >> 16) & 0xFF);
      const int32_t g = static_cast<int32_t>(std::floor(s / 3.0));
      const float gf = static_cast<float>(g);
      // The mean is repeated in the three colour bytes, e.g. 20 becomes 0x141414.
      const double grey = static_cast<double>(gf) * 65536 + static_cast<double>(gf) * 256 + gf;
      image.SetPixel(x, y, static_cast<uint32_t>(grey));
    }
  }
}

void GreyPixels(uint8_t* pixels, size_t pixel_count) {
  for (size_t i = 0; i < pixel_count; ++i, pixels += 3) {
    // The sum is at most 3 * 255 = 765, and integer division rounds down as the rule does.
    const unsigned s = unsigned{pixels[0]} + pixels[1] + pixels[2];
    const auto g = static_cast<uint8_t>(s / 3);
    pixels[0] = pixels[1] = pixels[2] = g;
  }
}

void GreyPixelsWithAlpha(uint8_t* pixels, size_t pixel_count) {
  // Byte 0 of each four-byte pixel is alpha, so only bytes 1 to 3 are averaged.
  for (size_t i = 0; i < pixel_count; ++i, pixels += 4) GreyPixels(pixels + 1, 1);
}

void MakeGrey(DIB& image) {
  const uint8_t* block = image.Block();
  if (block == nullptr || image.GetBitDepth() != 24) {
    MakeGreyByRule(image);
    return;
  }
  const int32_t width = image.GetWidth();
  const int32_t height = image.GetHeight();
  if (width <= 0 || height <= 0) return;
  // The bitmap's own block is read-only from here: go through its BMP data.
  std::vector<uint8_t> data = image.GetData();
  // BMP rows are padded to a multiple of 4 bytes: width 5 gives (120 + 31) >> 3 = 18, masked to 16
  // bytes.
  const size_t stride = ((static_cast<size_t>(width) * 24 + 31) >> 3) & ~size_t{3};
  uint32_t pixel_offset = 0;
  // Bytes 10 to 13 of the BMP file header hold, little-endian, where the pixel rows start.
  for (int i = 0; i < 4; ++i) pixel_offset |= uint32_t{data[10 + i]} << (8 * i);
  if (data.size() < pixel_offset + stride * static_cast<size_t>(height)) {
    MakeGreyByRule(image);
    return;
  }
  for (int32_t row = 0; row < height; ++row)
    GreyPixels(data.data() + pixel_offset + stride * static_cast<size_t>(row),
               static_cast<size_t>(width));
  // The greyed bytes replace the image's contents.
  image.LoadData(data);
}

std::unique_ptr<DIB> ProcessSlice(DIB& slice, const SliceProcessing& settings) {
  std::unique_ptr<DIB> processed =
      slice.Mirror(settings.mirror_horizontal, settings.mirror_vertical);
  if (settings.rotate) processed = processed->Rotate(settings.angle, 0);
  if (settings.grey) MakeGrey(*processed);
  return processed;
}

}  // namespace tamberlo::exporter
