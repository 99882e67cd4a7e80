// PCX input: files written by Pillow and ImageMagick, run-length details and
// a table of malformed files.
#include <string>

#include "convert/own_formats_support.h"
#include "convert/reader.h"
#include "support/file_bytes.h"
#include "support/pixel_patterns.h"
#include "support/scratch_dir.h"

namespace tamberlo::kit {
namespace {

using test::Bytes;

// Directory of the checked-in fixtures; each FixtureCase name selects a .pcx file and a .rgb file
// holding the pixels the reader must produce.
const std::string kData = std::string(TAMBERLO_TEST_DATA) + "/convert/";

struct FixtureCase {
  const char* name;  // pcx_<name>.pcx, pixels in pcx_<name>.rgb
  int bpp;
};
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class PcxReaderFixture : public testing::TestWithParam<FixtureCase> {};

// All four fixtures are 7 x 5, an odd width. An 8-bit file must come back with a full 256-entry
// palette, and a 24-bit one with none, before its pixels are compared as RGB.
TEST_P(PcxReaderFixture, DecodesOddWidthFilesOfOtherEncoders) {
  const FixtureCase& c = GetParam();
  const std::string base = kData + "pcx_" + c.name;
  KitImage image;
  auto reader = MakePcxReader();
  ASSERT_TRUE(reader->Open(base + ".pcx", &image).ok());
  ASSERT_TRUE(reader->Decode().ok());
  EXPECT_EQ(image.width(), 7);
  EXPECT_EQ(image.height(), 5);
  EXPECT_EQ(image.bpp(), c.bpp);
  EXPECT_EQ(image.palette_size(), c.bpp == 8 ? 256 : 0);
  EXPECT_EQ(test::RgbOf(image), test::ReadBytes(base + ".rgb"));
}

INSTANTIATE_TEST_SUITE_P(Encoders, PcxReaderFixture,
                         testing::Values(FixtureCase{"pillow_rgb_7x5", 24},
                                         FixtureCase{"pillow_pal_7x5", 8},
                                         FixtureCase{"magick_rgb_7x5", 24},
                                         FixtureCase{"magick_pal_7x5", 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds a 128-byte header with every other byte zero. The first three bytes are fixed, and the
// rest are little-endian 16-bit fields: bounds at 4 to 11, plane count at 65 and bytes per plane
// line at 66. Bounds are inclusive, so Header(0, 0, 1, 1, ...) describes 2 x 2.
Bytes Header(int x_min, int y_min, int x_max, int y_max, int planes, int bits, int bytes_per_line) {
  Bytes h(128, 0);
  auto le16 = [&](size_t at, int v) {
    h[at] = static_cast<uint8_t>(v);
    h[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = static_cast<uint8_t>(bits);
  le16(4, x_min);
  le16(6, y_min);
  le16(8, x_max);
  le16(10, y_max);
  h[65] = static_cast<uint8_t>(planes);
  le16(66, bytes_per_line);
  return h;
}

// Joins a header, its pixel data and any trailing palette into one file.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Decoded {
  bool opened = false, decoded = false;
  KitImage image;
};

// Writes the bytes to a scratch file, then calls Open and, only if it succeeds, Decode. Reset runs
// before the scratch directory is removed on return.
Decoded Read(const Bytes& file) {
  test::ScratchDir dir;
  const std::string path = dir.File("in.pcx");
  test::WriteBytes(path, file);
  Decoded d;
  auto reader = MakePcxReader();
  d.opened = reader->Open(path, &d.image).ok();
  d.decoded = d.opened && reader->Decode().ok();
  reader->Reset();
  return d;
}

TEST(PcxReader, RunCutAtTheLineEndIsDroppedNotCarried) {
  // 2 x 2, 24 bits, 2 bytes per plane line: lines of 6 bytes. The first line
  // is a run of 8 (two too many); the second starts afresh.
  const Decoded d = Read(Cat(Header(0, 0, 1, 1, 3, 8, 2), {0xC8, 9, 1, 2, 3, 4, 5, 6}));
  ASSERT_TRUE(d.decoded);
  // Planes interleave into pixels: on the second line, R plane 1 2, G plane 3 4 and B plane 5 6
  // give pixels (1,3,5) and (2,4,6). Two run bytes carried over from the first line would have
  // shifted them.
  EXPECT_EQ(test::PixelsOf(d.image), (Bytes{9, 9, 9, 9, 9, 9, 1, 3, 5, 2, 4, 6}));
}

// Inclusive bounds give width 11 - 10 + 1 = 2 and height 22 - 20 + 1 = 3. The 18 data bytes fill 3
// lines of 3 planes of 2 bytes, each value low enough to be stored literally.
TEST(PcxReader, NonZeroOriginGivesSizeFromTheDifference) {
  const Decoded d = Read(Cat(Header(10, 20, 11, 20 + 2, 3, 8, 2), Bytes(18, 0x33)));
  ASSERT_TRUE(d.decoded);
  EXPECT_EQ(d.image.width(), 2);
  EXPECT_EQ(d.image.height(), 3);
}

struct MalformedCase {
  const char* name;
  Bytes (*make)();
  bool opens;  // the header is accepted, decoding fails
};
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

Bytes Fixture(const char* name) { return test::ReadBytes(kData + name); }

// A trailing palette block: the marker byte followed by 768 bytes, 256 entries of three.
const Bytes kPalette = Cat({12}, Bytes(768, 0x40));

class PcxReaderMalformed : public testing::TestWithParam<MalformedCase> {};

// Every case must fail. The opens field says at which step: false cases fail in Open, true cases
// fail in Decode after the header was accepted.
TEST_P(PcxReaderMalformed, IsRefused) {
  const MalformedCase& c = GetParam();
  const Decoded d = Read(c.make());
  EXPECT_EQ(d.opened, c.opens);
  EXPECT_FALSE(d.decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PcxReaderMalformed,
    testing::Values(
        MalformedCase{"NotPcx",
                      [] {
                        Bytes f = Cat(Header(0, 0, 1, 1, 3, 8, 2), Bytes(12, 0));
                        // Only the first byte changes, so the rest of the header stays valid.
                        f[0] = 11;
                        return f;
                      },
                      false},
        MalformedCase{"ShortHeader",
                      [] {
                        Bytes f = Header(0, 0, 1, 1, 3, 8, 2);
                        // Cut to 100 bytes, short of the 128 the header needs.
                        f.resize(100);
                        return f;
                      },
                      false},
        MalformedCase{"XMinAboveXMax",
                      [] { return Cat(Header(5, 0, 2, 1, 3, 8, 4), Bytes(12, 0)); }, false},
        MalformedCase{"YMinAboveYMax",
                      [] { return Cat(Header(0, 5, 1, 4, 3, 8, 2), Bytes(12, 0)); }, false},
        MalformedCase{"FourBitsInTwoPlanes",
                      [] { return Cat(Header(0, 0, 1, 1, 2, 4, 2), Bytes(12, 0)); }, false},
        MalformedCase{"ZeroBytesPerLine",
                      [] { return Cat(Header(0, 0, 1, 1, 3, 8, 0), Bytes(12, 0)); }, false},
        MalformedCase{"BytesPerLineBelowWidth",
                      [] { return Cat(Header(0, 0, 9, 1, 1, 8, 4), Cat(Bytes(20, 0), kPalette)); },
                      false},
        MalformedCase{"RgbDataEndEarly",
                      [] {
                        Bytes f = Fixture("pcx_pillow_rgb_7x5.pcx");
                        // Dropping ten bytes keeps the header of a valid file but leaves its pixel
                        // data short.
                        f.resize(f.size() - 10);
                        return f;
                      },
                      true},
        MalformedCase{"RgbRunWithoutItsValue",
                      [] {
                        // Six literal bytes fill the first line. The second line starts with the
                        // count 0xC6, but the value byte it needs never comes.
                        return Cat(Header(0, 0, 1, 1, 3, 8, 2), {1, 2, 3, 4, 5, 6, 0xC6});
                      },
                      true},
        MalformedCase{"RgbHeaderOnly", [] { return Header(0, 0, 1, 1, 3, 8, 2); }, true},
        MalformedCase{"PaletteFileOf896Bytes",
                      [] { return Cat(Header(0, 0, 1, 1, 1, 8, 2), Bytes(768, 0)); }, true},
        MalformedCase{"PaletteDataEndEarly",
                      [] {
                        const Bytes f = Fixture("pcx_pillow_pal_7x5.pcx");
                        // Keeps the palette fixture's header and only 12 data bytes, then appends
                        // a whole palette block, so only the pixel data is short.
                        return Cat(Bytes(f.begin(), f.begin() + 128 + 12), kPalette);
                      },
                      true},
        MalformedCase{"HugeSizeTinyData",
                      [] { return Cat(Header(0, 0, 65534, 65535, 3, 8, 65535), Bytes(64, 0xFF)); },
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tamberlo::kit
