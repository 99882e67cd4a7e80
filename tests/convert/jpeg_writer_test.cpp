// JPEG writer: the files are read back by Pillow and by our reader; the JFIF
// header, baseline quantisation tables and Huffman optimisation are checked
// in the bytes.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "convert/writers.h"
#include "png_jpeg_tiff_support.h"

namespace tamberlo::kit {
namespace {

using namespace codectest;

// Neither size is a multiple of 8, so the encoder must also handle partial blocks on the right and
// bottom edges.
constexpr int kW = 40, kH = 27;

// Each call builds the same kW x kH RGB gradient from SmoothRgb, and the tolerances in the
// decoding tests are checked against this image.
KitImage Smooth() {
  return MakeRgbImage(kW, kH, [](int x, int y) { return SmoothRgb(x, y, kW, kH); });
}

// Gives the largest absolute per-byte difference over the first n bytes. If a does not hold
// exactly n bytes, the result is 256, one above any real difference of 8-bit values, so a size
// mismatch fails every threshold. The loop bound keeps a shorter a from being read past its end.
int WorstDifference(const Bytes& a, const uint8_t* b, size_t n) {
  int worst = 0;
  for (size_t i = 0; i < n && i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return a.size() == n ? worst : 256;
}

// The marker segments before the first scan: (marker, payload).
std::vector<std::pair<uint8_t, Bytes>> Segments(const Bytes& jpg) {
  std::vector<std::pair<uint8_t, Bytes>> out;
  // The walk starts after the two-byte start-of-image marker. It stops at the start-of-scan marker
  // 0xDA, because entropy-coded data follows that marker and is not a segment.
  size_t p = 2;
  while (p + 4 <= jpg.size() && jpg[p] == 0xFF && jpg[p + 1] != 0xDA) {
    // The big-endian length counts itself but not the marker. For FF E0 00 10 the length is 16,
    // the payload is the 14 bytes after the length field, and p moves on by 18.
    const size_t n = size_t{jpg[p + 2]} << 8 | jpg[p + 3];
    // A length below 2, or one that runs past the end, ends the walk, so a damaged file yields the
    // segments read so far rather than an out-of-range read.
    if (n < 2 || p + 2 + n > jpg.size()) break;
    out.emplace_back(jpg[p + 1], Bytes(jpg.begin() + p + 4, jpg.begin() + p + 2 + n));
    p += 2 + n;
  }
  return out;
}

class JpegWriterDecoded : public testing::Test {
 protected:
  void SetUp() override {
    // These tests decode with Pillow, so without it they are skipped rather than failed.
    if (!HavePillow()) GTEST_SKIP() << "Pillow not available";
  }
  ScratchDir dir_;
};

TEST_F(JpegWriterDecoded, ColourAtQuality100IsCloseToTheSource) {
  const KitImage image = Smooth();
  // After the image come quality 100, colour output, the value 1 for optimised Huffman tables and
  // smoothing 0, as the tests below compare.
  ASSERT_TRUE(WriteJpeg(dir_.File("c.jpg"), image, 100, true, 1, 0).ok());
  const auto decoded = PillowDecode(dir_.File("c.jpg"), "RGB",
                                    "print('progressive=%s' % im.info.get('progressive', 0))");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->mode, "RGB");
  EXPECT_EQ(decoded->width, kW);
  EXPECT_EQ(decoded->height, kH);
  EXPECT_EQ(Fact(*decoded, "progressive"), "0");
  // The library default subsamples chroma 2 x 2, which costs a few levels on
  // the diagonal blue ramp.
  EXPECT_LE(WorstDifference(decoded->pixels, image.pixels(), image.size_bytes()), 6);
}

TEST_F(JpegWriterDecoded, GreyscaleIsOneComponentOfTheGreyFormula) {
  const KitImage image = Smooth();
  ASSERT_TRUE(WriteJpeg(dir_.File("g.jpg"), image, 100, false, 1, 0).ok());
  const auto decoded = PillowDecode(dir_.File("g.jpg"), "L", "print('layers=%d' % im.layers)");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->mode, "L");
  EXPECT_EQ(Fact(*decoded, "layers"), "1");
  Bytes grey(size_t{kW} * kH);
  for (size_t i = 0; i < grey.size(); ++i) {
    const uint8_t* p = image.pixels() + 3 * i;
    // These are the same integer grey weights as the depth conversion. 306 + 601 + 117 = 1024, so
    // white gives 255 * 1024 >> 10 = 255 and no result exceeds a byte.
    grey[i] = static_cast<uint8_t>((306 * p[0] + 601 * p[1] + 117 * p[2]) >> 10);
  }
  EXPECT_LE(WorstDifference(decoded->pixels, grey.data(), grey.size()), 2);
}

TEST_F(JpegWriterDecoded, PaletteAndGreySourcesAreConvertedForColour) {
  KitImage palette;
  // An 8-bit image with a two-entry palette: the top eight rows use entry 0 and the bottom eight
  // use entry 1.
  ASSERT_TRUE(palette.Allocate(16, 16, 8, 2));
  palette.palette[0] = {200, 30, 40};
  palette.palette[1] = {20, 90, 220};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) palette.row(y)[x] = y < 8 ? 0 : 1;
  }
  ASSERT_TRUE(WriteJpeg(dir_.File("p.jpg"), palette, 100, true, 1, 0).ok());
  const auto decoded = PillowDecode(dir_.File("p.jpg"), "RGB");
  ASSERT_TRUE(decoded);
  // Away from the edge between the two colours.
  const size_t top = 3 * (2 * 16 + 4), bottom = 3 * (13 * 16 + 4);
  // top is pixel (4, 2) and bottom is pixel (4, 13), at 3 bytes a pixel. Only the large channels
  // are compared, and the two errors are summed, so 8 bounds their total.
  EXPECT_LE(std::abs(decoded->pixels[top] - 200) + std::abs(decoded->pixels[top + 2] - 40), 8);
  EXPECT_LE(
      std::abs(decoded->pixels[bottom + 1] - 90) + std::abs(decoded->pixels[bottom + 2] - 220), 8);

  const KitImage grey = MakeGreyImage(16, 16, [](int x, int y) { return uint8_t(x * 16 + y); });
  ASSERT_TRUE(WriteJpeg(dir_.File("gc.jpg"), grey, 100, true, 1, 0).ok());
  // With no mode requested, the RGB result shows that a grey source written with colour set
  // becomes a three-component file.
  const auto from_grey = PillowDecode(dir_.File("gc.jpg"), "");
  ASSERT_TRUE(from_grey);
  EXPECT_EQ(from_grey->mode, "RGB");
}

