// Pixel access, colour-table indexes, the nearest-entry rule and CopyRect.
#include <gtest/gtest.h>

#include "bitmap/dib.h"
#include "dib_test_support.h"

namespace {

using namespace dibtest;
using tamberlo::CDIBException;
using tamberlo::DIB;
namespace msg = tamberlo::dibmsg;

// First pixel byte of row `row_from_bottom` in GetData's output.
size_t PixelByte(DIB& d, int row_from_bottom, int byte) {
  // GetData serializes the whole image on every call, so each probe sees exactly the bytes a saved
  // file would hold. Rows are counted from the bottom because that is how they sit in the file.
  const std::vector<uint8_t> out = d.GetData();
  // Bytes 10 to 13 of a BMP file header hold the offset of the pixel array, so this works whatever
  // header and colour table GetData wrote before it.
  const size_t offset = Get32(out, 10);
  return out[offset + size_t(row_from_bottom) * Stride(d.GetBitDepth(), d.GetWidth()) + byte];
}

// Runs f and returns the what() text of a CDIBException. It returns an empty string when nothing
// is thrown, and exceptions of any other type pass through.
template <typename F>
std::string ThrownMessage(F&& f) {
  try {
    f();
  } catch (const CDIBException& e) {
    return e.what();
  }
  // An empty result means nothing was thrown, which is why the cases below that expect success
  // list "" as their message.
  return "";
}

TEST(DibPixel, TwentyFourBitByteOrder) {
  BmpFields s;
  s.pixels = {0x10, 0x20, 0x30, 0};
  DIB d;
  ASSERT_TRUE(d.LoadData(MakeBmp(s)));
  EXPECT_EQ(d.GetPixel(0, 0), 0x102030u);  // red 0x30 in the low byte

  DIB e;
  ASSERT_TRUE(e.Create(1, 1, 24));
  ASSERT_TRUE(e.SetPixel(0, 0, 0x102030u));
  // SetPixel stores the colour's high byte (blue) first. So 0x102030 becomes the bytes 10 20 30,
  // the same bytes the load above read.
  EXPECT_EQ(PixelByte(e, 0, 0), 0x10u);
  EXPECT_EQ(PixelByte(e, 0, 1), 0x20u);
  EXPECT_EQ(PixelByte(e, 0, 2), 0x30u);
}

TEST(DibPixel, SixteenBitKeepsFiveBitsPerComponent) {
  DIB d;
  ASSERT_TRUE(d.Create(2, 1, 16));
  ASSERT_TRUE(d.SetPixel(0, 0, Rgb(255, 255, 255)));
  ASSERT_TRUE(d.SetPixel(1, 0, Rgb(7, 8, 255)));
  const std::vector<uint8_t> out = d.GetData();
  // 54 is the 14-byte file header plus the 40-byte info header, with no table between them at 16
  // bits. White packs to 0x7FFF, five bits each for red, green and blue.
  EXPECT_EQ(Get16(out, 54), 0x7FFFu);
  // Rgb(7, 8, 255) keeps the top five bits of each component: red 7 >> 3 = 0 in bits 10-14, green
  // 8 >> 3 = 1 in bits 5-9, blue 255 >> 3 = 31 in bits 0-4.
  EXPECT_EQ(Get16(out, 56), (0u << 10) | (1u << 5) | 31u);
  // Reading shifts each five-bit value left by three, so 31 comes back as 248, 1 as 8, and 0 as 0.
  EXPECT_EQ(d.GetPixel(0, 0), Rgb(248, 248, 248));
  EXPECT_EQ(d.GetPixel(1, 0), Rgb(0, 8, 248));

  // Bit 15 of a stored word is not read.
  BmpFields s;
  s.bits = 16;
  // The little-endian word is 0xFFFF. If bit 15 were read it would change the result; with only
  // bits 0-14 read, each component is 31, read as 248.
  s.pixels = {0xFF, 0xFF, 0, 0};
  ASSERT_TRUE(d.LoadData(MakeBmp(s)));
  EXPECT_EQ(d.GetPixel(0, 0), Rgb(248, 248, 248));
}

TEST(DibPixel, ThirtyTwoBitLeavesTheFourthByte) {
  BmpFields s;
  s.bits = 32;
  s.pixels = {1, 2, 3, 0xAB};
  DIB d;
  // The bytes are blue, green, red and then a fourth byte. GetPixel ignores the fourth byte, and
  // SetPixel must keep 0xAB there.
  ASSERT_TRUE(d.LoadData(MakeBmp(s)));
  EXPECT_EQ(d.GetPixel(0, 0), Rgb(3, 2, 1));
  ASSERT_TRUE(d.SetPixel(0, 0, Rgb(9, 8, 7)));
  EXPECT_EQ(PixelByte(d, 0, 0), 7u);
  EXPECT_EQ(PixelByte(d, 0, 2), 9u);
  EXPECT_EQ(PixelByte(d, 0, 3), 0xABu);
}

TEST(DibPixel, OneBitNearestOfBlackAndWhite) {
  DIB d;
  // The fill is index 0, so every bit starts clear. 240 grey is nearer white (index 1) and 16 grey
  // is nearer black (index 0).
  ASSERT_TRUE(d.Create(9, 1, 1, 0));
  ASSERT_TRUE(d.SetPixel(0, 0, Rgb(240, 240, 240)));
  ASSERT_TRUE(d.SetPixel(8, 0, Rgb(240, 240, 240)));
  ASSERT_TRUE(d.SetPixel(1, 0, Rgb(16, 16, 16)));
  EXPECT_EQ(d.GetPixelIndex(0, 0), 1);
  EXPECT_EQ(d.GetPixelIndex(1, 0), 0);
  EXPECT_EQ(PixelByte(d, 0, 0), 0x80u);  // x = 0 is bit 7
  // x = 8 is the first pixel of the second byte, so it lands in that byte's bit 7. Writing index 0
  // at x = 1 leaves byte 0 at 0x80.
  EXPECT_EQ(PixelByte(d, 0, 1), 0x80u);
  EXPECT_EQ(d.GetPixel(0, 0), Rgb(255, 255, 255));
}

TEST(DibPixel, FourBitNibbles) {
  DIB d;
  ASSERT_TRUE(d.Create(3, 1, 4, 0));
  d.SetPixelIndex(0, 0, 5);
  d.SetPixelIndex(1, 0, 10);
  d.SetPixelIndex(2, 0, 15);
  // Even x takes the high nibble: 5 and 10 give 0x5A, and 15 fills the high nibble of the next
  // byte while the unused low nibble stays zero.
  EXPECT_EQ(PixelByte(d, 0, 0), 0x5Au);
  EXPECT_EQ(PixelByte(d, 0, 1), 0xF0u);
  EXPECT_EQ(d.GetPixelIndex(1, 0), 10);
  EXPECT_EQ(d.GetPixel(1, 0), Rgb(0, 255, 0));
}

TEST(DibPixel, RowsAreStoredBottomUp) {
  DIB d;
  ASSERT_TRUE(d.Create(1, 3, 8, 0));
  // y = 0 is the top row, which is stored last; in this 3-row image that is row 2 from the bottom.
  d.SetPixelIndex(0, 0, 7);  // top row
  EXPECT_EQ(PixelByte(d, 2, 0), 7u);
  EXPECT_EQ(PixelByte(d, 0, 0), 0u);
}

class DibPixelDepth : public testing::TestWithParam<int> {};

TEST_P(DibPixelDepth, ReadBackAfterWrite) {
  const int depth = GetParam();
  DIB d;
  ASSERT_TRUE(d.Create(5, 4, depth, 0));
  const uint32_t colours[] = {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(255, 0, 0), Rgb(7, 130, 201)};
  for (uint32_t c : colours) {
    SCOPED_TRACE(c);
    ASSERT_TRUE(d.SetPixel(4, 3, c));
    const uint32_t back = d.GetPixel(4, 3);
    // At 16 bits the low three bits of each component are lost, while 24 and 32 bits keep the
    // colour exactly.
    switch (depth) {
      case 16:
        EXPECT_EQ(back, c & 0xF8F8F8u);
        break;
      case 24:
      case 32:
        EXPECT_EQ(back, c);
        break;
      default: {
        // Paletted: the colour of the chosen entry, which is one no farther
        // away than any other entry of the table.
        auto dist = [](uint32_t a, uint32_t b) {
          int dr = int(a & 255) - int(b & 255), dg = int(a >> 8 & 255) - int(b >> 8 & 255),
              db = int(a >> 16 & 255) - int(b >> 16 & 255);
          return dr * dr + dg * dg + db * db;
        };
        // The probe has the same depth as d, so it has the same table as d. Walking every index
        // lists all entries the answer had to beat.
        DIB probe;
        ASSERT_TRUE(probe.Create(1, 1, depth));
        for (int i = 0; i < (1 << depth); ++i) {
          probe.SetPixelIndex(0, 0, i);
          EXPECT_LE(dist(back, c), dist(probe.GetPixel(0, 0), c)) << "entry " << i;
        }
      }
    }
  }
  // The neighbours were not touched.
  EXPECT_EQ(d.GetPixel(3, 3), d.GetPixel(0, 0));
}

TEST_P(DibPixelDepth, OutsideTheImageFails) {
  const int depth = GetParam();
  DIB d;
  ASSERT_TRUE(d.Create(4, 3, depth, int32_t(Rgb(255, 255, 255))));
  const std::vector<uint8_t> before = d.GetData();
  const struct {
    int x, y;
  } outside[] = {{4, 0}, {0, 3}, {-1, 0}, {0, -1}, {INT32_MIN, INT32_MIN}, {INT32_MAX, 1}};
  for (const auto& p : outside) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(d.GetPixel(p.x, p.y), 0u);
    EXPECT_EQ(d.LastError(), msg::kOutOfRange);
    EXPECT_FALSE(d.SetPixel(p.x, p.y, 0));
    EXPECT_EQ(d.LastError(), msg::kOutOfRange);
  }
  // No failed write may change a single byte of the image.
  EXPECT_EQ(d.GetData(), before);
}

