// The variants of the formats read for long (BMP palettes, RLE, bit fields
// and header kinds; PCX depths and planes; YCCK JPEG; 16-bit TIFF and PNG
// with tRNS) against an independent decoder's pixels, made with the
// fixtures by variants_make_fixtures.py; the 16-to-8-bit rule; and BMP and
// PCX files that lie, each refused with its cause.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "convert/kit.h"
#include "convert/own_formats_support.h"
#include "convert/reader.h"
#include "convert/sample_scale.h"
#include "support/file_bytes.h"
#include "support/pixel_patterns.h"
#include "support/scratch_dir.h"

namespace tamberlo::kit {
namespace {

using test::Bytes;

const std::string kData = std::string(TAMBERLO_TEST_DATA) + "/convert/";

struct VariantCase {
  const char* file;  // variant_<name>.<ext>, the reference pixels in variant_<name>.rgb
  int bpp;           // the decoded image's depth
  int tolerance;     // levels a sample may differ (JPEG: decoders' IDCTs)
};
void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.file; }

class ReaderVariant : public testing::TestWithParam<VariantCase> {};

TEST_P(ReaderVariant, AgreesWithTheIndependentDecoder) {
  const VariantCase& c = GetParam();
  const std::string file = kData + "variant_" + c.file;
  KitImage image;
  const Status status = LoadImage(file, image);
  ASSERT_TRUE(status.ok()) << status.reason();
  EXPECT_EQ(image.bpp(), c.bpp);
  KitImage rgb;
  ASSERT_TRUE(ConvertDepth(image, rgb, 24));
  const Bytes ours = test::PixelsOf(rgb);
  const Bytes reference = test::ReadBytes(file.substr(0, file.rfind('.')) + ".rgb");
  ASSERT_EQ(ours.size(), reference.size());
  int worst = 0;
  for (size_t i = 0; i < ours.size(); ++i)
    worst = std::max(worst, std::abs(ours[i] - reference[i]));
  EXPECT_LE(worst, c.tolerance);

  // Row by row, where the reader offers it, the same pixels.
  RowSource rows;
  ASSERT_TRUE(rows.Open(file).ok());
  Bytes streamed(ours.size());
  for (int32_t y = 0; y < rows.height(); ++y) {
    uint8_t* const row[1] = {streamed.data() + static_cast<size_t>(y) * rows.width() * 3};
    ASSERT_TRUE(rows.ReadRows(row, 1));
  }
  EXPECT_TRUE(rows.Finish());
  EXPECT_EQ(streamed, ours);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReaderVariant,
    testing::Values(
        VariantCase{"bmp_pal1.bmp", 8, 0}, VariantCase{"bmp_pal4.bmp", 8, 0},
        VariantCase{"bmp_pal8.bmp", 8, 0}, VariantCase{"bmp_pal8_os2v1.bmp", 8, 0},
        VariantCase{"bmp_pal8_os2v2.bmp", 8, 0}, VariantCase{"bmp_pal8_v4_topdown.bmp", 8, 0},
        VariantCase{"bmp_pal8_v5.bmp", 8, 0}, VariantCase{"bmp_pal8_no_colour_count.bmp", 8, 0},
        VariantCase{"bmp_rgb16_555.bmp", 24, 0}, VariantCase{"bmp_rgb16_565.bmp", 24, 0},
        VariantCase{"bmp_rgb32_888.bmp", 24, 0}, VariantCase{"bmp_rgb32_bf.bmp", 24, 0},
        VariantCase{"bmp_rgba32_v5.bmp", 32, 0}, VariantCase{"bmp_rle8.bmp", 8, 0},
        VariantCase{"bmp_rle4.bmp", 8, 0}, VariantCase{"pcx_1bit.pcx", 8, 0},
        VariantCase{"pcx_1bit_2planes.pcx", 8, 0}, VariantCase{"pcx_1bit_3planes.pcx", 8, 0},
        VariantCase{"pcx_1bit_4planes.pcx", 8, 0}, VariantCase{"pcx_2bit.pcx", 8, 0},
        VariantCase{"pcx_4bit.pcx", 8, 0}, VariantCase{"pcx_1bit_4planes_1x1.pcx", 8, 0},
        VariantCase{"jpeg_ycck.jpg", 24, 2}, VariantCase{"tiff_grey16.tif", 24, 0},
        VariantCase{"tiff_grey16_white.tif", 24, 0}, VariantCase{"tiff_rgb16.tif", 24, 0},
        VariantCase{"tiff_rgb16_planar.tif", 24, 0}, VariantCase{"png_grey16_trns.png", 32, 0},
        VariantCase{"png_rgb16_trns.png", 32, 0}),
    [](const auto& info) {
      std::string name = info.param.file;
      for (char& ch : name) {
        if (ch == '.') ch = '_';
      }
      return name;
    });

// The CMYK JPEG that Pillow wrote (Adobe marker, inverted values): its
// colours come back within the JPEG tolerance of the picture it was made of.
TEST(JpegCmyk, ComesBackAsTheRgbPictureItWasMadeOf) {
  KitImage image;
  const Status status = LoadImage(kData + "jpeg_cmyk.jpg", image);
  ASSERT_TRUE(status.ok()) << status.reason();
  ASSERT_EQ(image.bpp(), 24);
  ASSERT_EQ(image.width(), 32);
  ASSERT_EQ(image.height(), 24);
  // smooth(x, y) of jpeg_fixtures.py; Pillow's RGB to CMYK is exact
  // (C = 255 - R, K = 0), so the round trip is the JPEG's loss alone.
  int worst = 0;
  for (int y = 0; y < 24; ++y) {
    const uint8_t* p = image.row(y);
    for (int x = 0; x < 32; ++x, p += 3) {
      const int want[3] = {x * 255 / 31, y * 255 / 23, (x + y) * 255 / 54};
      for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(p[i] - want[i]));
    }
  }
  EXPECT_LE(worst, 3);
}