TEST(JpegWriter, WritesTheLibraryDefaultJfifHeaderAndBaselineTables) {
  ScratchDir dir;
  // Quality 1 would need quantisation values above 255 unless baseline
  // tables are forced.
  ASSERT_TRUE(WriteJpeg(dir.File("q1.jpg"), Smooth(), 1, true, 1, 0).ok());
  const Bytes jpg = ReadBytes(dir.File("q1.jpg"));
  ASSERT_GE(jpg.size(), 20u);
  EXPECT_EQ(Bytes(jpg.begin(), jpg.begin() + 2), (Bytes{0xFF, 0xD8}));
  const auto segments = Segments(jpg);
  ASSERT_FALSE(segments.empty());
  // APP0 must come first. Its payload is the JFIF identifier with its terminating zero, version
  // 1.01, no density units, a 1:1 density and no thumbnail.
  EXPECT_EQ(segments[0].first, 0xE0);
  EXPECT_EQ(segments[0].second, (Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
  int tables = 0;
  for (const auto& [marker, payload] : segments) {
    EXPECT_NE(marker, 0xDD) << "no restart interval";
    EXPECT_NE(marker, 0xC2) << "sequential, not progressive";
    if (marker != 0xDB) continue;
    // Each table: one byte of precision and id, then 64 values of 8 bits.
    for (size_t p = 0; p < payload.size(); p += 65) {
      // A DQT segment can hold several tables. A high nibble of 1 would mean 16-bit values and 129
      // bytes per table, so this 65-byte step only fits 8-bit tables.
      EXPECT_EQ(payload[p] >> 4, 0) << "8-bit (baseline) table";
      ++tables;
    }
  }
  EXPECT_EQ(tables, 2);
}

TEST(JpegWriter, OptimisedHuffmanTablesAreSmallerForTheSamePixels) {
  ScratchDir dir;
  const KitImage image = MakeRgbImage(120, 90, PatternRgb);
  ASSERT_TRUE(WriteJpeg(dir.File("opt.jpg"), image, 90, true, 1, 0).ok());
  // Only the Huffman setting differs from the file above.
  ASSERT_TRUE(WriteJpeg(dir.File("std.jpg"), image, 90, true, 0, 0).ok());
  EXPECT_LT(ReadBytes(dir.File("opt.jpg")).size(), ReadBytes(dir.File("std.jpg")).size());
  KitImage a, b;
  auto reader = MakeJpegReader();
  ASSERT_EQ(ReadWith(*reader, dir.File("opt.jpg"), a), "ok");
  ASSERT_EQ(ReadWith(*reader, dir.File("std.jpg"), b), "ok");
  // Huffman coding is lossless, so both files must decode to the same pixels even though their
  // sizes differ.
  EXPECT_TRUE(SameImage(a, b));
  // Smoothing changes the coded data.
  ASSERT_TRUE(WriteJpeg(dir.File("smooth.jpg"), image, 90, true, 1, 60).ok());
  EXPECT_NE(ReadBytes(dir.File("smooth.jpg")), ReadBytes(dir.File("opt.jpg")));
}

struct Refusal {
  const char* name;
  int quality;
  int smoothing;
  bool empty_image;
};

// Lets GoogleTest print the case name instead of the raw bytes of the struct.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class JpegWriterRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(JpegWriterRefuses, WithoutCreatingTheFile) {
  const Refusal& r = GetParam();
  ScratchDir dir;
  // A default-constructed KitImage is empty. The other cases use a valid image, so only the bad
  // setting can cause the refusal.
  const KitImage image = r.empty_image ? KitImage() : Smooth();
  EXPECT_FALSE(WriteJpeg(dir.File("out.jpg"), image, r.quality, true, 1, r.smoothing).ok());
  // Refusals must come before the output is opened, so no empty or partial file is left behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.jpg")));
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegWriterRefuses,
                         testing::Values(Refusal{"EmptyImage", 90, 0, true},
                                         Refusal{"Quality0", 0, 0, false},
                                         Refusal{"Quality101", 101, 0, false},
                                         Refusal{"SmoothingMinus1", 90, -1, false},
                                         Refusal{"Smoothing101", 90, 101, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegWriter, FailsWhenTheFileCannotBeCreatedOrWritten) {
  EXPECT_FALSE(WriteJpeg("/nonexistent-dir/out.jpg", Smooth(), 90, true, 1, 0).ok());
  // On Linux, /dev/full opens for writing but every write fails with no space left, so this
  // failure must come from writing rather than opening.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(WriteJpeg("/dev/full", MakeRgbImage(200, 200, PatternRgb), 90, true, 1, 0).ok());
  }
  // Wider than the format allows: libjpeg's error comes back as a failure.
  KitImage wide;
  // JPEG stores width and height in 16 bits, so a width of 70000 cannot be encoded even though the
  // kit allocates it.
  ASSERT_TRUE(wide.Allocate(70000, 1, 8, 0));
  ScratchDir dir;
  EXPECT_FALSE(WriteJpeg(dir.File("wide.jpg"), wide, 90, false, 1, 0).ok());
}

}  // namespace
}  // namespace tamberlo::kit
