// TIFF reader: files from encoders that are not ours (tests/data/convert/
// tiff_fixtures.py) decode to the pattern they hold, always as 24-bit RGB and
// exactly as libtiff's bottom-up RGBA read with its rows reversed (and, for
// a file with an orientation, that read's mirroring undone: the reader gives
// the stored pixels, the kit's rule turns them); broken and hostile files
// fail cleanly and quietly.
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ostream>
#include <string>

#include "convert/kit.h"
#include "convert/source_meta.h"
#include "png_jpeg_tiff_support.h"

namespace tamberlo::kit {
namespace {

using namespace codectest;

// Every decode fixture must come out at this size once turned by its orientation, and the expected
// pattern is computed over these coordinates.
constexpr int kW = 37, kH = 21;

// Chooses which pattern function gives the expected pixel; kCloseRgb uses the RGB pattern but is
// checked against a loose tolerance instead of exactly.
enum class Expect { kRgb, kGrey, kPalette, kBilevel, kCloseRgb };

struct DecodeCase {
  const char* file;
  Expect expect;
};

// GoogleTest uses this overload to print the parameter in failure messages, so a case shows up as
// its file name.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.file; }

// Gives the expected colour at (x, y). For a palette fixture, x=5, y=2 gives index (5+6)%64 = 11
// and the colour (44, 211, 151). For bilevel, x=3, y=0 gives (1+0)%2 = 1, which is white. Stripes
// change every 3 columns and every 2 rows.
Rgb Expected(Expect e, int x, int y) {
  switch (e) {
    case Expect::kGrey: {
      const uint8_t g = PatternGrey(x, y);
      return {g, g, g};
    }
    case Expect::kPalette: {
      const int i = (x + 3 * y) % 64;
      return {static_cast<uint8_t>(i * 4), static_cast<uint8_t>(255 - i * 4),
              static_cast<uint8_t>((i * 37) & 255)};
    }
    case Expect::kBilevel: {
      const uint8_t v = (x / 3 + y / 2) % 2 ? 255 : 0;
      return {v, v, v};
    }
    // kRgb and kCloseRgb both fall through to the RGB pattern.
    default:
      return PatternRgb(x, y);
  }
}

class TiffDecodes : public testing::TestWithParam<DecodeCase> {};

// The reader gives stored pixels, so the orientation is applied before comparing against the
// pattern as drawn.
TEST_P(TiffDecodes, ToThePatternItHolds) {
  const DecodeCase& c = GetParam();
  KitImage image;
  auto reader = MakeTiffReader();
  ASSERT_EQ(ReadWith(*reader, Fixture(c.file), image), "ok");
  // Without this step the orientation 2 to 4 fixtures would fail, because they store their rows
  // mirrored or upside down.
  ASSERT_TRUE(ApplyOrientation(image, reader->meta().orientation));
  ASSERT_EQ(image.width(), kW);
  ASSERT_EQ(image.height(), kH);
  // The RGBA fixture's alpha (all opaque) is kept: A, R, G, B.
  const bool alpha = std::string(c.file) == "tiff_rgba.tif";
  ASSERT_EQ(image.bpp(), alpha ? 32 : 24);
  ASSERT_EQ(image.palette_size(), 0);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // With alpha, each pixel takes 4 bytes and starts with A, so the +1 skips it. For example,
      // x=2 starts at byte 9, and p[-1] is that pixel's alpha.
      const uint8_t* p = image.row(y) + (alpha ? 4 : 3) * x + (alpha ? 1 : 0);
      if (alpha) {
        ASSERT_EQ(p[-1], 255);
      }
      const Rgb got = {p[0], p[1], p[2]}, want = Expected(c.expect, x, y);
      // A lossy fixture passes when the summed absolute difference over R, G and B is at most 120.
      if (c.expect == Expect::kCloseRgb) {
        ASSERT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b),
                  120)
            << x << "," << y;
      } else {
        ASSERT_EQ(got, want) << x << "," << y;
      }
    }
  }
}