// The shared rule is libpng's scaling: the PNG reader (png_set_scale_16)
// gives what Scale16To8 gives for every value, and both are
// round(v * 255 / 65535).
TEST(Scale16To8, IsLibpngsScalingAndRoundsToNearest) {
  for (uint32_t v = 0; v <= 65535; ++v) {
    ASSERT_EQ(Scale16To8(static_cast<uint16_t>(v)), std::lround(v * 255.0 / 65535.0)) << v;
  }
  // The PNG reader (libpng) on a 16-bit grey PNG of every value in order.
  KitImage ramp;
  ASSERT_TRUE(LoadImage(kData + "variant_png_grey16_every_value.png", ramp).ok());
  ASSERT_EQ(ramp.bpp(), 8);
  for (uint32_t v = 0; v <= 65535; ++v) {
    ASSERT_EQ(ramp.pixels()[v], Scale16To8(static_cast<uint16_t>(v))) << v;
  }
}

// BMP and PCX files that lie, made from valid ones: each refused, with the
// cause named.
struct LyingCase {
  const char* name;
  const char* base;  // the fixture the damage starts from
  std::function<void(Bytes&)> damage;
  StatusCode code;
  const char* reason;
};
void PrintTo(const LyingCase& c, std::ostream* os) { *os << c.name; }

void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

class LyingFile : public testing::TestWithParam<LyingCase> {};

TEST_P(LyingFile, IsRefusedWithItsCause) {
  const LyingCase& c = GetParam();
  Bytes bytes = test::ReadBytes(kData + "variant_" + c.base);
  c.damage(bytes);
  test::ScratchDir dir;
  const std::string file = dir.File(std::string("x") + c.base);
  test::WriteBytes(file, bytes);
  KitImage image;
  const Status status = LoadImage(file, image);
  EXPECT_EQ(status.code(), c.code) << status.reason();
  EXPECT_EQ(status.reason(), c.reason);
  EXPECT_TRUE(image.Empty());
}

// Offsets in the fixtures: BMP info header at 14 (masks of rgb16_565 at 54,
// palettes after the header), RLE data of rle8/rle4 after 16 palette
// entries (at 118); PCX planes at 65.
const size_t kRleData = 14 + 40 + 16 * 4;

