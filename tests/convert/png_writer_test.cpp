// PNG writer: the files are read back by Pillow (pixels) and by parsing the
// chunk list ourselves (header fields, no PLTE, no ancillary chunks).
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "convert/writers.h"
#include "png_jpeg_tiff_support.h"

namespace tamberlo::kit {
namespace {

using namespace codectest;

// One chunk as Chunks splits it: the four-letter kind and its data bytes, without the length field
// or the CRC.
struct PngChunk {
  std::string kind;
  Bytes data;
};

// Walks the chunks after the 8-byte signature. Each chunk is a 4-byte big-endian length n, a
// 4-byte kind, n data bytes and a 4-byte CRC, so it takes 12 + n bytes. CRCs are not checked, and
// a truncated chunk ends the walk quietly, so a cut file shows up as fewer chunks rather than as
// an error.
std::vector<PngChunk> Chunks(const Bytes& file) {
  std::vector<PngChunk> chunks;
  size_t p = 8;
  while (p + 12 <= file.size()) {
    const uint32_t n = uint32_t{file[p]} << 24 | uint32_t{file[p + 1]} << 16 |
                       uint32_t{file[p + 2]} << 8 | file[p + 3];
    // A length reaching past the end stops the walk: with n = 100 at p = 33 in a 140-byte file, 33
    // + 12 + 100 = 145 > 140.
    if (p + 12 + n > file.size()) break;
    chunks.push_back({std::string(file.begin() + p + 4, file.begin() + p + 8),
                      Bytes(file.begin() + p + 8, file.begin() + p + 8 + n)});
    p += 12 + n;
  }
  return chunks;
}

// The RGB test picture. It is built once as the writer's input and again as the expected pixels.
KitImage Pattern(int w, int h) { return MakeRgbImage(w, h, PatternRgb); }

class PngWriterSizes : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PngWriterSizes, WritesAnInterlacedRgbFileWithNothingElse) {
  const auto [w, h] = GetParam();
  ScratchDir dir;
  const std::string path = dir.File("out.png");
  // Depth 24 with palette size 0 asks for plain 8-bit RGB output.
  ASSERT_TRUE(WritePng(path, Pattern(w, h), 24, 0).ok());

  const Bytes file = ReadBytes(path);
  ASSERT_GE(file.size(), 8u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 8),
            (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  const auto chunks = Chunks(file);
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks.front().kind, "IHDR");
  // Width and height are 4-byte big-endian fields. Only the low two bytes are filled because every
  // size here is below 65536; 300 gives 0, 0, 1, 44. Then come depth 8, colour type 2, compression
  // 0, filter 0 and interlace method 1.
  const Bytes ihdr = {0,
                      0,
                      static_cast<uint8_t>(w >> 8),
                      static_cast<uint8_t>(w),
                      0,
                      0,
                      static_cast<uint8_t>(h >> 8),
                      static_cast<uint8_t>(h),
                      8 /* depth */,
                      2 /* RGB */,
                      0,
                      0,
                      1 /* Adam7 */};
  EXPECT_EQ(chunks.front().data, ihdr);
  // Every chunk between the first and the last must be IDAT, which rules out PLTE and ancillary
  // chunks. The size check above guarantees at least one IDAT.
  for (size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].kind, "IDAT") << i;
  EXPECT_EQ(chunks.back().kind, "IEND");

  // The skip comes after the structural checks, so the header and chunk-list checks still run
  // without Pillow.
  if (!HavePillow()) GTEST_SKIP() << "Pillow not available";
  const auto decoded =
      PillowDecode(path, "RGB", "print('interlace=%s' % im.info.get('interlace'))");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->mode, "RGB");
  EXPECT_EQ(Fact(*decoded, "interlace"), "1");
  const KitImage expected = Pattern(w, h);
  EXPECT_EQ(decoded->pixels, Bytes(expected.pixels(), expected.pixels() + expected.size_bytes()));
}

