// The WebP, GIF, HEIF, PNM, SGI and PIC readers: files of other encoders
// (tests/data/convert/new_formats_fixtures.py) decode to what an independent
// decoder makes of them (dwebp, heif-convert, netpbm, Pillow); truncated
// files and hostile sizes are refused cleanly, without allocating by the
// declared size.
#include <memory>
#include <ostream>
#include <string>

#include "convert/kit.h"
#include "png_jpeg_tiff_support.h"

namespace tamberlo::kit {
namespace {

using namespace codectest;
using MakeFn = std::unique_ptr<Reader> (*)();

// One fixture file, the reader factory for it, the depth and shown size our reader must report,
// and how to get an independent decoding of the same file.
struct DecodeCase {
  const char* file;
  MakeFn make;
  int bpp;            // what our reader gives
  // This is the size after any orientation the file asks for, so the rotated HEIF case lists 7 by
  // 13.
  int width, height;  // as shown
  // Turns {in} into {out}.png with an independent decoder; "" lets Pillow
  // read the file itself.
  const char* decoder;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.file; }

// Command templates for Replace: {in} and {out} become single-quoted paths, and each command must
// leave at {out} a PNG that Pillow can read.
constexpr const char* kDwebp = "dwebp -quiet '{in}' -o '{out}'";
constexpr const char* kHeifConvert = "heif-convert '{in}' '{out}' >/dev/null";
// pamdepth rescales the samples to maxval 255 first, so the PNG holds 8-bit samples even for
// maxvals 15, 100, 1000 or 65535.
constexpr const char* kNetpbm = "pamdepth 255 '{in}' | pnmtopng > '{out}'";

// Replaces every occurrence and resumes the search after the inserted text, so a value that
// contains the key is not expanded again; for example, with key {in} and value a.webp, 'x {in} y'
// becomes 'x a.webp y'.
std::string Replace(std::string text, const std::string& key, const std::string& value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

// The picture as Pillow's mode of the same depth: RGBA from A, R, G, B, RGB
// (palette images through their palette), L for grey.
Bytes AsPillowBytes(const KitImage& image) {
  Bytes out;
  // Our 32-bit pixels are stored A, R, G, B, while Pillow's RGBA wants R, G, B, A, so the bytes
  // {200, 10, 20, 30} become {10, 20, 30, 200}.
  if (image.bpp() == 32) {
    for (int32_t y = 0; y < image.height(); ++y) {
      const uint8_t* p = image.row(y);
      for (int32_t x = 0; x < image.width(); ++x, p += 4)
        out.insert(out.end(), {p[1], p[2], p[3], p[0]});
    }
    return out;
  }
  KitImage rgb;
  const KitImage* source = &image;
  // Palette images are compared as RGB, so they are expanded through their palette first; a failed
  // conversion is reported as a test failure without leaving the function.
  if (image.palette_size() != 0) {
    EXPECT_TRUE(ConvertDepth(image, rgb, 24));
    source = &rgb;
  }
  // 24-bit and grey buffers are returned as they are, so their byte order must already match
  // Pillow's RGB or L.
  return Bytes(source->pixels(), source->pixels() + source->size_bytes());
}

class ReaderOnFixtures : public testing::TestWithParam<DecodeCase> {};

TEST_P(ReaderOnFixtures, AsAnIndependentDecoderDoes) {
  const DecodeCase& c = GetParam();
  if (!HavePillow()) GTEST_SKIP() << "Pillow not available";
  KitImage image;
  auto reader = c.make();
  ASSERT_EQ(ReadWith(*reader, Fixture(c.file), image), "ok");
  ASSERT_EQ(image.bpp(), c.bpp);
  ASSERT_EQ(image.width(), c.width);
  ASSERT_EQ(image.height(), c.height);

  ScratchDir dir;
  std::string decoded = Fixture(c.file);
  // With no decoder command, the fixture itself goes to Pillow; otherwise the tool's PNG does, and
  // a non-zero exit fails the case and shows the full command.
  if (c.decoder[0] != '\0') {
    decoded = dir.File("independent.png");
    const std::string command =
        Replace(Replace(c.decoder, "{in}", Fixture(c.file)), "{out}", decoded);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const bool palette = image.palette_size() != 0;
  // || binds tighter than ?:, so 8-bit palette images such as the GIFs are read as RGB, and only
  // 8-bit images without a palette are read as L; 32 bits gives RGBA.
  const char* mode = c.bpp == 32 ? "RGBA" : c.bpp == 24 || palette ? "RGB" : "L";
  const auto theirs = PillowDecode(decoded, mode);
  ASSERT_TRUE(theirs.has_value());
  ASSERT_EQ(theirs->width, c.width);
  ASSERT_EQ(theirs->height, c.height);
  EXPECT_EQ(AsPillowBytes(image), theirs->pixels);
}

// Every fixture is 13 by 7 as shown except the rotated HEIF, and the depths 8, 24 and 32 cover
// grey or palette, RGB and RGBA.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReaderOnFixtures,
    testing::Values(DecodeCase{"webp_lossy.webp", MakeWebpReader, 24, 13, 7, kDwebp},
                    DecodeCase{"webp_lossy_alpha.webp", MakeWebpReader, 32, 13, 7, kDwebp},
                    DecodeCase{"webp_lossless.webp", MakeWebpReader, 24, 13, 7, kDwebp},
                    DecodeCase{"webp_lossless_alpha.webp", MakeWebpReader, 32, 13, 7, kDwebp},
                    // Animated: the first frame (dwebp takes no animation; Pillow does).
                    DecodeCase{"webp_animated.webp", MakeWebpReader, 24, 13, 7, ""},
                    DecodeCase{"webp_animated_img2webp.webp", MakeWebpReader, 24, 13, 7, ""},
                    // The first frame 6 x 4 at (4, 2), the canvas around it transparent.
                    DecodeCase{"webp_animated_offset_alpha.webp", MakeWebpReader, 32, 13, 7, ""},
                    DecodeCase{"gif_palette.gif", MakeGifReader, 8, 13, 7, ""},
                    DecodeCase{"gif_palette_interlaced.gif", MakeGifReader, 8, 13, 7, ""},
                    DecodeCase{"gif_transparent.gif", MakeGifReader, 32, 13, 7, ""},
                    DecodeCase{"gif_animated.gif", MakeGifReader, 8, 13, 7, ""},
                    DecodeCase{"gif_offset_frame.gif", MakeGifReader, 8, 13, 7, ""},
                    DecodeCase{"heif_rgb.heic", MakeHeifReader, 24, 13, 7, kHeifConvert},
                    DecodeCase{"heif_alpha.avif", MakeHeifReader, 32, 13, 7, kHeifConvert},
                    // A quarter turn anticlockwise and a mirror: shown 7 wide, 13 high.
                    DecodeCase{"heif_irot_imir.heic", MakeHeifReader, 24, 7, 13, kHeifConvert},
                    DecodeCase{"pnm_p1.pbm", MakePnmReader, 8, 13, 7, kNetpbm},
                    DecodeCase{"pnm_p2.pgm", MakePnmReader, 8, 13, 7, kNetpbm},
                    DecodeCase{"pnm_p3.ppm", MakePnmReader, 24, 13, 7, kNetpbm},
                    DecodeCase{"pnm_p4.pbm", MakePnmReader, 8, 13, 7, kNetpbm},
                    DecodeCase{"pnm_p5.pgm", MakePnmReader, 8, 13, 7, kNetpbm},
                    DecodeCase{"pnm_p6.ppm", MakePnmReader, 24, 13, 7, kNetpbm},
                    DecodeCase{"pnm_p6_comments.ppm", MakePnmReader, 24, 13, 7, kNetpbm},
                    DecodeCase{"pnm_p6_maxval15.ppm", MakePnmReader, 24, 13, 7, kNetpbm},
                    DecodeCase{"pnm_p6_maxval1000.ppm", MakePnmReader, 24, 13, 7, kNetpbm},
                    DecodeCase{"pnm_p2_maxval100.pgm", MakePnmReader, 8, 13, 7, kNetpbm},
                    DecodeCase{"pnm_p5_maxval65535.pgm", MakePnmReader, 8, 13, 7, kNetpbm},
                    DecodeCase{"sgi_rgb_verbatim.sgi", MakeSgiReader, 24, 13, 7, ""},
                    DecodeCase{"sgi_grey_verbatim.sgi", MakeSgiReader, 8, 13, 7, ""},
                    DecodeCase{"sgi_rgba_verbatim.sgi", MakeSgiReader, 32, 13, 7, ""},
                    DecodeCase{"sgi_rgb_rle.sgi", MakeSgiReader, 24, 13, 7, ""},
                    DecodeCase{"sgi_grey_rle.sgi", MakeSgiReader, 8, 13, 7, ""},
                    DecodeCase{"sgi_rgba_rle.sgi", MakeSgiReader, 32, 13, 7, ""}),
    [](const testing::TestParamInfo<DecodeCase>& info) {
      // Turns the file name into a valid gtest name, so webp_lossy.webp becomes webp_lossy_webp;
      // the unsigned char cast keeps isalnum defined for bytes above 127.
      std::string name = info.param.file;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// Levels are scaled to 0..255 and rounded to the nearest value rather than truncated.
TEST(PnmReader, ScaleSmallMaxvalsWithRounding) {
  // maxval 15: level 8 is 8 * 255 / 15 = 136 exactly; level 7 is 119.
  ScratchDir dir;
  const std::string text = "P2\n3 1\n15\n0 7 15\n";
  WriteBytes(dir.File("m.pgm"), Bytes(text.begin(), text.end()));
  KitImage image;
  auto reader = MakePnmReader();
  ASSERT_EQ(ReadWith(*reader, dir.File("m.pgm"), image), "ok");
  EXPECT_EQ((Bytes(image.pixels(), image.pixels() + 3)), (Bytes{0, 119, 255}));
  // maxval 2: 1 * 255 / 2 = 127.5 rounds to 128.
  const std::string two = "P2 2 1 2 1 2";
  WriteBytes(dir.File("t.pgm"), Bytes(two.begin(), two.end()));
  ASSERT_EQ(ReadWith(*reader, dir.File("t.pgm"), image), "ok");
  EXPECT_EQ((Bytes(image.pixels(), image.pixels() + 2)), (Bytes{128, 255}));
}

// ---------------------------------------------------------------------------
// PIC run-length packets, built byte by byte.

Bytes PicHeader(int w, int h) {
  // A 104-byte PIC header: a 4-byte magic, PICT at offset 88, then width and height as big-endian
  // 16-bit values at 92 and 94, so sides up to 65535 fit.
  Bytes b(104, 0);
  const uint8_t magic[4] = {0x53, 0x80, 0xF6, 0x34};
  std::copy(magic, magic + 4, b.begin());
  std::copy_n("PICT", 4, b.begin() + 88);
  b[92] = static_cast<uint8_t>(w >> 8), b[93] = static_cast<uint8_t>(w);
  b[94] = static_cast<uint8_t>(h >> 8), b[95] = static_cast<uint8_t>(h);
  b[101] = 3;
  return b;
}

TEST(PicReader, MixedAndPureRunLengthPacketsWithAlpha) {
  // 5 x 2: RGB in a mixed run-length packet, alpha in a pure one.
  Bytes b = PicHeader(5, 2);
  // The four-byte channel descriptors come first, and each row that follows holds its RGB packets
  // and then its alpha packets, in descriptor order.
  b.insert(b.end(), {1, 8, 2, 0xE0, 0, 8, 1, 0x10});
  // Row 0: two literal pixels, then a run of 3 (code 127 + 3).
  b.insert(b.end(), {1, 10, 20, 30, 40, 50, 60, 130, 7, 8, 9});
  b.insert(b.end(), {5, 200});  // alpha 200 for 5 pixels
  // Row 1: a long run with the 16-bit count.
  b.insert(b.end(), {128, 0, 5, 1, 2, 3});
  b.insert(b.end(), {2, 0, 3, 255});
  ScratchDir dir;
  WriteBytes(dir.File("r.pic"), b);
  KitImage image;
  auto reader = MakePicReader();
  ASSERT_EQ(ReadWith(*reader, dir.File("r.pic"), image), "ok");
  ASSERT_EQ(image.bpp(), 32);
  // Each 32-bit row is 5 pixels of 4 bytes, stored A, R, G, B as the expected rows show.
  const Bytes row0(image.row(0), image.row(0) + 20), row1(image.row(1), image.row(1) + 20);
  EXPECT_EQ(row0,
            (Bytes{200, 10, 20, 30, 200, 40, 50, 60, 200, 7, 8, 9, 200, 7, 8, 9, 200, 7, 8, 9}));
  EXPECT_EQ(row1, (Bytes{0, 1, 2, 3, 0, 1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3}));
}

// ---------------------------------------------------------------------------
// Refusals.

struct FailCase {
  const char* name;
  MakeFn make;
  // This is a function rather than stored bytes, so fixtures are read and inputs built only when
  // the case runs.
  Bytes (*bytes)();
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

template <size_t Num, size_t Den>
Bytes Cut(const char* file) {
  // Keeps the first size * Num / Den bytes, multiplying before dividing: a 1000-byte file keeps
  // 250, 500 or 900 bytes.
  Bytes b = ReadBytes(Fixture(file));
  b.resize(b.size() * Num / Den);
  return b;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A 512-byte SGI header: bytes 6, 8 and 10 hold width, height and channel count as big-endian
// 16-bit values, with z set in its low byte only; storage is 1 in the run-length cases below and 0
// otherwise.
Bytes SgiHeader(int storage, int w, int h, int z) {
  Bytes b(512, 0);
  b[0] = 0x01, b[1] = 0xDA, b[2] = static_cast<uint8_t>(storage), b[3] = 1, b[5] = 3;
  b[6] = static_cast<uint8_t>(w >> 8), b[7] = static_cast<uint8_t>(w);
  b[8] = static_cast<uint8_t>(h >> 8), b[9] = static_cast<uint8_t>(h);
  b[11] = static_cast<uint8_t>(z);
  return b;
}

class ReaderRefuses : public testing::TestWithParam<FailCase> {};

// A refusal means any result other than ok, an image left empty and nothing printed to stderr; the
// capture starts after the input is written, so only the read is watched.
TEST_P(ReaderRefuses, Cleanly) {
  ScratchDir dir;
  WriteBytes(dir.File("bad"), GetParam().bytes());
  KitImage image;
  auto reader = GetParam().make();
  StderrCapture err(dir.File("stderr.txt"));
  EXPECT_NE(ReadWith(*reader, dir.File("bad"), image), "ok");
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(err.Finish(), "");
}

// Three truncations of one fixture, named by string-literal pasting: CUTS("Gif", ...) gives
// GifCutToAQuarter, GifCutInHalf and GifCutAtNineTenths.
#define CUTS(prefix, maker, file)                                                     \
  FailCase{prefix "CutToAQuarter", maker, [] { return Cut<1, 4>(file); }},            \
      FailCase{prefix "CutInHalf", maker, [] { return Cut<1, 2>(file); }}, FailCase { \
    prefix "CutAtNineTenths", maker, [] { return Cut<9, 10>(file); }                  \
  }

INSTANTIATE_TEST_SUITE_P(
    Files, ReaderRefuses,
    testing::Values(
        CUTS("WebpLossy", MakeWebpReader, "webp_lossy.webp"),
        CUTS("WebpLosslessAlpha", MakeWebpReader, "webp_lossless_alpha.webp"),
        CUTS("WebpAnimated", MakeWebpReader, "webp_animated.webp"),
        CUTS("Gif", MakeGifReader, "gif_palette.gif"),
        CUTS("GifInterlaced", MakeGifReader, "gif_palette_interlaced.gif"),
        CUTS("Heic", MakeHeifReader, "heif_rgb.heic"),
        CUTS("Avif", MakeHeifReader, "heif_alpha.avif"),
        CUTS("PnmPlain", MakePnmReader, "pnm_p3.ppm"), CUTS("PnmRaw", MakePnmReader, "pnm_p6.ppm"),
        CUTS("PnmRaw16", MakePnmReader, "pnm_p5_maxval65535.pgm"),
        CUTS("SgiVerbatim", MakeSgiReader, "sgi_rgba_verbatim.sgi"),
        CUTS("SgiRle", MakeSgiReader, "sgi_rgb_rle.sgi"),
        FailCase{"WebpRiffOnly", MakeWebpReader, [] { return Text("RIFF\x10\0\0\0WEBPVP8 "); }},
        FailCase{"GifSignatureOnly", MakeGifReader, [] { return Text("GIF89a"); }},
        FailCase{
            "HeifFtypOnly", MakeHeifReader,
            [] { return Bytes{0, 0, 0, 16, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0}; }},
        FailCase{"PnmValueAboveMaxval", MakePnmReader, [] { return Text("P2 2 1 100 50 101\n"); }},
        FailCase{"PnmMaxvalZero", MakePnmReader, [] { return Text("P2 1 1 0 0\n"); }},
        FailCase{"PnmMaxvalTooLarge", MakePnmReader, [] { return Text("P5 1 1 65536 \0\0"); }},
        FailCase{"PnmBadBit", MakePnmReader, [] { return Text("P1 2 1 0 2\n"); }},
        // Declared sizes the data cannot fill: refused before allocating.
        FailCase{"PnmHuge", MakePnmReader,
                 [] { return Text("P6 2000000000 2000000000 255\n\1\2\3"); }},
        FailCase{"SgiHuge", MakeSgiReader, [] { return SgiHeader(0, 65535, 65535, 4); }},
        FailCase{"SgiRleHuge", MakeSgiReader,
                 [] {
                   // 65535 by 65535 by 4 channels would take about 17 GB, yet the file holds only
                   // 576 bytes.
                   Bytes b = SgiHeader(1, 65535, 65535, 4);
                   b.resize(b.size() + 64, 0);
                   return b;
                 }},
        FailCase{"SgiRleOffsetPastEnd", MakeSgiReader,
                 [] {
                   // After the header come the RLE start table and length table, with one
                   // big-endian 4-byte entry each for this one-row, one-channel image; the start
                   // 0x7FFF = 32767 points far past the end of the 522-byte file.
                   Bytes b = SgiHeader(1, 1, 1, 1);
                   b.insert(b.end(), {0, 0, 0x7F, 0xFF, 0, 0, 0, 2, 0x81, 5});
                   return b;
                 }},
        FailCase{"SgiRleRunPastRow", MakeSgiReader,
                 [] {
                   // The start 0x0208 = 520 lies just past both tables and the length is 3, so the
                   // data is found, but its packet asks for 2 copies of 5 in a row 1 pixel wide.
                   Bytes b = SgiHeader(1, 1, 1, 1);
                   b.insert(b.end(), {0, 0, 2, 8, 0, 0, 0, 3, 0x02, 5, 0});
                   return b;
                 }},
        FailCase{"PicHuge", MakePicReader,
                 [] {
                   // The one packet is a run of 0xFFFF = 65535 pixels, which fills a single row of
                   // a 65535-row image, so the file cannot fill what it declares.
                   Bytes b = PicHeader(65535, 65535);
                   b.insert(b.end(), {0, 8, 2, 0xF0, 128, 0xFF, 0xFF, 1, 2, 3, 4});
                   return b;
                 }},
        FailCase{"PicRunPastRow", MakePicReader,
                 [] {
                   // A run of 3 pixels in a row only 2 pixels wide.
                   Bytes b = PicHeader(2, 1);
                   b.insert(b.end(), {0, 8, 1, 0xE0, 3, 1, 2, 3});
                   return b;
                 }},
        FailCase{"PicSixteenBitChannels", MakePicReader,
                 [] {
                   // The descriptor declares 16 bits per channel instead of 8.
                   Bytes b = PicHeader(1, 1);
                   b.insert(b.end(), {0, 16, 0, 0xE0, 0, 0, 0, 0, 0, 0});
                   return b;
                 }},
        FailCase{"PicNoRows", MakePicReader,
                 [] {
                   // The descriptor is present, but no row data follows for the 3 by 3 image.
                   Bytes b = PicHeader(3, 3);
                   b.insert(b.end(), {0, 8, 0, 0xE0});
                   return b;
                 }}),
    [](const testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tamberlo::kit