// Each entry runs the decode test once; the orientation 5 to 8 fixtures appear only in the
// comparison with libtiff's read below.
const DecodeCase kFixtures[] = {
    {"tiff_rgb.tif", Expect::kRgb},
    {"tiff_rgb_lzw.tif", Expect::kRgb},
    {"tiff_rgb_deflate.tif", Expect::kRgb},
    {"tiff_rgb_tiled.tif", Expect::kRgb},
    {"tiff_rgb_planar.tif", Expect::kRgb},
    {"tiff_rgba.tif", Expect::kRgb},
    // Only the first page of a multi-page file.
    {"tiff_two_pages.tif", Expect::kRgb},
    // Orientations 2 to 4 store the rows mirrored, upside down or both; the
    // reader gives them as stored, and turned by their orientation they
    // show the picture as drawn.
    {"tiff_orientation_1.tif", Expect::kRgb},
    {"tiff_orientation_2.tif", Expect::kRgb},
    {"tiff_orientation_3.tif", Expect::kRgb},
    {"tiff_orientation_4.tif", Expect::kRgb},
    {"tiff_grey.tif", Expect::kGrey},
    {"tiff_grey16.tif", Expect::kGrey},
    {"tiff_palette.tif", Expect::kPalette},
    {"tiff_bilevel_g4.tif", Expect::kBilevel},
    // Lossy: JPEG-compressed YCbCr strips. The pattern is not smooth, so
    // only a loose bound.
    {"tiff_rgb_jpeg.tif", Expect::kCloseRgb},
};

// The test name is the file name up to its first dot, so "tiff_rgb_lzw.tif" becomes
// "tiff_rgb_lzw", which keeps names unique and valid for GoogleTest.
INSTANTIATE_TEST_SUITE_P(Fixtures, TiffDecodes, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

// The straightforward rule: the whole image bottom row first through
// TIFFReadRGBAImage, rows reversed, R, G, B of each pixel kept. That read
// mirrors the pixels of a file with an orientation towards the top-left
// origin (left-right for 2, 3, 6 and 7, top-bottom for 3, 4, 7 and 8);
// mirrored back, they are the stored pixels.
KitImage ReadBottomUpAndReverse(const std::string& path) {
  // Stays empty on any failure, so the caller's Empty() check catches an unreadable reference.
  KitImage image;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) return image;
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  uint16_t orientation = ORIENTATION_TOPLEFT;
  // The defaulted getter gives top-left when the file has no orientation tag, so the flips below
  // stay off.
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  // The size_t widening keeps w * h from overflowing 32 bits for large dimensions.
  std::vector<uint32_t> raster(size_t{w} * h);
  if (TIFFReadRGBAImage(tif, w, h, raster.data(), 0) == 1 &&
      image.Allocate(static_cast<int32_t>(w), static_cast<int32_t>(h), 24, 0)) {
    const bool flip_h =
        orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    const bool flip_v =
        orientation == 3 || orientation == 4 || orientation == 7 || orientation == 8;
    // The raster is bottom-up. For orientations 3, 4, 7 and 8, the read's top-bottom mirroring and
    // the bottom-up order cancel out, leaving the stored row order, so the rows are reversed only
    // when there is no vertical flip.
    if (!flip_v) {
      // Swaps row i with row h-1-i over the first half. When h=21, 10 pairs swap and row 10 stays
      // put.
      for (uint32_t i = 0; i < h / 2; ++i) {
        std::swap_ranges(raster.begin() + size_t{i} * w, raster.begin() + size_t{i + 1} * w,
                         raster.begin() + size_t{h - 1 - i} * w);
      }
    }
    // Reversing each row undoes the read's left-right mirroring for orientations 2, 3, 6 and 7.
    for (uint32_t r = 0; flip_h && r < h; ++r)
      std::reverse(raster.begin() + size_t{r} * w, raster.begin() + size_t{r + 1} * w);
    // Pixel p is written at byte 3*p in R, G, B order; the raster's alpha is dropped.
    for (size_t p = 0; p < raster.size(); ++p) {
      image.pixels()[3 * p] = static_cast<uint8_t>(TIFFGetR(raster[p]));
      image.pixels()[3 * p + 1] = static_cast<uint8_t>(TIFFGetG(raster[p]));
      image.pixels()[3 * p + 2] = static_cast<uint8_t>(TIFFGetB(raster[p]));
    }
  }
  // Reached on every path after a successful open, including a failed read or allocation.
  TIFFClose(tif);
  return image;
}

