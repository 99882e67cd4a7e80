// The kit image's allocation rules and depth conversion.
#include "convert/kit_image.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace tamberlo::kit {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies all size_bytes() pixel bytes into a vector, so whole images can be compared with
// EXPECT_EQ.
Bytes PixelsOf(const KitImage& image) {
  return Bytes(image.pixels(), image.pixels() + image.size_bytes());
}

struct AllocateCase {
  const char* name;
  int32_t width, height;
  int bpp, palette;
};

class AllocateRefuses : public testing::TestWithParam<AllocateCase> {};

TEST_P(AllocateRefuses, AndLeavesTheImageEmpty) {
  const AllocateCase& c = GetParam();
  KitImage image;
  // Starts from a valid 4 x 4 image, so the test shows that a refused Allocate also discards what
  // the image held before.
  ASSERT_TRUE(image.Allocate(4, 4, 24, 0));
  EXPECT_FALSE(image.Allocate(c.width, c.height, c.bpp, c.palette));
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(image.pixels(), nullptr);
  EXPECT_EQ(image.size_bytes(), 0u);
}

// Each case breaks one rule. Sizes must be positive, and depths 0 and 16 are refused. A palette
// needs 8 bits and at most 256 entries. 40000 x 40000 x 3 = 4.8 GB is over the 4 GiB limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllocateRefuses,
    testing::Values(AllocateCase{"ZeroWidth", 0, 1, 24, 0}, AllocateCase{"ZeroHeight", 1, 0, 24, 0},
                    AllocateCase{"NegativeWidth", -5, 1, 8, 0},
                    AllocateCase{"NegativeHeight", 1, INT32_MIN, 8, 0},
                    AllocateCase{"Depth16", 1, 1, 16, 0}, AllocateCase{"Depth0", 1, 1, 0, 0},
                    AllocateCase{"PaletteOn24Bits", 1, 1, 24, 2},
                    AllocateCase{"Palette257", 1, 1, 8, 257},
                    AllocateCase{"NegativePalette", 1, 1, 8, -1},
                    // One byte over 4 GiB, and sizes whose product overflows 64 bits.
                    AllocateCase{"JustOver4GiB", 65536, 65537, 8, 0},
                    AllocateCase{"Rgb40000Square", 40000, 40000, 24, 0},
                    AllocateCase{"ProductOverflows", INT32_MAX, INT32_MAX, 32, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KitImage, NewPixelsAreZeroInSmallAndLargeBlocks) {
  // 8.4 kB comes from the heap, 84 MB is mapped; 2.1 MB is mapped unless the
  // build is sanitised.
  for (const int32_t height : {4, 1000, 40000}) {
    KitImage image;
    ASSERT_TRUE(image.Allocate(700, height, 24, 0)) << height;
    for (size_t i = 0; i < image.size_bytes(); ++i) image.pixels()[i] = 0xA5;
    // Filling with 0xA5 and then allocating again at the same size checks that Allocate zeroes the
    // block rather than handing back the old bytes.
    ASSERT_TRUE(image.Allocate(700, height, 24, 0)) << height;
    // 700 pixels of 3 bytes give 2100 bytes a row, with no padding.
    EXPECT_EQ(image.stride(), 2100u);
    EXPECT_EQ(image.size_bytes(), 2100u * static_cast<size_t>(height));
    const Bytes pixels = PixelsOf(image);
    EXPECT_EQ(Bytes(pixels.size(), 0), pixels) << height;
  }
}

TEST(KitImage, AllocateKeepsPaletteSizeAndClearsPalette) {
  KitImage image;
  ASSERT_TRUE(image.Allocate(3, 2, 8, 4));
  image.palette[3] = {1, 2, 3};
  // Growing the palette from 4 to 256 entries must also clear entry 3, which was set above.
  ASSERT_TRUE(image.Allocate(3, 2, 8, 256));
  EXPECT_EQ(image.palette_size(), 256);
  EXPECT_EQ(image.palette[3].r + image.palette[3].g + image.palette[3].b, 0);
}

TEST(KitImage, MoveHandsOverPixelsAndEmptiesTheSource) {
  KitImage a;
  ASSERT_TRUE(a.Allocate(2, 3, 8, 2));
  a.palette[1] = {9, 8, 7};
  a.pixels()[5] = 42;
  const uint8_t* block = a.pixels();

  // The block pointer moves with the image, so the pixels are handed over rather than copied, and
  // the moved-from image is left empty.
  KitImage b(std::move(a));
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(a.pixels(), nullptr);
  EXPECT_EQ(b.pixels(), block);
  EXPECT_EQ(b.width(), 2);
  EXPECT_EQ(b.height(), 3);
  EXPECT_EQ(b.palette_size(), 2);
  EXPECT_EQ(b.palette[1].g, 8);

  KitImage c;
  ASSERT_TRUE(c.Allocate(9, 9, 32, 0));
  // Move assignment replaces c's own 9 x 9 image. row(2)[1] is byte 2 * 2 + 1 = 5 of the 2-wide
  // 8-bit image, the 42 written through a.
  c = std::move(b);
  EXPECT_EQ(c.pixels(), block);
  EXPECT_EQ(c.row(2)[1], 42);
  EXPECT_TRUE(b.Empty());
}

// ConvertDepth, one row per source kind and target. The three primaries
// give the grey levels 76, 149 and 29.
struct DepthCase {
  const char* name;
  int source_bpp;
  std::vector<PaletteEntry> palette;
  Bytes source;  // three pixels in one row
  int target_bpp;
  Bytes expected;
};

class ConvertDepthTable : public testing::TestWithParam<DepthCase> {};

TEST_P(ConvertDepthTable, GivesTheTableValue) {
  const DepthCase& c = GetParam();
  KitImage source;
  ASSERT_TRUE(source.Allocate(3, 1, c.source_bpp, static_cast<int>(c.palette.size())));
  for (size_t i = 0; i < c.palette.size(); ++i) source.palette[i] = c.palette[i];
  ASSERT_EQ(c.source.size(), source.size_bytes());
  // The case bytes are written straight into the block, so each case's byte count must match
  // size_bytes() exactly.
  std::copy(c.source.begin(), c.source.end(), source.pixels());

  KitImage target;
  ASSERT_TRUE(ConvertDepth(source, target, c.target_bpp));
  EXPECT_EQ(target.bpp(), c.target_bpp);
  // Every conversion drops the palette, including 8-bit targets, which then hold grey levels.
  EXPECT_EQ(target.palette_size(), 0);
  EXPECT_EQ(target.width(), 3);
  EXPECT_EQ(target.height(), 1);
  EXPECT_EQ(PixelsOf(target), c.expected);

  // Converting an image into itself gives the same.
  ASSERT_TRUE(ConvertDepth(source, source, c.target_bpp));
  EXPECT_EQ(PixelsOf(source), c.expected);
}

// Entry 3 is an ordinary colour, which lets PaletteTo24 check that all three channels are copied.
const std::vector<PaletteEntry> kPrimaries = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};

