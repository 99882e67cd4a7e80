// TIFF writer: the files are read back by Pillow (pixels and tags) and by our
// reader.
#include <filesystem>
#include <ostream>
#include <string>

#include "convert/writers.h"
#include "png_jpeg_tiff_support.h"

namespace tamberlo::kit {
namespace {

using namespace codectest;

// Tags printed by Pillow: the field values as Pillow stores them.
const char* kTags =
    "t = im.tag_v2\n"
    "for k in (256, 257, 258, 259, 262, 274, 277, 278, 284):\n"
    "    print('%d=%s' % (k, t.get(k)))\n"
    "print('resolution=%s' % (282 in t or 283 in t))\n"
    "print('pages=%d' % getattr(im, 'n_frames', 1))\n"
    "cm = t.get(320)\n"
    "print('colormap=%s' % (cm is not None and list(cm) == [i * 256 for i in range(256)] * 3))\n";

// One image size and the RowsPerStrip value (tag 278) that Pillow should print for it, kept as
// text so it can be compared with Pillow's printed output.
struct RgbCase {
  int width, height;
  const char* rows_per_strip;
};

// Shows a failing case by its size, such as 13x7, instead of the struct's raw bytes.
void PrintTo(const RgbCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class TiffWriterRgb : public testing::TestWithParam<RgbCase> {};

TEST_P(TiffWriterRgb, WritesUncompressedRgbWithTheDefaultStripSize) {
  if (!HavePillow()) GTEST_SKIP() << "Pillow not available";
  const RgbCase& c = GetParam();
  ScratchDir dir;
  const KitImage image = MakeRgbImage(c.width, c.height, PatternRgb);
  ASSERT_TRUE(WriteTiff(dir.File("rgb.tif"), image, 24).ok());
  const Bytes file = ReadBytes(dir.File("rgb.tif"));
  ASSERT_GE(file.size(), 4u);
  // II followed by 42 as a little-endian 16-bit number is the header of a little-endian TIFF file.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'I', 'I', 42, 0}));

  // kTags prints key=value lines that Fact looks up by key; the values are Python reprs, hence the
  // tuple text for 258.
  const auto decoded = PillowDecode(dir.File("rgb.tif"), "RGB", kTags);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->mode, "RGB");
  EXPECT_EQ(Fact(*decoded, "256"), std::to_string(c.width));
  EXPECT_EQ(Fact(*decoded, "257"), std::to_string(c.height));
  EXPECT_EQ(Fact(*decoded, "258"), "(8, 8, 8)");
  EXPECT_EQ(Fact(*decoded, "259"), "1");  // no compression
  EXPECT_EQ(Fact(*decoded, "262"), "2");  // RGB
  EXPECT_EQ(Fact(*decoded, "274"), "1");  // top-left
  EXPECT_EQ(Fact(*decoded, "277"), "3");
  // A default strip holds 8192 bytes' worth of whole rows, and at least one row: 300-byte rows
  // give 8192 / 300 = 27, and 9000-byte rows give 0, raised to 1. The value is not capped at the
  // height, so a 1x1 image still expects 2730.
  EXPECT_EQ(Fact(*decoded, "278"), c.rows_per_strip);
  EXPECT_EQ(Fact(*decoded, "284"), "1");  // contiguous
  EXPECT_EQ(Fact(*decoded, "resolution"), "False");
  EXPECT_EQ(Fact(*decoded, "pages"), "1");
  // The decoded RGB must equal the source buffer byte for byte, so the writer may not reorder
  // channels, flip rows or alter any sample.
  EXPECT_EQ(decoded->pixels, Bytes(image.pixels(), image.pixels() + image.size_bytes()));
}

// 8192 bytes' worth of rows per strip, at least one.
INSTANTIATE_TEST_SUITE_P(Sizes, TiffWriterRgb,
                         testing::Values(RgbCase{100, 60, "27"}, RgbCase{1, 1, "2730"},
                                         RgbCase{13, 7, "210"}, RgbCase{3000, 3, "1"}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST(TiffWriter, EightBitsIsAPaletteFileWithAGreyRamp) {
  if (!HavePillow()) GTEST_SKIP() << "Pillow not available";
  ScratchDir dir;
  const KitImage grey = MakeGreyImage(100, 9, PatternGrey);
  // Depth 8 gives a palette file whose colormap holds 16-bit entries, so grey level i appears as i
  // * 256 in each of the red, green and blue thirds.
  ASSERT_TRUE(WriteTiff(dir.File("grey.tif"), grey, 8).ok());
  // An empty mode keeps Pillow's P mode, so the pixels returned are palette indices, which under
  // this ramp equal the grey levels.
  const auto decoded = PillowDecode(dir.File("grey.tif"), "", kTags);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->mode, "P");
  EXPECT_EQ(Fact(*decoded, "262"), "3");  // palette
  EXPECT_EQ(Fact(*decoded, "258"), "(8,)");
  EXPECT_EQ(Fact(*decoded, "277"), "1");
  // Each row is 100 bytes, so a strip holds 8192 / 100 = 81 rows.
  EXPECT_EQ(Fact(*decoded, "278"), "81");
  EXPECT_EQ(Fact(*decoded, "colormap"), "True");
  EXPECT_EQ(decoded->pixels, Bytes(grey.pixels(), grey.pixels() + grey.size_bytes()));
}

TEST(TiffWriter, ConvertsToTheRequestedDepth) {
  ScratchDir dir;
  auto reader = MakeTiffReader();
  // 24-bit source at 8 bits: the grey formula, read back as R = G = B.
  const KitImage rgb = MakeRgbImage(11, 5, PatternRgb);
  ASSERT_TRUE(WriteTiff(dir.File("to8.tif"), rgb, 8).ok());
  KitImage back;
  ASSERT_EQ(ReadWith(*reader, dir.File("to8.tif"), back), "ok");
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 11; ++x) {
      const Rgb c = PatternRgb(x, y);
      // The weights sum to 1024, so equal channels are kept: r = g = b = 100 gives 102400 >> 10 =
      // 100.
      const uint8_t g = static_cast<uint8_t>((306 * c.r + 601 * c.g + 117 * c.b) >> 10);
      ASSERT_EQ(PixelRgb(back, x, y), (Rgb{g, g, g})) << x << "," << y;
    }
  }
  // Grey source at 24 bits, and a 24-bit round trip.
  const KitImage grey = MakeGreyImage(11, 5, PatternGrey);
  ASSERT_TRUE(WriteTiff(dir.File("to24.tif"), grey, 24).ok());
  ASSERT_EQ(ReadWith(*reader, dir.File("to24.tif"), back), "ok");
  EXPECT_EQ(PixelRgb(back, 3, 2), (Rgb{PatternGrey(3, 2), PatternGrey(3, 2), PatternGrey(3, 2)}));
  ASSERT_TRUE(WriteTiff(dir.File("rt.tif"), rgb, 24).ok());
  ASSERT_EQ(ReadWith(*reader, dir.File("rt.tif"), back), "ok");
  EXPECT_TRUE(SameImage(back, rgb));
}

// The refusals must come before the output is opened, since none of these files may exist
// afterwards.
TEST(TiffWriter, RefusesOtherDepthsAndEmptyImagesWithoutCreatingTheFile) {
  ScratchDir dir;
  const KitImage rgb = MakeRgbImage(4, 4, PatternRgb);
  EXPECT_FALSE(WriteTiff(dir.File("d16.tif"), rgb, 16).ok());
  EXPECT_FALSE(WriteTiff(dir.File("d32.tif"), rgb, 32).ok());
  EXPECT_FALSE(WriteTiff(dir.File("empty.tif"), KitImage(), 24).ok());
  EXPECT_FALSE(std::filesystem::exists(dir.File("d16.tif")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("d32.tif")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("empty.tif")));
}

TEST(TiffWriter, FailsQuietlyWhenTheFileCannotBeCreatedOrWritten) {
  ScratchDir dir;
  StderrCapture err(dir.File("stderr.txt"));
  EXPECT_FALSE(WriteTiff("/nonexistent-dir/out.tif", MakeRgbImage(4, 4, PatternRgb), 24).ok());
  // /dev/full opens, but every write to it fails with no space left, so this case fails while
  // writing rather than while opening; it is skipped where the device cannot be written.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(WriteTiff("/dev/full", MakeRgbImage(64, 64, PatternRgb), 24).ok());
  }
  // Both failures show only in the returned status, and nothing may reach stderr.
  EXPECT_EQ(err.Finish(), "");
}

}  // namespace
}  // namespace tamberlo::kit