INSTANTIATE_TEST_SUITE_P(
    Cases, LyingFile,
    testing::Values(
        LyingCase{"BlueMaskZero", "bmp_rgb16_565.bmp", [](Bytes& b) { Put32(b, 62, 0); },
                  StatusCode::kCorrupt, "damaged BMP bit fields: the blue mask is 0"},
        LyingCase{"MasksOverlap", "bmp_rgb16_565.bmp", [](Bytes& b) { Put32(b, 58, 0x0FE0); },
                  StatusCode::kCorrupt,
                  "damaged BMP bit fields: the green mask 0x00000FE0 overlaps another"},
        LyingCase{"MaskWithGap", "bmp_rgb16_565.bmp", [](Bytes& b) { Put32(b, 62, 0x15); },
                  StatusCode::kCorrupt,
                  "damaged BMP bit fields: the blue mask 0x00000015 is not one run of bits "
                  "within the pixel"},
        LyingCase{"MaskPast16Bits", "bmp_rgb16_565.bmp", [](Bytes& b) { Put32(b, 54, 0x1F0000); },
                  StatusCode::kCorrupt,
                  "damaged BMP bit fields: the red mask 0x001F0000 is not one run of bits "
                  "within the pixel"},
        LyingCase{"IndexBeyondPalette", "bmp_pal8.bmp", [](Bytes& b) { b[b.size() - 4] = 200; },
                  StatusCode::kCorrupt,
                  "damaged BMP: pixel index 200 beyond the palette's 40 colours"},
        LyingCase{"RleIndexBeyondPalette", "bmp_rle8.bmp", [](Bytes& b) { b[kRleData + 3] = 99; },
                  StatusCode::kCorrupt,
                  "damaged BMP: pixel index 99 beyond the palette's 16 colours"},
        LyingCase{"RleCutBeforeItsEnd", "bmp_rle8.bmp", [](Bytes& b) { b.resize(kRleData + 20); },
                  StatusCode::kCorrupt, "truncated BMP: the RLE data end at row 1"},
        LyingCase{"Rle4CutInALiteralRun", "bmp_rle4.bmp", [](Bytes& b) { b.resize(kRleData + 9); },
                  StatusCode::kCorrupt, "truncated BMP: the RLE data end in a run"},
        LyingCase{"RleRunPastTheRow", "bmp_rle8.bmp", [](Bytes& b) { b[kRleData] = 200; },
                  StatusCode::kCorrupt, "damaged BMP: RLE data run past the end of row 0"},
        LyingCase{"RleTopDown", "bmp_rle8.bmp",
                  [](Bytes& b) { Put32(b, 22, static_cast<uint32_t>(-8)); }, StatusCode::kCorrupt,
                  "damaged BMP header: RLE-compressed rows are top-down"},
        LyingCase{"RleBomb", "bmp_rle8.bmp",
                  [](Bytes& b) {
                    Put32(b, 18, 30000);
                    Put32(b, 22, 30000);
                  },
                  StatusCode::kCorrupt,
                  "damaged BMP: 72 bytes of RLE data for 30000 x 30000 pixels"},
        LyingCase{"PaletteOf2Pow28", "bmp_pal8.bmp", [](Bytes& b) { Put32(b, 46, 1u << 28); },
                  StatusCode::kCorrupt, "damaged BMP header: a palette of 268435456 colours"},
        LyingCase{"TwoPlanes", "bmp_pal8.bmp", [](Bytes& b) { b[26] = 2; }, StatusCode::kCorrupt,
                  "damaged BMP header: 2 planes (must be 1)"},
        LyingCase{"HeaderOf66Bytes", "bmp_pal8.bmp", [](Bytes& b) { Put32(b, 14, 66); },
                  StatusCode::kUnsupported, "BMP header of 66 bytes is not supported"},
        LyingCase{"FileSizeOverTheFile", "bmp_pal8.bmp", [](Bytes& b) { Put32(b, 2, 0x7DDDDDDD); },
                  StatusCode::kCorrupt,
                  "damaged BMP header: a file size of 2111692253 bytes, the file has 274"},
        LyingCase{"ImageSizeOverTheFile", "bmp_pal4.bmp",
                  [](Bytes& b) { Put32(b, 34, 0x7EEEEEEE); }, StatusCode::kCorrupt,
                  "truncated BMP: the header gives 2129587950 bytes of pixels, the file holds 40"},
        LyingCase{"AbsurdDensity", "bmp_pal1.bmp", [](Bytes& b) { Put32(b, 38, 30000000); },
                  StatusCode::kCorrupt,
                  "damaged BMP header: resolution 30000000 x 2835 pixels per metre"},
        LyingCase{"SixtyFourBits", "bmp_rgb32_888.bmp", [](Bytes& b) { b[28] = 64; },
                  StatusCode::kUnsupported, "64-bit BMP is not supported"},
        LyingCase{"PcxEightBitsInTwoPlanes", "pcx_4bit.pcx",
                  [](Bytes& b) {
                    b[3] = 8;
                    b[65] = 2;
                  },
                  StatusCode::kUnsupported,
                  "2 plane(s) of 8 bits: PCX is supported with 1, 2, 4 or 8 bits in one plane, 1 "
                  "bit in 2 to 4 planes and 8 bits in 3"},
        LyingCase{"PcxLinesTooShort", "pcx_4bit.pcx", [](Bytes& b) { b[66] = 6; },
                  StatusCode::kCorrupt,
                  "damaged PCX header: lines shorter than the picture is wide"},
        LyingCase{"PcxCut", "pcx_1bit_4planes.pcx", [](Bytes& b) { b.resize(b.size() - 10); },
                  StatusCode::kCorrupt, "truncated PCX: the file ends early"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tamberlo::kit
