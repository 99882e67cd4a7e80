// WebP writer: files read back by Pillow (lossless exactly, lossy within the
// coder's loss), the quality setting at work, grey pictures as RGB, and the
// format's 16383-pixel side limit refused without leaving a file.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "convert/writers.h"
#include "png_jpeg_tiff_support.h"

namespace tamberlo::kit {
namespace {

using namespace codectest;

class WebpWriter : public testing::Test {
 protected:
  // A skip in SetUp also skips the test body, so every test here needs Pillow.
  void SetUp() override {
    if (!HavePillow()) GTEST_SKIP() << "Pillow not available";
  }
  ScratchDir dir_;
};

TEST_F(WebpWriter, LosslessFilesHoldThePixelsExactly) {
  const KitImage image = MakeRgbImage(13, 7, PatternRgb);
  // Quality 75 with the lossless flag set; the exact comparison below is what lossless output must
  // give.
  ASSERT_TRUE(WriteWebp(dir_.File("l.webp"), image, 75, true).ok());
  const auto decoded = PillowDecode(dir_.File("l.webp"), "RGB");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 13);
  EXPECT_EQ(decoded->height, 7);
  EXPECT_EQ(decoded->pixels, Bytes(image.pixels(), image.pixels() + image.size_bytes()));
  // dwebp agrees.
  const std::string png = dir_.File("l.png");
  // dwebp decodes the file independently, and its PNG must match Pillow's pixels.
  ASSERT_EQ(std::system(("dwebp -quiet '" + dir_.File("l.webp") + "' -o '" + png + "'").c_str()),
            0);
  EXPECT_EQ(PillowDecode(png, "RGB")->pixels, decoded->pixels);
}

TEST_F(WebpWriter, LossyFilesStayCloseAndQualityCounts) {
  constexpr int kW = 64, kH = 48;
  // A smooth gradient keeps the lossy error small, so a worst per-sample difference of 24 at
  // quality 90 is a meaningful bound.
  const KitImage image = MakeRgbImage(kW, kH, [](int x, int y) { return SmoothRgb(x, y, kW, kH); });
  ASSERT_TRUE(WriteWebp(dir_.File("q90.webp"), image, 90, false).ok());
  ASSERT_TRUE(WriteWebp(dir_.File("q10.webp"), image, 10, false).ok());
  const auto decoded = PillowDecode(dir_.File("q90.webp"), "RGB");
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->pixels.size(), image.size_bytes());
  int worst = 0;
  for (size_t i = 0; i < image.size_bytes(); ++i)
    worst = std::max(worst, std::abs(int{decoded->pixels[i]} - int{image.pixels()[i]}));
  EXPECT_LE(worst, 24);
  // Quality 10 must give a smaller file than quality 90, which shows the setting reaches the
  // encoder.
  EXPECT_LT(std::filesystem::file_size(dir_.File("q10.webp")),
            std::filesystem::file_size(dir_.File("q90.webp")));
}

TEST_F(WebpWriter, GreyPicturesAreWrittenAsTheirRgb) {
  const KitImage grey = MakeGreyImage(9, 5, PatternGrey);
  ASSERT_TRUE(WriteWebp(dir_.File("g.webp"), grey, 100, true).ok());
  // Pillow's RGB-to-L conversion returns the common value when R = G = B, so the grey levels come
  // back exactly.
  const auto decoded = PillowDecode(dir_.File("g.webp"), "L");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->pixels, Bytes(grey.pixels(), grey.pixels() + grey.size_bytes()));
}

TEST_F(WebpWriter, RefusesSidesOverTheFormatsLimitAndLeavesNoFile) {
  // Each side may be at most 16383 pixels, and one side over the limit is enough for a refusal.
  EXPECT_TRUE(WebpFits(16383, 16383));
  EXPECT_FALSE(WebpFits(16384, 1));
  EXPECT_FALSE(WebpFits(1, 16384));
  KitImage wide, high;
  ASSERT_TRUE(wide.Allocate(16384, 1, 24, 0));
  ASSERT_TRUE(high.Allocate(1, 16384, 24, 0));
  // Both writes use one file name, and checking after each one shows that neither refusal leaves a
  // file.
  for (const KitImage* image : {&wide, &high}) {
    EXPECT_FALSE(WriteWebp(dir_.File("big.webp"), *image, 80, false).ok());
    EXPECT_FALSE(std::filesystem::exists(dir_.File("big.webp")));
  }
  KitImage edge;
  ASSERT_TRUE(edge.Allocate(16383, 1, 24, 0));
  // A side exactly at the limit is written.
  EXPECT_TRUE(WriteWebp(dir_.File("edge.webp"), edge, 80, false).ok());
}

TEST_F(WebpWriter, RefusesQualitiesOutsideOneToHundred) {
  const KitImage image = MakeRgbImage(3, 3, PatternRgb);
  // Quality 0 and 101 are refused; the accepted range is 1 to 100.
  EXPECT_FALSE(WriteWebp(dir_.File("a.webp"), image, 0, false).ok());
  EXPECT_FALSE(WriteWebp(dir_.File("b.webp"), image, 101, false).ok());
}

}  // namespace
}  // namespace tamberlo::kit
