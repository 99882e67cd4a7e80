/*
 * Checks the geometry behind cutting an image into pieces. `PieceSpan` is tested against a table
 * of count-mode and pixel-mode cuts, against the double-precision truncation of its tops, and
 * against out-of-range and extreme arguments. `WithOverlap` grows a piece into the next one,
 * clipped at the image end. `NextNonEmptyPiece` is compared with a plain scan and shown to skip
 * billions of empty pieces. `CutRowStrip` and `CutSlice` copy a rectangle of a `DIB` in two steps,
 * first full-width rows and then columns of that strip.
 */
#include "export/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bitmap/dib.h"

namespace {

namespace ex = tamberlo::exporter;
using ex::CutMode;
using ex::PieceSpan;
using ex::Span;

// Gathers the spans of pieces 1 to count (indexes are 1-based); a count of 0 or less gives an
// empty vector.
std::vector<Span> AllPieces(CutMode mode, int32_t length, int64_t count, int32_t pixels) {
  std::vector<Span> spans;
  for (int64_t j = 1; j <= count; ++j) spans.push_back(PieceSpan(mode, length, count, pixels, j));
  return spans;
}

// One table row: name becomes the test name, and pixels only matters in pixel mode, so count-mode
// rows pass 0.
struct GeometryCase {
  const char* name;
  CutMode mode;
  int32_t length;
  int64_t count;
  int32_t pixels;
  std::vector<Span> expected;
};

class PieceSpanTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(PieceSpanTest, StripsAsTopAndHeight) {
  const GeometryCase& c = GetParam();
  const std::vector<Span> got = AllPieces(c.mode, c.length, c.count, c.pixels);
  // The size is asserted first so the loop never indexes past the expected spans; failures name
  // the 1-based piece.
  ASSERT_EQ(got.size(), c.expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].offset, c.expected[i].offset) << "piece " << i + 1;
    EXPECT_EQ(got[i].length, c.expected[i].length) << "piece " << i + 1;
  }
}