INSTANTIATE_TEST_SUITE_P(AllDepths, DibPixelDepth, testing::ValuesIn(kDepths), DepthName);

// GetPixel and SetPixel report a missing image through LastError, while the index operations
// throw.
TEST(DibPixel, EmptyObject) {
  DIB d;
  EXPECT_EQ(d.GetPixel(0, 0), 0u);
  EXPECT_EQ(d.LastError(), msg::kNotCreated);
  EXPECT_FALSE(d.SetPixel(0, 0, 0));
  EXPECT_EQ(d.LastError(), msg::kNotCreated);
  EXPECT_EQ(ThrownMessage([&] { d.GetPixelIndex(0, 0); }), msg::kNotCreated);
  EXPECT_EQ(ThrownMessage([&] { d.SetPixelIndex(0, 0, 0); }), msg::kNotCreated);
}

TEST(DibPixel, IndexOperationsCheckInTheirOwnOrder) {
  struct Case {
    const char* name;
    int depth;
    bool set;
    int x, index;
    const char* message;
  } cases[] = {
      // GetPixelIndex tests the depth before the coordinates, SetPixelIndex after.
      {"get 24-bit outside", 24, false, 9, 0, msg::kNoColourTable},
      {"set 24-bit outside", 24, true, 9, 0, msg::kOutOfRange},
      {"set 24-bit inside", 24, true, 0, 0, msg::kNoColourTable},
      {"get 16-bit", 16, false, 0, 0, msg::kNoColourTable},
      {"get 8-bit outside", 8, false, -1, 0, msg::kOutOfRange},
      {"set 8-bit outside with bad index", 8, true, 9, 999, msg::kOutOfRange},
      {"8-bit 256", 8, true, 0, 256, msg::kBadIndex},
      {"8-bit -1", 8, true, 0, -1, msg::kBadIndex},
      {"8-bit 255", 8, true, 0, 255, ""},
      {"4-bit 16", 4, true, 0, 16, msg::kBadIndex},
      {"4-bit 15", 4, true, 0, 15, ""},
      {"1-bit 2", 1, true, 0, 2, msg::kBadIndex},
      {"1-bit 1", 1, true, 0, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DIB d;
    // With a 3 x 3 image, x = 9 and x = -1 are outside and x = 0 is inside.
    ASSERT_TRUE(d.Create(3, 3, c.depth));
    std::string thrown = c.set ? ThrownMessage([&] { d.SetPixelIndex(c.x, 0, c.index); })
                               : ThrownMessage([&] { d.GetPixelIndex(c.x, 0); });
    EXPECT_EQ(thrown, c.message);
    // A set that threw nothing must read back the exact index it wrote.
    if (c.set && thrown.empty()) {
      EXPECT_EQ(d.GetPixelIndex(c.x, 0), c.index);
    }
  }
}

TEST(DibPixel, IndexBeyondTheColourCountReadsBlack) {
  BmpFields s;
  s.bits = 8;
  s.colours_used = 2;
  s.table = {1, 2, 3, 0, 4, 5, 6, 0};
  s.pixels = {1, 255, 0, 0};
  s.width = 2;
  DIB d;
  ASSERT_TRUE(d.LoadData(MakeBmp(s)));
  // Index 1 reads table entry 1, whose bytes 4, 5, 6 are blue, green, red, giving Rgb(6, 5, 4).
  EXPECT_EQ(d.GetPixel(0, 0), Rgb(6, 5, 4));
  EXPECT_EQ(d.GetPixel(1, 0), 0u);
  // Index 255 is past the two used colours, so it reads as black, but the stored index itself is
  // reported unchanged.
  EXPECT_EQ(d.GetPixelIndex(1, 0), 255);
}

// --- The nearest-entry rule ----------------------------------------------------

std::vector<uint8_t> Table(std::initializer_list<uint32_t> colours, size_t entries) {
  // Entries are written as blue, green, red, then a zero byte. Rgb keeps red in the low byte, so
  // blue is c >> 16. Entries past the listed colours stay black.
  std::vector<uint8_t> t(4 * entries, 0);
  size_t k = 0;
  for (uint32_t c : colours) {
    t[4 * k] = uint8_t(c >> 16);
    t[4 * k + 1] = uint8_t(c >> 8);
    t[4 * k + 2] = uint8_t(c);
    ++k;
  }
  return t;
}

TEST(DibNearest, ExactMatchesTiesAndDistance) {
  // 4-bit table; entries 5.. are black, so they never beat entry 0.
  const std::vector<uint8_t> table = Table(
      {Rgb(0, 0, 0), Rgb(10, 0, 0), Rgb(200, 200, 200), Rgb(200, 200, 200), Rgb(0, 0, 250)}, 16);
  struct Case {
    const char* name;
    uint32_t colour;
    int index;
  } cases[] = {
      {"exact", Rgb(10, 0, 0), 1},
      {"equal entries: the lower index", Rgb(200, 200, 200), 2},
      {"tie between 0 and 1", Rgb(5, 0, 0), 0},
      {"nearer to 1", Rgb(6, 0, 0), 1},
      {"blue", Rgb(0, 0, 200), 4},
      {"grey", Rgb(150, 150, 150), 2},
      {"bits 24-31 are ignored", 0xFF00000Au, 1},
  };
  DIB d;
  ASSERT_TRUE(d.Create(1, 1, 4));
  d.SetColourTable(table.data(), table.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(d.SetPixel(0, 0, c.colour));
    EXPECT_EQ(d.GetPixelIndex(0, 0), c.index);
  }
}

TEST(DibNearest, ReplacingTheTableReplacesTheAnswers) {
  DIB d;
  ASSERT_TRUE(d.Create(1, 1, 1));
  const uint32_t colour = Rgb(90, 90, 90);
  ASSERT_TRUE(d.SetPixel(0, 0, colour));
  // Grey 90 is 3 * 90² = 24300 from black but 3 * 165² = 81675 from white.
  EXPECT_EQ(d.GetPixelIndex(0, 0), 0);  // nearer black than white
  const std::vector<uint8_t> table = Table({Rgb(255, 255, 255), colour}, 2);
  d.SetColourTable(table.data(), table.size());
  ASSERT_TRUE(d.SetPixel(0, 0, colour));
  EXPECT_EQ(d.GetPixelIndex(0, 0), 1);

  // A loaded image brings its own table.
  BmpFields s;
  s.bits = 1;
  s.table = Table({colour, Rgb(0, 0, 0)}, 2);
  s.pixels = {0, 0, 0, 0};
  ASSERT_TRUE(d.LoadData(MakeBmp(s)));
  ASSERT_TRUE(d.SetPixel(0, 0, Rgb(20, 20, 20)));
  // Grey 20 is 1200 from the loaded black at index 1 and 14700 from grey 90 at index 0.
  EXPECT_EQ(d.GetPixelIndex(0, 0), 1);
}

TEST(DibNearest, SmallerTableThanTheDepthAllows) {
  BmpFields s;
  s.bits = 8;
  s.colours_used = 3;
  s.table = Table({Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 0)}, 3);
  s.pixels = {0, 0, 0, 0};
  DIB d;
  ASSERT_TRUE(d.LoadData(MakeBmp(s)));
  ASSERT_TRUE(d.SetPixel(0, 0, Rgb(1, 1, 1)));
  // Rgb(1, 1, 1) is 3 away from the black at index 2, far nearer than red or green.
  EXPECT_EQ(d.GetPixelIndex(0, 0), 2);
}

