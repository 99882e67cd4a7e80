// PNG reader: files from encoders that are not ours (tests/data/convert/
// png_fixtures.py) decode to the pattern they hold, in the kit image form the
// colour type calls for; 16-bit files are rounded to 8 bits; broken and hostile files
// fail cleanly.
#include <zlib.h>

#include <cmath>
#include <ostream>
#include <string>

#include "convert/kit.h"
#include "png_jpeg_tiff_support.h"

namespace tamberlo::kit {
namespace {

using namespace codectest;

constexpr int kW = 13, kH = 7;

enum class Expect { kRgb, kArgb, kGreyArgb, kPaletteArgb, kGrey, kGreyLevels, kPalette };

struct DecodeCase {
  const char* file;
  Expect expect;
  int param;  // kGreyLevels: bit depth; kPalette: palette size
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.file; }

class PngDecodes : public testing::TestWithParam<DecodeCase> {};

TEST_P(PngDecodes, ToThePatternItHolds) {
  const DecodeCase& c = GetParam();
  KitImage image;
  auto reader = MakePngReader();
  ASSERT_EQ(ReadWith(*reader, Fixture(c.file), image), "ok");
  ASSERT_EQ(image.width(), kW);
  ASSERT_EQ(image.height(), kH);
  const bool argb = c.expect == Expect::kArgb || c.expect == Expect::kGreyArgb ||
                    c.expect == Expect::kPaletteArgb;
  const int bpp = c.expect == Expect::kRgb ? 24 : argb ? 32 : 8;
  ASSERT_EQ(image.bpp(), bpp);
  ASSERT_EQ(image.palette_size(), c.expect == Expect::kPalette ? c.param : 0);
  for (int i = 0; i < image.palette_size(); ++i) {
    const Rgb e = PatternPaletteEntry(i);
    ASSERT_EQ((Rgb{image.palette[i].r, image.palette[i].g, image.palette[i].b}), e) << i;
  }
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = image.row(y) + x * (bpp / 8);
      switch (c.expect) {
        case Expect::kRgb:
          ASSERT_EQ(PixelRgb(image, x, y), PatternRgb(x, y)) << x << "," << y;
          break;
        case Expect::kArgb:
          ASSERT_EQ(p[0], PatternAlpha(x, y)) << x << "," << y;
          ASSERT_EQ((Rgb{p[1], p[2], p[3]}), PatternRgb(x, y)) << x << "," << y;
          break;
        case Expect::kGreyArgb:
          ASSERT_EQ(p[0], PatternAlpha(x, y)) << x << "," << y;
          ASSERT_EQ((Rgb{p[1], p[2], p[3]}),
                    (Rgb{PatternGrey(x, y), PatternGrey(x, y), PatternGrey(x, y)}))
              << x << "," << y;
          break;
        case Expect::kPaletteArgb: {
          // The fixture's tRNS gives entry i alpha i.
          const int i = PatternIndex(x, y, c.param);
          ASSERT_EQ(p[0], i) << x << "," << y;
          ASSERT_EQ((Rgb{p[1], p[2], p[3]}), PatternPaletteEntry(i)) << x << "," << y;
          break;
        }
        case Expect::kGrey:
          ASSERT_EQ(p[0], PatternGrey(x, y)) << x << "," << y;
          break;
        case Expect::kGreyLevels: {
          const int top = (1 << c.param) - 1;
          ASSERT_EQ(p[0], (x + 2 * y) % (top + 1) * 255 / top) << x << "," << y;
          break;
        }
        case Expect::kPalette:
          ASSERT_EQ(p[0], PatternIndex(x, y, c.param)) << x << "," << y;
          break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PngDecodes,
    testing::Values(
        // RGB, its interlaced twins and its gamma twins: no correction near 1/2.2.
        DecodeCase{"png_rgb.png", Expect::kRgb, 0},
        DecodeCase{"png_rgb_adam7.png", Expect::kRgb, 0},
        DecodeCase{"png_rgb_adam7_im.png", Expect::kRgb, 0},
        DecodeCase{"png_rgb_gamma_45455.png", Expect::kRgb, 0},
        DecodeCase{"png_rgb_srgb.png", Expect::kRgb, 0},
        DecodeCase{"png_rgb_gamma_47000.png", Expect::kRgb, 0},
        // Alpha first, as the kit's 32-bit pixels have it.
        DecodeCase{"png_rgba.png", Expect::kArgb, 0},
        // Grey with alpha: the grey level in red, green and blue.
        DecodeCase{"png_grey_alpha.png", Expect::kGreyArgb, 0},
        DecodeCase{"png_grey8.png", Expect::kGrey, 0},
        DecodeCase{"png_grey1.png", Expect::kGreyLevels, 1},
        DecodeCase{"png_grey2.png", Expect::kGreyLevels, 2},
        DecodeCase{"png_grey4.png", Expect::kGreyLevels, 4},
        DecodeCase{"png_grey1_adam7.png", Expect::kGreyLevels, 1},
        DecodeCase{"png_grey2_adam7.png", Expect::kGreyLevels, 2},
        DecodeCase{"png_grey4_adam7.png", Expect::kGreyLevels, 4},
        DecodeCase{"png_palette4.png", Expect::kPalette, 16},
        DecodeCase{"png_palette4_adam7.png", Expect::kPalette, 16},
        DecodeCase{"png_palette8.png", Expect::kPalette, 200},
        DecodeCase{"png_palette8_adam7.png", Expect::kPalette, 200},
        // A palette with transparency: entries looked up with their alpha.
        DecodeCase{"png_palette8_trns.png", Expect::kPaletteArgb, 200}),
    [](const testing::TestParamInfo<DecodeCase>& info) {
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      return name;
    });

TEST(PngReader, CorrectsAFileGammaFarFromOneOverTwoPointTwo) {
  KitImage image;
  auto reader = MakePngReader();
  ASSERT_EQ(ReadWith(*reader, Fixture("png_rgb_gamma_100000.png"), image), "ok");
  ASSERT_EQ(image.bpp(), 24);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Rgb in = PatternRgb(x, y);
      const Rgb out = PixelRgb(image, x, y);
      const uint8_t in_c[3] = {in.r, in.g, in.b};
      const uint8_t out_c[3] = {out.r, out.g, out.b};
      for (int k = 0; k < 3; ++k) {
        const double expected = 255.0 * std::pow(in_c[k] / 255.0, 1.0 / 2.2);
        EXPECT_NEAR(out_c[k], expected, 1.0) << x << "," << y << " channel " << k;
      }
    }
  }
}

// Builds a PNG byte by byte: chunks with their CRCs.
Bytes Chunk(const char* kind, const Bytes& data) {
  Bytes out;
  const uint32_t n = static_cast<uint32_t>(data.size());
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(n >> s));
  Bytes body(kind, kind + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(crc >> s));
  return out;
}

