// JPEG reader: files from an encoder that is not ours (tests/data/convert/
// jpeg_fixtures.py) decode close to the smooth pictures they hold; 1- and
// 3-component files only; broken and hostile files fail cleanly and quietly.
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include "convert/kit.h"
#include "png_jpeg_tiff_support.h"

namespace tamberlo::kit {
namespace {

using namespace codectest;

constexpr int kW = 32, kH = 24;

struct DecodeCase {
  const char* file;
  int bpp;
  int tolerance;  // largest difference from the picture, per sample
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.file; }

class JpegDecodes : public testing::TestWithParam<DecodeCase> {};

TEST_P(JpegDecodes, CloseToThePictureItHolds) {
  const DecodeCase& c = GetParam();
  KitImage image;
  auto reader = MakeJpegReader();
  ASSERT_EQ(ReadWith(*reader, Fixture(c.file), image), "ok");
  ASSERT_EQ(image.width(), kW);
  ASSERT_EQ(image.height(), kH);
  ASSERT_EQ(image.bpp(), c.bpp);
  ASSERT_EQ(image.palette_size(), 0);
  int worst = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (c.bpp == 8) {
        worst = std::max(worst, std::abs(image.row(y)[x] - SmoothGrey(x, y, kW, kH)));
      } else {
        const Rgb got = PixelRgb(image, x, y), want = SmoothRgb(x, y, kW, kH);
        worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g),
                          std::abs(got.b - want.b)});
      }
    }
  }
  EXPECT_LE(worst, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JpegDecodes,
                         testing::Values(DecodeCase{"jpeg_rgb.jpg", 24, 3},
                                         DecodeCase{"jpeg_rgb_420.jpg", 24, 10},
                                         DecodeCase{"jpeg_rgb_progressive.jpg", 24, 3},
                                         DecodeCase{"jpeg_grey.jpg", 8, 3}),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

TEST(JpegReader, ProgressiveAndSequentialTwinsDecodeAlike) {
  KitImage sequential, progressive;
  auto reader = MakeJpegReader();
  ASSERT_EQ(ReadWith(*reader, Fixture("jpeg_rgb.jpg"), sequential), "ok");
  ASSERT_EQ(ReadWith(*reader, Fixture("jpeg_rgb_progressive.jpg"), progressive), "ok");
  ASSERT_EQ(sequential.size_bytes(), progressive.size_bytes());
  for (size_t i = 0; i < sequential.size_bytes(); ++i) {
    ASSERT_LE(std::abs(sequential.pixels()[i] - progressive.pixels()[i]), 1) << i;
  }
}

// Splits a JPEG before its last scan and repeats that scan: libjpeg warns
// about the bogus progression and carries on, scan after scan.
Bytes WithRepeatedLastScan(int copies) {
  const Bytes jpg = ReadBytes(Fixture("jpeg_rgb_progressive.jpg"));
  size_t last_sos = 0;
  for (size_t i = 2; i + 1 < jpg.size(); ++i) {
    if (jpg[i] == 0xFF && jpg[i + 1] == 0xDA) last_sos = i;
  }
  EXPECT_GT(last_sos, 0u);
  const Bytes scan(jpg.begin() + last_sos, jpg.end() - 2);  // up to the EOI
  Bytes out(jpg.begin(), jpg.begin() + last_sos);
  for (int i = 0; i < copies; ++i) out.insert(out.end(), scan.begin(), scan.end());
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

TEST(JpegReader, RefusesFilesWithThousandsOfScans) {
  ScratchDir dir;
  KitImage image;
  auto reader = MakeJpegReader();
  WriteBytes(dir.Path("some.jpg"), WithRepeatedLastScan(100));
  EXPECT_EQ(ReadWith(*reader, dir.Path("some.jpg"), image), "ok");
  WriteBytes(dir.Path("many.jpg"), WithRepeatedLastScan(1500));
  EXPECT_NE(ReadWith(*reader, dir.Path("many.jpg"), image), "ok");
}

struct StepCase {
  const char* name;
  const char* result;
  Bytes (*make)();
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class JpegSteps : public testing::TestWithParam<StepCase> {};

TEST_P(JpegSteps, EndAsTheLibraryReportsAndQuietly) {
  ScratchDir dir;
  const std::string path = dir.Path("in.jpg");
  WriteBytes(path, GetParam().make());
  KitImage image;
  auto reader = MakeJpegReader();
  StderrCapture err(dir.Path("stderr.txt"));
  EXPECT_EQ(ReadWith(*reader, path, image), GetParam().result);
  EXPECT_EQ(err.Finish(), "");
}

Bytes Fixed(const char* name) { return ReadBytes(Fixture(name)); }

INSTANTIATE_TEST_SUITE_P(
    Files, JpegSteps,
    testing::Values(
        // Four components (CMYK, YCCK) are refused at the open step.
        StepCase{"Cmyk", "open", [] { return Fixed("jpeg_cmyk.jpg"); }},
        StepCase{"NotJpeg", "open", [] { return Fixed("png_rgb.png"); }},
        StepCase{"OnlyFfD8", "open", [] { return Bytes{0xFF, 0xD8}; }},
        StepCase{"Empty", "open", [] { return Bytes{}; }},
        StepCase{"CutInHeader", "open", [] { return Fixed("jpeg_rgb_truncated_header.jpg"); }},
        // Cut inside the scan: libjpeg warns, fills the missing blocks and
        // finishes; a warning is not a failure.
        StepCase{"CutInScan", "ok", [] { return Fixed("jpeg_rgb_truncated_scan.jpg"); }},
        StepCase{"ProgressiveCutInScans", "ok",
                 [] {
                   // Cut a few bytes into the data of the second scan.
                   Bytes b = Fixed("jpeg_rgb_progressive.jpg");
                   int seen = 0;
                   for (size_t i = 2; i + 1 < b.size(); ++i) {
                     if (b[i] == 0xFF && b[i + 1] == 0xDA && ++seen == 2) {
                       b.resize(i + 20);
                       break;
                     }
                   }
                   return b;
                 }},
        StepCase{"SixteenBitQuantTablesBroken", "open",
                 [] {
                   // A DQT marker whose length runs past the file.
                   Bytes b = {0xFF, 0xD8, 0xFF, 0xDB, 0xFF, 0xFF, 0x10};
                   return b;
                 }},
        // 65500 x 65500 x 3 is over the kit's pixel limit: a valid header,
        // refused at decoding before anything that large is allocated.
        StepCase{"HugeDeclaredSize", "decode",
                 [] {
                   Bytes b = Fixed("jpeg_rgb.jpg");
                   for (size_t i = 2; i + 8 < b.size(); ++i) {
                     if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                       b[i + 5] = b[i + 7] = 0xFF;
                       b[i + 6] = b[i + 8] = 0xDC;
                       break;
                     }
                   }
                   return b;
                 }}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(JpegReader, CmykFileIsUndecodableForTheKit) {
  KitImage image;
  EXPECT_EQ(LoadAnyImage(Fixture("jpeg_cmyk.jpg"), image), kUndecodable);
}

}  // namespace
}  // namespace tamberlo::kit