// Grey levels are (306 r + 601 g + 117 b) >> 10. Red gives 78030 >> 10 = 76, green 153255 >> 10 =
// 149 and blue 29835 >> 10 = 29. The first byte of a 32-bit pixel is alpha, and it is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertDepthTable,
    testing::Values(
        DepthCase{"GreyTo24", 8, {}, {0, 128, 255}, 24, {0, 0, 0, 128, 128, 128, 255, 255, 255}},
        DepthCase{"PaletteTo24", 8, kPrimaries, {2, 0, 3}, 24, {0, 0, 255, 255, 0, 0, 10, 20, 30}},
        DepthCase{
            "RgbTo24Copies", 24, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        DepthCase{"ArgbTo24DropsAlpha",
                  32,
                  {},
                  {0, 1, 2, 3, 128, 4, 5, 6, 255, 7, 8, 9},
                  24,
                  {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        DepthCase{"GreyTo8Copies", 8, {}, {0, 128, 255}, 8, {0, 128, 255}},
        DepthCase{"PaletteTo8", 8, kPrimaries, {0, 1, 2}, 8, {76, 149, 29}},
        DepthCase{"RgbTo8", 24, {}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, 8, {76, 149, 29}},
        // (306*10 + 601*20 + 117*30) >> 10 = 18 (18.6 truncated); white stays 255.
        DepthCase{"RgbTo8Truncates", 24, {}, {10, 20, 30, 255, 255, 255, 1, 1, 1}, 8, {18, 255, 1}},
        DepthCase{"ArgbTo8IgnoresAlpha",
                  32,
                  {},
                  {0, 255, 0, 0, 255, 0, 255, 0, 7, 0, 0, 255},
                  8,
                  {76, 149, 29}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertDepth, RefusesEmptySourcesAndOtherTargetDepths) {
  KitImage empty, target;
  // An empty source is refused even for a valid target depth.
  EXPECT_FALSE(ConvertDepth(empty, target, 24));
  KitImage rgb;
  ASSERT_TRUE(rgb.Allocate(2, 2, 24, 0));
  EXPECT_FALSE(ConvertDepth(rgb, target, 32));
  EXPECT_FALSE(ConvertDepth(rgb, target, 16));
  // Depths 32 and 16 are refused as targets, and the target stays empty after each refusal.
  EXPECT_TRUE(target.Empty());
}

}  // namespace
}  // namespace tamberlo::kit
