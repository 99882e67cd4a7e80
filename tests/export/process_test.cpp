/*
 * Checks the export's slice processing: grey conversion as the rounded-down mean of the three
 * components, mirroring, rotation and greying of a slice into a new bitmap, and an in-memory path
 * that must give the same pixels. The grey tests compare the byte loop with the rule-based version
 * on random bitmaps of several paddings and on every possible component sum. The ProcessSlice
 * tests check that the input is never changed, check the sizes after rotation, and check how typed
 * angles are handled. The last tests run every combination of settings through both paths and
 * check that empty results fail.
 */
#include "export/process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bitmap/dib.h"
#include "export/raster.h"
#include "export_test_util.h"
#include "settings/rules.h"

namespace {

using tamberlo::DIB;

// Red goes in the low byte, green in bits 8..15 and blue in bits 16..23, the layout that GetPixel
// and SetPixel use here; Rgb(1, 2, 3) is 0x030201.
uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

// A 24-bit bitmap with pseudo-random pixels (odd width: rows carry padding).
void FillRandom(DIB& image, int32_t width, int32_t height, uint32_t seed) {
  // ASSERT_TRUE in a void helper ends only FillRandom, so the calling test goes on with whatever
  // bitmap it has.
  ASSERT_TRUE(image.Create(width, height, 24));
  uint32_t state = seed;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Unsigned arithmetic wraps modulo 2^32, so equal seeds give equal pixels, which
      // ByteLoopIsIdenticalToTheRule needs when it fills two bitmaps.
      state = state * 1664525u + 1013904223u;
      // Shifting by 8 leaves 24 bits, one value for all three components.
      image.SetPixel(x, y, state >> 8);
    }
}

// Expected grey for one colour: {255, 0, 0} sums to 255, and 255 / 3 = 85; {10, 20, 31} sums to
// 61, which gives 20 after rounding down.
struct GreyCase {
  int r, g, b;
  int grey;
};

class MakeGreyTest : public testing::TestWithParam<GreyCase> {};