// An 8-bit PNG of colour type 0 (grey), 2 (RGB) or 3 (palette, with a PLTE
// of the given bytes), with a tRNS chunk when trns is not empty; raw_rows
// are the filtered rows before compression.
Bytes Png8(uint32_t w, uint32_t h, const Bytes& raw_rows, uint8_t colour_type = 0,
           const Bytes& plte = {}, const Bytes& trns = {}) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  for (uint32_t v : {w, h}) {
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<uint8_t>(v >> s));
  }
  ihdr.insert(ihdr.end(), {8, colour_type, 0, 0, 0});
  auto append = [&out](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
  append(Chunk("IHDR", ihdr));
  if (!plte.empty()) append(Chunk("PLTE", plte));
  if (!trns.empty()) append(Chunk("tRNS", trns));
  uLongf size = compressBound(static_cast<uLong>(raw_rows.size()));
  Bytes packed(size);
  EXPECT_EQ(
      compress2(packed.data(), &size, raw_rows.data(), static_cast<uLong>(raw_rows.size()), 9),
      Z_OK);
  packed.resize(size);
  append(Chunk("IDAT", packed));
  append(Chunk("IEND", {}));
  return out;
}

TEST(PngReader, TakesHeightsBeyondTheLibrarysDefaultLimit) {
  // 1 x 1,100,000: libpng's own default limit is 1,000,000 rows; the kit's
  // pixel limit is what bounds a PNG here.
  constexpr uint32_t kRows = 1100000;
  Bytes raw(size_t{2} * kRows);
  for (uint32_t r = 0; r < kRows; ++r) raw[2 * r + 1] = static_cast<uint8_t>(r);
  ScratchDir dir;
  WriteBytes(dir.File("tall.png"), Png8(1, kRows, raw));
  KitImage image;
  auto reader = MakePngReader();
  ASSERT_EQ(ReadWith(*reader, dir.File("tall.png"), image), "ok");
  ASSERT_EQ(image.height(), static_cast<int32_t>(kRows));
  EXPECT_EQ(image.row(1000001)[0], static_cast<uint8_t>(1000001));
}

