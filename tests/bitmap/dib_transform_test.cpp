// Mirror, Rotate and SetColourTable.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bitmap/dib.h"
#include "dib_test_support.h"

namespace {

using namespace dibtest;
using tamberlo::CDIBException;
using tamberlo::DIB;
namespace msg = tamberlo::dibmsg;

// Distinct, non-black colour for every pixel (x, y) of a small image.
uint32_t Tag(int x, int y) { return Rgb(10 + x, 20 + y, 30 + (x + y) % 200); }

// Builds a w×h image at the given depth and writes Tag(x, y) into each pixel. An ASSERT_TRUE
// inside this void helper returns only from the helper, so the calling test keeps running after a
// failed Create or SetPixel.
void Tagged(DIB& d, int w, int h, int depth = 24) {
  ASSERT_TRUE(d.Create(w, h, depth));
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) ASSERT_TRUE(d.SetPixel(x, y, Tag(x, y)));
}

// --- Mirror --------------------------------------------------------------------

TEST(DibMirror, FlagsFlipRowsAndColumns) {
  // The flags are passed to Mirror as ints. The "flag 2" case expects the source unchanged, so a
  // value of 2 flips nothing. expected lists colours in the order Pixels returns them: row 0 left
  // to right, then row 1, and so on.
  struct Case {
    const char* name;
    int w, h, horizontal, vertical;
    std::vector<uint32_t> expected;  // row by row
  } cases[] = {
      {"horizontal 3x1", 3, 1, 1, 0, {Tag(2, 0), Tag(1, 0), Tag(0, 0)}},
      {"vertical 1x3", 1, 3, 0, 1, {Tag(0, 2), Tag(0, 1), Tag(0, 0)}},
      {"flag 2 is not set", 3, 1, 2, 2, {Tag(0, 0), Tag(1, 0), Tag(2, 0)}},
      {"both: a half turn", 2, 2, 1, 1, {Tag(1, 1), Tag(0, 1), Tag(1, 0), Tag(0, 0)}},
      {"neither: a copy", 2, 2, 0, 0, {Tag(0, 0), Tag(1, 0), Tag(0, 1), Tag(1, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DIB s;
    Tagged(s, c.w, c.h);
    auto r = s.Mirror(c.horizontal, c.vertical);
    // Mirror reports errors through the source object's LastError. An empty string there means the
    // call succeeded.
    EXPECT_TRUE(s.LastError().empty());
    EXPECT_EQ(r->GetWidth(), c.w);
    EXPECT_EQ(r->GetHeight(), c.h);
    EXPECT_EQ(Pixels(*r), c.expected);
  }
}

TEST(DibMirror, ResultCarriesTheHeaderCreateWrites) {
  BmpFields fields;
  fields.width = 2;
  fields.height = 1;
  fields.colours_used = 2;  // a table on a 24-bit image
  fields.table.assign(8, 0x44);
  // Two 24-bit pixels take 6 bytes. Stride(24, 2) = ((48 + 31) >> 3) & ~3 = 8, so each row carries
  // 2 padding bytes.
  fields.pixels = {1, 2, 3, 4, 5, 6, 0, 0};
  std::vector<uint8_t> in = MakeBmp(fields);
  // Offsets 34, 38 and 42 sit in the 40-byte header, and MakeBmp leaves them zero. The result must
  // match a plain MakeBmp image, so these fields must come back zero and the stray table on this
  // 24-bit image must be dropped.
  Put32(in, 38, 2835);  // resolutions
  Put32(in, 42, 2835);
  Put32(in, 34, 8);  // image size
  DIB s;
  ASSERT_TRUE(s.LoadData(in));
  auto r = s.Mirror(0, 0);
  BmpFields plain = fields;
  plain.colours_used = 0;
  plain.table.clear();
  EXPECT_EQ(r->GetData(), MakeBmp(plain));
}

TEST(DibMirror, PalettedImagesKeepTheirIndexesAndTable) {
  std::mt19937 rng(5);
  for (int depth : {1, 4, 8}) {
    SCOPED_TRACE(depth);
    DIB s;
    ASSERT_TRUE(LoadRandom(s, depth, 5, 3, 40 + depth));
    auto r = s.Mirror(1, 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(r->GetPixelIndex(4 - x, y), s.GetPixelIndex(x, y));
    const std::vector<uint8_t> a = s.GetData(), b = r->GetData();
    // The table holds 4 bytes for each of the 2^depth entries and starts at offset 54 (14 + 40).
    // For example, depth 4 gives 64 bytes.
    const size_t table = 4u << depth;
    EXPECT_TRUE(std::equal(a.begin() + 54, a.begin() + 54 + table, b.begin() + 54));
  }
}

// --- Rotate --------------------------------------------------------------------

TEST(DibRotate, ResultSizes) {
  // The sizes are not symmetric in the angle's sign: 30 and -30 give 111x92 and 110x93. Turning
  // 3x3 or 1x1 by one degree loses a row, and 0x0 stays empty without an error.
  struct Case {
    int w, h;
    float degrees;
    int new_w, new_h;
  } cases[] = {
      {100, 50, 30, 111, 92},  {100, 50, 45, 106, 105}, {100, 50, -30, 110, 93},
      {100, 50, 90, 50, 100},  {100, 50, 1, 100, 50},   {100, 50, 0, 100, 50},
      {100, 50, 360, 100, 50}, {3, 3, 1, 3, 2},         {1, 1, 1, 1, 0},
      {0, 0, 30, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " by " << c.degrees);
    DIB s;
    ASSERT_TRUE(s.Create(c.w, c.h, 24, 0));
    auto r = s.Rotate(c.degrees, 0);
    EXPECT_TRUE(s.LastError().empty());
    EXPECT_EQ(r->GetWidth(), c.new_w);
    EXPECT_EQ(r->GetHeight(), c.new_h);
  }
}

TEST(DibRotate, ZeroDegreesIsAnExactCopy) {
  DIB s;
  ASSERT_TRUE(LoadRandom(s, 24, 9, 7, 3));
  auto r = s.Rotate(0, 0);
  EXPECT_EQ(Pixels(*r), Pixels(s));
}

// A clockwise quarter turn makes the source's left column, read bottom to top, the new top row.
TEST(DibRotate, ThreeByThreeByNinety) {
  DIB s;
  Tagged(s, 3, 3);
  auto r = s.Rotate(90, 0);
  ASSERT_EQ(r->GetWidth(), 3);
  ASSERT_EQ(r->GetHeight(), 3);
  EXPECT_EQ(Pixels(*r), (std::vector<uint32_t>{Tag(0, 2), Tag(0, 1), Tag(0, 0),  //
                                               Tag(1, 2), Tag(1, 1), Tag(1, 0),  //
                                               Tag(2, 2), Tag(2, 1), Tag(2, 0)}));
}

// After a 90-degree turn, the 2x4 result is filled entirely from the 4x2 source, so the fill
// colour 0xABCDEF must appear nowhere.
TEST(DibRotate, FourByTwoByNinetyFillsNothing) {
  DIB s;
  Tagged(s, 4, 2);
  auto r = s.Rotate(90, 0xABCDEF);
  ASSERT_EQ(r->GetWidth(), 2);
  ASSERT_EQ(r->GetHeight(), 4);
  EXPECT_EQ(Pixels(*r), (std::vector<uint32_t>{Tag(0, 1), Tag(0, 0),  //
                                               Tag(1, 1), Tag(1, 0),  //
                                               Tag(2, 1), Tag(2, 0),  //
                                               Tag(3, 1), Tag(3, 0)}));
}

// What the image holds, row by row: colour-table indices of a paletted
// image, colours otherwise.
using Grid = std::vector<std::vector<uint32_t>>;

// Paletted images are compared by index rather than colour. RandomTable repeats entries, so two
// different indexes can show the same colour, and only the index shows which one the result kept.
Grid Read(DIB& d) {
  Grid g(d.GetHeight(), std::vector<uint32_t>(d.GetWidth()));
  for (int y = 0; y < d.GetHeight(); ++y)
    for (int x = 0; x < d.GetWidth(); ++x)
      g[y][x] = d.GetBitDepth() <= 8 ? uint32_t(d.GetPixelIndex(x, y)) : d.GetPixel(x, y);
  return g;
}

// One clockwise quarter turn, plainly: the left column, read bottom to top,
// becomes the top row.
Grid TurnClockwise(const Grid& g) {
  // An empty grid gets width 0 without touching g[0].
  const size_t h = g.size(), w = h ? g[0].size() : 0;
  Grid t(w, std::vector<uint32_t>(h));
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) t[x][h - 1 - y] = g[y][x];
  return t;
}

TEST(DibRotate, MultiplesOfNinetyAreExactTurns) {
  struct Angle {
    float degrees;
    // Negative angles count backwards: -90 is three clockwise quarters. 36090 is 100 full turns
    // plus 90. -1e6f * 90 is a whole number of turns. 90.0000001f rounds to exactly 90.0f as a
    // float.
    int quarters;  // clockwise
  } angles[] = {{0, 0},     {90, 1},    {180, 2},        {270, 3},        {360, 0},
                {-0.0f, 0}, {-90, 3},   {-180, 2},       {-270, 1},       {-360, 0},
                {450, 1},   {540, 2},   {-450, 3},       {720, 0},        {990, 3},
                {3600, 0},  {36090, 1}, {-1e6f * 90, 0}, {90.0000001f, 1}};
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {6, 4}, {7, 3}, {5, 5}, {8, 8}, {13, 2}, {1, 9}, {33, 17}};
  uint32_t seed = 1;
  for (int depth : kDepths) {
    for (const auto& size : sizes) {
      DIB s;
      ASSERT_TRUE(LoadRandom(s, depth, size.w, size.h, seed++));
      const Grid source = Read(s);
      for (const Angle& a : angles) {
        SCOPED_TRACE(testing::Message()
                     << depth << " bits " << size.w << "x" << size.h << " by " << a.degrees);
        Grid expected = source;
        for (int i = 0; i < a.quarters; ++i) expected = TurnClockwise(expected);
        // Both settings of SetFastPaths must give the same exact turn. The setting stays on s for
        // the following calls.
        for (bool fast : {true, false}) {
          s.SetFastPaths(fast);
          auto r = s.Rotate(a.degrees, 0xABCDEF);
          EXPECT_TRUE(s.LastError().empty());
          EXPECT_EQ(Read(*r), expected) << (fast ? "direct path" : "per-pixel rule");
        }
      }
    }
  }
}

// Each angle here differs from a multiple of 90 even as a float. EXPECT_NE compares whole grids,
// so a difference in size also counts.
TEST(DibRotate, AnglesNearARightAngleKeepTheGeneralRule) {
  // Not a multiple of 90 as a float: sampled by the rotation rule as before,
  // so the result is not the nearest exact turn.
  DIB s;
  Tagged(s, 6, 4);
  const struct {
    float degrees;
    int nearest_quarters;
  } cases[] = {{90.001f, 1}, {89.999f, 1}, {179.99f, 2}, {-90.01f, 3}, {360.01f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    Grid nearest = Read(s);
    for (int i = 0; i < c.nearest_quarters; ++i) nearest = TurnClockwise(nearest);
    auto r = s.Rotate(c.degrees, 0x010203);
    EXPECT_NE(Read(*r), nearest);
  }
}

TEST(DibRotate, PositiveAnglesTurnClockwise) {
  // The top-left pixel goes to the top-right corner region at about 90.
  DIB s;
  // After the quarter turn the width becomes the old height of 11. The top-centre pixel (10, 0)
  // should land near the right edge, at about row 10, half of 21.
  ASSERT_TRUE(s.Create(21, 11, 24, 0));
  ASSERT_TRUE(s.SetPixel(10, 0, Rgb(255, 0, 0)));  // top centre
  auto r = s.Rotate(90, 0);
  ASSERT_EQ(r->GetWidth(), 11);
  int found_x = -1, found_y = -1;
  for (int y = 0; y < r->GetHeight(); ++y)
    for (int x = 0; x < r->GetWidth(); ++x)
      if (r->GetPixel(x, y) == Rgb(255, 0, 0)) found_x = x, found_y = y;
  EXPECT_GE(found_x, 9);  // right edge
  EXPECT_NEAR(found_y, 10, 1);
}

TEST(DibRotate, FullTurnIsAnExactCopy) {
  DIB s;
  Tagged(s, 100, 50);
  auto r = s.Rotate(360, 0);
  ASSERT_EQ(r->GetWidth(), 100);
  ASSERT_EQ(r->GetHeight(), 50);
  EXPECT_EQ(Pixels(*r), Pixels(s));
}

TEST(DibRotate, FillColourAndPalettedCorners) {
  DIB s;
  Tagged(s, 20, 10);
  // At 30 degrees the corner (0, 0) falls outside the turned source, so it takes the fill.
  auto r = s.Rotate(30, int32_t(Rgb(1, 2, 3)));
  EXPECT_EQ(r->GetPixel(0, 0), Rgb(1, 2, 3));

  // A paletted source: the fill takes its index in the default table (0 for
  // black), which then shows the source table's entry 0.
  BmpFields fields;
  fields.width = 20;
  fields.height = 20;
  fields.bits = 8;
  // The table holds 256 zeroed entries stored blue, green, red, reserved. That is why byte 2 is
  // entry 0's red and byte 5 is entry 1's green.
  fields.table.assign(1024, 0);
  fields.table[2] = 255;      // entry 0 red
  fields.table[4 + 1] = 255;  // entry 1 green
  // Stride(8, 20) is 20, so 400 bytes cover 20 rows. Every pixel is index 1, which shows green at
  // the centre.
  fields.pixels.assign(400, 1);
  DIB p;
  ASSERT_TRUE(p.LoadData(MakeBmp(fields)));
  auto rp = p.Rotate(45, 0);
  EXPECT_EQ(rp->GetPixelIndex(0, 0), 0);
  EXPECT_EQ(rp->GetPixel(0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(rp->GetPixel(rp->GetWidth() / 2, rp->GetHeight() / 2), Rgb(0, 255, 0));
}

TEST(DibRotate, AngleThatIsNotANumberFails) {
  DIB s;
  ASSERT_TRUE(s.Create(3, 3, 24, 0));
  for (float a :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    // A NaN or infinite angle gives an empty result and records kBadArgument on the source.
    auto r = s.Rotate(a, 0);
    EXPECT_TRUE(r->Empty());
    EXPECT_EQ(s.LastError(), msg::kBadArgument);
  }
  auto big = s.Rotate(3.0e38f, 0);  // finite: an ordinary angle
  EXPECT_FALSE(big->Empty());
  // The later finite call leaves LastError empty again, so each Rotate call resets it.
  EXPECT_TRUE(s.LastError().empty());
}

// --- Shared failure paths ------------------------------------------------------

TEST(DibTransform, EmptySourceGivesAnEmptyResult) {
  DIB s;
  // Even with no image, the result is a real object: it is empty and has its own LastError empty,
  // while the error is recorded on the source.
  auto m = s.Mirror(1, 1);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->Empty());
  EXPECT_TRUE(m->LastError().empty());
  EXPECT_EQ(s.LastError(), msg::kNotCreated);
  auto r = s.Rotate(30, 0);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->Empty());
  EXPECT_EQ(s.LastError(), msg::kNotCreated);
}

TEST(DibTransform, PalettedSourceWithAnotherTableSize) {
  BmpFields fields;
  fields.width = 3;
  fields.height = 2;
  fields.bits = 8;
  // colours_used 4 gives a 16-byte table on an 8-bit image, smaller than its 256-entry default.
  // Each row is Stride(8, 3) = 4 bytes, so 8 bytes cover both rows.
  fields.colours_used = 4;
  fields.table.assign(16, 0x80);
  fields.pixels.assign(8, 2);
  DIB s;
  ASSERT_TRUE(s.LoadData(MakeBmp(fields)));

  auto m = s.Mirror(1, 0);
  EXPECT_EQ(s.LastError(), msg::kBadColourTable);
  EXPECT_TRUE(m->LastError().empty());
  ASSERT_EQ(m->GetWidth(), 3);
  // The result keeps the source's size but gets the default table. Its pixels stay at index 0,
  // which reads as black.
  for (uint32_t c : Pixels(*m)) EXPECT_EQ(c, 0u);  // default table, pixels not written

  auto r = s.Rotate(0, int32_t(Rgb(255, 255, 255)));
  EXPECT_EQ(s.LastError(), msg::kBadColourTable);
  // A zero-degree turn of this source writes only the fill, white, in every pixel.
  for (uint32_t c : Pixels(*r)) EXPECT_EQ(c, Rgb(255, 255, 255));  // only the fill
}

TEST(DibSetColourTable, Errors) {
  const std::vector<uint8_t> eight(8, 1), sixty_four(64, 1);
  struct Case {
    const char* name;
    // Depth 0 skips Create, leaving the object without an image.
    int depth;  // 0: empty object
    const std::vector<uint8_t>* table;
    const char* message;
  } cases[] = {
      {"empty", 0, &eight, msg::kNotCreated},
      {"24-bit", 24, &eight, msg::kNoColourTable},
      {"16-bit", 16, &eight, msg::kNoColourTable},
      {"wrong length", 8, &sixty_four, msg::kBadColourTable},
      {"right length", 4, &sixty_four, ""},
      {"1-bit", 1, &eight, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DIB d;
    if (c.depth) {
      ASSERT_TRUE(d.Create(1, 1, c.depth));
    }
    std::string thrown;
    try {
      // SetColourTable signals failure by throwing CDIBException. The table length must be 4 <<
      // depth: 8 bytes for 1-bit and 64 for 4-bit pass, while 64 bytes for 8-bit fails.
      d.SetColourTable(c.table->data(), c.table->size());
    } catch (const CDIBException& e) {
      thrown = e.what();
    }
    // An empty expected message means the call must not throw.
    EXPECT_EQ(thrown, c.message);
  }
}

}  // namespace
