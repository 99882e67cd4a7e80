#include "intake/load.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "bitmap/dib.h"
#include "convert/kit.h"
#include "export/raster.h"
#include "intake/temp_dir.h"
#include "support/scratch_dir.h"

namespace {

namespace kit = tamberlo::kit;
using tamberlo::DIB;
using tamberlo::test::ScratchDir;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

kit::KitImage Picture(int32_t w, int32_t h) {
  kit::KitImage image;
  image.Allocate(w, h, 24, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t i = 0; i < 3 * w; ++i) image.row(y)[i] = static_cast<uint8_t>(i * 7 + y * 13);
  return image;
}

TEST(LoadThroughConversionFile, LoadsWhatTheDirectRouteBuilds) {
  ScratchDir dir("tamberlo-load-test-");
  const std::string png = dir.File("odd.png");
  const kit::KitImage picture = Picture(13, 7);
  ASSERT_TRUE(kit::WriteImage(kit::Format::kPng, picture, png.c_str(), {}).ok());
  DIB through_file;
  const auto outcome = tamberlo::intake::LoadThroughConversionFile(png, through_file);
  ASSERT_TRUE(outcome.ok()) << outcome.reason();
  // The bitmap built straight from the decoded image is the same, byte for byte.
  kit::KitImage decoded;
  ASSERT_EQ(kit::LoadAnyImage(png, decoded), kit::kSuccess);
  DIB direct;
  ASSERT_TRUE(tamberlo::exporter::KitToDib(decoded, direct));
  EXPECT_EQ(through_file.GetData(), direct.GetData());
  EXPECT_FALSE(Exists(tamberlo::intake::ConversionSourcePath()));
}

// The desktop tool's working image (and so its preview) of a photo stored
// on its side stands upright: the kit's orientation rule, as the export
// and the command line apply it.
TEST(LoadThroughConversionFile, PhotoWithOrientationStandsUpright) {
  const std::string photo = std::string(TAMBERLO_TEST_DATA) + "/convert/meta_orient6_icc.png";
  DIB image;
  const auto outcome = tamberlo::intake::LoadThroughConversionFile(photo, image);
  ASSERT_TRUE(outcome.ok()) << outcome.reason();
  kit::KitImage upright;
  ASSERT_TRUE(kit::LoadImage(photo, upright).ok());
  ASSERT_EQ(upright.width(), 4);  // 8 x 4 stored
  DIB direct;
  ASSERT_TRUE(tamberlo::exporter::KitToDib(upright, direct));
  EXPECT_EQ(image.GetWidth(), 4);
  EXPECT_EQ(image.GetData(), direct.GetData());
}

// A transparent picture is shown over a checkerboard of 16-pixel squares
// (white at the top left, then light grey), each pixel blended by its
// alpha: opaque pixels keep their colours, clear ones show the square.
TEST(LoadThroughConversionFile, TransparencyShowsTheCheckerboard) {
  ScratchDir dir("tamberlo-load-test-");
  const std::string png = dir.File("clear.png");
  kit::KitImage picture;  // 37 x 21: squares cut off at the right and bottom
  ASSERT_TRUE(picture.Allocate(37, 21, 32, 0));
  for (int32_t y = 0; y < 21; ++y) {
    for (int32_t x = 0; x < 37; ++x) {
      uint8_t* p = picture.row(y) + 4 * x;
      p[0] = x < 3 ? 0 : x > 33 ? 255 : static_cast<uint8_t>(x * 37 + y * 11);
      p[1] = static_cast<uint8_t>(x * 7);
      p[2] = static_cast<uint8_t>(y * 12);
      p[3] = 90;
    }
  }
  ASSERT_TRUE(kit::WriteImage(kit::Format::kPng, picture, png.c_str(), {}).ok());
  DIB shown;
  ASSERT_TRUE(tamberlo::intake::LoadThroughConversionFile(png, shown).ok());

  kit::KitImage expected;
  ASSERT_TRUE(expected.Allocate(37, 21, 24, 0));
  for (int32_t y = 0; y < 21; ++y) {
    for (int32_t x = 0; x < 37; ++x) {
      const uint8_t* p = picture.row(y) + 4 * x;
      const double square = (x / 16 + y / 16) % 2 == 0 ? 255 : 204;
      const double a = p[0] / 255.0;
      for (int c = 0; c < 3; ++c)
        expected.row(y)[3 * x + c] =
            static_cast<uint8_t>(std::lround(p[1 + c] * a + square * (1 - a)));
    }
  }
  EXPECT_EQ(expected.row(0)[0], 255);          // clear, white square
  EXPECT_EQ(expected.row(16)[0], 204);         // clear, grey square below it
  EXPECT_EQ(expected.row(5)[3 * 35 + 2], 90);  // opaque: its own colour
  DIB direct;
  ASSERT_TRUE(tamberlo::exporter::KitToDib(expected, direct));
  EXPECT_EQ(shown.GetData(), direct.GetData());
}

TEST(LoadThroughConversionFile, UnreadableFileLeavesTheImageEmpty) {
  ScratchDir dir("tamberlo-load-test-");
  const std::string good = dir.File("good.png");
  ASSERT_TRUE(kit::WriteImage(kit::Format::kPng, Picture(5, 5), good.c_str(), {}).ok());
  const std::string bad = dir.File("bad.png");
  std::ofstream(bad) << "no picture here";
  DIB image;
  ASSERT_TRUE(tamberlo::intake::LoadThroughConversionFile(good, image).ok());
  // An earlier picture is never shown in place of one that cannot be read.
  const auto outcome = tamberlo::intake::LoadThroughConversionFile(bad, image);
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.code(), tamberlo::StatusCode::kUnknownFormat);
  EXPECT_EQ(outcome.reason(), "unknown format: no reader knows its first bytes");
  EXPECT_EQ(image.GetWidth(), -1);
  EXPECT_TRUE(image.GetData().empty());
  const auto missing = tamberlo::intake::LoadThroughConversionFile(dir.File("missing.png"), image);
  EXPECT_EQ(missing.reason(), "not a regular file: no such file");
}

}  // namespace