// A transparency chunk gives alpha: 0 on the one grey level or RGB colour
// it names, each palette entry's own (255 past the chunk's end); decoded
// whole and row by row alike, the colours those of the file without it.
TEST(PngReader, TransparencyChunkGivesAlpha) {
  struct Case {
    const char* name;
    uint8_t colour_type;
    Bytes raw, plte, trns;
    Bytes argb;  // the 4 x 1 picture expected
  };
  const Case cases[] = {
      {"grey",
       0,
       {0, 7, 9, 7, 200},
       {},
       {0, 7},
       {0, 7, 7, 7, 255, 9, 9, 9, 0, 7, 7, 7, 255, 200, 200, 200}},
      {"rgb",
       2,
       {0, 1, 2, 3, 1, 2, 4, 1, 2, 3, 9, 9, 9},
       {},
       {0, 1, 0, 2, 0, 3},
       {0, 1, 2, 3, 255, 1, 2, 4, 0, 1, 2, 3, 255, 9, 9, 9}},
      {"palette",
       3,
       {0, 0, 1, 2, 0},
       {10, 20, 30, 40, 50, 60, 70, 80, 90},
       {0},
       {0, 10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 0, 10, 20, 30}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.name) + ".png");
    WriteBytes(path, Png8(4, 1, c.raw, c.colour_type, c.plte, c.trns));
    KitImage whole;
    ASSERT_EQ(LoadAnyImage(path, whole), kSuccess);
    ASSERT_EQ(whole.bpp(), 32);
    EXPECT_EQ(Bytes(whole.pixels(), whole.pixels() + whole.size_bytes()), c.argb);
    for (bool keep : {true, false}) {
      RowSource rows;
      rows.KeepAlpha(keep);
      ASSERT_TRUE(rows.Open(path).ok());
      ASSERT_FALSE(rows.whole());
      ASSERT_EQ(rows.bpp(), keep ? 32 : 24);
      Bytes row(keep ? 16 : 12);
      uint8_t* const pointer[1] = {row.data()};
      ASSERT_TRUE(rows.ReadRows(pointer, 1));
      EXPECT_TRUE(rows.Finish());
      Bytes expected = c.argb;
      if (!keep) {
        expected.clear();
        for (size_t i = 0; i < c.argb.size(); i += 4)
          expected.insert(expected.end(), c.argb.begin() + i + 1, c.argb.begin() + i + 4);
      }
      EXPECT_EQ(row, expected);
    }
  }
  // A palette with transparency still refuses indexes past its end.
  WriteBytes(dir.File("over.png"), Png8(3, 1, {0, 0, 1, 5}, 3, {0, 0, 0, 255, 255, 255}, {0}));
  KitImage image;
  EXPECT_EQ(LoadAnyImage(dir.File("over.png"), image), kUndecodable);
  RowSource rows;
  rows.KeepAlpha(true);
  ASSERT_TRUE(rows.Open(dir.File("over.png")).ok());
  Bytes row(12);
  uint8_t* const pointer[1] = {row.data()};
  EXPECT_TRUE(rows.ReadRows(pointer, 1));
  EXPECT_FALSE(rows.Finish());
}

