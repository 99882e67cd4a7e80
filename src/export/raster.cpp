#include "export/raster.h"

#include <cstring>

namespace tamberlo::exporter {

namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

size_t Stride24(int32_t width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }

}  // namespace

namespace {

inline uint8_t GreyOf(const uint8_t* p) {
  return static_cast<uint8_t>((unsigned{p[0]} + p[1] + p[2]) / 3);
}

// One row of a 32-bit (A, R, G, B) cut: alpha travels with its pixel, grey
// applies to the colour.
void CutRowWithAlpha(const uint8_t* src, int32_t n, int32_t mirror_horizontal, bool grey,
                     uint8_t* dst) {
  if (mirror_horizontal == 1) {
    const uint8_t* s = src + static_cast<size_t>(n - 1) * 4;
    for (int32_t x = 0; x < n; ++x, s -= 4) std::memcpy(dst + static_cast<size_t>(x) * 4, s, 4);
  } else {
    std::memcpy(dst, src, static_cast<size_t>(n) * 4);
  }
  if (grey) GreyPixelsWithAlpha(dst, static_cast<size_t>(n));
}

// One row of a 24-bit cut, with GreyPixels applied on the way when grey is
// set.
void CutRow(const uint8_t* src, int32_t n, int32_t mirror_horizontal, bool grey, uint8_t* dst) {
  if (mirror_horizontal == 1) {
    const uint8_t* s = src + static_cast<size_t>(n - 1) * 3;
    if (grey) {
      for (int32_t x = 0; x < n; ++x, s -= 3, dst += 3) dst[0] = dst[1] = dst[2] = GreyOf(s);
    } else {
      for (int32_t x = 0; x < n; ++x, s -= 3, dst += 3) {
        dst[0] = s[0];
        dst[1] = s[1];
        dst[2] = s[2];
      }
    }
  } else if (grey) {
    const uint8_t* s = src;
    for (int32_t x = 0; x < n; ++x, s += 3, dst += 3) dst[0] = dst[1] = dst[2] = GreyOf(s);
  } else {
    std::memcpy(dst, src, static_cast<size_t>(n) * 3);
  }
}

// CutMirrored, with GreyPixels applied on the way when grey is set; a
// 32-bit source keeps its alpha.
bool CutRows(const kit::KitImage& source, Span columns, Span rows, int32_t mirror_horizontal,
             int32_t mirror_vertical, bool grey, kit::KitImage& out) {
  if ((source.bpp() != 24 && source.bpp() != 32) || columns.Empty() || rows.Empty() ||
      columns.offset < 0 || rows.offset < 0 ||
      int64_t{columns.offset} + columns.length > source.width() ||
      int64_t{rows.offset} + rows.length > source.height())
    return false;
  // The memory of an earlier slice is reused when it is large enough: every
  // pixel is written below, and that memory is already mapped in.
  if (!out.Reshape(columns.length, rows.length, source.bpp())) return false;
  const size_t pixel_bytes = static_cast<size_t>(source.bpp() / 8);
  const auto cut_row = source.bpp() == 32 ? CutRowWithAlpha : CutRow;
  for (int32_t r = 0; r < rows.length; ++r) {
    const int32_t from = mirror_vertical == 1 ? rows.offset + rows.length - 1 - r : rows.offset + r;
    cut_row(source.row(from) + static_cast<size_t>(columns.offset) * pixel_bytes, columns.length,
            mirror_horizontal, grey, out.row(r));
  }
  return true;
}

}  // namespace

bool CutMirrored(const kit::KitImage& source, Span columns, Span rows, int32_t mirror_horizontal,
                 int32_t mirror_vertical, kit::KitImage& out) {
  return CutRows(source, columns, rows, mirror_horizontal, mirror_vertical, false, out);
}

std::vector<uint8_t> KitToBmpData(const kit::KitImage& image) {
  if (image.bpp() != 24 || image.width() < 1 || image.height() < 1) return {};
  const int32_t width = image.width();
  const int32_t height = image.height();
  const size_t stride = Stride24(width);
  std::vector<uint8_t> data(54 + stride * static_cast<size_t>(height), 0);
  uint8_t* h = data.data();
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, static_cast<uint32_t>(data.size()));
  Put32(h + 10, 54);
  Put32(h + 14, 40);
  Put32(h + 18, static_cast<uint32_t>(width));
  Put32(h + 22, static_cast<uint32_t>(height));
  Put16(h + 26, 1);
  Put16(h + 28, 24);
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* src = image.row(r);
    uint8_t* dst = h + 54 + stride * static_cast<size_t>(height - 1 - r);
    for (int32_t x = 0; x < width; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  return data;
}