class TiffReadsLikeTheStraightforwardRule : public testing::TestWithParam<std::string> {};

// No orientation is applied here, because both sides are expected to hold the stored pixels.
TEST_P(TiffReadsLikeTheStraightforwardRule, OnEveryFixture) {
  const std::string path = Fixture(GetParam());
  KitImage ours;
  auto reader = MakeTiffReader();
  ASSERT_EQ(ReadWith(*reader, path, ours), "ok");
  const KitImage reference = ReadBottomUpAndReverse(path);
  ASSERT_FALSE(reference.Empty());
  // SameImage compares our reader's output with the reference as a whole image.
  EXPECT_TRUE(SameImage(ours, reference));
}

// This list adds orientations 5 to 8, which swap sides and so are not in the fixed-size decode
// list.
INSTANTIATE_TEST_SUITE_P(Fixtures, TiffReadsLikeTheStraightforwardRule,
                         testing::Values("tiff_rgb.tif", "tiff_rgb_tiled.tif",
                                         "tiff_rgb_planar.tif", "tiff_rgb_jpeg.tif",
                                         "tiff_bilevel_g4.tif", "tiff_orientation_1.tif",
                                         "tiff_orientation_2.tif", "tiff_orientation_3.tif",
                                         "tiff_orientation_4.tif", "tiff_orientation_5.tif",
                                         "tiff_orientation_6.tif", "tiff_orientation_7.tif",
                                         "tiff_orientation_8.tif"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

// A little-endian classic TIFF header with one IFD of (tag, type, count,
// value) entries, followed by `tail`.
Bytes TinyTiff(std::vector<std::array<uint32_t, 4>> entries, const Bytes& tail = {}) {
  // "II" marks little-endian, 42 is the classic TIFF number, and the first directory offset of 8
  // puts the directory right after this 8-byte header.
  Bytes out = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // Little-endian: low byte first.
  auto put16 = [&out](uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  // Writes a 32-bit value as two 16-bit halves, low half first.
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  // The directory starts with its entry count.
  put16(static_cast<uint32_t>(entries.size()));
  for (const auto& e : entries) {
    // Each entry takes 12 bytes: tag (2), type (2), count (4) and a 4-byte value field.
    put16(e[0]), put16(e[1]), put32(e[2]);
    // A type-3 (16-bit) value sits in the first two bytes of its value field, padded with a zero
    // short; every other type fills all four.
    if (e[1] == 3)
      put16(e[3]), put16(0);
    else
      put32(e[3]);
  }
  // A next-directory offset of 0 ends the chain. With 8 entries the directory ends at 8 + 2 + 96 +
  // 4 = 110, where `tail` begins.
  put32(0);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// failing_step is the string ReadWith is expected to return: "open", "decode" or "ok".
struct FailCase {
  const char* name;
  const char* failing_step;
  // The cases pass captureless lambdas, which convert to this plain function pointer.
  Bytes (*make)();
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class TiffSteps : public testing::TestWithParam<FailCase> {};

// Besides failing at the named step, the reader must write nothing to stderr.
TEST_P(TiffSteps, EndAtTheirStepQuietly) {
  ScratchDir dir;
  const std::string path = dir.File("bad.tif");
  WriteBytes(path, GetParam().make());
  KitImage image;
  auto reader = MakeTiffReader();
  // Anything libtiff prints while the reader works lands in this capture, and Finish() must return
  // it empty.
  StderrCapture err(dir.File("stderr.txt"));
  EXPECT_EQ(ReadWith(*reader, path, image), GetParam().failing_step);
  EXPECT_EQ(err.Finish(), "");
}

// A readable file used as the base for truncation.
Bytes Valid() { return ReadBytes(Fixture("tiff_orientation_1.tif")); }

INSTANTIATE_TEST_SUITE_P(
    Files, TiffSteps,
    testing::Values(FailCase{"NotTiff", "open", [] { return ReadBytes(Fixture("png_rgb.png")); }},
                    FailCase{"Empty", "open", [] { return Bytes{}; }},
                    FailCase{"HeaderOnly", "open",
                             [] {
                               Bytes b = Valid();
                               // Keeps only the 8-byte header, so the directory offset points past
                               // the end of the data.
                               b.resize(8);
                               return b;
                             }},
                    FailCase{"ZeroWidth", "open",
                             [] {
                               // The width entry (tag 256) holds 0, so opening must fail before
                               // any decoding.
                               return TinyTiff({{256, 4, 1, 0},
                                                {257, 4, 1, 5},
                                                {258, 3, 1, 8},
                                                {262, 3, 1, 1},
                                                {273, 4, 1, 8},
                                                {277, 3, 1, 1},
                                                {278, 4, 1, 5},
                                                {279, 4, 1, 0}});
                             }},
                    // The only strip lies past the end of the file.
                    FailCase{"StripPastTheEnd", "decode",
                             [] {
                               // A 4 x 4, 8-bit grey strip of 16 bytes whose offset lies far
                               // beyond the few bytes written.
                               return TinyTiff({{256, 4, 1, 4},
                                                {257, 4, 1, 4},
                                                {258, 3, 1, 8},
                                                {262, 3, 1, 1},
                                                {273, 4, 1, 0x7FFFFF00},
                                                {277, 3, 1, 1},
                                                {278, 4, 1, 4},
                                                {279, 4, 1, 16}});
                             }},
                    // Compressed strips that do not decode: refused, not left black.
                    FailCase{"LzwDataCorrupt", "decode",
                             [] {
                               Bytes b =
                                   ReadBytes(Fixture("tiff_rgb_lzw.tif"));  // data from offset 8
                               // Overwrites bytes 100 to 399 with 0xFF inside the compressed data,
                               // so LZW decoding must fail rather than give black pixels.
                               std::fill(b.begin() + 100, b.begin() + 400, 0xFF);
                               return b;
                             }},
                    FailCase{"DeflateDataCorrupt", "decode",
                             [] {
                               Bytes b = ReadBytes(Fixture("tiff_rgb_deflate.tif"));
                               // Fills bytes 40 to 199 with i*37 truncated to a byte, which breaks
                               // the deflate stream.
                               for (size_t i = 40; i < 200; ++i)
                                 b[i] = static_cast<uint8_t>(i * 37);
                               return b;
                             }},
                    // A compression this build has no codec for: refused, not black.
                    FailCase{"UnknownCompression", "decode",
                             [] {
                               // Compression is set to 12345, a value with no codec, so decoding
                               // must be refused.
                               return TinyTiff({{256, 4, 1, 4},
                                                {257, 4, 1, 4},
                                                {258, 3, 1, 8},
                                                {259, 3, 1, 12345},
                                                {262, 3, 1, 1},
                                                {273, 4, 1, 8},
                                                {277, 3, 1, 1},
                                                {278, 4, 1, 4},
                                                {279, 4, 1, 16}});
                             }},
                    // 30000 x 30000 (within the kit's limit) whose uncompressed strips
                    // hold 16 bytes each: incomplete, refused before decoding nothing.
                    FailCase{"UncompressedStripsTooShort", "decode",
                             [] {
                               // A single strip should hold 30000 x 30000 = 900,000,000 grey bytes
                               // but declares 16; the reader must refuse it rather than decode a
                               // mostly absent picture.
                               return TinyTiff({{256, 4, 1, 30000},
                                                {257, 4, 1, 30000},
                                                {258, 3, 1, 8},
                                                {262, 3, 1, 1},
                                                {273, 4, 1, 8},
                                                {277, 3, 1, 1},
                                                {278, 4, 1, 30000},
                                                {279, 4, 1, 16}});
                             }},
                    FailCase{"LastStripOneByteShort", "decode",
                             [] {
                               // 4 x 4 grey in two strips of two rows; the second holds 7
                               // of its 8 bytes. After the 8-entry IFD (ending at 110):
                               // the two offsets, the two counts, then the pixels.
                               Bytes tail = {126, 0, 0, 0, 134, 0, 0, 0, 8, 0, 0, 0, 7, 0, 0, 0};
                               // The offsets and counts take 16 bytes (110 to 125), so the strips
                               // start at 126 and 134 (126 + 8). Adding only 15 pixel bytes leaves
                               // the second strip one short of its 8.
                               tail.resize(tail.size() + 15, 0x80);
                               return TinyTiff({{256, 4, 1, 4},
                                                {257, 4, 1, 4},
                                                {258, 3, 1, 8},
                                                {262, 3, 1, 1},
                                                {273, 4, 2, 110},
                                                {277, 3, 1, 1},
                                                {278, 4, 1, 2},
                                                {279, 4, 2, 118}},
                                               tail);
                             }},
                    FailCase{"LastStripComplete", "ok",
                             [] {
                               // Same layout, but the second count is 8 and all 16 pixel bytes are
                               // present, so the read succeeds.
                               Bytes tail = {126, 0, 0, 0, 134, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0};
                               tail.resize(tail.size() + 16, 0x80);
                               return TinyTiff({{256, 4, 1, 4},
                                                {257, 4, 1, 4},
                                                {258, 3, 1, 8},
                                                {262, 3, 1, 1},
                                                {273, 4, 2, 110},
                                                {277, 3, 1, 1},
                                                {278, 4, 1, 2},
                                                {279, 4, 2, 118}},
                                               tail);
                             }},
                    // 65535 x 65535 from a few bytes: the raster alone would take 16 GiB,
                    // refused before anything is allocated.
                    FailCase{"Huge", "decode",
                             [] {
                               // 65535 x 65535 pixels at 4 bytes each is 17,179,344,900 bytes,
                               // declared by a file under 130 bytes long.
                               return TinyTiff({{256, 4, 1, 65535},
                                                {257, 4, 1, 65535},
                                                {258, 3, 1, 8},
                                                {262, 3, 1, 1},
                                                {273, 4, 1, 8},
                                                {277, 3, 1, 1},
                                                {278, 4, 1, 65535},
                                                {279, 4, 1, 16}});
                             }}),
    [](const testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// A reader refusal at the decode step must surface through LoadAnyImage as kUndecodable.
TEST(TiffReader, IsUndecodableForTheKitWhenRefusedAtDecoding) {
  ScratchDir dir;
  WriteBytes(dir.File("huge.tif"), TinyTiff({{256, 4, 1, 65535},
                                             {257, 4, 1, 65535},
                                             {258, 3, 1, 8},
                                             {262, 3, 1, 1},
                                             {273, 4, 1, 8},
                                             {277, 3, 1, 1},
                                             {278, 4, 1, 65535},
                                             {279, 4, 1, 16}}));
  KitImage image;
  EXPECT_EQ(LoadAnyImage(dir.File("huge.tif"), image), kUndecodable);
  // A refused load must leave the output image empty, not partly filled.
  EXPECT_TRUE(image.Empty());
}

}  // namespace
}  // namespace tamberlo::kit