// --- CopyRect ------------------------------------------------------------------

// A 24-bit image whose pixel (x, y) has the colour Rgb(x, y, 77).
void Gradient(DIB& d, int w, int h) {
  ASSERT_TRUE(d.Create(w, h, 24));
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) ASSERT_TRUE(d.SetPixel(x, y, Rgb(x, y, 77)));
}

TEST(DibCopyRect, CopiesTheRectangle) {
  DIB s, d;
  Gradient(s, 6, 5);
  ASSERT_TRUE(d.Create(4, 3, 24, 0));
  // The 3 x 2 block starting at source (2, 1) lands at destination (1, 1), so destination (3, 2)
  // receives source (4, 2).
  ASSERT_TRUE(s.CopyRect(2, 1, 3, 2, &d, 1, 1));
  EXPECT_EQ(d.GetPixel(1, 1), Rgb(2, 1, 77));
  EXPECT_EQ(d.GetPixel(3, 2), Rgb(4, 2, 77));
  EXPECT_EQ(d.GetPixel(0, 0), 0u);
  EXPECT_EQ(d.GetPixel(1, 0), 0u);
}

TEST(DibCopyRect, RangeTestsAndDefaults) {
  struct Case {
    const char* name;
    int sx, sy;
    std::optional<int> w, h;
    int dx, dy;
    bool ok;
    const char* message;
  } cases[] = {
      {"ends at the last column and row", 2, 1, 4, 4, 1, 0, true, ""},
      {"one column more", 2, 1, 5, 4, 0, 0, false, msg::kOutOfRange},
      {"one row more in the source", 2, 2, 4, 4, 0, 0, false, msg::kOutOfRange},
      {"beyond the destination", 0, 0, 2, 2, 4, 0, false, msg::kOutOfRange},
      {"destination x -1", 0, 0, 2, 2, -1, 0, false, msg::kOutOfRange},
      {"destination y -1", 0, 0, 2, 2, 0, -1, false, msg::kOutOfRange},
      {"source x -1", -1, 0, 2, 2, 0, 0, false, msg::kOutOfRange},
      {"omitted size is the source's, too big here", 0, 0, std::nullopt, std::nullopt, 0, 0, false,
       msg::kOutOfRange},
      {"-1 is the destination's size", 1, 1, -1, -1, 0, 0, true, ""},
      {"width 0", 0, 0, 0, 3, 0, 0, true, ""},
      {"height 0 just below the last row", 0, 0, 3, 0, 0, 4, true, ""},
      {"height 0 two rows below", 0, 0, 3, 0, 0, 5, false, msg::kOutOfRange},
      {"negative width", 0, 0, -3, 2, 0, 0, true, ""},
      {"extreme origin", INT32_MAX, 0, 2, 2, 0, 0, false, msg::kOutOfRange},
      {"extreme destination", 0, 0, 2, 2, INT32_MIN, INT32_MIN, false, msg::kOutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DIB s, d;
    Gradient(s, 6, 5);
    ASSERT_TRUE(d.Create(5, 4, 24, int32_t(Rgb(1, 2, 3))));
    const std::vector<uint8_t> before = d.GetData();
    // Errors are recorded on the object whose CopyRect was called. The destination's LastError
    // stays empty even when its bounds are the ones broken.
    EXPECT_EQ(s.CopyRect(c.sx, c.sy, c.w, c.h, &d, c.dx, c.dy), c.ok);
    EXPECT_EQ(s.LastError(), c.message);
    EXPECT_TRUE(d.LastError().empty());
    if (!c.ok) {
      EXPECT_EQ(d.GetData(), before);
    }
  }
}

TEST(DibCopyRect, EmptyImages) {
  DIB empty, full;
  ASSERT_TRUE(full.Create(3, 3, 24));
  // With no destination, the source copies within itself, and an empty source fails first.
  EXPECT_FALSE(empty.CopyRect(0, 0));
  EXPECT_EQ(empty.LastError(), msg::kNotCreated);
  EXPECT_FALSE(empty.CopyRect(0, 0, 1, 1, &full, 0, 0));
  EXPECT_EQ(empty.LastError(), msg::kNotCreated);
  EXPECT_FALSE(full.CopyRect(0, 0, 1, 1, &empty, 0, 0));
  EXPECT_EQ(full.LastError(), msg::kNotCreated);
}

TEST(DibCopyRect, TransparentColourLeavesTheDestination) {
  DIB s, d;
  ASSERT_TRUE(s.Create(3, 1, 24, int32_t(Rgb(9, 9, 9))));
  ASSERT_TRUE(s.SetPixel(1, 0, Rgb(200, 0, 0)));
  ASSERT_TRUE(d.Create(3, 1, 24, int32_t(Rgb(1, 1, 1))));
  // Source pixels equal to the transparent colour are skipped, so only the middle pixel reaches d.
  ASSERT_TRUE(s.CopyRect(0, 0, 3, 1, &d, 0, 0, int32_t(Rgb(9, 9, 9))));
  EXPECT_EQ(Pixels(d), (std::vector<uint32_t>{Rgb(1, 1, 1), Rgb(200, 0, 0), Rgb(1, 1, 1)}));
}

TEST(DibCopyRect, TwentyFourBitIntoOneBit) {
  DIB s, d;
  ASSERT_TRUE(s.Create(4, 1, 24));
  const uint32_t colours[] = {Rgb(250, 250, 250), Rgb(30, 30, 30), Rgb(255, 200, 100),
                              Rgb(100, 20, 20)};
  for (int x = 0; x < 4; ++x) ASSERT_TRUE(s.SetPixel(x, 0, colours[x]));
  ASSERT_TRUE(d.Create(4, 1, 1));
  ASSERT_TRUE(s.CopyRect(0, 0, 4, 1, &d, 0, 0));
  // Rgb(255, 200, 100) is 27050 from white and 115025 from black. Rgb(100, 20, 20) is 10800 from
  // black, so it maps to index 0.
  EXPECT_EQ(Pixels(d), (std::vector<uint32_t>{0xFFFFFF, 0, 0xFFFFFF, 0}));
}

TEST(DibCopyRect, WithinOneImageLaterReadsSeeEarlierWrites) {
  // Columns left to right, each top to bottom: copying a row one pixel to
  // the right repeats its first pixel.
  DIB d;
  ASSERT_TRUE(d.Create(4, 1, 24));
  for (int x = 0; x < 4; ++x) ASSERT_TRUE(d.SetPixel(x, 0, Rgb(10 * x, 0, 0)));
  // Column 0 is written into column 1 before column 1 is read, so the zero spreads to every copied
  // column.
  ASSERT_TRUE(d.CopyRect(0, 0, 3, 1, nullptr, 1, 0));
  EXPECT_EQ(Pixels(d), (std::vector<uint32_t>{0, 0, 0, 0}));
  for (int x = 0; x < 4; ++x) ASSERT_TRUE(d.SetPixel(x, 0, Rgb(10 * x, 0, 0)));
  // Shifting left reads each column before it is overwritten, so the row moves normally and the
  // last pixel stays.
  ASSERT_TRUE(d.CopyRect(1, 0, 3, 1, nullptr, 0, 0));
  EXPECT_EQ(Pixels(d),
            (std::vector<uint32_t>{Rgb(10, 0, 0), Rgb(20, 0, 0), Rgb(30, 0, 0), Rgb(30, 0, 0)}));
}

TEST(DibCopyRect, FailureMidwayKeepsWhatWasWritten) {
  // With a transparent top-left pixel the first failing write comes after
  // the rest of the first column was copied (destination y = -1).
  DIB s, d;
  ASSERT_TRUE(s.Create(2, 2, 24, int32_t(Rgb(5, 5, 5))));
  ASSERT_TRUE(s.SetPixel(0, 0, Rgb(0, 0, 1)));
  ASSERT_TRUE(d.Create(2, 2, 24, 0));
  // The transparent pixel (0, 0) is skipped. Source (0, 1) is written to destination (0, 0), and
  // then source (1, 0) aims at row -1 and fails, leaving destination (1, 0) at 0.
  EXPECT_FALSE(s.CopyRect(0, 0, 2, 2, &d, 0, -1, int32_t(Rgb(0, 0, 1))));
  EXPECT_EQ(s.LastError(), msg::kOutOfRange);
  EXPECT_EQ(d.GetPixel(0, 0), Rgb(5, 5, 5));
  EXPECT_EQ(d.GetPixel(1, 0), 0u);
}

// Reads through the virtual GetPixel.
class Inverting : public DIB {
 public:
  // XOR flips all 24 colour bits, so a black image reads as white through this override.
  uint32_t GetPixel(int32_t x, int32_t y) override { return DIB::GetPixel(x, y) ^ 0xFFFFFFu; }
};

TEST(DibCopyRect, ReadsThroughTheVirtualGetPixel) {
  Inverting s;
  ASSERT_TRUE(s.Create(2, 2, 24, 0));
  DIB d;
  ASSERT_TRUE(d.Create(2, 2, 24, 0));
  ASSERT_TRUE(s.CopyRect(0, 0, 2, 2, &d, 0, 0));
  // CopyRect, Mirror and Rotate by 0 all read the source through the override, so each sees white
  // where black is stored.
  EXPECT_EQ(d.GetPixel(1, 1), 0xFFFFFFu);
  auto m = s.Mirror(1, 0);
  EXPECT_EQ(m->GetPixel(0, 0), 0xFFFFFFu);
  auto r = s.Rotate(0, 0);
  EXPECT_EQ(r->GetPixel(0, 0), 0xFFFFFFu);
}

}  // namespace