bool KitToDib(const kit::KitImage& image, DIB& out) {
  const std::vector<uint8_t> data = KitToBmpData(image);
  if (data.empty()) return false;
  return out.LoadData(data);
}

bool DibToKit(DIB& image, kit::KitImage& out) {
  const int32_t width = image.GetWidth();
  const int32_t height = image.GetHeight();
  if (width < 1 || height < 1) return false;
  if (!out.Allocate(width, height, 24, 0)) return false;
  const uint8_t* block = image.Block();
  const size_t stride = Stride24(width);
  if (image.GetBitDepth() == 24 && block != nullptr && image.BlockSize() >= 40) {
    const uint32_t colours = Get32(block + 32);
    const size_t pixels_at = 40 + 4 * static_cast<size_t>(colours);
    if (colours <= 256 && image.BlockSize() >= pixels_at + stride * static_cast<size_t>(height)) {
      for (int32_t r = 0; r < height; ++r) {
        const uint8_t* src = block + pixels_at + stride * static_cast<size_t>(height - 1 - r);
        uint8_t* dst = out.row(r);
        for (int32_t x = 0; x < width; ++x, src += 3, dst += 3) {
          dst[0] = src[2];
          dst[1] = src[1];
          dst[2] = src[0];
        }
      }
      return true;
    }
  }
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* dst = out.row(y);
    for (int32_t x = 0; x < width; ++x, dst += 3) {
      const uint32_t c = image.GetPixel(x, y);
      dst[0] = static_cast<uint8_t>(c);
      dst[1] = static_cast<uint8_t>(c >> 8);
      dst[2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return true;
}

namespace {

// The rotation of a 24-bit kit image through a bitmap object, with fill 0.
bool RotateRgb(kit::KitImage& image, float angle) {
  std::unique_ptr<DIB> rotated;
  {
    DIB unrotated;
    if (!KitToDib(image, unrotated)) return false;
    image.Clear();
    rotated = unrotated.Rotate(angle, 0);
  }
  return DibToKit(*rotated, image);
}

// The rotation of a 32-bit (A, R, G, B) kit image: its colours exactly as a
// 24-bit image's, its alpha by the same rule as a second picture whose
// every channel holds it, so what no source pixel reaches gets alpha 0.
bool RotateWithAlpha(kit::KitImage& image, float angle) {
  kit::KitImage colour, alpha;
  if (!colour.Allocate(image.width(), image.height(), 24, 0) ||
      !alpha.Allocate(image.width(), image.height(), 24, 0))
    return false;
  for (int32_t r = 0; r < image.height(); ++r) {
    const uint8_t* s = image.row(r);
    uint8_t* c = colour.row(r);
    uint8_t* a = alpha.row(r);
    for (int32_t x = 0; x < image.width(); ++x, s += 4, c += 3, a += 3) {
      a[0] = a[1] = a[2] = s[0];
      c[0] = s[1];
      c[1] = s[2];
      c[2] = s[3];
    }
  }
  image.Clear();
  if (!RotateRgb(colour, angle) || !RotateRgb(alpha, angle)) return false;
  if (colour.width() != alpha.width() || colour.height() != alpha.height() ||
      !image.Allocate(colour.width(), colour.height(), 32, 0))
    return false;
  for (int32_t r = 0; r < image.height(); ++r) {
    const uint8_t* c = colour.row(r);
    const uint8_t* a = alpha.row(r);
    uint8_t* d = image.row(r);
    for (int32_t x = 0; x < image.width(); ++x, c += 3, a += 3, d += 4) {
      d[0] = a[0];
      d[1] = c[0];
      d[2] = c[1];
      d[3] = c[2];
    }
  }
  return true;
}

}  // namespace

bool ProcessSliceInMemory(const kit::KitImage& source, Span columns, Span rows,
                          const SliceProcessing& settings, kit::KitImage& out) {
  // Without a rotation the grey step goes along with the cut, in one pass.
  const bool grey_now = settings.grey && !settings.rotate;
  if (!CutRows(source, columns, rows, settings.mirror_horizontal, settings.mirror_vertical,
               grey_now, out))
    return false;
  if (settings.rotate) {
    if (!(out.bpp() == 32 ? RotateWithAlpha(out, settings.angle) : RotateRgb(out, settings.angle)))
      return false;
  }
  if (settings.grey && !grey_now) {
    for (int32_t r = 0; r < out.height(); ++r) {
      if (out.bpp() == 32)
        GreyPixelsWithAlpha(out.row(r), static_cast<size_t>(out.width()));
      else
        GreyPixels(out.row(r), static_cast<size_t>(out.width()));
    }
  }
  return true;
}

}  // namespace tamberlo::exporter