TEST_P(MakeGreyTest, PlainMeanRoundedDown) {
  const GreyCase& c = GetParam();
  // Both grey functions must give the table's value, so each runs on a fresh bitmap.
  for (auto grey : {&ex::MakeGrey, &ex::MakeGreyByRule}) {
    DIB image;
    // The fourth argument fills every pixel with the colour, and a width of 3 gives odd rows that
    // carry padding.
    ASSERT_TRUE(image.Create(3, 2, 24, static_cast<int32_t>(Rgb(c.r, c.g, c.b))));
    grey(image);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(image.GetPixel(x, y), Rgb(c.grey, c.grey, c.grey));
    EXPECT_EQ(image.GetBitDepth(), 24);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MakeGreyTest,
                         testing::Values(GreyCase{255, 0, 0, 85}, GreyCase{10, 20, 31, 20},
                                         GreyCase{255, 255, 254, 254}, GreyCase{0, 0, 0, 0},
                                         GreyCase{255, 255, 255, 255}, GreyCase{1, 1, 0, 0},
                                         GreyCase{0, 0, 2, 0}, GreyCase{2, 2, 2, 2}));

TEST(MakeGrey, ByteLoopIsIdenticalToTheRule) {
  for (int32_t width : {1, 2, 3, 5, 33}) {
    DIB fast, rule;
    FillRandom(fast, width, 17, 7u + static_cast<uint32_t>(width));
    FillRandom(rule, width, 17, 7u + static_cast<uint32_t>(width));
    ex::MakeGrey(fast);
    ex::MakeGreyByRule(rule);
    // Comparing the whole data also catches a byte loop that writes into the padding bytes.
    EXPECT_EQ(fast.GetData(), rule.GetData()) << width;  // headers, pixels and padding
  }
  // Every sum of three components goes through the same division.
  std::vector<uint8_t> pixels;
  // Each sum s from 0 to 765 is spread as evenly as possible over one pixel: s = 7 gives (2, 3,
  // 2), whose grey is 7 / 3 = 2.
  for (int s = 0; s <= 765; ++s) {
    pixels.push_back(static_cast<uint8_t>(s / 3));
    pixels.push_back(static_cast<uint8_t>(s / 3 + (s % 3 > 0)));
    pixels.push_back(static_cast<uint8_t>(s / 3 + (s % 3 > 1)));
  }
  // The size divided by 3 is the pixel count, 766.
  ex::GreyPixels(pixels.data(), pixels.size() / 3);
  for (int s = 0; s <= 765; ++s) EXPECT_EQ(pixels[static_cast<size_t>(3 * s)], s / 3);
}

TEST(MakeGrey, OtherDepthsGoByTheRule) {
  DIB image;
  // A 16-bit bitmap cannot take the 24-bit byte loop.
  ASSERT_TRUE(image.Create(2, 2, 16, static_cast<int32_t>(Rgb(255, 0, 0))));
  ex::MakeGrey(image);
  // Red reads back as 248 at 16 bits; 248 / 3 = 82 is stored as 80.
  EXPECT_EQ(image.GetPixel(1, 1), Rgb(80, 80, 80));
  DIB empty;
  ex::MakeGrey(empty);  // visits nothing
  EXPECT_TRUE(empty.Empty());
}

TEST(ProcessSlice, MirrorAlwaysRunsAndCopiesWithoutFlags) {
  DIB slice;
  FillRandom(slice, 5, 4, 3);
  ex::SliceProcessing none;
  // A default SliceProcessing sets no flag, yet the result is still a new bitmap.
  const std::unique_ptr<DIB> copy = ex::ProcessSlice(slice, none);
  EXPECT_EQ(copy->GetData(), slice.GetData());
  EXPECT_NE(copy.get(), &slice);
}

// Mirroring a 2 x 1 slice both ways swaps its two pixels, because the vertical mirror of a single
// row changes nothing.
TEST(ProcessSlice, BothMirrorFlagsTurnHalfway) {
  DIB slice;
  ASSERT_TRUE(slice.Create(2, 1, 24));
  slice.SetPixel(0, 0, Rgb(1, 2, 3));
  slice.SetPixel(1, 0, Rgb(4, 5, 6));
  ex::SliceProcessing both;
  both.mirror_horizontal = 1;
  both.mirror_vertical = 1;
  const std::unique_ptr<DIB> out = ex::ProcessSlice(slice, both);
  EXPECT_EQ(out->GetPixel(0, 0), Rgb(4, 5, 6));
  EXPECT_EQ(out->GetPixel(1, 0), Rgb(1, 2, 3));
  EXPECT_EQ(slice.GetPixel(0, 0), Rgb(1, 2, 3));  // the slice itself is not changed
}

TEST(ProcessSlice, RotationSizesAndBlackCorners) {
  DIB slice;
  // A quarter turn swaps the sides, so 300 x 100 becomes 100 x 300.
  ASSERT_TRUE(slice.Create(300, 100, 24, static_cast<int32_t>(Rgb(200, 100, 50))));
  ex::SliceProcessing rotate;
  rotate.rotate = true;
  rotate.angle = 90.0f;
  std::unique_ptr<DIB> out = ex::ProcessSlice(slice, rotate);
  EXPECT_EQ(out->GetWidth(), 100);
  EXPECT_EQ(out->GetHeight(), 300);

  DIB wide;
  ASSERT_TRUE(wide.Create(100, 50, 24, static_cast<int32_t>(Rgb(255, 255, 255))));
  rotate.angle = 30.0f;
  rotate.grey = true;
  out = ex::ProcessSlice(wide, rotate);
  EXPECT_EQ(out->GetWidth(), 111);
  EXPECT_EQ(out->GetHeight(), 92);
  // Grey after rotation: corners stay black, the picture is grey.
  EXPECT_EQ(out->GetPixel(0, 0), 0u);
  EXPECT_EQ(out->GetPixel(110, 91), 0u);
  EXPECT_EQ(out->GetPixel(55, 46), Rgb(255, 255, 255));
}

TEST(ProcessSlice, AngleThatIsNotANumberLeavesTheSlice) {
  DIB slice;
  FillRandom(slice, 6, 3, 11);
  ex::SliceProcessing rotate;
  rotate.rotate = true;
  // "abc" is no number, so the angle is one too, and ProcessSlice returns an unchanged copy.
  rotate.angle = tamberlo::settings::TextToAngle("abc");
  const std::unique_ptr<DIB> out = ex::ProcessSlice(slice, rotate);
  EXPECT_EQ(out->GetData(), slice.GetData());
}

// Angles typed as text turn exactly when the angle rule reads a multiple of
// 90 degrees (as a float: 90.0000001 is 90); anything else is sampled.
TEST(ProcessSlice, TypedRightAnglesTurnExactly) {
  DIB slice;
  FillRandom(slice, 7, 4, 12);
  const struct {
    const char* text;
    bool exact_quarter_turn;  // clockwise, once
  } cases[] = {{"90", true},      {"90.0000001", true}, {" +450 ", true},
               {"-270", true},    {"9e1", true},        {"９０", true},
               {"90.001", false}, {"89.9999", false},   {"-90.5", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ex::SliceProcessing rotate;
    rotate.rotate = true;
    rotate.angle = tamberlo::settings::TextToAngle(c.text);
    const std::unique_ptr<DIB> out = ex::ProcessSlice(slice, rotate);
    // A clockwise quarter turn of the 7 x 4 slice must be 4 x 7.
    bool exact = out->GetWidth() == 4 && out->GetHeight() == 7;
    for (int y = 0; exact && y < 7; ++y)
      for (int x = 0; x < 4; ++x) exact = exact && out->GetPixel(x, y) == slice.GetPixel(y, 3 - x);
    EXPECT_EQ(exact, c.exact_quarter_turn);
  }
}

// The in-memory path gives the pixels of the bitmap-object path for every
// combination of the settings.
TEST(ProcessSliceInMemory, SamePixelsAsProcessSlice) {
  const kit::KitImage source = PhotoImage(41, 29, 5);
  DIB whole;
  ASSERT_TRUE(ex::KitToDib(source, whole));
  // Columns 7..29 and rows 4..22 lie inside the 41 x 29 source.
  const ex::Span columns{7, 23};
  const ex::Span rows{4, 19};
  DIB strip, slice;
  // The bitmap-object path cuts a row strip and then the slice from it, while ProcessSliceInMemory
  // works straight from the source.
  ASSERT_TRUE(ex::CutRowStrip(whole, rows, strip));
  ASSERT_TRUE(ex::CutSlice(strip, columns, slice));
  for (int h : {0, 1}) {
    for (int v : {0, 1}) {
      // The angles cover more than a full turn, zero, an exact quarter turn and angles that are
      // not multiples of 90.
      for (float angle : {-1000.0f, 0.0f, 30.0f, 90.0f, -45.5f}) {
        for (bool rotate : {false, true}) {
          for (bool grey : {false, true}) {
            ex::SliceProcessing p;
            p.mirror_horizontal = h;
            p.mirror_vertical = v;
            p.rotate = rotate;
            p.angle = angle;
            p.grey = grey;
            const std::unique_ptr<DIB> expected_dib = ex::ProcessSlice(slice, p);
            kit::KitImage expected, got;
            ASSERT_TRUE(ex::DibToKit(*expected_dib, expected));
            ASSERT_TRUE(ex::ProcessSliceInMemory(source, columns, rows, p, got));
            EXPECT_TRUE(SameImage(got, expected))
                << h << v << " rotate " << rotate << " " << angle << " grey " << grey;
          }
        }
      }
    }
  }
}

TEST(ProcessSliceInMemory, NoPixelsLeftIsAFailure) {
  const kit::KitImage source = PhotoImage(4, 4);
  ex::SliceProcessing p;
  p.rotate = true;
  p.angle = 1.0f;  // a 1 x 1 slice turned by 1 degree is 1 x 0
  kit::KitImage out;
  EXPECT_FALSE(ex::ProcessSliceInMemory(source, {0, 1}, {0, 1}, p, out));
  // Columns from 3 with a width of 2 run past the 4-pixel width, so this fails even with no
  // processing.
  EXPECT_FALSE(ex::ProcessSliceInMemory(source, {3, 2}, {0, 1}, ex::SliceProcessing{}, out));
}

}  // namespace