// 1 x 1 and thin images leave some Adam7 passes empty.
INSTANTIATE_TEST_SUITE_P(Sizes, PngWriterSizes,
                         testing::Values(std::pair{1, 1}, std::pair{13, 7}, std::pair{3, 40},
                                         std::pair{300, 2}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

// SetUp skips each test when Pillow is missing, before the test body runs. dir_ holds the files
// the tests write.
class PngWriterDecoded : public testing::Test {
 protected:
  void SetUp() override {
    if (!HavePillow()) GTEST_SKIP() << "Pillow not available";
  }
  ScratchDir dir_;
};

TEST_F(PngWriterDecoded, GreyAndPaletteSourcesAreExpandedToRgb) {
  // An 8-bit grey source written at depth 24 must come back as RGB with the grey level in all
  // three channels.
  const KitImage grey = MakeGreyImage(9, 4, PatternGrey);
  ASSERT_TRUE(WritePng(dir_.File("grey.png"), grey, 24, 0).ok());
  const auto from_grey = PillowDecode(dir_.File("grey.png"), "RGB");
  ASSERT_TRUE(from_grey);
  EXPECT_EQ(from_grey->mode, "RGB");
  for (int i = 0; i < 9 * 4; ++i) {
    const uint8_t g = PatternGrey(i % 9, i / 9);
    EXPECT_EQ(Bytes(from_grey->pixels.begin() + 3 * i, from_grey->pixels.begin() + 3 * i + 3),
              (Bytes{g, g, g}));
  }

  KitImage palette;
  // Allocates 8 bits per pixel with a 10-entry palette. The entries differ in every channel, so a
  // wrong lookup or a channel swap shows up.
  ASSERT_TRUE(palette.Allocate(9, 4, 8, 10));
  for (int i = 0; i < 10; ++i) palette.palette[i] = {uint8_t(i * 20), uint8_t(200 - i), uint8_t(i)};
  // Pixel i holds index i % 10, so every entry is used. Pixel i sits at x = i % 9, y = i / 9, the
  // same mapping the grey check uses.
  for (int i = 0; i < 9 * 4; ++i) palette.pixels()[i] = static_cast<uint8_t>(i % 10);
  ASSERT_TRUE(WritePng(dir_.File("palette.png"), palette, 24, 0).ok());
  const auto from_palette = PillowDecode(dir_.File("palette.png"), "RGB");
  ASSERT_TRUE(from_palette);
  EXPECT_EQ(from_palette->mode, "RGB");
  for (int i = 0; i < 9 * 4; ++i) {
    const PaletteEntry& e = palette.palette[i % 10];
    EXPECT_EQ(Bytes(from_palette->pixels.begin() + 3 * i, from_palette->pixels.begin() + 3 * i + 3),
              (Bytes{e.r, e.g, e.b}));
  }
}

TEST_F(PngWriterDecoded, WritesTheAlphaAndPaletteForms) {
  KitImage argb;
  ASSERT_TRUE(argb.Allocate(7, 5, 32, 0));
  // Filling byte i with i * 37 + 5 (wrapping at 256) gives neighbouring bytes different values, so
  // a reordering of channels cannot go unnoticed.
  for (size_t i = 0; i < argb.size_bytes(); ++i)
    argb.pixels()[i] = static_cast<uint8_t>(i * 37 + 5);
  ASSERT_TRUE(WritePng(dir_.File("argb.png"), argb, 32, 0).ok());
  const auto rgba = PillowDecode(dir_.File("argb.png"), "RGBA");
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->mode, "RGBA");
  ASSERT_EQ(rgba->pixels.size(), argb.size_bytes());
  for (size_t p = 0; p < 7 * 5; ++p) {
    const uint8_t* in = argb.pixels() + 4 * p;
    EXPECT_EQ(Bytes(rgba->pixels.begin() + 4 * p, rgba->pixels.begin() + 4 * p + 4),
              (Bytes{in[1], in[2], in[3], in[0]}));
  }

  KitImage indexed;
  ASSERT_TRUE(indexed.Allocate(7, 5, 8, 3));
  indexed.palette[0] = {255, 0, 0};
  indexed.palette[1] = {0, 255, 0};
  indexed.palette[2] = {1, 2, 3};
  for (int i = 0; i < 35; ++i) indexed.pixels()[i] = static_cast<uint8_t>(i % 3);
  // Depth 8 with a 3-entry palette must produce a palette file. Pillow reports mode P, and the
  // script prints the first nine palette values.
  ASSERT_TRUE(WritePng(dir_.File("indexed.png"), indexed, 8, 3).ok());
  const auto p = PillowDecode(dir_.File("indexed.png"), "",
                              "print('palette=' + ','.join(map(str, im.getpalette()[:9])))");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->mode, "P");
  EXPECT_EQ(Fact(*p, "palette"), "255,0,0,0,255,0,1,2,3");
  EXPECT_EQ(p->pixels, Bytes(indexed.pixels(), indexed.pixels() + 35));
}

// One request the writer must refuse. creates_file tells whether the output file exists after the
// refusal.
struct Refusal {
  const char* name;
  int depth;
  int palette_size;
  bool empty_image;
  bool creates_file;  // the refusal comes after the file was created
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class PngWriterRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(PngWriterRefuses, Returns0) {
  const Refusal& r = GetParam();
  ScratchDir dir;
  const std::string path = dir.File("out.png");
  // A default-constructed KitImage serves as the empty picture.
  const KitImage image = r.empty_image ? KitImage() : Pattern(4, 3);
  EXPECT_FALSE(WritePng(path, image, r.depth, r.palette_size).ok());
  // Requests refused before the file is opened leave nothing on disk. The last two cases are
  // refused only after the file was created, and the test pins that down.
  EXPECT_EQ(std::filesystem::exists(path), r.creates_file);
}

// 16-bit depth, depth 8 without a palette, and 257 entries are refused up front; a PNG palette
// holds at most 256 entries.
INSTANTIATE_TEST_SUITE_P(Cases, PngWriterRefuses,
                         testing::Values(Refusal{"Depth16", 16, 0, false, false},
                                         Refusal{"Depth8WithoutPalette", 8, 0, false, false},
                                         Refusal{"Depth8With257Entries", 8, 257, false, false},
                                         Refusal{"EmptyImage", 24, 0, true, false},
                                         // Depth conversion makes RGB or grey only.
                                         Refusal{"AlphaFromRgb", 32, 0, false, true},
                                         Refusal{"PaletteFromRgb", 8, 16, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngWriter, FailsWhenTheFileCannotBeCreatedOrWritten) {
  // The parent directory does not exist, so creating the file fails.
  EXPECT_FALSE(WritePng("/nonexistent-dir/out.png", Pattern(4, 3), 24, 0).ok());
  // Every write to /dev/full fails: the output routine raises the library
  // error, which must come back as a failure.
  if (access("/dev/full", W_OK) == 0) {
    // /dev/full opens for writing, so this failure comes from the writes themselves, not from
    // creating the file.
    EXPECT_FALSE(WritePng("/dev/full", Pattern(64, 64), 24, 0).ok());
  }
}

}  // namespace
}  // namespace tamberlo::kit
