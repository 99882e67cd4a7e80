// Alpha in the kit: the formats that keep it write a 32-bit picture's
// A, R, G, B so that Pillow reads back exactly those pixels (transparent
// pixels' colours included); the others write the same bytes as for the
// picture's colours alone; the ten operations still write colour only; and
// TIFF alpha is read back unassociated.
#include <tiffio.h>

#include <cmath>
#include <string>

#include "convert/format_table.h"
#include "convert/kit.h"
#include "convert/writers.h"
#include "oracles/convert_operations.h"
#include "png_jpeg_tiff_support.h"

namespace tamberlo::kit {
namespace {

using namespace codectest;

// Colours unrelated to alpha, alpha with fully transparent and fully opaque
// runs.
KitImage ArgbPattern(int w, int h) {
  KitImage image;
  image.Allocate(w, h, 32, 0);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = image.row(y);
    for (int x = 0; x < w; ++x, p += 4) {
      const Rgb c = PatternRgb(x, y);
      p[0] = x % 5 == 0 ? 0 : x % 5 == 1 ? 255 : PatternAlpha(x, y);
      p[1] = c.r;
      p[2] = c.g;
      p[3] = c.b;
    }
  }
  return image;
}

Bytes AsRgba(const KitImage& argb) {
  Bytes out;
  for (int y = 0; y < argb.height(); ++y) {
    const uint8_t* p = argb.row(y);
    for (int x = 0; x < argb.width(); ++x, p += 4) out.insert(out.end(), {p[1], p[2], p[3], p[0]});
  }
  return out;
}

TEST(AlphaWriters, FormatsThatKeepAlphaHoldTheArgbPixelsExactly) {
  if (!HavePillow()) GTEST_SKIP() << "Pillow not available";
  ScratchDir dir;
  const KitImage image = ArgbPattern(23, 9);
  int checked = 0;
  for (const FormatRow& row : kFormatTable) {
    if (!row.keeps_alpha) continue;
    SCOPED_TRACE(row.text);
    WriteSettings settings = row.defaults;
    settings.lossless = 1;  // WebP: exactly
    const std::string path = dir.File(std::string("a.") + row.extension);
    ASSERT_TRUE(WriteImage(row.format, image, path.c_str(), settings).ok());
    const auto decoded = PillowDecode(path, "RGBA");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->mode, "RGBA");
    EXPECT_EQ(decoded->pixels, AsRgba(image));
    ++checked;
  }
  EXPECT_EQ(checked, 4);  // PNG, TIFF, SGI, WebP
}

TEST(AlphaWriters, OtherFormatsWriteTheColoursAlone) {
  ScratchDir dir;
  const KitImage image = ArgbPattern(23, 9);
  KitImage rgb;
  ASSERT_TRUE(ConvertDepth(image, rgb, 24));
  for (const FormatRow& row : kFormatTable) {
    SCOPED_TRACE(row.text);
    WriteSettings settings = row.defaults;
    if (row.keeps_alpha) {
      if (row.format != Format::kTiff) continue;
      settings.grey = 1;  // TIFF's grey form holds no alpha
    }
    const std::string a = dir.File("argb"), b = dir.File("rgb");
    ASSERT_TRUE(WriteImage(row.format, image, a.c_str(), settings).ok());
    ASSERT_TRUE(WriteImage(row.format, rgb, b.c_str(), settings).ok());
    EXPECT_EQ(ReadBytes(a), ReadBytes(b));
  }
}

TEST(AlphaWriters, TheOperationsStillWriteColourOnly) {
  if (!HavePillow()) GTEST_SKIP() << "Pillow not available";
  ScratchDir dir;
  const KitImage image = ArgbPattern(12, 7);
  const std::string source = dir.File("source.png");
  ASSERT_TRUE(WritePng(source, image, 32, 0).ok());
  ASSERT_EQ(ConvertToPng(source.c_str(), dir.File("out.png").c_str(), 24), kSuccess);
  ASSERT_EQ(ConvertToTiff(source.c_str(), dir.File("out.tif").c_str(), 0), kSuccess);
  ASSERT_EQ(ConvertToSgi(source.c_str(), dir.File("out.sgi").c_str()), kSuccess);
  KitImage rgb;
  ASSERT_TRUE(ConvertDepth(image, rgb, 24));
  for (const char* name : {"out.png", "out.tif", "out.sgi"}) {
    SCOPED_TRACE(name);
    const auto decoded = PillowDecode(dir.File(name), "");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->mode, "RGB");
    EXPECT_EQ(decoded->pixels, Bytes(rgb.pixels(), rgb.pixels() + rgb.size_bytes()));
  }
}

TEST(AlphaTiff, UnassociatedAlphaKeepsTheStoredColours) {
  ScratchDir dir;
  const KitImage image = ArgbPattern(23, 9);
  ASSERT_TRUE(WriteTiff(dir.File("u.tif"), image, 32).ok());
  KitImage back;
  ASSERT_EQ(LoadAnyImage(dir.File("u.tif"), back), kSuccess);
  ASSERT_EQ(back.bpp(), 32);
  EXPECT_TRUE(SameImage(back, image));
}

// Associated alpha: the stored colours are multiplied by alpha; they are
// read divided by it again, rounded, so that the picture reads as any other
// with alpha (alpha 0: black).
TEST(AlphaTiff, AssociatedAlphaIsDividedOut) {
  ScratchDir dir;
  const std::string path = dir.File("a.tif");
  const uint8_t stored[] = {10, 20, 30, 255, 0, 0, 0, 0, 50, 100, 127, 128, 3, 2, 1, 5};
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  const uint16_t extra[1] = {EXTRASAMPLE_ASSOCALPHA};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  uint8_t row[16];
  std::copy(std::begin(stored), std::end(stored), row);
  ASSERT_EQ(TIFFWriteScanline(tif, row, 0, 0), 1);
  TIFFClose(tif);
  KitImage back;
  ASSERT_EQ(LoadAnyImage(path, back), kSuccess);
  ASSERT_EQ(back.bpp(), 32);
  Bytes expected;
  for (int p = 0; p < 4; ++p) {
    const int a = stored[4 * p + 3];
    expected.push_back(static_cast<uint8_t>(a));
    for (int k = 0; k < 3; ++k) {
      const int c = stored[4 * p + k];
      expected.push_back(a == 0 ? 0
                                : static_cast<uint8_t>(std::min(255L, std::lround(c * 255.0 / a))));
    }
  }
  EXPECT_EQ(Bytes(back.pixels(), back.pixels() + back.size_bytes()), expected);
}

}  // namespace
}  // namespace tamberlo::kit