// In count mode piece j starts at trunc(length / count * (j - 1)) and runs to the next top, e.g.
// 1000 in 3 gives tops 0, 333 and 666 with the last holding 334. In pixel mode piece j starts at
// (j - 1) * pixels clipped to the length, and the last piece always runs from its top to the end,
// which is why one row of 300 takes all 1000.
INSTANTIATE_TEST_SUITE_P(
    Table, PieceSpanTest,
    testing::Values(
        // Count mode covers every pixel: each strip reaches the next top.
        GeometryCase{
            "Count1000In3", CutMode::kCount, 1000, 3, 0, {{0, 333}, {333, 333}, {666, 334}}},
        GeometryCase{"Count1001In2", CutMode::kCount, 1001, 2, 0, {{0, 500}, {500, 501}}},
        GeometryCase{
            "Count1000In7",
            CutMode::kCount,
            1000,
            7,
            0,
            {{0, 142}, {142, 143}, {285, 143}, {428, 143}, {571, 143}, {714, 143}, {857, 143}}},
        GeometryCase{
            "CountEqualsLength", CutMode::kCount, 4, 4, 0, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        // A count above the length leaves pieces without pixels; the
        // others still cover everything.
        GeometryCase{
            "CountAboveLength", CutMode::kCount, 2, 4, 0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        // Pixel mode, unchanged.
        GeometryCase{"Pixels1000By300",
                     CutMode::kPixels,
                     1000,
                     4,
                     300,
                     {{0, 300}, {300, 300}, {600, 300}, {900, 100}}},
        GeometryCase{
            "Pixels900By300", CutMode::kPixels, 900, 3, 300, {{0, 300}, {300, 300}, {600, 300}}},
        GeometryCase{"PixelsOneRowTakesAll", CutMode::kPixels, 1000, 1, 300, {{0, 1000}}},
        // A pixel size of 0 (count 2 by the ceiling rule): the last piece
        // holds the whole length.
        GeometryCase{"PixelsZero", CutMode::kPixels, 1000, 2, 0, {{0, 0}, {0, 1000}}},
        // More pieces than ceil(L / pixels): the ones past the end are
        // empty, a piece reaching past it is cut there.
        GeometryCase{"PixelsCountTooLarge",
                     CutMode::kPixels,
                     1000,
                     6,
                     300,
                     {{0, 300}, {300, 300}, {600, 300}, {900, 100}, {1000, 0}, {1000, 0}}},
        GeometryCase{"PixelsAboveLength", CutMode::kPixels, 100, 2, 300, {{0, 100}, {100, 0}}}),
    [](const testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });

// The exact quotient 600 / 28 * 21 is 450, but the double product lands just below it, so the top
// truncates to 449 as well.
TEST(PieceSpan, DoublePrecisionTops) {
  // (1000 / 38) * 19 is 499.99999999999994 in double precision.
  EXPECT_EQ(PieceSpan(CutMode::kCount, 1000, 38, 0, 20).offset, 499);
  EXPECT_EQ(PieceSpan(CutMode::kCount, 1000, 38, 0, 19).length, 26);  // 473 .. 499
  EXPECT_EQ(PieceSpan(CutMode::kCount, 600, 28, 0, 22).offset, 449);
}

// For every length and count pair, including counts far above the length, each top must equal the
// previous top plus its length and match the truncation rule, and the last piece must end exactly
// at the length.
TEST(PieceSpan, CountModeTilesEveryLength) {
  for (int32_t length : {1, 2, 3, 7, 99, 100, 101, 600, 1000, 1001, 4099}) {
    for (int64_t count : {1, 2, 3, 5, 7, 13, 28, 38, 64, 100, 1000, 5000}) {
      int32_t next = 0;
      for (int64_t j = 1; j <= count; ++j) {
        const Span s = PieceSpan(CutMode::kCount, length, count, 0, j);
        ASSERT_EQ(s.offset, next) << length << " in " << count << " piece " << j;
        const double q = static_cast<double>(length) / static_cast<double>(count);
        ASSERT_EQ(s.offset, static_cast<int32_t>(std::trunc(q * static_cast<double>(j - 1))));
        next = s.offset + s.length;
      }
      EXPECT_EQ(next, length) << length << " in " << count;
    }
  }
}

// Indexes 0 and count + 1 lie outside the pieces, and a count or length of 0 leaves nothing to
// cut. With a negative pixel size every piece but the last is empty, and the last piece holds the
// whole length.
TEST(PieceSpan, OutsideIndexesAreEmpty) {
  EXPECT_TRUE(PieceSpan(CutMode::kCount, 100, 3, 0, 0).Empty());
  EXPECT_TRUE(PieceSpan(CutMode::kCount, 100, 3, 0, 4).Empty());
  EXPECT_TRUE(PieceSpan(CutMode::kCount, 100, 0, 0, 1).Empty());
  EXPECT_TRUE(PieceSpan(CutMode::kCount, 0, 3, 0, 1).Empty());
  EXPECT_TRUE(PieceSpan(CutMode::kPixels, 100, 3, -5, 2).Empty());
  EXPECT_EQ(PieceSpan(CutMode::kPixels, 100, 3, -5, 3), (Span{0, 100}));
  // Here the index times the pixel size is far beyond the int32 range; the piece must still come
  // out empty.
  EXPECT_TRUE(PieceSpan(CutMode::kPixels, 100, 2147483647, 2147483647, 2147483646).Empty());
}

// `WithOverlap(piece, overlap, length)` lengthens a piece by the overlap, clipped at the length.
// The last piece here already ends at 100, so it stays 10 rows.
TEST(WithOverlap, EveryPieceButTheLastReachesIntoTheNext) {
  // 100 rows of 30: (0, 30), (30, 30), (60, 30), (90, 10) with 5 of overlap.
  const std::vector<Span> pieces = AllPieces(CutMode::kPixels, 100, 4, 30);
  std::vector<Span> grown;
  for (const Span& piece : pieces) grown.push_back(ex::WithOverlap(piece, 5, 100));
  EXPECT_EQ(grown, (std::vector<Span>{{0, 35}, {30, 35}, {60, 35}, {90, 10}}));
  // An overlap larger than the rest stops at the end; none, or an empty
  // piece, changes nothing.
  EXPECT_EQ(ex::WithOverlap({60, 30}, 500, 100), (Span{60, 40}));
  EXPECT_EQ(ex::WithOverlap({60, 30}, 0, 100), (Span{60, 30}));
  EXPECT_EQ(ex::WithOverlap({60, 30}, -3, 100), (Span{60, 30}));
  EXPECT_TRUE(ex::WithOverlap({100, 0}, 5, 100).Empty());
  // The grown end would pass the int32 maximum, so it is clipped to the length: 2147483647 -
  // 2147483000 = 647.
  EXPECT_EQ(ex::WithOverlap({2147483000, 600}, 2147483647, 2147483647), (Span{2147483000, 647}));
}

// The expected value is the first index at or after from whose span is not empty, or count + 1
// when none is. The start runs up to count + 1 so a start already past the end must return itself.
TEST(NextNonEmptyPiece, MatchesAScanOfEveryPiece) {
  for (CutMode mode : {CutMode::kCount, CutMode::kPixels}) {
    for (int32_t length : {1, 2, 5, 17, 100}) {
      for (int64_t count : {1, 2, 3, 6, 17, 40, 101, 333}) {
        for (int32_t pixels : {-3, 0, 1, 4, 30, 200}) {
          for (int64_t from = 1; from <= count + 1; ++from) {
            int64_t expected = from;
            while (expected <= count && PieceSpan(mode, length, count, pixels, expected).Empty())
              ++expected;
            ASSERT_EQ(ex::NextNonEmptyPiece(mode, length, count, pixels, from), expected)
                << static_cast<int>(mode) << " " << length << " " << count << " " << pixels << " "
                << from;
          }
        }
      }
    }
  }
}

// The loop calls `NextNonEmptyPiece` four times (three finds and then count + 1) instead of
// visiting each piece. With count-mode truncation only the pieces where the top rises hold a row,
// so the last piece holds the last row.
TEST(NextNonEmptyPiece, PassesBillionsOfEmptyPiecesAtOnce) {
  // 3 pixels in 2^31 - 1 pieces: only three pieces hold a pixel.
  const int64_t count = 2147483647;
  std::vector<int64_t> found;
  for (int64_t j = ex::NextNonEmptyPiece(CutMode::kCount, 3, count, 0, 1); j <= count;
       j = ex::NextNonEmptyPiece(CutMode::kCount, 3, count, 0, j + 1))
    found.push_back(j);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found.back(), count);
  // The found pieces' lengths add up to 3, so the three finds cover every row between them.
  int32_t covered = 0;
  for (int64_t j : found) covered += PieceSpan(CutMode::kCount, 3, count, 0, j).length;
  EXPECT_EQ(covered, 3);
}

// The pixel value depends on both x and y, so any shifted copy shows up. The strip is rows 3 to 6
// at full width, and the slice is columns 2 to 4 of it, so slice (x, y) must equal image (x + 2, y
// + 3).
TEST(CutRowStripAndSlice, CopyTheRegionAtTheImageDepth) {
  tamberlo::DIB image;
  ASSERT_TRUE(image.Create(7, 9, 24));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 7; ++x)
      image.SetPixel(x, y, static_cast<uint32_t>(x * 16 + y * 4096 + 0x10000 * (x + y)));
  tamberlo::DIB strip, slice;
  ASSERT_TRUE(ex::CutRowStrip(image, {3, 4}, strip));
  EXPECT_EQ(strip.GetWidth(), 7);
  EXPECT_EQ(strip.GetHeight(), 4);
  EXPECT_EQ(strip.GetBitDepth(), 24);
  ASSERT_TRUE(ex::CutSlice(strip, {2, 3}, slice));
  EXPECT_EQ(slice.GetWidth(), 3);
  EXPECT_EQ(slice.GetHeight(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(slice.GetPixel(x, y), image.GetPixel(x + 2, y + 3));
  // A strip past the end is refused, not clipped.
  EXPECT_FALSE(ex::CutRowStrip(image, {8, 2}, strip));
}

}  // namespace
