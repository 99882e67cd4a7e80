// JPEG reader: files from an encoder that is not ours (tests/data/convert/
// jpeg_fixtures.py) decode close to the smooth pictures they hold; 1- and
// 3-component files only; truncated, corrupt and hostile files fail cleanly
// and quietly instead of coming out with grey gaps.
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "convert/jpeg_shared.h"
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
        worst = std::max(
            {worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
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

// A valid progressive JPEG of many scans, encoded by libjpeg from a scan
// script: DC and then every AC coefficient on its own, each sent in 11
// successive-approximation steps (1 + 63 bands per component).
Bytes ManyScanJpeg(int components) {
  const int width = 16, height = 16, top = 10;
  std::vector<jpeg_scan_info> scans;
  auto add = [&scans](std::vector<int> comps, int ss, int se, int ah, int al) {
    jpeg_scan_info scan{};
    scan.comps_in_scan = static_cast<int>(comps.size());
    for (size_t i = 0; i < comps.size(); ++i) scan.component_index[i] = comps[i];
    scan.Ss = ss, scan.Se = se, scan.Ah = ah, scan.Al = al;
    scans.push_back(scan);
  };
  std::vector<int> all(components);
  for (int c = 0; c < components; ++c) all[c] = c;
  add(all, 0, 0, 0, top);
  for (int al = top - 1; al >= 0; --al) add(all, 0, 0, al + 1, al);
  for (int c = 0; c < components; ++c) {
    for (int k = 1; k < 64; ++k) {
      add({c}, k, k, 0, top);
      for (int al = top - 1; al >= 0; --al) add({c}, k, k, al + 1, al);
    }
  }

  jpeg_compress_struct cinfo{};
  jpeg::ErrorManager errors{};
  cinfo.err = jpeg::InstallErrorManager(errors);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  Bytes out;
  if (setjmp(errors.jump) == 0) {
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width, cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    cinfo.optimize_coding = TRUE;
    cinfo.scan_info = scans.data();
    cinfo.num_scans = static_cast<int>(scans.size());
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width * components));
    for (int y = 0; y < height; ++y) {
      for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 13 + y * 7);
      JSAMPROW rows[1] = {row.data()};
      jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    out.assign(buffer, buffer + size);
  }
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

TEST(JpegReader, RefusesFilesWithThousandsOfScans) {
  ScratchDir dir;
  KitImage image;
  auto reader = MakeJpegReader();
  const Bytes grey = ManyScanJpeg(1);  // 704 scans
  ASSERT_FALSE(grey.empty());
  WriteBytes(dir.File("some.jpg"), grey);
  EXPECT_EQ(ReadWith(*reader, dir.File("some.jpg"), image), "ok");
  const Bytes colour = ManyScanJpeg(3);  // 2090 scans
  ASSERT_FALSE(colour.empty());
  WriteBytes(dir.File("many.jpg"), colour);
  EXPECT_NE(ReadWith(*reader, dir.File("many.jpg"), image), "ok");
}

struct StepCase {
  const char* name;
  const char* result;
  Bytes (*make)();
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class JpegSteps : public testing::TestWithParam<StepCase> {};

TEST_P(JpegSteps, EndAtTheirStepQuietly) {
  ScratchDir dir;
  const std::string path = dir.File("in.jpg");
  WriteBytes(path, GetParam().make());
  KitImage image;
  auto reader = MakeJpegReader();
  StderrCapture err(dir.File("stderr.txt"));
  EXPECT_EQ(ReadWith(*reader, path, image), GetParam().result);
  EXPECT_EQ(err.Finish(), "");
}

Bytes Fixed(const char* name) { return ReadBytes(Fixture(name)); }

Bytes Cut(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

// Offset of the n-th (from 1) marker FF code.
size_t FindMarker(const Bytes& b, uint8_t code, int n) {
  int seen = 0;
  for (size_t i = 2; i + 1 < b.size(); ++i) {
    if (b[i] == 0xFF && b[i + 1] == code && ++seen == n) return i;
  }
  return b.size();
}

// Where the n-th scan of the progressive fixture begins: everything before
// its SOS marker is complete.
size_t ScanStart(int n) { return FindMarker(Fixed("jpeg_rgb_progressive.jpg"), 0xDA, n); }

INSTANTIATE_TEST_SUITE_P(
    Files, JpegSteps,
    testing::Values(
        // Four components (CMYK, YCCK) decode, turned into RGB.
        StepCase{"Cmyk", "ok", [] { return Fixed("jpeg_cmyk.jpg"); }},
        StepCase{"NotJpeg", "open", [] { return Fixed("png_rgb.png"); }},
        StepCase{"OnlyFfD8", "open",
                 [] {
                   return Bytes{0xFF, 0xD8};
                 }},
        StepCase{"Empty", "open", [] { return Bytes{}; }},
        StepCase{"CutInHeader", "open", [] { return Fixed("jpeg_rgb_truncated_header.jpg"); }},
        // Data lost inside a scan: libjpeg would fill the gap with grey and
        // carry on; the reader fails instead. A progressive file is read
        // whole at the open step.
        StepCase{"CutInScan", "decode", [] { return Fixed("jpeg_rgb_truncated_scan.jpg"); }},
        StepCase{"ProgressiveCutInScan", "open",
                 [] { return Cut(Fixed("jpeg_rgb_progressive.jpg"), ScanStart(2) + 20); }},
        // Cut between two scans: the later scans are missing.
        StepCase{"ProgressiveCutBetweenScans", "open",
                 [] { return Cut(Fixed("jpeg_rgb_progressive.jpg"), ScanStart(3)); }},
        // A single-scan file that lacks only its closing EOI marker is whole.
        StepCase{"WithoutEoi", "ok",
                 [] {
                   Bytes b = Fixed("jpeg_rgb.jpg");
                   return Cut(b, b.size() - 2);
                 }},
        StepCase{"CorruptScanData", "decode",
                 [] {
                   Bytes b = Fixed("jpeg_rgb.jpg");
                   const size_t sos = FindMarker(b, 0xDA, 1);
                   for (size_t i = sos + 20; i + 2 < b.size(); ++i) {
                     b[i] = i % 7 == 0 ? 0xFF : static_cast<uint8_t>(i * 37);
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

}  // namespace
}  // namespace tamberlo::kit