struct FailCase {
  const char* name;
  const char* failing_step;
  Bytes (*make)();
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

Bytes Valid() { return ReadBytes(Fixture("png_rgb.png")); }
size_t ChunkAt(const Bytes& png, const char* kind) {
  return static_cast<size_t>(std::search(png.begin(), png.end(), kind, kind + 4) - png.begin()) - 4;
}

class PngFails : public testing::TestWithParam<FailCase> {};

TEST_P(PngFails, CleanlyAtItsStep) {
  ScratchDir dir;
  const std::string path = dir.File("bad.png");
  WriteBytes(path, GetParam().make());
  KitImage image;
  auto reader = MakePngReader();
  StderrCapture err(dir.File("stderr.txt"));
  EXPECT_EQ(ReadWith(*reader, path, image), GetParam().failing_step);
  EXPECT_EQ(err.Finish(), "");  // no library message reaches the user
}

INSTANTIATE_TEST_SUITE_P(
    Files, PngFails,
    testing::Values(
        FailCase{"Rgb16CutInIdat", "open",
                 [] {
                   Bytes b = ReadBytes(Fixture("png_rgb16_ramp.png"));
                   b.resize(ChunkAt(b, "IDAT") + 40);
                   return b;
                 }},
        FailCase{"NotPng", "open", [] { return ReadBytes(Fixture("jpeg_rgb.jpg")); }},
        FailCase{"Empty", "open", [] { return Bytes{}; }},
        FailCase{"CutInIhdr", "open",
                 [] {
                   Bytes b = Valid();
                   b.resize(20);
                   return b;
                 }},
        FailCase{"IhdrCrcWrong", "open",
                 [] {
                   Bytes b = Valid();
                   b[29] ^= 0xFF;
                   return b;
                 }},
        // The IDAT header already claims more bytes than the file holds.
        FailCase{"CutInIdat", "open",
                 [] {
                   Bytes b = Valid();
                   b.resize(ChunkAt(b, "IDAT") + 40);
                   return b;
                 }},
        FailCase{"CutBeforeIend", "decode",
                 [] {
                   Bytes b = Valid();
                   b.resize(ChunkAt(b, "IEND"));
                   return b;
                 }},
        FailCase{"IdatCrcWrong", "decode",
                 [] {
                   Bytes b = Valid();
                   b[ChunkAt(b, "IEND") - 1] ^= 0xFF;
                   return b;
                 }},
        FailCase{"IdatNotZlib", "decode",
                 [] {
                   Bytes b = Valid();
                   b[ChunkAt(b, "IDAT") + 8] ^= 0x5A;
                   b[ChunkAt(b, "IDAT") + 9] ^= 0x5A;
                   return b;
                 }},
        // Two palette entries, a pixel of index 5: a damaged file.
        FailCase{"IndexBeyondPalette", "decode",
                 [] {
                   return Png8(3, 1, Bytes{0, 0, 1, 5}, 3, Bytes{0, 0, 0, 255, 255, 255});
                 }},
        // Hostile sizes: refused by the kit's pixel limit before libpng
        // sizes anything by them.
        FailCase{"Ihdr2147483647Square", "decode",
                 [] { return Png8(0x7FFFFFFF, 0x7FFFFFFF, Bytes(2)); }},
        FailCase{"Ihdr70000Square", "decode", [] { return Png8(70000, 70000, Bytes(2)); }}),
    [](const testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// The 16-bit fixtures' samples: s16(x, y, k) = (x*5077 + y*9001 + k*20011) & 0xFFFF.
uint16_t Sample16(int x, int y, int k) {
  return static_cast<uint16_t>(x * 5077 + y * 9001 + k * 20011);
}
uint8_t Rounded(uint16_t v) { return static_cast<uint8_t>(std::lround(v * 255.0 / 65535.0)); }

struct Depth16Case {
  const char* file;
  int bpp;
  // Kit byte i of a pixel: the file's sample k (A, R, G, B from R, G, B, A),
  // or -1 for opaque alpha.
  int sample_of_byte[4];
};
void PrintTo(const Depth16Case& c, std::ostream* os) { *os << c.file; }

class PngSixteenBits : public testing::TestWithParam<Depth16Case> {};

TEST_P(PngSixteenBits, RoundToEightBitsInEveryColourType) {
  const Depth16Case& c = GetParam();
  KitImage image;
  auto reader = MakePngReader();
  ASSERT_EQ(ReadWith(*reader, Fixture(c.file), image), "ok");
  ASSERT_EQ(image.bpp(), c.bpp);
  int differs_from_top_byte = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      for (int i = 0; i < c.bpp / 8; ++i) {
        const uint16_t v =
            c.sample_of_byte[i] < 0 ? uint16_t{65535} : Sample16(x, y, c.sample_of_byte[i]);
        ASSERT_EQ(image.row(y)[x * c.bpp / 8 + i], Rounded(v)) << x << "," << y << " byte " << i;
        differs_from_top_byte += Rounded(v) != v >> 8;
      }
    }
  }
  EXPECT_GT(differs_from_top_byte, 0);  // the fixture tells rounding from cutting
  // Row by row, the same pixels.
  KitImage whole;
  ASSERT_EQ(LoadAnyImage(Fixture(c.file), whole), kSuccess);
  RowSource rows;
  ASSERT_TRUE(rows.Open(Fixture(c.file)).ok());
  KitImage rgb;
  ASSERT_TRUE(ConvertDepth(whole, rgb, 24));
  std::vector<uint8_t> row(static_cast<size_t>(kW) * 3);
  uint8_t* const row_pointer[1] = {row.data()};
  for (int y = 0; y < kH; ++y) {
    ASSERT_TRUE(rows.ReadRows(row_pointer, 1));
    ASSERT_TRUE(std::equal(row.begin(), row.end(), rgb.row(y))) << y;
  }
  EXPECT_TRUE(rows.Finish());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PngSixteenBits,
                         testing::Values(Depth16Case{"png_grey16_ramp.png", 8, {0}},
                                         Depth16Case{"png_grey_alpha16_ramp.png", 32, {3, 0, 0, 0}},
                                         // Its tRNS colour is in no pixel: all opaque.
                                         Depth16Case{"png_rgb16_ramp.png", 32, {-1, 0, 1, 2}},
                                         Depth16Case{"png_rgba16_ramp.png", 32, {3, 0, 1, 2}}),
                         [](const testing::TestParamInfo<Depth16Case>& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

TEST(PngReader, SixteenBitMultiplesOf257GiveTheirEightBitLevel) {
  KitImage rgb, grey;
  ASSERT_EQ(LoadAnyImage(Fixture("png_rgb16.png"), rgb), kSuccess);
  ASSERT_EQ(LoadAnyImage(Fixture("png_grey16.png"), grey), kSuccess);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      ASSERT_EQ(PixelRgb(rgb, x, y), PatternRgb(x, y));
      ASSERT_EQ(grey.row(y)[x], PatternGrey(x, y));
    }
  }
}

TEST(PngReader, CanBeOpenedAgainAfterAReset) {
  auto reader = MakePngReader();
  KitImage first, second;
  ASSERT_TRUE(reader->Open(Fixture("png_rgb.png"), &first).ok());
  reader->Reset();
  ASSERT_EQ(ReadWith(*reader, Fixture("png_grey8.png"), second), "ok");
  EXPECT_EQ(second.bpp(), 8);
  EXPECT_TRUE(first.Empty());
}

}  // namespace
}  // namespace tamberlo::kit
